// Decimals as they come out of record files (big-endian fields, any bytes), and
// number texts as they come from fields and import files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vrax/support/decimal.h"

namespace {

// Needs eight readable bytes at p. Multi-byte fields are joined from the high byte down: 01 02 03
// 04 gives the magnitude 0x01020304, and the exponent bytes FF FE give -2 through the int16_t
// cast.
Decimal ReadDecimal(const uint8_t* p) {
    Decimal d;
    d.magnitude = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    d.exponent = int16_t(uint16_t(p[4] << 8 | p[5]));
    d.negative = p[6];
    d.radix = p[7];
    return d;
}

const uint16_t kOps[] = {DEC_OP("="),  DEC_OP("#"),  DEC_OP("##"), DEC_OP("+="), DEC_OP("-="),
                         DEC_OP("*="), DEC_OP("/="), DEC_OP("<"),  DEC_OP(">"),  DEC_OP("<="),
                         DEC_OP(">="), DEC_OP("=="), DEC_OP("!=")};

// size has to lie within 0..80, the length of buf. The 0x5A fill marks untouched bytes, so a write
// at or past size shows up.
void CheckText(const Decimal& d, int16_t size) {
    char buf[80];
    std::memset(buf, 0x5A, sizeof buf);
    DEC_ToText(&d, buf, size);
    for (size_t i = size_t(size); i < sizeof buf; ++i)
        if (buf[i] != 0x5A) std::abort();  // wrote past the stated size
    // Text that was written has to end within size; a first byte still at 0x5A counts as nothing
    // written.
    if (size > 0 && std::memchr(buf, 0, size_t(size)) == nullptr && buf[0] != 0x5A) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes 0..7 make a, bytes 8..15 make b and byte 16 picks the operator, hence 17.
    if (size >= 17) {
        Decimal a = ReadDecimal(data), b = ReadDecimal(data + 8);
        const uint16_t op = kOps[data[16] % (sizeof kOps / sizeof kOps[0])];
        Decimal x = a;
        DEC_Op(&x, op, &b);
        CheckText(x, int16_t(1 + data[16] % 79));
        DEC_ToLongRounded(&a);
        DEC_Normalize(&a, int16_t(uint16_t(data[14] << 8 | data[15])), data[13] & 1);
        CheckText(a, 40);
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    Decimal d;
    int16_t used = DEC_FromText(&d, text.c_str());
    if (used < 0 || size_t(used) > text.size()) std::abort();
    CheckText(d, 24);
    DEC_ReadField(text.c_str(), &d);
    return 0;
}
