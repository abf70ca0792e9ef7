// The measurement log's arithmetic: the BMI, the paging of the rows and the
// body weight and height that the most recent entry feeds.
#include <gtest/gtest.h>

#include <cstring>

#include "app/logs/measlog.h"
#include "app/records/decimal_use.h"

namespace {

std::string Text(const Decimal& d) {
    char t[24];
    DEC_ToText(&d, t, int16_t(sizeof t));
    return t;
}

// The result is cut, not rounded: 22.857 gives 22.8. Weight and height carry separate unit flags,
// so the mixed pairs are covered as well.
TEST(MeasBmi, WorkedExamplesAreCutToOneDecimal) {
    struct Case {
        Decimal w, h;
        bool kg, cm;
        const char* bmi;
    } cases[] = {
        {DietDecimal(70), DietDecimal(175), true, true, "22.8"},    // 22.857
        {DietDecimal(154), DietDecimal(69), false, false, "22.7"},  // 22.74
        {DietDecimal(70), DietDecimal(69), true, false, "22.7"},    // 70 x 1550 / 69 / 69 = 22.78...
        {DietDecimal(154), DietDecimal(175), false, true, "22.8"},  // 154 x 4536 / 175 / 175 = 22.80...
        {DietDecimal(725, -1), DietDecimal(1805, -1), true, true, "22.2"},
    };
    for (const Case& c : cases) {
        Decimal bmi = DietNoValue();
        ASSERT_EQ(MeasBmi(c.w, c.h, c.kg, c.cm, &bmi), 0) << c.bmi;
        EXPECT_EQ(Text(bmi), c.bmi);
    }
}

// A refusal returns -1 and writes nothing, so bmi still holds the 1 it started with. A height of 0
// would otherwise become a divisor.
TEST(MeasBmi, RefusesWeightsAndHeightsThatAreNotPositive) {
    Decimal bmi = DietDecimal(1);
    EXPECT_EQ(MeasBmi(DietDecimal(70), DietDecimal(0), true, true, &bmi), -1);
    EXPECT_EQ(MeasBmi(DietNoValue(), DietDecimal(175), true, true, &bmi), -1);
    EXPECT_EQ(MeasBmi(DietDecimal(70), DietNoValue(), true, true, &bmi), -1);
    EXPECT_EQ(Text(bmi), "1");
}

TEST(MeasPage, CommandsMoveTheFirstRow) {
    // Sixteen named statistics (last 15), five rows visible.
    MeasPage p{2, 9, 0, 0, 0};
    MeasPageApply(&p, 5, 15);
    EXPECT_EQ(p.first, 0);
    EXPECT_EQ(p.last, 4);
    p.command = 1;  // down: the last row shown becomes the first
    EXPECT_TRUE(MeasPageApply(&p, 5, 15));
    EXPECT_EQ(p.first, 4);
    EXPECT_EQ(p.scroll, 4 * 100 / 15);
    p.command = 1;
    MeasPageApply(&p, 5, 15);
    p.command = 1;
    // The pages start at 4, 8 and 12, each sharing one row with the page before. last stays at
    // first + 4, so here it reaches 16, past statistic 15.
    MeasPageApply(&p, 5, 15);
    EXPECT_EQ(p.first, 12);
    EXPECT_EQ(p.last, 16);
    p.command = 1;  // the last row shown is beyond the last statistic: stays
    EXPECT_FALSE(MeasPageApply(&p, 5, 15));
    EXPECT_EQ(p.first, 12);
    p.command = -1;  // up: first - visible + 1
    MeasPageApply(&p, 5, 15);
    EXPECT_EQ(p.first, 8);
    p.command = -1;
    MeasPageApply(&p, 5, 15);
    p.command = -1;
    MeasPageApply(&p, 5, 15);
    // Going up from 12 with five rows gives 12 - 5 + 1 = 8, then 4, then 0.
    EXPECT_EQ(p.first, 0);
    // The call uses the command up, so it acts only once.
    EXPECT_EQ(p.command, 0);
}

TEST(MeasPage, ScrollBarPositionPicksTheFirstRow) {
    MeasPage p{2, 0, 0, 0, 0};
    MeasPageApply(&p, 5, 15);
    p.scroll = 50;  // the bar was moved
    MeasPageApply(&p, 5, 15);
    EXPECT_EQ(p.first, 7);  // 50 x 15 / 100
    // The position is worked out again from the chosen row, 7 x 100 / 15 = 46, and kept in
    // scrollUsed. The next call sees an unmoved bar and leaves the rows alone; computing from 46
    // again would give 46 x 15 / 100 = 6, and the list would creep.
    EXPECT_EQ(p.scroll, 46);
    EXPECT_EQ(p.scrollUsed, 46);
    MeasPageApply(&p, 5, 15);  // unchanged position: the rows stay
    EXPECT_EQ(p.first, 7);
    // A single named statistic: no division by zero, one page.
    MeasPage one{2, 0, 0, 0, 0};
    MeasPageApply(&one, 5, 0);
    EXPECT_EQ(one.first, 0);
    EXPECT_EQ(one.scroll, 0);
}

// Zero and -5 are passed over just like empty values. The weight keeps its decimal, while the
// height is a whole number and is rounded.
TEST(MeasFollow, OnlyPositiveWeightAndHeightBecomeTheBodyMeasures) {
    SavedPrefs prefs{};
    prefs.bodyWeight = DietDecimal(150);
    prefs.height = 60;
    MeasEntry e;
    DietInitRecord(&e);
    MeasFollowLatest(e, &prefs);  // empty values change nothing
    EXPECT_EQ(Text(prefs.bodyWeight), "150");
    EXPECT_EQ(prefs.height, 60);
    e.values[0] = DietDecimal(0);
    e.values[1] = DietDecimal(5, 0, true);
    MeasFollowLatest(e, &prefs);
    EXPECT_EQ(Text(prefs.bodyWeight), "150");
    EXPECT_EQ(prefs.height, 60);
    e.values[0] = DietDecimal(1525, -1);
    e.values[1] = DietDecimal(1755, -1);  // 175.5 rounds to 176
    MeasFollowLatest(e, &prefs);
    EXPECT_EQ(Text(prefs.bodyWeight), "152.5");
    EXPECT_EQ(prefs.height, 176);
}

// The result is the highest index that has a name, whatever gaps lie below it: 1 to 6 are empty,
// yet 7 is found. With no names at all it is 0, which paging must accept as its last index.
TEST(MeasPage, LastNamedStatistic) {
    SavedPrefs prefs{};
    EXPECT_EQ(MeasLastNamed(prefs), 0);
    std::strcpy(prefs.measNames[0], "Weight");
    std::strcpy(prefs.measNames[7], "Rest HR");
    EXPECT_EQ(MeasLastNamed(prefs), 7);
    std::strcpy(prefs.measNames[15], "Neck");
    EXPECT_EQ(MeasLastNamed(prefs), 15);
}

}  // namespace

namespace {

// Blank text returns -2 and sets the empty value; unreadable text returns -1 and leaves the value
// as it was. Spaces around a number are allowed.
TEST(MeasFields, TextWithoutDigitsIsNotANumber) {
    struct Case {
        const char* text;
        int16_t result;
        const char* value;  // "keep": unchanged
    } cases[] = {
        {"70", 0, "70"},       {" 22.5 ", 0, "22.5"}, {"-4", 0, "-4"},      {"", -2, "empty"},
        {"  ", -2, "empty"},   {"-", -1, "keep"},     {".", -1, "keep"},    {"-,", -1, "keep"},
        {"1..2", -1, "keep"},  {"7-", -1, "keep"},    {"abc", -1, "keep"},
    };
    for (const Case& c : cases) {
        Decimal d = DietDecimal(5);
        EXPECT_EQ(DietReadField(c.text, &d), c.result) << c.text;
        // 5 is what d held before the call.
        std::string want = std::string(c.value) == "keep" ? "5" : c.value;
        EXPECT_EQ(DietIsNoValue(d) ? "empty" : Text(d), want) << c.text;
    }
}

}  // namespace
