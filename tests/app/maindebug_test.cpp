// The main screen's log dumps: one line per record with the stored date, and
// "***" marking a record dated before the one above it.
#include <gtest/gtest.h>

#include <cstring>

#include "app/core/globals.h"
#include "app/main/maindebug.h"
#include "app/main/mainscreen.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/logs.h"
#include "app_fixture.h"
#include "vrax/debug/debug.h"
#include "vrax/files/fileio.h"
#include "vrax/support/dates.h"
#include "vrax/support/memory.h"
#include "vrax/support/tick.h"

namespace {

// 2026-01-05 00:00, the same day at 10:00:05, and 2026-01-04 00:00, in
// seconds since 1904.
constexpr uint32_t kJan5 = 0xE580AF80u, kJan5Ten = 0xE5813C25u, kJan4 = 0xE57F5E00u;

// Runs the dumps against log databases in the fixture's folders, with the start time and the date
// format fixed so that whole lines can be compared.
class LogDump : public AppFolderTest {
protected:
    void SetUp() override {
        AppFolderTest::SetUp();
        // The expected lines spell dates as 01/05/26, so the format is pinned here instead of
        // being left to the host; TearDown clears it again.
        HOST_SetTimeFormats("%m/%d/%y", nullptr);
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(TICK_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        AppGlobalsInit(kJan5, 800);
        DietCreateMissingDatabases();
    }
    void TearDown() override {
        // The modules stop in the reverse of the order in which SetUp started them, and the base
        // fixture is torn down last.
        FIO_Stop();
        TICK_Stop();
        MEM_Stop();
        HOST_SetTimeFormats(nullptr, nullptr);
        AppFolderTest::TearDown();
    }
    std::string DebugFile() const { return testfs::ReadHostText(folders_.Prog("VRAX Debug Output.txt")); }
};

// The number in parentheses is the time of day in seconds: 10:00:05 gives 36005, which is $8CA5,
// and midnight gives $0. The last case repeats the previous date and gets no mark, so only a
// strictly earlier date earns one.
TEST_F(LogDump, LineLayoutOfEachLog) {
    struct Case {
        int16_t tab;
        int16_t index;
        uint32_t date, previous;
        Tag id;
        const char* want;
    } cases[] = {
        {kTabFood, 0, kJan5, 0, TAG("0001"), "01/05/26: food 0, date: $E580AF80 ($0), ID:0001         "},
        {kTabActi, 3, kJan5Ten, kJan5, TAG("Run1"), "01/05/26: exer 3, date: $E5813C25 ($8CA5), ID:Run1         "},
        {kTabMeas, 12, kJan4, kJan5, 0, "01/04/26: meas 12: date: $E57F5E00 ($0) ***  "},
        {kTabFood, 1, kJan5, kJan5, TAG("0002"), "01/05/26: food 1, date: $E580AF80 ($0), ID:0002         "},
    };
    for (const Case& c : cases) {
        char line[256];
        int16_t n = AppDumpLine(line, int16_t(sizeof line), c.tab, c.index, c.date, c.previous, c.id);
        EXPECT_STREQ(line, c.want);
        EXPECT_EQ(n, int16_t(std::strlen(c.want)));
    }
}

TEST_F(LogDump, WholeFoodLogGoesToTheChannelInRecordOrder) {
    {
        // The block ends this handle's life before AppDumpLog, which gets only a tab and a tag,
        // reads the log for itself.
        DietDb db(kFoodHistoryDbName, kDietModeReadWrite);
        ASSERT_TRUE(db);
        FoodEntry e{};
        DietInitRecord(&e);
        e.quantity = DietDecimal(1);
        const struct {
            uint32_t date;
            Tag id;
        } rows[] = {{kJan5, TAG("0001")}, {kJan5Ten, TAG("0002")}, {kJan4, TAG("0003")}};
        for (int16_t i = 0; i < 3; ++i) {
            e.date = rows[i].date;
            e.foodId = rows[i].id;
            ASSERT_EQ(FoodEntryInsert(db.get(), i, &e), 0);
        }
        // Entries are stored at midnight; a damaged one may carry a time.
        const uint8_t stamp[4] = {0xE5, 0x81, 0x3C, 0x25};
        // Puts 10:00:05 back into record 1, high byte first, after the insert has stored midnight;
        // without it the second line would show ($0).
        ASSERT_EQ(DietDbWrite(db.get(), 1, stamp, 4), 0);
    }
    AppDumpLog(kTabFood, TAG("TEXT"));
    // Each line starts a new row of the file: a line feed, then the text.
    EXPECT_EQ(DebugFile(),
              "\n01/05/26: food 0, date: $E580AF80 ($0), ID:0001         "
              "\n01/05/26: food 1, date: $E5813C25 ($8CA5), ID:0002         "
              "\n01/04/26: food 2, date: $E57F5E00 ($0), ID:0003 ***  ");
}

TEST_F(LogDump, ScreenChannelStaysQuietAtTheNormalDebugLevel) {
    {
        DietDb db(kMeasHistoryDbName, kDietModeReadWrite);
        MeasEntry e{};
        DietInitRecord(&e);
        e.date = kJan5;
        DEC_FromLong(&e.values[0], 150);
        ASSERT_EQ(MeasEntryInsert(db.get(), 0, &e), 0);
    }
    // The quiet half depends on level 0, so a level left over from another test must stop this one
    // here.
    ASSERT_EQ(DBG_GetLevel(), 0u);
    AppDumpLog(kTabMeas, TAG("text"));  // the lowercase twin delivers only at a raised level
    EXPECT_EQ(DebugFile(), "");
    DBG_SetLevel(0x10000);
    AppDumpLog(kTabMeas, TAG("text"));
    // Back to 0 before the check, so the raised level does not reach later tests.
    DBG_SetLevel(0);
    // One line only: the first dump left nothing to be delivered later.
    EXPECT_EQ(DebugFile(), "\n01/05/26: meas 0: date: $E580AF80 ($0)         ");
}

}  // namespace
