/*
 * Converts weights and lengths between imperial and metric units and checks value, rounding and
 * refusal. Decimal text is parsed, converted in place by MeasConvertValue under a change record
 * and a weight flag, and turned back to text for comparison. A conversion that does not apply
 * returns false and must leave the value as it was. Whole heights held in 16 bits go through
 * MeasConvertWholeHeight, which has its own rounding and limits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/records/decimal_use.h"
#include "app/records/measunits.h"

namespace {

Decimal Num(const char* text) {
    Decimal d = DietDecimal(0);
    // The result must equal the text length, so a number that is read only in part fails here and
    // not as a puzzling conversion.
    EXPECT_EQ(DEC_FromText(&d, text), int16_t(std::strlen(text))) << text;
    return d;
}

std::string Text(const Decimal& d) {
    char t[24];
    DEC_ToText(&d, t, int16_t(sizeof t));
    return t;
}

// The first pair is the old and new unit of weight, the second that of length; 0 is imperial and
// non-zero metric. kLengthOnly thus turns 87.63 cm into 34.5 inches and leaves pounds alone.
constexpr MeasUnitChange kToMetric{0, 1, 0, 1};
constexpr MeasUnitChange kToImperial{1, 0, 1, 0};
constexpr MeasUnitChange kWeightOnly{0, 1, 0, 0};
constexpr MeasUnitChange kLengthOnly{0, 0, 1, 0};

// Decimals shrink as the result grows: 113.5 kg is about 250.22 lbs and gives 250.2, 2500 lbs is
// about 1133.98 kg and gives 1134. Trailing zeros are not printed.
TEST(MeasUnits, ValuesRoundToFitTheirField) {
    struct Case { MeasUnitChange change; bool weight; const char* in; const char* out; };
    const Case cases[] = {
        {kToMetric, true, "190", "86.18"},      // 86.1826 kg
        {kToMetric, false, "70", "177.8"},      // exactly 177.8 cm
        {kToMetric, false, "32", "81.28"},
        {kToMetric, true, "150", "68.04"},
        {kToMetric, true, "0.5", "0.23"},
        {kToMetric, true, "2500", "1134"},      // four digits: no decimals
        {kToMetric, true, "-10", "-4.54"},
        {kToImperial, true, "86.18", "190"},    // 189.996 lbs: one decimal above 100, 190.0
        {kToImperial, false, "177.8", "70"},
        {kToImperial, false, "101.6", "40"},
        {kToImperial, true, "113.5", "250.2"},
        {kToImperial, true, "68.04", "150"},    // 150.002
        {kWeightOnly, true, "200", "90.72"},
        {kLengthOnly, false, "87.63", "34.5"},
    };
    for (const Case& c : cases) {
        Decimal v = Num(c.in);
        EXPECT_TRUE(MeasConvertValue(c.change, c.weight, &v)) << c.in;
        EXPECT_EQ(Text(v), c.out) << c.in;
        EXPECT_EQ(v.radix, 10);
    }
}

TEST(MeasUnits, LeavesWhatTheChangeDoesNotConcern) {
    const Decimal zero = DietDecimal(0), empty = DietNoValue();
    const Decimal otherRadix{190, 0, 0, 7};
    const Decimal wildExponent{190, 400, 0, 10};
    struct Case { MeasUnitChange change; bool weight; Decimal value; };
    const Case cases[] = {
        {kToMetric, true, empty}, {kToMetric, true, zero}, {kToMetric, true, otherRadix},
        {kToMetric, false, wildExponent}, {kWeightOnly, false, DietDecimal(70)},
        {kLengthOnly, true, DietDecimal(190)}, {MeasUnitChange{1, 1, 0, 0}, true, DietDecimal(190)},
        // Any non-zero byte is the metric unit: 1 to 2 is no change.
        {MeasUnitChange{1, 2, 1, 2}, true, DietDecimal(190)},
    };
    for (const Case& c : cases) {
        Decimal v = c.value;
        EXPECT_FALSE(MeasConvertValue(c.change, c.weight, &v));
        EXPECT_EQ(v, c.value);
    }
}

TEST(MeasUnits, LargeValuesKeepTheirLeadingDigits) {
    // 4,000,000,000 lbs does not fit a magnitude once scaled: whole kilograms.
    Decimal v{4000000000u, 0, 0, 10};
    ASSERT_TRUE(MeasConvertValue(kToMetric, true, &v));
    EXPECT_EQ(Text(v), "1814369480");
    Decimal big{1, 20, 0, 10};   // 1e20 inches
    ASSERT_TRUE(MeasConvertValue(kToMetric, false, &big));
    // 2.54e20 is far beyond 32 bits, so the exponent must carry the rest.
    EXPECT_LT(big.magnitude, 0x80000000u);
    EXPECT_GT(big.exponent, 0);
    EXPECT_EQ(Text(big), "254000000000000000000");
}

// 60 inches are 152.4 cm and round down to 152; 30000 would give 76200 and stops at the 16-bit
// limit.
TEST(MeasUnits, WholeHeightRoundsAndStaysInRange) {
    struct Case { MeasUnitChange change; int16_t in; bool changed; int16_t out; };
    const Case cases[] = {
        {kToMetric, 70, true, 178}, {kToImperial, 178, true, 70}, {kToMetric, 60, true, 152},
        {kToMetric, 0, false, 0}, {kWeightOnly, 70, false, 70}, {kToMetric, 30000, true, 32767},
        {kToMetric, -30000, true, -32768},
    };
    for (const Case& c : cases) {
        int16_t h = c.in;
        EXPECT_EQ(MeasConvertWholeHeight(c.change, &h), c.changed) << c.in;
        EXPECT_EQ(h, c.out) << c.in;
    }
}

}  // namespace
