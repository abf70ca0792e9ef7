// The exercise log's work on the databases: the day's rows, typed values,
// name order, copying between days and the calorie formula.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/globals.h"
#include "app/core/start.h"
#include "app/logs/actilog_core.h"
#include "app/logs/actilog_internal.h"
#include "app/records/history.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "host/host.h"
#include "tests/shared/temp_folders.h"

namespace {

constexpr uint32_t kDay = 86400;
// Rounded down to a whole day: 3850000000 / 86400 is 44560, and 44560 * 86400 gives 3849984000.
// Entry dates are compared as day starts, and Log() divides the difference from this value by
// kDay, so every test date is this plus a multiple of kDay.
constexpr uint32_t kMonday = 3850000000u / kDay * kDay;

// Reads exactly four characters, so the text must have at least that many; the first one ends up
// in the tag's top byte, the order Log() unpacks.
Tag Code(const char* c) { return MakeTag(c[0], c[1], c[2], c[3]); }

Decimal Dec(const char* text) {
    Decimal d;
    EXPECT_EQ(DEC_ReadField(text, &d), 0) << text;
    return d;
}

// Two missing values count as equal and a missing one differs from any number; this is settled
// before DEC_Op, which is left to compare real numbers. It works on a copy because DEC_Op takes
// its first operand through a non-const pointer.
bool Same(const Decimal& a, const Decimal& b) {
    if (DietIsNoValue(a) || DietIsNoValue(b)) return DietIsNoValue(a) == DietIsNoValue(b);
    Decimal x = a;
    return DEC_Op(&x, DEC_OP("=="), &b) == 1;
}

class ActiLogTest : public ::testing::Test {
protected:
    // The order matters: the temporary folder, the time zone and the fake clock are in place
    // before AppStart, so the run does not depend on the machine's own. The three activities are
    // written before the database set and the log are opened.
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("actilog"));
        setenv("TZ", "UTC", 1);
        tzset();
        HOST_SetFakeClock(true, 0, 0);
        ASSERT_EQ(AppStart(), 0);
        Activity("0001", "Aerobics", 3);
        Activity("0002", "Bowling", 3);
        Activity("0003", "Cycling", 7);
        DietOpenDatabaseSet();
        ASSERT_TRUE(log_.open(kActiHistoryDbName, kDietModeReadWrite));
    }
    // Undoes SetUp backwards: the log is closed while the application still runs, and the folder
    // goes last, when nothing here holds a file in it.
    void TearDown() override {
        log_.close();
        AppStop();
        HOST_SetFakeClock(false, 0, 0);
        folders_.Remove();
    }
    // Opens the user's activity database for this one insertion and closes it on return. A failed
    // ASSERT leaves just this helper, not SetUp, though the test is still marked failed.
    static void Activity(const char* code, const char* name, uint16_t mask) {
        DietDb db(kActiUserDbName, kDietModeReadWrite);
        ASSERT_TRUE(db);
        ActiItem item{};
        item.id = Code(code);
        // 27 with exponent -1 is 2.7, the same rate the calorie test uses.
        item.calories = DietDecimal(27, -1);
        item.mask = mask;
        // The item starts zeroed and one byte is held back, so the name stays terminated even when
        // it fills the field.
        std::strncpy(item.name, name, sizeof item.name - 1);
        int16_t at = 0;
        // A nonzero result means the code is not there yet; the search then leaves in at the place
        // where the item has to be inserted.
        ASSERT_NE(DietFindIdIndex(db.get(), item.id, &at), 0);
        ASSERT_EQ(ActiItemInsert(db.get(), &item, at), 0);
    }
    // Gives the new record's index, or a negative number on failure, hence the ">= 0" checks. Bits
    // of mask choose the statistics the entry keeps: bit 0 is time, bit 1 calories, bit 3 level.
    int16_t Add(uint32_t date, const char* code, uint16_t mask, int32_t minutes) {
        return ActiInsertNew(log_.get(), date, Code(code), mask, minutes);
    }
    // The activity codes of the log in record order, as "date offset:code".
    std::vector<std::string> Log() {
        std::vector<std::string> out;
        for (int16_t i = 0; i < DietDbCount(log_.get()); ++i) {
            ActiEntry e{};
            // An unreadable record still takes a place in the list, so the positions in the result
            // stay equal to record indexes.
            if (ActiEntryRead(log_.get(), i, &e) != 0) {
                out.push_back("?");
                continue;
            }
            char code[5] = {char(e.actiId >> 24), char(e.actiId >> 16), char(e.actiId >> 8), char(e.actiId), 0};
            // The offset is meaningful for days from kMonday on; earlier entries must be out of
            // the log before this is called.
            out.push_back(std::to_string((e.date - kMonday) / kDay) + ":" + code);
        }
        return out;
    }

    testfs::TempUserFolders folders_;
    DietDb log_;
};

// The entries are added out of order on purpose: the log must come out sorted by day first and by
// activity name within the day, whatever the order of insertion. Record 2 is therefore Bowling,
// added third.
TEST_F(ActiLogTest, NewEntriesTakeTheirPlaceByNameAndStoreTheirMinutes) {
    ASSERT_GE(Add(kMonday + kDay, "0003", 3, 30), 0);  // Cycling on Tuesday
    ASSERT_GE(Add(kMonday, "0003", 3, 10), 0);         // Cycling on Monday
    ASSERT_GE(Add(kMonday + kDay, "0002", 3, 85), 0);  // Bowling, then Aerobics: before Cycling
    ASSERT_GE(Add(kMonday + kDay, "0001", 3, 60), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"0:0003", "1:0001", "1:0002", "1:0003"}));
    ActiEntry e{};
    ASSERT_EQ(ActiEntryRead(log_.get(), 2, &e), 0);
    EXPECT_TRUE(Same(e.values[0], DietDecimal(85)));
    // The minutes are stored as the plain whole number 85 with no scaling, which Same() alone
    // would not show.
    EXPECT_EQ(e.values[0].exponent, 0);
    EXPECT_EQ(e.mask, 3);
    // Mask 3 also keeps calories, but a new entry is given its minutes alone, so the second slot
    // stays empty.
    EXPECT_TRUE(DietIsNoValue(e.values[1]));
    EXPECT_EQ(e.spare, -999);
    EXPECT_TRUE(ActiDayHasActivity(log_.get(), kMonday + kDay, Code("0002")));
    EXPECT_FALSE(ActiDayHasActivity(log_.get(), kMonday, Code("0002")));
}

// 0x0A sets bits 1 and 3. With bit 0 clear, the first slot belongs to calories, and the 45 minutes
// must be dropped rather than stored there as calories.
TEST_F(ActiLogTest, AnEntryWithoutTimeLeavesItsFirstSlotEmpty) {
    ASSERT_GE(Add(kMonday, "0001", 0x0A, 45), 0);  // calories and level only
    ActiEntry e{};
    ASSERT_EQ(ActiEntryRead(log_.get(), 0, &e), 0);
    EXPECT_TRUE(DietIsNoValue(e.values[0]));
}

// The k-th text belongs to the k-th set bit of the mask. In entry mode it goes to slot k; in goal
// mode to the goal numbered by the bit itself. With 0b1011 the third text is statistic 3: slot 2
// of an entry, but goals[3], while goals[2] stays empty.
TEST_F(ActiLogTest, TypedValuesGoToTheSlotsOrGoalsOfTheirStatistics) {
    struct Case {
        uint16_t mask;
        std::vector<std::string> texts;
        bool goalMode;
        int bad;                         // field refused, -1 none
        // Slots past the end of this list are not checked, so an empty list checks none.
        std::vector<std::string> slots;  // expected entry slots ("-" empty)
        std::vector<std::pair<int, std::string>> goals;
    };
    const Case cases[] = {
        // Time, calories, level: level is statistic 3 in slot 2.
        {0b1011, {"45", " 300", "7"}, false, -1, {"45", "300", "7", "-"}, {}},
        {0b1011, {"45", "", "7"}, false, -1, {"45", "-", "7"}, {}},
        // The goal of statistic 3 is stored under its index, not its slot.
        {0b1011, {"60", "400", "8"}, true, -1, {"-", "-", "-"}, {{0, "60"}, {1, "400"}, {3, "8"}, {2, "-"}}},
        // Nine statistics: the eighth and ninth have no field and store -999.
        {0x1FF, {"1", "2", "3", "4", "5", "6", "7"}, false, -1, {"1", "2", "3", "4", "5", "6", "7", "-", "-"}, {}},
        // A text that is not a number stops everything, naming its field.
        {0b1011, {"45", "1.2.3", "7"}, false, 1, {"-", "-", "-"}, {}},
        {0b0111, {"abc", "1", "2"}, true, 0, {}, {{0, "-"}, {1, "-"}}},
        {0b0111, {"5", "6", "7-"}, false, 2, {"-", "-", "-"}, {}},
    };
    for (const Case& c : cases) {
        ActiEntry e{};
        DietInitRecord(&e);
        ActiGoal g{};
        // Goals start as missing values, so a "-" expectation proves that nothing was written
        // there.
        for (Decimal& d : g.goals) d = DEC_NoValue;
        std::string texts[kActiFields];
        for (size_t k = 0; k < c.texts.size(); ++k) texts[k] = c.texts[k];
        // The result is the index of the refused field. In the "1.2.3" case the 45 before it is a
        // good number, yet slot 0 must stay empty: all texts are read before any value is stored.
        EXPECT_EQ(ActiReadFieldTexts(c.mask, texts, c.goalMode, &e, &g), c.bad) << c.texts[0];
        for (size_t k = 0; k < c.slots.size(); ++k) {
            Decimal want = c.slots[k] == "-" ? DEC_NoValue : Dec(c.slots[k].c_str());
            EXPECT_TRUE(Same(e.values[k], want)) << "slot " << k << " of case " << c.texts[0];
        }
        for (const auto& [s, text] : c.goals) {
            Decimal want = text == "-" ? DEC_NoValue : Dec(text.c_str());
            EXPECT_TRUE(Same(g.goals[s], want)) << "goal " << s;
        }
    }
}

TEST_F(ActiLogTest, TheDaysRowsNameUnknownAndDamagedEntries) {
    ASSERT_GE(Add(kMonday, "0001", 3, 30), 0);
    ASSERT_GE(Add(kMonday, "0009", 3, 30), 0);  // no such activity: no name, so first
    // A damaged record of the same day: too short for an entry.
    int16_t at = DietDbCount(log_.get());
    // Appending at the end keeps the log in date order, since it holds nothing later than kMonday
    // yet. The six bytes are the date, high byte first, and half of an activity code: enough to
    // place the record on its day, too little for an entry.
    ASSERT_EQ(DietDbInsert(log_.get(), at, 6), 0);
    const uint8_t bytes[6] = {uint8_t(kMonday >> 24), uint8_t(kMonday >> 16), uint8_t(kMonday >> 8), uint8_t(kMonday),
                              '0', '0'};
    ASSERT_EQ(DietDbWrite(log_.get(), at, bytes, 6), 0);
    // An entry of the next day, which must not show up among the three rows.
    ASSERT_GE(Add(kMonday + kDay, "0002", 3, 30), 0);
    int16_t insert = 0;
    int16_t first = DietFindRange(log_.get(), kMonday, kMonday, &insert, false);
    std::vector<ActiDayRow> rows = ActiDayRows(log_.get(), first, kMonday);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].name, "Aerobics");
    EXPECT_EQ(rows[1].id, Code("0001"));
    // Row 0 is the entry with the unlisted code, row 2 the short record. Both keep their row, so
    // that row numbers still match records, but carry no activity code.
    for (int i : {0, 2}) {
        EXPECT_EQ(rows[size_t(i)].name, "(Unknown)");
        EXPECT_EQ(rows[size_t(i)].id, kTagNone);
    }
    EXPECT_TRUE(ActiDayRows(log_.get(), kNoIndex, kMonday).empty());
    EXPECT_TRUE(ActiDayRows(nullptr, 0, kMonday).empty());
}

// The destination day comes before the source day in the arguments. Rows in parentheses are
// activities the destination already holds; choosing them is allowed, but they are passed over and
// not counted, so three chosen rows give two copies.
TEST_F(ActiLogTest, CopyingSkipsWhatTheDestinationDayHolds) {
    for (const char* code : {"0001", "0002", "0003"}) ASSERT_GE(Add(kMonday, code, 3, 20), 0);
    ASSERT_GE(Add(kMonday + kDay, "0003", 3, 50), 0);
    std::vector<std::string> rows = ActiCopyRows(log_.get(), kMonday + kDay, kMonday);
    EXPECT_EQ(rows, (std::vector<std::string>{"Aerobics", "Bowling", "(Cycling)"}));
    EXPECT_EQ(ActiCopyChosen(log_.get(), kMonday + kDay, kMonday, {0, 1, 2}), 2);
    EXPECT_EQ(Log(), (std::vector<std::string>{"0:0001", "0:0002", "0:0003", "1:0001", "1:0002", "1:0003"}));
    // Once more: everything is there already.
    EXPECT_EQ(ActiCopyRows(log_.get(), kMonday + kDay, kMonday),
              (std::vector<std::string>{"(Aerobics)", "(Bowling)", "(Cycling)"}));
    EXPECT_EQ(ActiCopyChosen(log_.get(), kMonday + kDay, kMonday, {0, 1, 2}), 0);
    EXPECT_EQ(DietDbCount(log_.get()), 6);
    // Nothing to copy from a day onto itself or from an empty day.
    EXPECT_TRUE(ActiCopyRows(log_.get(), kMonday, kMonday).empty());
    EXPECT_TRUE(ActiCopyRows(log_.get(), kMonday, kMonday + 5 * kDay).empty());
}

TEST_F(ActiLogTest, CopyingADayOutOfAYearlyArchive) {
    // A day of last year in its archive, kMonday (31 December 2025) in the log.
    const uint32_t lastYear = kMonday - 400 * kDay;
    ASSERT_GE(Add(lastYear, "0001", 3, 20), 0);
    ASSERT_GE(Add(lastYear, "0003", 3, 40), 0);
    ASSERT_GE(Add(kMonday, "0003", 3, 50), 0);
    // The log is closed while the year is archived and opened again afterwards; the 2 returned is
    // the number of last year's entries moved out.
    log_.close();
    ASSERT_EQ(DietArchiveYear(kLogActi, DietYearOf(lastYear)), 2);
    const std::string archive = DietHistoryDbName(kLogActi, lastYear);
    ASSERT_EQ(archive, DietArchiveName(kLogActi, DietYearOf(lastYear)));
    DietDb from(archive.c_str(), kDietModeRead);
    ASSERT_TRUE(log_.open(kActiHistoryDbName, kDietModeReadWrite));
    // This form takes the source and destination databases separately, then the destination day
    // and the source day. Cycling is in parentheses because the log, not the archive, holds it on
    // kMonday.
    EXPECT_EQ(ActiCopyRows(from.get(), log_.get(), kMonday, lastYear), (std::vector<std::string>{"Aerobics", "(Cycling)"}));
    EXPECT_EQ(ActiCopyChosen(from.get(), log_.get(), kMonday, lastYear, {0, 1}), 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"0:0001", "0:0003"}));
    EXPECT_EQ(DietDbCount(from.get()), 2);   // the archive is only read
}

// Each copy lands before the source day and pushes its records up by one. Cycling starts at index
// 2, but once Aerobics is copied it is at 3, and index 2 holds the source's Aerobics. The 33
// minutes checked at the end show that the right record was read.
TEST_F(ActiLogTest, CopyingOntoAnEarlierDayFindsTheMovedSourceEntries) {
    ASSERT_GE(Add(kMonday + 2 * kDay, "0001", 3, 11), 0);
    ASSERT_GE(Add(kMonday + 2 * kDay, "0003", 3, 33), 0);
    ASSERT_GE(Add(kMonday, "0002", 3, 22), 0);
    EXPECT_EQ(ActiCopyChosen(log_.get(), kMonday, kMonday + 2 * kDay, {0, 1}), 2);
    EXPECT_EQ(Log(), (std::vector<std::string>{"0:0001", "0:0002", "0:0003", "2:0001", "2:0003"}));
    ActiEntry e{};
    ASSERT_EQ(ActiEntryRead(log_.get(), 2, &e), 0);
    EXPECT_TRUE(Same(e.values[0], DietDecimal(33)));
}

// Weight times rate times hours: 150 * 2.7 * 45 / 60 is 303.75, and the fraction is cut, not
// rounded. With the flag set the weight is in kilograms: 70 is about 154.3 pounds, which gives
// about 312.5, cut to 312. No minutes is a valid 0, whereas a missing rate is refused.
TEST_F(ActiLogTest, CaloriesBurnedFollowTheWeightUnit) {
    int32_t c = 0;
    ASSERT_TRUE(ActiCaloriesBurned(DietDecimal(150), DietDecimal(27, -1), 45, false, &c));
    EXPECT_EQ(c, 303);  // 303.75 cut
    ASSERT_TRUE(ActiCaloriesBurned(DietDecimal(70), DietDecimal(27, -1), 45, true, &c));
    EXPECT_EQ(c, 312);
    ASSERT_TRUE(ActiCaloriesBurned(DietDecimal(150), DietDecimal(27, -1), 0, false, &c));
    EXPECT_EQ(c, 0);
    EXPECT_FALSE(ActiCaloriesBurned(DietDecimal(150), DEC_NoValue, 45, false, &c));
}

TEST_F(ActiLogTest, TheLastLoggedDayFallsBackWhenTheLogIsEmpty) {
    // With no entries the answer is the start of the day given, so the 100 seconds are dropped.
    EXPECT_EQ(ActiLastLoggedDay(log_.get(), kMonday + 100), kMonday);
    ASSERT_GE(Add(kMonday + 3 * kDay, "0001", 3, 10), 0);
    ASSERT_GE(Add(kMonday + kDay, "0001", 3, 10), 0);
    // The latest date wins, not the entry added last, even when it lies after the day passed in.
    EXPECT_EQ(ActiLastLoggedDay(log_.get(), kMonday), kMonday + 3 * kDay);
}

TEST_F(ActiLogTest, CodesRoundTripThroughTheirDecimalText) {
    // The last tag has its top bit set, so a conversion limited to positive signed 32-bit numbers
    // would lose it.
    for (Tag t : {Code("0001"), Code("9999"), Tag(0xC0FFEE01u)}) {
        char text[16];
        ActiCodeText(t, text, int16_t(sizeof text));
        EXPECT_EQ(ActiCodeOf(text), t) << text;
    }
    EXPECT_EQ(ActiCodeOf("NONE"), kTagNone);
    EXPECT_EQ(ActiCodeOf(""), kTagNone);
}

}  // namespace
