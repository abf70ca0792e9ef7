// Gathering of the week graph's day values from the log databases.
#include <gtest/gtest.h>

#include "app/core/globals.h"
#include "app/main/mainscreen.h"
#include "app/records/calc.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/history.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "app_fixture.h"
#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/dates.h"
#include "vrax/support/memory.h"
#include "vrax/support/tick.h"

namespace {

// Dates are unsigned seconds, so whole days are added and subtracted as multiples of this.
constexpr uint32_t kDay = 86400;

// Each test gets fresh, empty logs and a clock that stands at Wednesday 7 January 2026, in the
// middle of the week from 4 to 10 January that most tests gather.
class WeekGather : public AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(TICK_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        start_ = TIM_DateToSeconds(1, 4, 2026, 0, 0, 0);  // Sunday
        AppGlobalsInit(start_ + 3 * kDay, 800);
        // The logs must exist before the tests open them by name, and creating them needs the
        // globals set just above.
        DietCreateMissingDatabases();
    }
    void TearDown() override {
        FIO_Stop();
        TICK_Stop();
        MEM_Stop();
        AppFolderTest::TearDown();
    }
    // Adds one measurement at the end of the log, so calls must come in date order to keep the log
    // sorted. A failed ASSERT leaves only this helper; the test itself goes on.
    void Meas(uint32_t date, int i, int32_t value) {
        DietDb db(kMeasHistoryDbName, kDietModeReadWrite);
        MeasEntry e{};
        e.date = date;
        // Every slot starts as "no value", so that only measurement i counts as entered and the
        // others are not taken for zeros.
        for (Decimal& v : e.values) v = DEC_NoValue;
        DEC_FromLong(&e.values[i], value);
        ASSERT_EQ(MeasEntryInsert(db.get(), DB_NumRecords(db.get()), &e), 0);
    }
    uint32_t start_ = 0;
    WeekGraphData data_{};
};

TEST_F(WeekGather, MeasurementCarriesTheLastValueForwardHatched) {
    Meas(start_ - 5 * kDay, 0, 152);  // before the window
    Meas(start_ + 1 * kDay, 0, 150);  // Monday
    // The last date belongs to the window: start_ plus 6 days gives 7 values.
    int16_t days = AppGatherMeas(start_, start_ + 6 * kDay, 0, &data_);
    ASSERT_EQ(days, 7);
    const int32_t want[7] = {152, 150, 150, 150, 150, 150, 150};
    // 1 marks a day without an entry of its own. Sunday shows 152 from 30 December, Monday has its
    // own 150, and Tuesday to Saturday repeat that 150, the days after the clock's Wednesday
    // included.
    const uint8_t hatched[7] = {1, 0, 1, 1, 1, 1, 1};
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(DEC_ToLongRounded(&data_.values[d]), want[d]) << "day " << d;
        EXPECT_EQ(data_.noEntry[d], hatched[d]) << "day " << d;
        EXPECT_EQ(data_.dates[d], start_ + uint32_t(d) * kDay);
    }
}

TEST_F(WeekGather, MeasurementsAcrossAYearlyArchive) {
    Meas(start_ - 20 * kDay, 0, 155);  // 15 December 2025
    Meas(start_ - 5 * kDay, 0, 152);   // 30 December 2025
    Meas(start_ + 1 * kDay, 0, 150);   // Monday 5 January 2026
    // The result is the number of entries moved: the two of December 2025. The one of January 2026
    // stays in the log.
    ASSERT_EQ(DietArchiveYear(kLogMeas, 2025), 2);
    // The window of 4-10 January carries the archive's last value into its first day.
    ASSERT_EQ(AppGatherMeas(start_, start_ + 6 * kDay, 0, &data_), 7);
    EXPECT_EQ(DEC_ToLongRounded(&data_.values[0]), 152);
    EXPECT_EQ(data_.noEntry[0], 1);
    EXPECT_EQ(DEC_ToLongRounded(&data_.values[1]), 150);
    // The window of 28 December - 3 January reads the archive and the log.
    WeekGraphData across{};
    ASSERT_EQ(AppGatherMeas(start_ - 7 * kDay, start_ - kDay, 0, &across), 7);
    // 28 and 29 December carry 155 from the 15th, although that entry lies before the window and
    // in the archive. 30 December has its own 152, which then carries over the new year to 3
    // January.
    const int32_t want[7] = {155, 155, 152, 152, 152, 152, 152};
    const uint8_t hatched[7] = {1, 1, 0, 1, 1, 1, 1};
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(DEC_ToLongRounded(&across.values[d]), want[d]) << "day " << d;
        EXPECT_EQ(across.noEntry[d], hatched[d]) << "day " << d;
    }
}

TEST_F(WeekGather, FoodDayWithOnlyExerciseIsZeroNotNegative) {
    App().prefs.calorieAdjust = 2;  // on the same day
    {
        // The inner block closes the database before the gathering reads it.
        DietDb db(kActiHistoryDbName, kDietModeReadWrite);
        ActiEntry e{};
        e.date = start_ + 2 * kDay;
        e.actiId = TAG("0001");
        e.mask = 3;
        for (Decimal& v : e.values) v = DEC_NoValue;
        DEC_FromLong(&e.values[0], 30);
        DEC_FromLong(&e.values[1], 300);
        e.spare = -999;
        ASSERT_EQ(ActiEntryInsert(db.get(), 0, &e), 0);
    }
    int16_t days = AppGatherFood(start_, start_ + 6 * kDay, 4, 0, &data_);
    ASSERT_EQ(days, 7);
    for (int d = 0; d < 7; ++d) {
        // Rounding alone would let -0.4 pass as 0, so the sign is looked at first; a zero with its
        // negative flag set is allowed. Without the floor at zero, day 2 would show 0 - 300 =
        // -300.
        EXPECT_FALSE(data_.values[d].negative && data_.values[d].magnitude != 0) << "day " << d;
        EXPECT_EQ(DEC_ToLongRounded(&data_.values[d]), 0) << "day " << d;
    }
}

TEST_F(WeekGather, ExerciseSumsTheChosenStatisticPerDay) {
    {
        DietDb db(kActiHistoryDbName, kDietModeReadWrite);
        const struct {
            int day;
            const char* id;
            int minutes;
        } rows[] = {{1, "0001", 30}, {1, "0002", 15}, {4, "0001", 45}, {9, "0001", 60}};
        // Rows are added at the end in date order. Day 1 has two activities to sum, day 4 has one,
        // and day 9 lies past the window.
        for (const auto& r : rows) {
            ActiEntry e{};
            e.date = start_ + uint32_t(r.day) * kDay;
            e.actiId = MakeTag(r.id[0], r.id[1], r.id[2], r.id[3]);
            e.mask = 3;
            for (Decimal& v : e.values) v = DEC_NoValue;
            DEC_FromLong(&e.values[0], r.minutes);
            e.spare = -999;
            ASSERT_EQ(ActiEntryInsert(db.get(), DB_NumRecords(db.get()), &e), 0);
        }
    }
    // Activity 0 stands for all activities, and statistic 0 is the minutes: day 1 gives 30 + 15 =
    // 45.
    int16_t days = AppGatherActi(start_, start_ + 6 * kDay, 0, 0, &data_);
    ASSERT_EQ(days, 7);
    EXPECT_EQ(DEC_ToLongRounded(&data_.values[1]), 45);  // both activities
    EXPECT_EQ(DEC_ToLongRounded(&data_.values[4]), 45);
    EXPECT_EQ(DEC_ToLongRounded(&data_.values[0]), 0);
    // One activity only; the entry after the window is never counted.
    days = AppGatherActi(start_, start_ + 6 * kDay, TAG("0002"), 0, &data_);
    EXPECT_EQ(DEC_ToLongRounded(&data_.values[1]), 15);
    // data_ still held 45 here from the gathering before, so this also shows that old values are
    // overwritten.
    EXPECT_EQ(DEC_ToLongRounded(&data_.values[4]), 0);
    // Calories (statistic 1) were never stored.
    AppGatherActi(start_, start_ + 6 * kDay, 0, 1, &data_);
    // The slot holds the "no value" mark, which must add nothing to the sum instead of being
    // counted as a number.
    for (int d = 0; d < 7; ++d) EXPECT_EQ(DEC_ToLongRounded(&data_.values[d]), 0);
}

}  // namespace
