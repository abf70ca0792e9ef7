/*
 * Converts records between their packed bytes and separate variables, guided by a table of fields
 * that ends at an entry with count 0. Both directions walk the table in the same order and advance
 * by the same sizes, so a change to one has to be matched in the other. Numbers of 2, 4 and 8
 * bytes are converted one by one, other sizes are copied as raw bytes, and a text ends the record.
 */
#include "app/records/codec.h"

#include <cstring>

static_assert(sizeof(Decimal) == 8, "Decimal fields are packed from 8-byte values");

namespace {

// Layout: magnitude in bytes 0 to 3, signed exponent in 4 and 5, sign in 6, radix in 7. A
// combination outside the accepted ranges becomes the missing value, so one damaged number does
// not make the whole record unreadable.
Decimal UnpackDecimal(const uint8_t* p) {
    Decimal d{};
    d.magnitude = DietGet32(p);
    d.exponent = int16_t(DietGet16(p + 4));
    d.negative = p[6];
    d.radix = p[7];
    bool sane = (d.radix == 0 || d.radix == 10) && d.negative <= 1 &&
                d.exponent >= -kDietExponentLimit && d.exponent <= kDietExponentLimit;
    return sane ? d : DietNoValue();
}

// Nothing is checked on writing; a value with an exponent beyond the limit would come back as
// missing.
void PackDecimal(uint8_t* p, const Decimal& d) {
    DietPut32(p, d.magnitude);
    DietPut16(p + 4, uint16_t(d.exponent));
    p[6] = d.negative;
    p[7] = d.radix;
}

// Bytes taken by one fixed entry (not a text); -1 for a nonsensical entry.
int64_t FixedBytes(const DietField& f) {
    if (f.count < 0 || f.size < 0) return -1;
    // Multiplied in 64 bits so that a large count and size cannot overflow before the caller
    // compares the result with the space left.
    return int64_t(f.count) * f.size;
}

}  // namespace

// On -1 the fields before the failing one have already been written to their destinations.
int16_t DietUnpackFields(const uint8_t* record, size_t size, const DietField* fields) {
    size_t pos = 0;
    for (const DietField* f = fields; f->count != 0; ++f) {
        if (f->size == kDietText) {
            if (f->data == nullptr || f->count < 1) return 0;
            auto* dest = static_cast<char*>(f->data);
            // A record that ends before its text gives an empty string, not an error.
            size_t avail = pos < size ? size - pos : 0;
            // One byte is kept for the terminator: a count of 80 holds at most 79 characters, and
            // longer text is cut.
            size_t cap = size_t(f->count) - 1;
            size_t n = 0;
            while (n < avail && n < cap && record[pos + n] != 0) ++n;
            std::memcpy(dest, record + pos, n);
            dest[n] = 0;
            return 0;
        }
        int64_t bytes = FixedBytes(*f);
        // `pos` never passes `size` because of this test, so the unsigned subtraction cannot wrap.
        if (bytes < 0 || uint64_t(bytes) > size - pos) return -1;
        const uint8_t* p = record + pos;
        pos += size_t(bytes);
        // A null destination skips the field; `pos` has already moved past it.
        if (f->data == nullptr) continue;
        auto* out = static_cast<uint8_t*>(f->data);
        for (int i = 0; i < f->count; ++i) {
            switch (f->size) {
            case 2: {
                uint16_t v = DietGet16(p + 2 * i);
                std::memcpy(out + 2 * i, &v, 2);
                break;
            }
            case 4: {
                uint32_t v = DietGet32(p + 4 * i);
                std::memcpy(out + 4 * i, &v, 4);
                break;
            }
            case 8: {
                Decimal d = UnpackDecimal(p + 8 * i);
                std::memcpy(out + sizeof(Decimal) * i, &d, sizeof(Decimal));
                break;
            }
            default:
                break;
            }
        }
        if (f->size != 2 && f->size != 4 && f->size != 8) std::memcpy(out, p, size_t(bytes));
    }
    return 0;
}

// Returns the bytes used, which vary with the text, or -1 when `cap` is too small; `out` may then
// be partly filled.
int32_t DietPackFields(uint8_t* out, size_t cap, const DietField* fields) {
    size_t pos = 0;
    for (const DietField* f = fields; f->count != 0; ++f) {
        if (f->size == kDietText) {
            if (f->count < 1) break;
            const char* text = static_cast<const char*>(f->data);
            size_t n = 0;
            if (text)
                while (n < size_t(f->count) - 1 && text[n] != 0) ++n;
            // The terminator is stored as well, so "Milk" takes 5 bytes; a null text is stored as
            // the terminator alone.
            if (n + 1 > cap - pos) return -1;
            if (n) std::memcpy(out + pos, text, n);
            out[pos + n] = 0;
            pos += n + 1;
            break;
        }
        int64_t bytes = FixedBytes(*f);
        if (bytes < 0 || uint64_t(bytes) > cap - pos) return -1;
        uint8_t* p = out + pos;
        pos += size_t(bytes);
        const auto* in = static_cast<const uint8_t*>(f->data);
        if (in == nullptr) {
            // A field without a source still takes its space as zeros, which keeps the later
            // fields at their offsets.
            std::memset(p, 0, size_t(bytes));
            continue;
        }
        for (int i = 0; i < f->count; ++i) {
            switch (f->size) {
            case 2: {
                uint16_t v;
                std::memcpy(&v, in + 2 * i, 2);
                DietPut16(p + 2 * i, v);
                break;
            }
            case 4: {
                uint32_t v;
                std::memcpy(&v, in + 4 * i, 4);
                DietPut32(p + 4 * i, v);
                break;
            }
            case 8: {
                Decimal d;
                std::memcpy(&d, in + sizeof(Decimal) * i, sizeof(Decimal));
                PackDecimal(p + 8 * i, d);
                break;
            }
            default:
                break;
            }
        }
        if (f->size != 2 && f->size != 4 && f->size != 8) std::memcpy(p, in, size_t(bytes));
    }
    return int32_t(pos);
}
