// The Decimal number as the diet records use it.
#pragma once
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
// True for -999 in its usual form (magnitude 999, exponent 0, negative).
inline bool DietIsNoValue(const Decimal& d) {
    return d.magnitude == 999 && d.exponent == 0 && d.negative == 1;
}
