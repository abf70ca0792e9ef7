// Serving unit conversion, the recalculation of a food's statistics, percent
// daily values, combo sums and the activity calories per pound or kilogram.
#include <gtest/gtest.h>

#include <string>

#include "app/core/globals.h"
#include "app/items/itemcalc.h"

namespace {

// A text that does not parse fails the test without stopping it, so look first for the failure
// that names the text.
Decimal Num(const char* text) {
    Decimal d;
    EXPECT_EQ(DEC_ReadField(text, &d), 0) << text;
    return d;
}

std::string Text(const Decimal& d) {
    char out[32];
    DietDecimalText(d, out, int16_t(sizeof out));
    return out;
}

// |a - b| below 10^-places.
void ExpectNear(const Decimal& a, const char* b, int places) {
    // Subtracts on a copy, then compares with 1 shifted by -places: 3 places give a limit of
    // 0.001, and the difference must be strictly below it.
    Decimal diff = a;
    Decimal other = Num(b);
    DEC_Op(&diff, DEC_OP("-="), &other);
    // Dropping the sign gives the absolute difference. Without it a result far too small would
    // leave a negative difference, which is below the limit and would pass.
    diff.negative = 0;
    Decimal limit = DietDecimal(1, int16_t(-places));
    EXPECT_EQ(DEC_Op(&diff, DEC_OP("<"), &limit), 1) << Text(a) << " vs " << b;
}

// Each statistic starts as a known 0, not as no value, so a test sets only those it looks at and
// sums stay known.
FoodItem Food(const char* serving, int16_t unit) {
    FoodItem f{};
    f.servingSize = Num(serving);
    f.servingUnit = unit;
    for (Decimal& s : f.stats) s = DietDecimal(0);
    return f;
}

TEST(FoodUnits, RatioBetweenUnits) {
    // The ratio is what an amount in `from` is multiplied by to get it in `to`: 1 to 4 is 0.01,
    // and 4 to 1 is its inverse, 100.
    struct Case {
        int16_t from, to;
        const char* ratio;
        int places;
    } cases[] = {
        {1, 1, "1", 9}, {1, 2, "0.0352739", 9}, {2, 1, "28.3495", 3}, {1, 4, "0.01", 9},
        {4, 1, "100", 6}, {3, 2, "1.0431", 4},
    };
    for (const Case& c : cases) {
        Decimal r;
        ASSERT_EQ(FoodUnitRatio(&r, c.from, c.to), 0) << c.from << "->" << c.to;
        ExpectNear(r, c.ratio, c.places);
    }
    // The 7 is a marker: a refused unit on either side must return -1 and leave the output as it
    // was.
    Decimal r = DietDecimal(7);
    EXPECT_EQ(FoodUnitRatio(&r, 0, 1), -1);   // servings
    EXPECT_EQ(FoodUnitRatio(&r, 1, 5), -1);
    EXPECT_EQ(r, DietDecimal(7));
}

TEST(FoodUnits, HundredGramsBecomeOneOunce) {
    // The item already carries the new serving, 1 ounce; the earlier one, 100 g, comes in as
    // arguments. The factor is 28.34952 / 100 = 0.2834952.
    FoodItem f = Food("1", kUnitOunce);
    f.stats[0] = Num("52");
    f.stats[1] = Num("0.3");
    // An unknown statistic must stay unknown after scaling and not turn into a number.
    f.stats[5] = DietNoValue();
    f.stats[30] = Num("7");   // beyond the edited statistics
    ASSERT_EQ(FoodRecalcServing(&f, Num("100"), kUnitGram), 0);
    ExpectNear(f.stats[0], "14.74174", 3);   // 52 x 0.2834952
    ExpectNear(f.stats[1], "0.0850486", 5);
    EXPECT_TRUE(DietIsNoValue(f.stats[5]));
    EXPECT_EQ(f.stats[30], Num("7"));
}

TEST(FoodUnits, RecalculationThatCannotOrNeedNotBeDone) {
    // An unchanged size and unit counts as success, and the statistic must stay exactly equal, not
    // just near.
    FoodItem same = Food("100", kUnitGram);
    same.stats[0] = Num("52");
    EXPECT_EQ(FoodRecalcServing(&same, Num("100"), kUnitGram), 0);
    EXPECT_EQ(same.stats[0], Num("52"));

    // A serving unit of "serv", an earlier size of nothing or zero: unchanged.
    FoodItem serv = Food("1", kUnitServing);
    serv.stats[0] = Num("52");
    EXPECT_EQ(FoodRecalcServing(&serv, Num("100"), kUnitGram), -1);
    FoodItem g = Food("50", kUnitGram);
    g.stats[0] = Num("52");
    EXPECT_EQ(FoodRecalcServing(&g, DietNoValue(), kUnitGram), -1);
    EXPECT_EQ(FoodRecalcServing(&g, Num("0"), kUnitGram), -1);
    EXPECT_EQ(serv.stats[0], Num("52"));
    EXPECT_EQ(g.stats[0], Num("52"));

    // Doubling the size in the same unit doubles the statistics.
    EXPECT_EQ(FoodRecalcServing(&g, Num("25"), kUnitGram), 0);
    // The earlier size was 25 g and the item says 50 g, so the factor is 2 and 52 becomes 104.
    EXPECT_EQ(Text(g.stats[0]), "104");
}

TEST(FoodPercent, DailyValues) {
    // Result 0 is an amount written to the text, -1 a statistic without a daily value, and -2 a
    // percent that is not a number, the empty text included.
    struct Case {
        const char* percent;
        int16_t stat;
        bool mcg;
        int16_t result;
        const char* text;
    } cases[] = {
        {"50", 1, false, 0, "25"},         // Protein 50 g
        {"50", 0, false, -1, ""},          // Calories: none
        {"50", 6, false, -1, ""},          // Water: none
        {"33", 5, false, 0, "8.2"},        // Fiber 25 g: 8.25 cut to one decimal
        {"100", 8, false, 0, "18"},        // Iron 18 mg
        {"2.5", 12, false, 0, "60"},       // Sodium 2400 mg
        {"50", 25, false, 0, "2500"},      // Vitamin A 5000 IU
        {"50", 25, true, 0, "750"},        // the same in mcg
        {"abc", 1, false, -2, ""},
        {"", 1, false, -2, ""},
    };
    for (const Case& c : cases) {
        char out[24] = "";
        EXPECT_EQ(FoodPercentDaily(c.percent, c.stat, c.mcg, out, int16_t(sizeof out)), c.result)
            << c.percent << " of " << c.stat;
        if (c.result == 0) {
            EXPECT_STREQ(out, c.text) << c.percent << " of " << c.stat;
        }
    }
    char out[8];
    // Statistic numbers outside the table, above or below, are refused like those without a daily
    // value.
    EXPECT_EQ(FoodPercentDaily("50", 35, false, out, int16_t(sizeof out)), -1);
    EXPECT_EQ(FoodPercentDaily("50", -1, false, out, int16_t(sizeof out)), -1);
}

TEST(FoodPercent, VitaminAInMcgIsStoredAsIu) {
    // The added half gives 2501.67 instead of 2500. Times 0.3 that is 750.5, which still cuts down
    // to the 750 that was entered.
    ExpectNear(FoodVitaminAFromMcg(Num("750")), "2501.6666", 3);   // (750 + 0.5) / 0.3
}

TEST(FoodCombo, SumsPortionsAndCutsTheServing) {
    FoodItem acc{};
    FoodComboClear(&acc);
    FoodItem a = Food("100", kUnitGram);
    a.stats[0] = Num("52");
    a.stats[2] = Num("13.8");
    // Unknown in the first portion and 3 in the second: the sum must not pass off the 3 as the
    // total.
    a.stats[4] = DietNoValue();
    FoodItem b = Food("2", kUnitOunce);
    b.stats[0] = Num("150");
    b.stats[2] = Num("1.2");
    b.stats[4] = Num("3");
    FoodComboAdd(&acc, a);
    FoodComboAdd(&acc, b);
    // 100 g plus 2 ounces of 28.3495 g is 156.699 g. The serving is cut to 156, not rounded to
    // 157, while the statistics are added as they stand, 52 + 150 = 202.
    ExpectNear(acc.servingSize, "156.699", 2);
    EXPECT_EQ(Text(FoodComboServing(acc)), "156");
    EXPECT_EQ(Text(acc.stats[0]), "202");
    EXPECT_EQ(Text(acc.stats[2]), "15");
    // A statistic unknown in one ingredient is unknown in the combo.
    EXPECT_TRUE(DietIsNoValue(acc.stats[4]));
    EXPECT_EQ(acc.servingUnit, kUnitGram);

    // A portion in servings adds its statistics but no grams.
    FoodItem s = Food("1", kUnitServing);
    s.stats[0] = Num("10");
    s.stats[4] = Num("2");
    FoodComboAdd(&acc, s);
    // Once unknown, a sum stays unknown, even though this portion has a value of 2.
    EXPECT_TRUE(DietIsNoValue(acc.stats[4]));
    EXPECT_EQ(Text(acc.stats[0]), "212");
    EXPECT_EQ(Text(FoodComboServing(acc)), "156");
}

TEST(ActiCalories, PoundsAndKilograms) {
    // Values are stored per pound, so showing them per kilogram multiplies by about 2.20462: 2.7
    // becomes 5.95247, shown with four decimals as 5.9525. Per pound the number is shown as
    // stored, without trailing zeros.
    struct Shown {
        const char* stored;
        bool kg;
        const char* text;
    } shown[] = {
        {"2.7", true, "5.9525"}, {"3.5", true, "7.7162"}, {"2.70", false, "2.7"}, {"3", false, "3"},
    };
    for (const Shown& s : shown) {
        char out[24];
        ActiCaloriesText(Num(s.stored), s.kg, out, int16_t(sizeof out));
        EXPECT_STREQ(out, s.text) << s.stored;
    }
    // The buffer starts with an x to prove that no value writes an empty text and does not just
    // leave the buffer alone.
    char out[24] = "x";
    ActiCaloriesText(DietNoValue(), true, out, int16_t(sizeof out));
    EXPECT_STREQ(out, "");

    Decimal d;
    ASSERT_EQ(ActiCaloriesRead("5.9525", true, &d), 0);
    // Dividing 5.9525 by 2.20462 gives slightly more than 2.7. The result is held to four
    // decimals, 27000 x 10^-4, so the shown text reads back as the stored value.
    EXPECT_EQ(d.magnitude, 27000u);
    EXPECT_EQ(d.exponent, -4);
    EXPECT_EQ(d.negative, 0);
    ASSERT_EQ(ActiCaloriesRead("7.7162", true, &d), 0);
    EXPECT_EQ(Text(d), "3.5");
    ASSERT_EQ(ActiCaloriesRead("2.7", false, &d), 0);
    EXPECT_EQ(d, DietDecimal(27, -1));
    ASSERT_EQ(ActiCaloriesRead("", true, &d), 0);
    EXPECT_TRUE(DietIsNoValue(d));
    // A text that is refused must leave the earlier value in place.
    d = DietDecimal(5);
    EXPECT_EQ(ActiCaloriesRead("4.x", true, &d), -1);
    EXPECT_EQ(d, DietDecimal(5));
}

}  // namespace
