// The Decimal number as the diet records use it.
#pragma once
#include <cstdint>

#if __has_include("vrax/support/decimal.h")
#include "vrax/support/decimal.h"
#else
// STAND-IN until the framework's Decimal lands: the same 8-byte layout.
struct Decimal {
    uint32_t magnitude;
    int16_t exponent;
    uint8_t negative;
    uint8_t radix;
};
#endif

// -999: the "no value" of every diet record field.
inline Decimal DietNoValue() {
    Decimal d{};
    d.magnitude = 999;
    d.exponent = 0;
    d.negative = 1;
    d.radix = 10;
    return d;
}
inline Decimal DietDecimal(uint32_t magnitude, int16_t exponent = 0, bool negative = false) {
    Decimal d{};
    d.magnitude = magnitude;
    d.exponent = exponent;
    d.negative = negative ? 1 : 0;
    d.radix = 10;
    return d;
}
// True for -999 exactly (magnitude 999, exponent 0, negative).
inline bool DietIsNoValue(const Decimal& d) {
    return d.magnitude == 999 && d.exponent == 0 && d.negative == 1;
}
