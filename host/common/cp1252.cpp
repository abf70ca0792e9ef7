#include "host/common/cp1252.h"
#include "host/host_text.h"

namespace {
// Unicode of the bytes 0x80..0x9F; the five undefined ones map to themselves.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}  // namespace

uint32_t HOST_Cp1252ToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

int HOST_UnicodeToCp1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

namespace host_text {
std::string Utf8ToCp1252(const char* utf8) {
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        uint32_t cp = *s;
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        bool whole = cp < 0x80 || cp >= 0xC0;  // a stray continuation byte is no character
        if (extra) cp &= 0x3Fu >> extra;
        ++s;
        int i = 0;
        for (; i < extra && (*s & 0xC0) == 0x80; ++i, ++s) cp = (cp << 6) | (*s & 0x3F);
        if (i < extra) whole = false;  // a cut sequence is dropped too
        int b = whole ? HOST_UnicodeToCp1252(cp) : -1;
        if (b > 0) out.push_back(char(b));
    }
    return out;
}
}  // namespace host_text
