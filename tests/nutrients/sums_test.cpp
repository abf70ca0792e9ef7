#include <gtest/gtest.h>

#include "app/nutrients/sums.h"
#include "app/records/history.h"
#include "app/records/logs.h"
#include "tests/records/diet_fixture.h"
#include "vrax/support/dates.h"

namespace {

uint32_t Day(uint16_t d) { return TIM_DateToSeconds(1, d, 2026, 0, 0, 0); }

class NutrientSumsTest : public DietDbTest {
protected:
    void SetUp() override {
        DietDbTest::SetUp();
        // Foods of one serving: A gives vitamin C (17) 20 and zinc (13) 1;
        // B gives vitamin C 10 and no zinc; C gives nothing but calories.
        AddFood("000A", {{0, DietDecimal(50)}, {17, DietDecimal(20)}, {13, DietDecimal(1)}});
        AddFood("000B", {{0, DietDecimal(30)}, {17, DietDecimal(10)}});
        AddFood("000C", {{0, DietDecimal(80)}});
        DietOpenDatabaseSet();
        Entry(Day(1), "000A", DietDecimal(1));                 // before the range
        Entry(Day(3), "000A", DietDecimal(2));
        Entry(Day(3), "000B", DietDecimal(1));
        Entry(Day(3), "GONE", DietDecimal(1));                 // a food that exists nowhere
        Entry(Day(5), "000C", DietDecimal(1));
        Entry(Day(5), "000B", DietDecimal(15, -1));
        Entry(Day(8), "000A", DietDecimal(1));                 // after the range
    }
    void AddFood(const char* id, std::initializer_list<std::pair<int, Decimal>> stats) {
        DietDb db(kFoodUserDbName, kDietModeReadWrite);
        ASSERT_TRUE(db);
        if (DietDbCount(db.get()) == 0) DietDbSetHeader(db.get(), TAG("FD01"));
        FoodItem item{};
        item.id = Code(id);
        item.servingSize = DietDecimal(1);
        for (Decimal& d : item.stats) d = DietNoValue();
        for (auto& [s, v] : stats) item.stats[s] = v;
        int16_t at = 0;
        DietFindIdIndex(db.get(), item.id, &at);
        ASSERT_EQ(FoodItemInsert(db.get(), &item, at), 0);
    }
    void Entry(uint32_t day, const char* id, Decimal quantity) {
        DietDb log(kFoodHistoryDbName, kDietModeReadWrite);
        ASSERT_TRUE(log);
        FoodEntry e{};
        DietInitRecord(&e);
        e.date = day;
        e.foodId = Code(id);
        e.quantity = quantity;
        e.meal = kMealSnack;
        ASSERT_EQ(FoodEntryInsert(log.get(), FoodEntryInsertIndex(log.get(), day, e.meal), &e), 0);
    }
};

TEST_F(NutrientSumsTest, ReadsOnlyTheRangeInLogOrder) {
    std::vector<Tag> seen;
    auto visit = [](const FoodEntry& e, void* c) { static_cast<std::vector<Tag>*>(c)->push_back(e.foodId); };
    EXPECT_EQ(NutrientsReadEntries(Day(2), Day(7), visit, &seen), 5);
    // Within a day and meal the newest entry comes first.
    EXPECT_EQ(seen, (std::vector<Tag>{Code("GONE"), Code("000B"), Code("000A"), Code("000B"), Code("000C")}));
    seen.clear();
    EXPECT_EQ(NutrientsReadEntries(Day(9), Day(20), visit, &seen), 0);
    EXPECT_EQ(NutrientsReadEntries(Day(8), Day(8), visit, &seen), 1);
}

TEST_F(NutrientSumsTest, CountsUnknownsAndLeavesOutDaysWithoutEntries) {
    NutrientSums s;
    NutrientsSum(Day(2), Day(8) - kSecondsPerDay, &s);   // days 2-7
    EXPECT_EQ(s.days, 6);
    EXPECT_EQ(s.daysWithEntries, 2);
    EXPECT_EQ(s.entries, 4);
    EXPECT_EQ(s.missingFoods, 1);
    // Vitamin C: 2 x 20 + 10 + 1.5 x 10 = 65 over four entries, one unknown (C).
    EXPECT_DOUBLE_EQ(s.stats[17].amount, 65);
    EXPECT_EQ(s.stats[17].known, 3);
    EXPECT_EQ(s.stats[17].unknown, 1);
    EXPECT_DOUBLE_EQ(NutrientsDailyAmount(s, 17), 32.5);
    // Zinc: only A gives it.
    EXPECT_DOUBLE_EQ(s.stats[13].amount, 2);
    EXPECT_EQ(s.stats[13].unknown, 3);
    // Sodium: no food gives it.
    EXPECT_EQ(s.stats[12].known, 0);
    EXPECT_EQ(s.stats[12].unknown, 4);
    EXPECT_LT(NutrientsDailyAmount(s, 12), 0);
    // Calories: 100 + 30 + 80 + 45.
    EXPECT_DOUBLE_EQ(s.stats[0].amount, 255);

    std::vector<NutrientContributor> top = NutrientsTopContributors(s, 17, 5);
    ASSERT_EQ(top.size(), 2u) << "a food that gives none is not a contributor";
    EXPECT_EQ(top[0].food, Code("000A"));   // 40 mg, though B was eaten first
    EXPECT_DOUBLE_EQ(top[0].amount, 40);
    EXPECT_NEAR(top[0].share, 100.0 * 40 / 65, 1e-9);
    EXPECT_EQ(top[1].food, Code("000B"));
    EXPECT_DOUBLE_EQ(top[1].amount, 25);
    EXPECT_EQ(NutrientsTopContributors(s, 17, 1).size(), 1u);
    EXPECT_TRUE(NutrientsTopContributors(s, 12, 5).empty());
    EXPECT_TRUE(NutrientsTopContributors(s, 35, 5).empty());
}

TEST_F(NutrientSumsTest, AnEmptyRangeHasNoAmounts) {
    NutrientSums s;
    NutrientsSum(Day(20), Day(26), &s);
    EXPECT_TRUE(s.logRead);
    EXPECT_EQ(s.entries, 0);
    EXPECT_EQ(s.daysWithEntries, 0);
    EXPECT_EQ(s.days, 7);
    for (int k = 0; k < kNutrientSumStats; ++k) EXPECT_LT(NutrientsDailyAmount(s, int16_t(k)), 0);
    // A range that ends before it starts holds no day.
    NutrientsSum(Day(5), Day(3), &s);
    EXPECT_EQ(s.days, 0);
    EXPECT_EQ(s.entries, 0);
}

// A range reaching into a year moved to its archive averages both sides:
// 31 December 2025 (archived) and 1 January 2026 (live).
TEST_F(NutrientSumsTest, ReadsAcrossAYearlyArchive) {
    const uint32_t newYearsEve = TIM_DateToSeconds(12, 31, 2025, 0, 0, 0);
    Entry(newYearsEve, "000B", DietDecimal(3));   // vitamin C 30
    ASSERT_EQ(DietArchiveYear(kLogFood, 2025), 1);
    NutrientSums s;
    NutrientsSum(newYearsEve, Day(1), &s);
    EXPECT_EQ(s.daysWithEntries, 2);
    EXPECT_DOUBLE_EQ(s.stats[17].amount, 50);   // 30 + 20
    EXPECT_DOUBLE_EQ(NutrientsDailyAmount(s, 17), 25);
}

}  // namespace
