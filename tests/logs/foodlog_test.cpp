// The food log's calculations: entry row texts, goals from the calculator,
// goal fields, the meal of an hour, meal counts and the day's totals with the
// calorie adjustment.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/core/appstrings.h"
#include "app/core/globals.h"
#include "app/logs/foodlog.h"
#include "app/records/calc.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "tests/records/diet_fixture.h"

namespace {

constexpr uint32_t D = kSecondsPerDay;
constexpr uint32_t kDay0 = 3'900'000'000u / D * D;

Decimal Dec(const char* text) {
    Decimal d = DietDecimal(0);
    DEC_FromText(&d, text);
    return d;
}

std::string Text(const Decimal& d) {
    if (DietIsNoValue(d)) return "none";
    char t[32] = "";
    DEC_ToText(&d, t, int16_t(sizeof t));
    return t;
}

void SetUnitNames() {
    const char* names[5] = {"serv", "g", "oz", "fl oz", "dl"};
    for (int i = 0; i < 5; ++i) AppCopy(App().servingUnits[i], names[i]);
    const char* meals[5] = {"Breakfast", "Lunch", "Dinner", "Snack", "All Meals"};
    for (int i = 0; i < 5; ++i) AppCopy(App().mealNames[i], meals[i]);
}

std::string Row(const char* name, const char* quantity, int16_t unit) {
    char out[96];
    std::memset(out, 'x', sizeof out);
    FoodEntryRowTextFor(name, Dec(quantity), unit, out);
    return out;
}

TEST(FoodRowText, ServingsPortionsAndUnits) {
    SetUnitNames();
    struct Case {
        const char* name;
        const char* quantity;
        int16_t unit;
        const char* row;
    };
    const Case cases[] = {
        {"Apple", "1", 0, "Apple"},
        {"Apple", "1.00", 0, "Apple"},                       // one serving however it is written
        {"Apple", "2", 0, "Apple (2 serv)"},
        {"Apple", "1.50", 0, "Apple (1.50 serv)"},           // the quantity as stored
        {"Toast (2 slices)", "1.5", 0, "Toast (3 slices)"},
        {"Toast (2 slices)", "100", 1, "Toast (100 g)"},     // other units replace the parenthesis
        {"Toast (2 slices)", "1", 1, "Toast (1 g)"},
        {"Milk (\xBD cup)", "3", 0, "Milk (1.5 cup)"},
        {"Milk (\xBC cup)", "3", 0, "Milk (0.7 cup)"},       // 0.75 cut to one decimal
        {"Milk (\xBE cup)", "2", 0, "Milk (1.5 cup)"},
        {"Rice (1/3 cup)", "3", 0, "Rice (0.9 cup)"},        // 33 hundredths per serving
        {"Rice ( 2/4 cup)", "2", 0, "Rice (1 cup)"},         // blanks before the number skipped
        {"Juice (250ml)", "2", 0, "Juice (500ml)"},          // no blank after the number
        {"Egg (large)", "2", 0, "Egg (2 serv)"},             // no number in the parenthesis
        {"Soup (0 cups)", "2", 0, "Soup (2 serv)"},          // a zero portion counts as none
        {"Pie (1 slice) extra", "2", 0, "Pie (1 slice) extra (2 serv)"},
        {"Cheese", "0.5", 2, "Cheese (0.5 oz)"},
        {"Cola", "12", 3, "Cola (12 fl oz)"},
        {"Broth", "2.5", 4, "Broth (2.5 dl)"},
        {"Apple", "2", 9, "Apple (2 serv)"},                 // a damaged unit reads as servings
        {nullptr, "2", 0, "ERROR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Row(c.name, c.quantity, c.unit), c.row) << (c.name ? c.name : "(gone)") << " " << c.quantity;
}

TEST(FoodRowText, StaysWithinEightyCharacters) {
    SetUnitNames();
    std::string name(79, 'N');
    EXPECT_EQ(Row(name.c_str(), "1", 0), name);
    std::string row = Row(name.c_str(), "250", 1);
    EXPECT_EQ(row.size(), 80u);
    EXPECT_EQ(row.substr(0, 79), name);
    std::string paren = std::string(70, 'P') + " (2 slices)";
    EXPECT_LE(Row(paren.c_str(), "1.5", 0).size(), 80u);
}

TEST(FoodGoalsFromPlan, FillsWhatThePlanSets) {
    char t[4][12];
    const int16_t normal[3] = {40, 40, 20};
    ASSERT_TRUE(FoodGoalsFromPlan(2000, normal, t));
    EXPECT_STREQ(t[0], "2000");
    EXPECT_STREQ(t[1], "200");
    EXPECT_STREQ(t[2], "200");
    EXPECT_STREQ(t[3], "44");   // 400 kcal of fat at 9 kcal a gram, truncated
    const int16_t keto[3] = {-999, -999, 75};
    ASSERT_TRUE(FoodGoalsFromPlan(2000, keto, t));
    EXPECT_STREQ(t[0], "2000");
    EXPECT_STREQ(t[1], "");
    EXPECT_STREQ(t[2], "");
    EXPECT_STREQ(t[3], "166");
    const int16_t zone[3] = {30, 40, 30};
    ASSERT_TRUE(FoodGoalsFromPlan(32000, zone, t));   // large goals stay exact
    EXPECT_STREQ(t[1], "2400");
    EXPECT_STREQ(t[3], "1066");
    EXPECT_FALSE(FoodGoalsFromPlan(-999, normal, t));
    EXPECT_STREQ(t[0], "");
    EXPECT_STREQ(t[3], "");
}

TEST(FoodGoalFields, NumbersEmptyAndText) {
    struct Case {
        const char* text;
        int16_t result;
        const char* value;
    };
    const Case cases[] = {
        {"150", 0, "150"}, {"65.5", 0, "65.5"}, {" 12 ", 0, "12"}, {"", 0, "none"},
        {"   ", 0, "none"}, {"1.2.3", -1, "7"}, {"12-5", -1, "7"}, {"-", -1, "7"}, {".", -1, "7"},
        // Goals cannot be negative nor pass what the five-character field holds.
        {"99999", 0, "99999"}, {"-5", -2, "7"}, {"-0.1", -2, "7"}, {"100000", -2, "7"}, {"-999", -2, "7"},
    };
    for (const Case& c : cases) {
        Decimal v = DietDecimal(7);
        EXPECT_EQ(FoodGoalFieldRead(c.text, &v), c.result) << c.text;
        EXPECT_EQ(Text(v), c.value) << c.text;
    }
    struct Cal {
        const char* text;
        int16_t result;
        int16_t calories;
    };
    const Cal cals[] = {
        {"2000", 0, 2000}, {"1800.9", 0, 1800}, {"", 0, -999}, {"20-00", -1, 123}, {"-", -1, 123},
        // The 16-bit goal holds up to 32767; beyond that, and below 0, the
        // goal is refused instead of cut.
        {"32767", 0, 32767}, {"32768", -2, 123}, {"99990", -2, 123}, {"-5", -2, 123}, {"0", 0, 0},
    };
    for (const Cal& c : cals) {
        int16_t kcal = 123;
        EXPECT_EQ(FoodCalorieGoalRead(c.text, &kcal), c.result) << c.text;
        EXPECT_EQ(kcal, c.calories) << c.text;
    }
}

TEST(FoodMealOfHour, ClockRanges) {
    const int16_t expected[24] = {3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 1, 1, 1, 1, 3, 3, 2, 2, 2, 2, 2, 3, 3};
    for (int h = 0; h < 24; ++h) EXPECT_EQ(FoodMealOfHour(h), expected[h]) << h;
}

// A food log and a food user database in a temporary program folder.
class FoodLogDbTest : public DietDbTest {
protected:
    void SetUp() override {
        DietDbTest::SetUp();
        SetUnitNames();
        App().prefs.calorieAdjust = 0;
        DietCreateMissingDatabases();
        DietOpenDatabaseSet();
    }
    // A food with calories, protein, carbohydrates and fat per serving
    // (nullptr: unknown).
    void Food(const char* id, const char* name, const char* kcal, const char* protein, const char* carbs,
              const char* fat) {
        DietDb db(kFoodUserDbName, kDietModeReadWrite);
        ASSERT_TRUE(db);
        FoodItem item{};
        item.id = Code(id);
        item.servingSize = DietDecimal(1);
        for (Decimal& s : item.stats) s = DietNoValue();
        const char* values[4] = {kcal, protein, carbs, fat};
        for (int i = 0; i < 4; ++i)
            if (values[i]) item.stats[i] = Dec(values[i]);
        std::strncpy(item.name, name, sizeof item.name - 1);
        int16_t at = 0;
        DietFindIdIndex(db.get(), item.id, &at);
        ASSERT_EQ(FoodItemInsert(db.get(), &item, at), 0);
    }
    void Entry(uint32_t date, int16_t meal, const char* id, const char* servings) {
        DietDb db(kFoodHistoryDbName, kDietModeReadWrite);
        ASSERT_TRUE(db);
        FoodEntry e{};
        DietInitRecord(&e);
        e.date = date;
        e.meal = meal;
        e.foodId = Code(id);
        e.quantity = Dec(servings);
        ASSERT_EQ(FoodEntryInsert(db.get(), FoodEntryInsertIndex(db.get(), date, meal), &e), 0);
    }
    void Exercise(uint32_t date, const char* kcal) {
        DietDb db(kActiHistoryDbName, kDietModeReadWrite);
        ASSERT_TRUE(db);
        ActiEntry e{};
        DietInitRecord(&e);
        e.date = date;
        e.actiId = Code("0001");
        e.mask = 3;
        e.values[0] = DietDecimal(30);
        e.values[1] = Dec(kcal);
        ASSERT_EQ(ActiEntryInsert(db.get(), ActiEntryInsertIndex(db.get(), date, ""), &e), 0);
    }
    std::vector<std::string> Totals(uint32_t date) {
        Decimal t[4];
        FoodLogDayTotals(date, kNoIndex, t);
        return {Text(t[0]), Text(t[1]), Text(t[2]), Text(t[3])};
    }
};

TEST_F(FoodLogDbTest, TotalsSkipUnknownStatisticsAndGoneFoods) {
    Food("0001", "Plate", "900", "30", "55.5", "12.25");
    Food("0002", "Mystery", "100", nullptr, nullptr, "1");
    Entry(kDay0, 2, "0001", "2");
    Entry(kDay0, 0, "0002", "3");
    Entry(kDay0, 1, "0009", "1");   // a food that exists nowhere
    Entry(kDay0 + D, 1, "0002", "1");
    Entry(kDay0 + 2 * D, 1, "0009", "4");
    EXPECT_EQ(Totals(kDay0), (std::vector<std::string>{"2100", "60", "111", "27.5"}));
    // Only foods without protein and carbohydrate values: those totals are empty.
    EXPECT_EQ(Totals(kDay0 + D), (std::vector<std::string>{"100", "none", "none", "1"}));
    // A day of gone foods, and a day without entries: all zero.
    EXPECT_EQ(Totals(kDay0 + 2 * D), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(Totals(kDay0 + 3 * D), (std::vector<std::string>{"0", "0", "0", "0"}));
}

TEST_F(FoodLogDbTest, CalorieAdjustmentSubtractsExercise) {
    Food("0001", "Plate", "900", "30", "50", "10");
    Entry(kDay0 + D, 2, "0001", "2");
    Exercise(kDay0, "300");
    Exercise(kDay0 + D, "120");
    Exercise(kDay0 + D, "80");
    const struct {
        uint16_t adjust;
        const char* calories;
    } cases[] = {{0, "1800"}, {1, "1500"}, {2, "1600"}};
    for (const auto& c : cases) {
        App().prefs.calorieAdjust = c.adjust;
        EXPECT_EQ(Totals(kDay0 + D)[0], c.calories) << c.adjust;
        EXPECT_EQ(Totals(kDay0 + D)[1], "60") << c.adjust;   // only calories are adjusted
    }
    App().prefs.calorieAdjust = 2;
    EXPECT_EQ(Totals(kDay0)[0], "-300");   // nothing eaten, 300 burned
}

TEST_F(FoodLogDbTest, MealCountsReadDamagedMealsAsSnack) {
    Food("0001", "Plate", "900", "30", "50", "10");
    Entry(kDay0, 0, "0001", "1");
    Entry(kDay0, 3, "0001", "1");
    Entry(kDay0 + D, 3, "0001", "1");
    {
        // A stored meal of 7 (a damaged record) is a snack.
        DietDb db(kFoodHistoryDbName, kDietModeReadWrite);
        ASSERT_TRUE(db);
        std::vector<uint8_t> rec;
        ASSERT_TRUE(DietDbFetch(db.get(), 1, &rec));
        rec[22] = 0;
        rec[23] = 7;
        ASSERT_EQ(DietDbWrite(db.get(), 1, rec.data(), int32_t(rec.size())), 0);
    }
    DietDb db(kFoodHistoryDbName, kDietModeRead);
    int16_t at = 0;
    int16_t first = DietFindRange(db.get(), kDay0, kDay0, &at, false);
    ASSERT_EQ(first, 0);
    EXPECT_EQ(FoodMealCount(db.get(), 0, kDay0, first), 1);
    EXPECT_EQ(FoodMealCount(db.get(), 3, kDay0, first), 1);   // the next day's snack is not counted
    EXPECT_EQ(FoodMealCount(db.get(), 1, kDay0, first), 0);
    EXPECT_EQ(FoodMealCount(db.get(), 0, kDay0, kNoIndex), 0);
}

TEST_F(FoodLogDbTest, CopyRefusesTheSameDayAndAnEmptySource) {
    Food("0001", "Plate", "900", "30", "50", "10");
    Entry(kDay0, 0, "0001", "1");
    EXPECT_EQ(FoodCopyEntries(kDay0 + 500, kDay0, nullptr), -1);   // the same day at another hour
    EXPECT_EQ(FoodCopyEntries(kDay0, kDay0 + D, nullptr), -1);     // nothing logged on the source
    EXPECT_EQ(Records(kFoodHistoryDbName).size(), 1u);
}

}  // namespace
