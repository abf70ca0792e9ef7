// Decimal numbers: a 32-bit magnitude scaled by a power of ten, so typed values
// keep exactly their digits and sums pick up no binary rounding.
#pragma once
#include "vrax/support/types.h"

struct Decimal {
    uint32_t magnitude = 0;  // arithmetic keeps it below 2^31
    int16_t exponent = 0;    // power of the radix
    uint8_t negative = 0;    // 1 when negative; a negative zero is distinct in comparisons
    uint8_t radix = 10;      // 0 reads as 10; everything made here has 10
    friend bool operator==(const Decimal&, const Decimal&) = default;  // same representation
};
static_assert(sizeof(Decimal) == 8);

// The application's "no value": -999.
constexpr Decimal DEC_NoValue{999, 0, 1, 10};

namespace errc {
constexpr Err decRadix = 0xFE80;     // the radixes differ, or text asked of a radix other than 10
constexpr Err decDivZero = 0xFE81;   // division by a zero magnitude
constexpr Err decNoRoom = 0xFE00;    // the text does not fit (it becomes "OVR")
}  // namespace errc

// Operator codes: one or two ASCII characters, the first in the high byte.
// DEC_OP("+=") is checked when compiled.
consteval uint16_t DEC_OP(const char* s) {
    uint16_t code = s[1] ? uint16_t((uint8_t(s[0]) << 8) | uint8_t(s[1])) : uint8_t(s[0]);
    switch (code) {
        case 0x003D: case 0x0023: case 0x2323: case 0x2B3D: case 0x2D3D: case 0x2A3D: case 0x2F3D:
        case 0x003C: case 0x003E: case 0x3C3D: case 0x3E3D: case 0x3D3D: case 0x213D:
            return code;
        default:
            throw "unknown decimal operator";  // not a constant expression: a compile error
    }
}

// Re-represents d toward the target exponent and returns the exponent reached.
// Without loss only exact steps are taken; with loss low digits are dropped.
int16_t DEC_Normalize(Decimal* d, int16_t target, bool allowLoss);

// a (op) b. "=" "+=" "-=" "*=" "/=": 0 or an error code, the result in a.
// "<" ">" "<=" ">=" "==" "!=": 1 or 0 (a may be re-represented); 0xFE80 for
// differing radixes. "#": a = b truncated to a whole number, returns its
// magnitude. "##": a = b rounded half away from zero, returns the signed whole
// number. Results too large for 31 bits return 0x7FFFFFFF (or its negative).
// Unknown codes do nothing and return 0.
int32_t DEC_Op(Decimal* a, uint16_t op, const Decimal* b);

// Parses a number ("-12.5", "12,5"); returns the characters consumed, so the
// whole text was a number when this equals its length.
int16_t DEC_FromText(Decimal* d, const char* text);
// The text of d ("1.50", "-0.005", "1200") in a buffer of size bytes; 0, or
// 0xFE80 for a radix other than 10, or 0xFE00 when it does not fit (the text is then "OVR").
Err DEC_ToText(const Decimal* d, char* buffer, int16_t size);

// The text of d as a field shows it: without trailing zeros after the point
// ("1.5" for 1.50, "175" for 175.0000000), otherwise as DEC_ToText.
Err DEC_ToShortText(const Decimal* d, char* buffer, int16_t size);

void DEC_FromLong(Decimal* d, int32_t n);
// d rounded half away from zero.
int32_t DEC_ToLongRounded(const Decimal* d);

// A text field's number: 0 when the text (blanks around it allowed, at most 19
// characters read) is a number and d takes it; -2 when it is empty or blank and
// d becomes -999; -1 when it is not a number and d is unchanged.
int16_t DEC_ReadField(const char* text, Decimal* d);
