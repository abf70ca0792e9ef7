// Delete Day and Delete Older on a log database: every entry of the range
// goes, whatever their number, and nothing outside it.
#include <gtest/gtest.h>

#include "app/logs/logrange.h"
#include "app/records/logs.h"
#include "tests/records/diet_fixture.h"

namespace {

constexpr uint32_t D = kSecondsPerDay;
constexpr uint32_t kDay0 = 3'900'000'000u / D * D;

Bytes EntryBytes(uint32_t date, int16_t meal) {
    FoodEntry e{};
    DietInitRecord(&e);
    e.date = date;
    e.foodId = TAG("0001");
    e.meal = meal;
    Bytes b(kFoodEntrySize);
    EXPECT_EQ(FoodEntryPack(e, b.data(), b.size()), kFoodEntrySize);
    return b;
}

class LogRangeTest : public DietDbTest {
protected:
    // `perDay` entries on each of `days` days from kDay0, the seconds past
    // midnight set so that only the day part of the date must decide.
    void WriteLog(int days, int perDay) {
        std::vector<Bytes> recs;
        for (int d = 0; d < days; ++d)
            for (int i = 0; i < perDay; ++i) recs.push_back(EntryBytes(kDay0 + uint32_t(d) * D + uint32_t(i), 0));
        WritePdb(kFoodHistoryDbName, TAG("diet"), recs);
    }
    std::vector<uint32_t> Dates() const {
        std::vector<uint32_t> out;
        for (const Bytes& r : Records(kFoodHistoryDbName)) out.push_back(DietMidnight(DietGet32(r.data())));
        return out;
    }
};

TEST_F(LogRangeTest, DeleteOlderRemovesThousandsOfEntriesAndKeepsLaterDays) {
    WriteLog(300, 10);   // 3,000 entries
    uint32_t cut = kDay0 + 249 * D;
    EXPECT_EQ(DietDeleteLogRange(kFoodHistoryDbName, 0, cut), 2500);
    std::vector<uint32_t> dates = Dates();
    ASSERT_EQ(dates.size(), 500u);
    EXPECT_EQ(dates.front(), kDay0 + 250 * D);
    EXPECT_EQ(dates.back(), kDay0 + 299 * D);
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
}

TEST_F(LogRangeTest, DeleteDayRemovesOnlyThatDay) {
    WriteLog(5, 3);
    struct Case { uint32_t day; int32_t removed; size_t left; };
    const Case cases[] = {
        {kDay0 + 2 * D + 500, 3, 12},   // a time of day inside the day still names the day
        {kDay0 + 2 * D, 0, 12},         // already empty
        {kDay0, 3, 9},                  // first day
        {kDay0 + 4 * D, 3, 6},          // last day
        {kDay0 + 9 * D, 0, 6},          // after the log
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DietDeleteLogRange(kFoodHistoryDbName, c.day, c.day), c.removed);
        std::vector<uint32_t> dates = Dates();
        EXPECT_EQ(dates.size(), c.left);
        for (uint32_t d : dates) EXPECT_NE(d, DietMidnight(c.day));
    }
}

TEST_F(LogRangeTest, UnsortedLogLosesEveryEntryOfTheRangeAndIsSortedAfter) {
    // A log whose dates went out of order still loses every entry of the day.
    std::vector<Bytes> recs = {EntryBytes(kDay0 + 2 * D, 0), EntryBytes(kDay0, 1), EntryBytes(kDay0 + D, 2),
                               EntryBytes(kDay0, 3), EntryBytes(kDay0 + 2 * D, 1)};
    WritePdb(kFoodHistoryDbName, TAG("diet"), recs);
    EXPECT_GE(DietDeleteLogRange(kFoodHistoryDbName, kDay0 + 2 * D, kDay0 + 2 * D), 1);
    std::vector<uint32_t> dates = Dates();
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    EXPECT_EQ(std::count(dates.begin(), dates.end(), kDay0 + 2 * D), 0);
    EXPECT_EQ(dates.size(), 3u);
}

TEST_F(LogRangeTest, MissingLogRemovesNothing) {
    EXPECT_EQ(DietDeleteLogRange(kFoodHistoryDbName, kDay0, 0xFFFFFFFFu), 0);
}

}  // namespace
