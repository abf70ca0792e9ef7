// The Harris Benedict estimate, the weight-loss goals and the plan shares.
#include <gtest/gtest.h>

#include "app/logs/calcgoal.h"
#include "app/records/decimal_use.h"

namespace {

// 365.24 days of 86400 seconds.
constexpr uint32_t kYear = 31556736;
constexpr uint32_t kNow = 3900000000u;  // 2027

FoodBmrInputs Inputs(uint8_t gender, uint32_t weight, int16_t height, int32_t years, int16_t level, bool kg,
                     bool cm) {
    // A birth date half a year past the whole years, so the age is exact.
    uint32_t birth = kNow - uint32_t(years) * kYear - kYear / 2;
    return FoodBmrInputs{gender, DietDecimal(weight), height, birth, kNow, level, kg, cm};
}

// The rate is in hundredths of a calorie: 180 x 13700 / 22 is cut to 112090, then + 88900 for
// height, - 20400 for age and + 6600 give 187190. Level 2 takes 140 percent of it, 2620.66 cut to
// 2620; the two goals are 85 and 80 percent of that.
TEST(CalcGoal, MaleInPoundsAndInches) {
    FoodBmrInputs in = Inputs(1, 180, 70, 30, 2, false, false);
    EXPECT_EQ(FoodBasalRate100(in), 187190);
    int32_t need = FoodDailyNeed(in);
    EXPECT_EQ(need, 2620);
    EXPECT_EQ(FoodSlowLossGoal(need), 2227);
    EXPECT_EQ(FoodQuickLossGoal(need), 2096);
}

TEST(CalcGoal, FemaleInKilogramsAndCentimetres) {
    FoodBmrInputs in = Inputs(0, 60, 165, 40, 0, true, true);
    EXPECT_EQ(FoodBasalRate100(in), 133560);
    EXPECT_EQ(FoodDailyNeed(in), 1535);
}

TEST(CalcGoal, WeightIsRoundedHalfUpBeforeTheFormula) {
    FoodBmrInputs a = Inputs(1, 0, 70, 30, 2, false, false);
    a.bodyWeight = DietDecimal(1795, -1);  // 179.5 -> 180
    EXPECT_EQ(FoodBasalRate100(a), 187190);
    a.bodyWeight = DietDecimal(1804, -1);  // 180.4 -> 180
    EXPECT_EQ(FoodBasalRate100(a), 187190);
}

TEST(CalcGoal, EveryActivityLevelHasItsMultiplier) {
    // Hundredths times percent, so one division by 10000 gives whole calories: level 0 is 2152.68,
    // cut to 2152.
    const int32_t expected[5] = {187190 * 115 / 10000, 187190 * 130 / 10000, 187190 * 140 / 10000,
                                 187190 * 160 / 10000, 187190 * 180 / 10000};
    for (int16_t level = 0; level < 5; ++level)
        EXPECT_EQ(FoodDailyNeed(Inputs(1, 180, 70, 30, level, false, false)), expected[level]) << level;
    // A damaged level reads as sedentary rather than indexing past the table.
    EXPECT_EQ(FoodDailyNeed(Inputs(1, 180, 70, 30, 9, false, false)), expected[0]);
    EXPECT_EQ(FoodDailyNeed(Inputs(1, 180, 70, 30, -1, false, false)), expected[0]);
}

TEST(CalcGoal, AgeWrapsForABirthDateInTheFuture) {
    // Thirty years to the second count as 30, one second less as 29. A birth date one day ahead
    // wraps the unsigned difference to 2^32 - 86400 seconds, which is 136 whole years.
    EXPECT_EQ(FoodAgeYears(kNow - 30 * kYear, kNow), 30);
    EXPECT_EQ(FoodAgeYears(kNow - 30 * kYear + 1, kNow), 29);
    EXPECT_EQ(FoodAgeYears(kNow + 86400, kNow), 136);
}

TEST(CalcGoal, EmptyWeightCountsAsMinus999AndHugeInputsDoNotOverflow) {
    FoodBmrInputs in = Inputs(1, 0, 70, 30, 2, false, false);
    in.bodyWeight = DietNoValue();
    // The weight term is cut toward zero to -622104, so the rate comes out as -547004 and is not
    // raised to 0.
    EXPECT_EQ(FoodBasalRate100(in), -999 * 13700 / 22 + 88900 - 20400 + 6600);
    FoodBmrInputs big = Inputs(1, 2000000000u, 32767, 0, 4, true, false);
    EXPECT_EQ(FoodBasalRate100(big), INT32_MAX);
}

TEST(CalcGoal, PlanShares) {
    struct Case {
        Tag tag;
        int16_t p, k, f;
    } cases[] = {{TAG("norm"), 40, 40, 20}, {TAG("zone"), 30, 40, 30}, {TAG("keto"), -999, -999, 75},
                 {TAG("lcrb"), 57, 8, 35},  {TAG("lcal"), -999, -999, -999}};
    for (const Case& c : cases) {
        // The shares start at 1 so that each one written shows, -999 included. An unknown tag,
        // tested last, returns false and leaves the caller's values alone.
        int16_t s[3] = {1, 1, 1};
        ASSERT_TRUE(FoodPlanShares(c.tag, s));
        EXPECT_EQ(s[0], c.p);
        EXPECT_EQ(s[1], c.k);
        EXPECT_EQ(s[2], c.f);
    }
    int16_t s[3] = {7, 7, 7};
    EXPECT_FALSE(FoodPlanShares(TAG("xxxx"), s));
    EXPECT_EQ(s[0], 7);
}

}  // namespace
