// Gathering the logs day by day: gaps, totals over a day, damaged entries.
#include <gtest/gtest.h>

#include "app/records/history.h"
#include "app/records/logs.h"
#include "app/trends/reading.h"
#include "tests/records/diet_fixture.h"
#include "vrax/support/dates.h"

namespace {

constexpr uint32_t kDay = 86400;

Bytes Meas(uint32_t date, std::initializer_list<std::pair<int, Decimal>> values) {
    MeasEntry e;
    DietInitRecord(&e);
    e.date = date;
    e.unused = 0;
    for (auto& [stat, v] : values) e.values[stat] = v;
    Bytes b(kMeasEntrySize, 0);
    MeasEntryPack(e, b.data(), b.size());
    return b;
}

Bytes Acti(uint32_t date, uint16_t mask, std::initializer_list<Decimal> slots) {
    ActiEntry e;
    DietInitRecord(&e);
    e.date = date;
    e.actiId = Code("RU01");
    e.mask = mask;
    int k = 0;
    for (const Decimal& v : slots) e.values[k++] = v;
    Bytes b(kActiEntrySize, 0);
    ActiEntryPack(e, b.data(), b.size());
    return b;
}

class TrendsReadingTest : public DietDbTest {};

TEST_F(TrendsReadingTest, MeasurementsGapsAndDamagedEntries) {
    const uint32_t d0 = TIM_DateToSeconds(3, 1, 2026, 0, 0, 0);
    Bytes damaged(6, 0);
    DietPut32(damaged.data(), d0 + 2 * kDay);
    WriteHostFile(Prog(kMeasHistoryDbName),
                  PdbImage("Brisquel_MeasHistory", kDietLogType,
                           {Meas(d0 - kDay, {{0, DietDecimal(170)}}),             // before the range
                            Meas(d0, {{0, DietDecimal(1805, -1)}, {2, DietDecimal(25)}}),
                            Meas(d0 + kDay, {{0, DietDecimal(0)}}),               // 0: not measured
                            damaged,
                            Meas(d0 + 3 * kDay, {{0, DietDecimal(179)}})}));
    TrendsTable t;
    ASSERT_TRUE(TrendsReadMeasDays(d0, d0 + 4 * kDay, &t));
    EXPECT_EQ(t.first, d0);
    EXPECT_EQ(t.days, 5);
    EXPECT_EQ(t.entries, 3);
    EXPECT_EQ(t.damaged, 1);
    TrendsDays w = t.Column(0);
    ASSERT_EQ(w.values.size(), 5u);
    EXPECT_DOUBLE_EQ(*w.values[0], 180.5);
    EXPECT_FALSE(w.values[1]);
    EXPECT_FALSE(w.values[2]);
    EXPECT_DOUBLE_EQ(*w.values[3], 179);
    EXPECT_FALSE(w.values[4]);
    EXPECT_DOUBLE_EQ(*t.Column(2).values[0], 25);
    EXPECT_FALSE(t.Column(1).values[0]);   // height never measured

    // A reading that `stop` ends is marked incomplete; one it lets run is not.
    EXPECT_TRUE(TrendsReadMeasDays(d0, d0 + 4 * kDay, &t, [] { return true; }));
    EXPECT_TRUE(t.stopped);
    EXPECT_EQ(t.entries, 0);
    EXPECT_TRUE(TrendsReadMeasDays(d0, d0 + 4 * kDay, &t, [] { return false; }));
    EXPECT_FALSE(t.stopped);
    EXPECT_EQ(t.entries, 3);

    // Everything: from the first entry on.
    ASSERT_TRUE(TrendsReadMeasDays(0, d0 + 4 * kDay, &t));
    EXPECT_EQ(t.first, d0 - kDay);
    EXPECT_DOUBLE_EQ(*t.Column(0).values[0], 170);
}

TEST_F(TrendsReadingTest, ExerciseTotalsOfADay) {
    const uint32_t d0 = TIM_DateToSeconds(3, 1, 2026, 0, 0, 0);
    // Mask 0b1011: time in slot 0, calories in slot 1, statistic 3 in slot 2.
    WriteHostFile(Prog(kActiHistoryDbName),
                  PdbImage("Brisquel_ActiHistory", kDietLogType,
                           {Acti(d0, 0xB, {DietDecimal(30), DietDecimal(300), DietDecimal(2)}),
                            Acti(d0, 0x3, {DietDecimal(15), DietNoValue()}),
                            Acti(d0 + 2 * kDay, 0x1, {DietDecimal(45)})}));
    TrendsTable t;
    ASSERT_TRUE(TrendsReadActiDays(d0, d0 + 2 * kDay, &t));
    EXPECT_DOUBLE_EQ(*t.Column(0).values[0], 45);    // 30 + 15 minutes
    EXPECT_DOUBLE_EQ(*t.Column(1).values[0], 300);   // "no value" adds nothing
    EXPECT_DOUBLE_EQ(*t.Column(3).values[0], 2);
    EXPECT_FALSE(t.Column(2).values[0]);             // not in either mask
    EXPECT_FALSE(t.Column(0).values[1]);             // no exercise: a gap
    EXPECT_DOUBLE_EQ(*t.Column(0).values[2], 45);
    EXPECT_FALSE(t.Column(1).values[2]);
}

TEST_F(TrendsReadingTest, MissingLogsReadAsEmpty) {
    const uint32_t d0 = TIM_DateToSeconds(3, 1, 2026, 0, 0, 0);
    TrendsTable t;
    ASSERT_TRUE(TrendsReadFoodDays(d0, d0 + 6 * kDay, &t));
    EXPECT_EQ(t.days, 7);
    EXPECT_EQ(t.entries, 0);
    EXPECT_EQ(TrendsLastIndex(t.Column(0).values), -1);
}

// A year moved into its archive still reads as part of the history: "All"
// starts at its first entry, and a range across the boundary has both sides.
TEST_F(TrendsReadingTest, ArchivedYearsReadAsOneHistory) {
    const uint32_t old = TIM_DateToSeconds(12, 30, 2023, 0, 0, 0);
    const uint32_t now = TIM_DateToSeconds(1, 2, 2026, 0, 0, 0);
    WriteHostFile(Prog(kMeasHistoryDbName),
                  PdbImage("Brisquel_MeasHistory", kDietLogType,
                           {Meas(old, {{0, DietDecimal(200)}}), Meas(old + kDay, {{0, DietDecimal(199)}}),
                            Meas(now, {{0, DietDecimal(180)}})}));
    ASSERT_EQ(DietArchiveYear(kLogMeas, 2023), 2);
    TrendsTable t;
    ASSERT_TRUE(TrendsReadMeasDays(0, now, &t));
    EXPECT_EQ(t.first, old);
    EXPECT_EQ(t.entries, 3);
    TrendsDays w = t.Column(0);
    EXPECT_DOUBLE_EQ(*w.values[0], 200);
    EXPECT_DOUBLE_EQ(*w.values[1], 199);
    EXPECT_DOUBLE_EQ(*w.values.back(), 180);
    ASSERT_TRUE(TrendsReadMeasDays(old + kDay, now, &t));
    EXPECT_EQ(t.entries, 2);
}

}  // namespace
