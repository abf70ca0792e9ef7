// The report text of a range of days, byte by byte, and the memo output
// checked with Palm::Memo.
#include "tests/interchange/xchg_fixture.h"

#include <cerrno>
#include <cstdio>

#include "app/interchange/report.h"
#include "app/records/logs.h"
#include "host/host_files.h"
#include "vrax/files/fileio.h"
#include "vrax/support/dates.h"
#include "vrax/utils/memopad.h"
#include "tests/shared/command_output.h"

namespace {

// Runs date-range reports over a small fixed set of logs and compares the text byte by byte, once
// through a file and once through the memo database. SetUp logs a food and an exercise on one day
// and a measurement two days later, and Expected holds the text these must give. Tests copy or
// change options_, call ReportWriteRange directly or through WriteFile, and compare both the text
// and the returned byte count. A null file sends the report to the memo database, which the
// memo.pl script run here creates and dumps. Standard error is merged into the script's output, so
// a failing script shows up in the comparison.
std::string RunPerl(const std::string& args) {
    return testshell::Output("perl " + std::string(BRISQUEL_SOURCE_DIR) + "/tests/interchange/memo.pl " + args + " 2>&1");
}

class ReportTest : public XchTest {
protected:
    void SetUp() override {
        XchTest::SetUp();
        FoodItem apple = Food("FR00", "Apple");
        apple.stats[0] = D("52");
        apple.stats[2] = D("1.33");
        apple.stats[3] = D("0.25");
        AddFoods(kFoodUserDbName, {apple});
        {
            DietDb db(kActiUserDbName, kDietModeReadWrite);
            ActiItem run{};
            run.id = Code("RU00");
            // This figure does not reach the expected text: the 250.7 calories printed there come
            // from the log entry, not from the item.
            run.calories = D("5");
            run.mask = 0x0003;
            std::snprintf(run.name, sizeof run.name, "Running");
            ASSERT_EQ(ActiItemInsert(db.get(), &run, 0), 0);
        }
        // The base SetUp opened the set while the item databases were empty. It is opened again
        // now that both user databases hold an item.
        DietOpenDatabaseSet();
        {
            DietDb log(kFoodHistoryDbName, kDietModeReadWrite);
            FoodEntry e;
            DietInitRecord(&e);
            e.date = kDay1;
            e.foodId = Code("FR00");
            e.quantity = D("2");
            e.unit = kUnitServing;
            e.meal = 0;
            ASSERT_EQ(FoodEntryInsert(log.get(), 0, &e), 0);
            // The record is reused, so this entry differs from the apple in its code alone and
            // lands behind it at index 1.
            e.foodId = Code("GONE");   // an item that exists nowhere is left out
            ASSERT_EQ(FoodEntryInsert(log.get(), 1, &e), 0);
        }
        {
            DietDb log(kActiHistoryDbName, kDietModeReadWrite);
            ActiEntry e;
            DietInitRecord(&e);
            e.date = kDay1;
            e.actiId = Code("RU00");
            e.mask = 0x0003;
            e.values[0] = D("30");
            e.values[1] = D("250.75");
            ASSERT_EQ(ActiEntryInsert(log.get(), 0, &e), 0);
        }
        {
            DietDb log(kMeasHistoryDbName, kDietModeReadWrite);
            MeasEntry e;
            DietInitRecord(&e);
            e.date = kDay2;
            // values[1] is left as DietInitRecord set it. Its bit is chosen in measStats, yet
            // Expected has no line for it, whereas a food statistic without a value prints "~".
            e.values[0] = D("150.5");
            e.values[2] = D("21");
            ASSERT_EQ(MeasEntryInsert(log.get(), 0, &e), 0);
        }
        // The range is a day wider than the entries at both ends. These two days and the one
        // between the entries hold nothing and must add no heading.
        options_.from = kDay1 - kSecondsPerDay;
        options_.to = kDay2 + kSecondsPerDay;
        options_.foods = options_.acti = options_.meas = true;
        options_.foodStats = 0x0F;    // calories, protein, carbs, fat
        options_.actiStats = 0x03;
        options_.measStats = 0x07;
    }
    static std::string Date(uint32_t day) {
        uint16_t m = 0, d = 0, y = 0;
        TIM_SecondsToDate(day, nullptr, &m, &d, &y, nullptr, nullptr, nullptr);
        char text[16];
        TIM_FormatDate(text, m, d, y, false);
        return text;
    }
    // The food lines are the item's statistics times the quantity 2: 52 gives 104, 0.25 gives 0.5,
    // and 1.33 gives 2.66, which is cut to 2.6. Protein was not set and prints "~". The logged
    // 250.75 calories are cut to 250.7 in the same way.
    std::string Expected() const {
        return "\n" + Date(kDay1) + "\n" +
               "   FOODS\n"
               "     Apple\n"
               "        (2 serv)\n"
               "        Calories:  104 kcal\n"
               "        Protein:  ~\n"
               "        Carbs:  2.6 g\n"
               "        Fat:  0.5 g\n"
               "   EXERCISE\n"
               "     Running\n"
               "        Time (min):  30\n"
               "        Calories:  250.7\n"
               "\n" + Date(kDay2) + "\n" +
               "   MEASUREMENTS\n"
               "     Weight:  150.5 lbs\n"
               "     Body Fat:  21 %\n";
    }
    // Returns what ReportWriteRange counted. The file is closed first, so a test can read
    // report.txt from the host as soon as this returns.
    int32_t WriteFile(const ReportOptions& o) {
        FileRec* f = nullptr;
        EXPECT_EQ(FIO_Open(&f, 0, "!", "report.txt", FIO_ModeWrite), 0);
        int32_t bytes = ReportWriteRange(o, f, nullptr);
        FIO_Close(&f);
        return bytes;
    }

    // One free day lies between the two, which EmptyAndReversedRanges uses as its day without
    // entries.
    static constexpr uint32_t kDay1 = kJan5, kDay2 = kJan5 + 2 * kSecondsPerDay;
    ReportOptions options_;
};

TEST_F(ReportTest, RangeWithEverySection) {
    int32_t bytes = WriteFile(options_);
    std::string text = testfs::ReadHostText(Prog("report.txt"));
    EXPECT_EQ(text, Expected());
    EXPECT_EQ(bytes, int32_t(text.size()));
}

TEST_F(ReportTest, SectionsAndStatisticsFollowTheChoices) {
    options_.acti = false;
    // The second day holds a measurement and nothing else, so without this section its date
    // heading goes too.
    options_.meas = false;
    options_.foodStats = 0;
    WriteFile(options_);
    EXPECT_EQ(testfs::ReadHostText(Prog("report.txt")),
              "\n" + Date(kDay1) + "\n   FOODS\n     Apple\n        (2 serv)\n");
}

TEST_F(ReportTest, EmptyAndReversedRanges) {
    ReportOptions o = options_;
    // Both ends belong to the range, so equal ends mean one day. The file is still created, with
    // no bytes in it.
    o.from = o.to = kDay1 + kSecondsPerDay;   // a day without entries
    EXPECT_EQ(WriteFile(o), 0);
    EXPECT_EQ(testfs::ReadHostText(Prog("report.txt")), "");
    o.from = kDay2;
    o.to = kDay1;
    EXPECT_EQ(WriteFile(o), 0);
    int calls = 0;
    o = options_;
    // The callback returns false on its first call and true from the second on, which stops the
    // report. A stopped report returns 0, not the bytes counted so far.
    EXPECT_EQ(ReportWriteRange(o, nullptr, [&](int32_t, int32_t) { return ++calls > 1; }), 0);
}

TEST_F(ReportTest, NumbersAreCutToOneDecimal) {
    const std::pair<const char*, const char*> cases[] = {
        {"2.66", "2.6"}, {"2.60", "2.6"}, {"3.04", "3"}, {"150", "150"}, {"0.05", "0"}, {"12345678", "12345678"},
    };
    // Digits after the first decimal are dropped, not rounded: 2.66 gives 2.6. A zero decimal goes
    // together with its point, so 3.04 gives "3" and 0.05 gives "0".
    for (auto [in, out] : cases) EXPECT_EQ(ReportNumber(D(in)), out) << in;
}

TEST_F(ReportTest, MemoOutputAppendsUntilFourThousandBytes) {
    std::string memo = folders_.Docs() + "/MemoDB";
    // Without a memo database nothing is written, the bytes are still counted.
    EXPECT_EQ(MEMO_Append("T", 0, 0, "x"), memoerr::noMemo);
    EXPECT_EQ(ReportWriteRange(options_, nullptr, nullptr), int32_t(Expected().size()));

    // The title line takes 20 bytes, 19 characters and the newline. With 3,880 more the memo holds
    // 3,900, or 3,901 with its closing zero.
    std::string filler(3880, 'a');
    ASSERT_EQ(RunPerl("make '" + memo + "' 'Brisquel_Report.txt\\n" + filler + "' 'Other memo\\nx' 'Other memo'"),
              "");
    // Two memos bear this title and the first one takes the text: 12 bytes and 5 more make the 17
    // in the dump below.
    ASSERT_EQ(MEMO_Append("Other memo", 0, 0, " more"), 0);
    // 3,901 bytes and a day of more than 99 bytes: a new memo with the same title.
    int32_t bytes = ReportWriteRange(options_, nullptr, nullptr);
    EXPECT_EQ(bytes, int32_t(Expected().size()));
    std::string dump = RunPerl("dump '" + memo + "'");
    // The cut falls before the newline that opens the second day's heading, so day1 and day2
    // joined give Expected again.
    std::string day1 = Expected().substr(0, Expected().find("\n" + Date(kDay2)));
    std::string day2 = Expected().substr(day1.size());
    // The dump shows a newline inside a memo as a backslash and an n. Sizes are taken before this
    // change, since the dump counts the real bytes.
    auto esc = [](std::string s) {
        std::string o;
        for (char c : s) o += c == '\n' ? std::string("\\n") : std::string(1, c);
        return o;
    };
    std::string first = "Brisquel_Report.txt\n" + day1;
    // The second day follows the first into the new memo, not into the full one that comes earlier
    // in the database.
    std::string both = first + day2;
    EXPECT_EQ(dump, "type=DATA creator=memo\n" + std::to_string(20 + filler.size()) + ":Brisquel_Report.txt\\n" +
                        filler + "\n17:Other memo\\nx more\n10:Other memo\n" + std::to_string(both.size()) + ":" + esc(both) + "\n");
    // New memos may be asked for.
    ASSERT_EQ(MEMO_Append("Other memo", 20, MEMO_NewMemo, "n=%ld", 7), 0);
    dump = RunPerl("dump '" + memo + "'");
    EXPECT_NE(dump.find("\n14:Other memo\\nn=7\n"), std::string::npos) << dump;
}

// A memo report that meets a full disk on any day leaves the memo database
// as it was: the days appended before are undone with it.
TEST_F(ReportTest, AMemoReportThatFailsLeavesTheMemosAsTheyWere) {
    std::string memo = folders_.Docs() + "/MemoDB";
    ASSERT_EQ(RunPerl("make '" + memo + "' 'Other memo\\nx'"), "");
    const std::vector<uint8_t> before = testfs::ReadHostFile(memo);
    int failures = 0;
    // Round n makes the nth write or extend call fail. The loop ends with the first round in which
    // the report makes fewer than n such calls, so each call has had its turn by then.
    for (int64_t n = 1;; ++n) {
        SCOPED_TRACE("disk full at call " + std::to_string(n));
        // A round that succeeds changes the database, so the next one must start from the saved
        // bytes again.
        testfs::WriteHostFile(memo, before);
        HOST_FaultSet(hostfault::write | hostfault::extend, n, ENOSPC, true, false);
        // The flag is needed because a count of 0 is also the answer for a range without entries.
        bool failed = false;
        int32_t bytes = ReportWriteRange(options_, nullptr, nullptr, &failed);
        // The count is read before the fault is cleared, and the fault is cleared before the
        // recovery, so that the recovery cannot run into it.
        bool hit = HOST_FaultCount() >= n;
        HOST_FaultClear();
        FIO_JournalRecover(memo.c_str());  // as opening the database would
        if (failed) {
            ++failures;
            EXPECT_EQ(bytes, 0);
            EXPECT_EQ(testfs::ReadHostFile(memo), before);
        } else {
            EXPECT_EQ(bytes, int32_t(Expected().size()));
            EXPECT_NE(testfs::ReadHostFile(memo), before);
        }
        if (!hit) break;
    }
    // Without this the test would also pass if no fault ever reached the report.
    EXPECT_GT(failures, 3);
}

}  // namespace
