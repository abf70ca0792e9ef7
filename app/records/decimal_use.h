// The Decimal number as the diet records use it.
#pragma once
#include <cmath>
#include <cstdint>

#include "vrax/support/decimal.h"

// -999: the "no value" of every diet record field.
inline Decimal DietNoValue() { return DEC_NoValue; }
inline Decimal DietDecimal(uint32_t magnitude, int16_t exponent = 0, bool negative = false) {
    Decimal d;
    d.magnitude = magnitude;
    d.exponent = exponent;
    d.negative = negative ? 1 : 0;
    d.radix = 10;
    return d;
}
// The value as a double, for sums and averages over many records (the
// stored numbers stay Decimals). The "no value" reads as -999.
inline double DietToDouble(const Decimal& d) {
    const double v = double(d.magnitude) * std::pow(d.radix == 0 ? 10.0 : double(d.radix), double(d.exponent));
    return d.negative ? -v : v;
}

// True for -999 in its usual form (magnitude 999, exponent 0, negative).
inline bool DietIsNoValue(const Decimal& d) {
    return d.magnitude == 999 && d.exponent == 0 && d.negative == 1;
}

// A text field's number as DEC_ReadField reads it (0 a number, -2 empty or
// blank and d becomes -999, -1 not a number and d unchanged), except that a
// text without any digit ("-", ".", "-,") is not a number instead of 0.
inline int16_t DietReadField(const char* text, Decimal* d) {
    bool digit = false, blank = true;
    for (const char* p = text ? text : ""; *p; ++p) {
        digit |= *p >= '0' && *p <= '9';
        blank &= *p == ' ' || *p == '\t';
    }
    if (!blank && !digit) return -1;
    return DEC_ReadField(text ? text : "", d);
}

// Numbers that a field takes: 0 (a negative zero counts as 0) up to `most`.
// The largest a five-character field holds is kDietFieldMost; a 16-bit field
// (the calorie goal, the height preference) holds 32767.
constexpr int32_t kDietFieldMost = 99999;
constexpr int32_t kDietShortMost = 32767;
inline bool DietInRange(const Decimal& d, int32_t most) {
    if (d.negative && d.magnitude != 0) return false;
    Decimal value = d, top;
    DEC_FromLong(&top, most);
    return DEC_Op(&value, DEC_OP("<="), &top) == 1;
}
