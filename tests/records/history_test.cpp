// A log's history read as one: the live log and its yearly archives give
// entries by date across the boundaries, moving a year keeps every entry in
// exactly one place (also when the disk fails at any call), and damaged or
// odd archives leave the rest of the history readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/logs/logrange.h"
#include "app/records/archiveyears.h"
#include "app/records/history.h"
#include "app/records/logs.h"
#include "host/host_files.h"
#include "tests/records/diet_fixture.h"
#include "tests/records/history_entries.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/dates.h"
#include "tests/shared/command_output.h"

namespace {

using history_test::D;
using history_test::Day;
using history_test::Entry;

class HistoryTest : public DietDbTest {
protected:
    // `perDay` entries on every `step`-th day from `from` to `to`.
    std::vector<Bytes> Log(uint32_t from, uint32_t to, int perDay, int step = 1) {
        std::vector<Bytes> recs;
        int serial = 0;
        for (uint32_t d = from; d <= to; d += uint32_t(step) * D)
            for (int i = 0; i < perDay; ++i) recs.push_back(Entry(d, serial++));
        return recs;
    }
    // Every entry the reader delivers from..to, as bytes, in delivery order.
    std::vector<Bytes> Read(uint32_t from = 0, uint32_t to = 0xFFFFFFFFu) {
        std::vector<Bytes> out;
        DietHistoryForEach(kLogFood, from, to, [&](FileRec* db, int16_t i, uint32_t) {
            Bytes b;
            EXPECT_TRUE(DietDbFetch(db, i, &b));
            out.push_back(b);
            return true;
        });
        return out;
    }
    static std::vector<uint32_t> Dates(const std::vector<Bytes>& recs) {
        std::vector<uint32_t> out;
        for (const Bytes& r : recs) out.push_back(DietMidnight(DietGet32(r.data())));
        return out;
    }
    // The entries of the log and all its archive files, whatever the reader says.
    std::multiset<Bytes> Everything() {
        std::multiset<Bytes> all;
        for (const auto& e : std::filesystem::directory_iterator(Prog())) {
            std::string n = e.path().filename().string();
            if (n.rfind("Brisquel_FoodHistory", 0) != 0 || n.size() < 4 || n.substr(n.size() - 4) != ".PDB") continue;
            for (const Bytes& r : Records(n)) all.insert(r);
        }
        return all;
    }
    std::string Perl(const std::string& folder) {
        return testshell::Output("perl " + std::string(BRISQUEL_SOURCE_DIR) + "/tests/records/pdb_headers.pl '" + folder + "' 2>&1");
    }
};

TEST_F(HistoryTest, YearSplitFallsAtMidnightOfTheFirstOfJanuary) {
    struct Case { int year; };
    for (Case c : {Case{1905}, Case{2019}, Case{2020}, Case{2021}, Case{2039}}) {
        SCOPED_TRACE(c.year);
        const uint32_t start = DietYearStart(c.year);
        EXPECT_EQ(start, Day(c.year, 1, 1));
        EXPECT_EQ(DietYearOf(start), c.year);
        EXPECT_EQ(DietYearOf(start - 1), c.year - 1);          // 31 December, 23:59:59
        EXPECT_EQ(DietYearOf(start - D), c.year - 1);
        EXPECT_EQ(DietYearOf(Day(c.year, 12, 31) + D - 1), c.year);
    }
    EXPECT_EQ(DietYearStart(2021) - DietYearStart(2020), 366 * D);   // a leap year
    EXPECT_EQ(DietYearStart(2022) - DietYearStart(2021), 365 * D);
    EXPECT_EQ(DietArchiveName(kLogFood, 2019), "Brisquel_FoodHistory_2019.PDB");
    EXPECT_EQ(DietArchiveName(kLogActi, 2019), "Brisquel_ActiHistory_2019.PDB");
    EXPECT_EQ(DietArchiveName(kLogMeas, 2007), "Brisquel_MeasHistory_2007.PDB");
}

TEST_F(HistoryTest, EntriesByDateAcrossTheLogAndItsArchives) {
    const std::vector<Bytes> all = Log(Day(2019, 12, 20), Day(2021, 1, 10), 3);
    WritePdb(kFoodHistoryDbName, TAG("diet"), all);
    // Before any archive the reader reads the log as it always was.
    EXPECT_EQ(Read(), all);
    const int32_t in2019 = 12 * 3, in2020 = 366 * 3;
    EXPECT_EQ(DietArchiveYear(kLogFood, 2020), in2020);
    EXPECT_EQ(DietArchiveYear(kLogFood, 2019), in2019);
    EXPECT_EQ(DietArchiveYear(kLogFood, 2019), 0);   // nothing left of that year

    // Each archive holds its year's entries byte for byte; the log the rest.
    EXPECT_EQ(Records("Brisquel_FoodHistory_2019.PDB"), std::vector<Bytes>(all.begin(), all.begin() + in2019));
    EXPECT_EQ(Records("Brisquel_FoodHistory_2020.PDB"),
              std::vector<Bytes>(all.begin() + in2019, all.begin() + in2019 + in2020));
    EXPECT_EQ(Records(kFoodHistoryDbName), std::vector<Bytes>(all.begin() + in2019 + in2020, all.end()));

    // The whole history, and windows across each boundary, in date order.
    EXPECT_EQ(Read(), all);
    struct Window { uint32_t from, to; };
    for (Window w : {Window{Day(2019, 12, 29), Day(2020, 1, 4)}, Window{Day(2020, 12, 28), Day(2021, 1, 3)},
                     Window{Day(2019, 12, 31), Day(2019, 12, 31)}, Window{Day(2020, 1, 1), Day(2020, 1, 1)},
                     Window{Day(2019, 12, 25) + 500, Day(2021, 1, 2) + 700}}) {
        std::vector<Bytes> want;
        for (const Bytes& r : all) {
            uint32_t d = DietMidnight(DietGet32(r.data()));
            if (d >= DietMidnight(w.from) && d <= DietMidnight(w.to)) want.push_back(r);
        }
        EXPECT_EQ(Read(w.from, w.to), want) << w.from;
    }
    // Newest first before a day, across the boundaries; the walk stops when told.
    std::vector<uint32_t> back;
    DietHistoryForEachBack(kLogFood, Day(2021, 1, 2), [&](FileRec*, int16_t, uint32_t date) {
        back.push_back(date);
        return back.size() < 12;
    });
    const std::vector<uint32_t> wantBack = {Day(2021, 1, 1),   Day(2021, 1, 1),   Day(2021, 1, 1),
                                            Day(2020, 12, 31), Day(2020, 12, 31), Day(2020, 12, 31),
                                            Day(2020, 12, 30), Day(2020, 12, 30), Day(2020, 12, 30),
                                            Day(2020, 12, 29), Day(2020, 12, 29), Day(2020, 12, 29)};
    EXPECT_EQ(back, wantBack);

    EXPECT_EQ(DietHistoryCount(kLogFood), int32_t(all.size()));
    EXPECT_EQ(DietHistoryDbName(kLogFood, Day(2019, 12, 31) + 300), "Brisquel_FoodHistory_2019.PDB");
    EXPECT_EQ(DietHistoryDbName(kLogFood, Day(2020, 6, 1)), "Brisquel_FoodHistory_2020.PDB");
    EXPECT_EQ(DietHistoryDbName(kLogFood, Day(2021, 1, 1)), kFoodHistoryDbName);
    EXPECT_EQ(DietHistoryDbName(kLogFood, Day(2018, 5, 5)), kFoodHistoryDbName);   // no archive of 2018

    std::vector<Bytes> loaded;
    ASSERT_TRUE(DietHistoryLoad(kLogFood, Day(2020, 12, 31), Day(2021, 1, 1), &loaded));
    EXPECT_EQ(Dates(loaded), (std::vector<uint32_t>{Day(2020, 12, 31), Day(2020, 12, 31), Day(2020, 12, 31),
                                                    Day(2021, 1, 1), Day(2021, 1, 1), Day(2021, 1, 1)}));

    // An archive is a plain PDB: header, type "hist", creator, backup bit, as Palm::PDB reads it.
    const std::string perl = Perl(Prog());
    EXPECT_NE(perl.find("Brisquel_FoodHistory_2019 hist Brsq backup=1 records=36"), std::string::npos) << perl;
    EXPECT_NE(perl.find("Brisquel_FoodHistory_2020 hist Brsq backup=1 records=1098"), std::string::npos) << perl;
    // An entry added to an archived day leaves the archive an archive.
    {
        DietDb db("Brisquel_FoodHistory_2019.PDB", kDietModeReadWrite);
        FoodEntry e{};
        DietInitRecord(&e);
        e.date = Day(2019, 12, 31);
        e.foodId = TAG("0042");
        e.meal = kMealDinner;
        ASSERT_EQ(FoodEntryInsert(db.get(), FoodEntryInsertIndex(db.get(), e.date, e.meal), &e), 0);
        EXPECT_EQ(DietDbType(db.get()), kDietArchiveType);
    }
    EXPECT_EQ(DietHistoryArchives(kLogFood).size(), 2u);
    EXPECT_EQ(DietHistoryCount(kLogFood), int32_t(all.size()) + 1);
    // ... and never an item database.
    char names[kMaxItemDbList][kItemDbNameSize] = {};
    char user[kItemDbNameSize] = {};
    int16_t n = DietListItemDatabases(kKindFood, names, user, kFoodUserDbName);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(names[0], kFoodUserDbName);
}

TEST_F(HistoryTest, MovingIntoAnArchiveThatHoldsEntriesMergesInDateOrder) {
    // An archive of 2019 holding its second half; the log its first half (put back from a copy).
    std::vector<Bytes> first = Log(Day(2019, 1, 1), Day(2019, 6, 30), 1, 7);
    std::vector<Bytes> second = Log(Day(2019, 7, 1), Day(2019, 12, 31), 2, 5);
    std::vector<Bytes> later = Log(Day(2021, 3, 1), Day(2021, 3, 5), 1);
    WritePdb("Brisquel_FoodHistory_2019.PDB", kDietArchiveType, second);
    std::vector<Bytes> live = first;
    live.insert(live.end(), later.begin(), later.end());
    WritePdb(kFoodHistoryDbName, TAG("diet"), live);
    // The log's 2019 entries are hidden behind the archive until they join it.
    EXPECT_EQ(Read(), [&] {
        std::vector<Bytes> v = second;
        v.insert(v.end(), later.begin(), later.end());
        return v;
    }());
    EXPECT_EQ(DietHistoryTidy(), 0);
    std::vector<Bytes> year = first;
    year.insert(year.end(), second.begin(), second.end());
    EXPECT_EQ(Records("Brisquel_FoodHistory_2019.PDB"), year);
    EXPECT_EQ(Records(kFoodHistoryDbName), later);
    year.insert(year.end(), later.begin(), later.end());
    EXPECT_EQ(Read(), year);
}

TEST_F(HistoryTest, AFullLogMovesItsOldestYearsButNeverTheLastTwo) {
    // 30,001 entries from 2016 to 2024, about nine a day; today is in 2024.
    std::vector<Bytes> all;
    int serial = 0;
    for (uint32_t d = Day(2016, 1, 1); all.size() < 30001; d += D)
        for (int i = 0; i < 9 && all.size() < 30001; ++i) all.push_back(Entry(d, serial++));
    WritePdb(kFoodHistoryDbName, TAG("diet"), all);
    const uint32_t today = Day(2025, 2, 1);
    const int32_t moved = DietArchiveIfFull(kLogFood, today);
    ASSERT_GT(moved, 0);
    const int16_t left = int16_t(Records(kFoodHistoryDbName).size());
    EXPECT_LE(left, kArchiveTarget);
    EXPECT_EQ(moved + left, 30001);
    // Whole years from the oldest, and not one more than needed.
    std::vector<DietArchive> archives = DietHistoryArchives(kLogFood);
    ASSERT_FALSE(archives.empty());
    EXPECT_EQ(archives.front().year, 2016);
    for (size_t k = 0; k < archives.size(); ++k) EXPECT_EQ(archives[k].year, 2016 + int(k));
    const uint32_t firstLeft = DietMidnight(DietGet32(Records(kFoodHistoryDbName).front().data()));
    EXPECT_EQ(firstLeft, DietYearStart(archives.back().year + 1));
    EXPECT_GT(left + int32_t(Records(archives.back().name).size()), kArchiveTarget);
    EXPECT_EQ(Read(), all);
    // Below the threshold nothing moves.
    EXPECT_EQ(DietArchiveIfFull(kLogFood, today), 0);

    // A log of only this year and last year stays as it is, however full.
    std::vector<Bytes> recent = Log(Day(2023, 1, 1), Day(2024, 12, 31), 42);
    WritePdb(kFoodHistoryDbName, TAG("diet"), recent);
    EXPECT_EQ(DietArchiveIfFull(kLogFood, Day(2024, 12, 31)), 0);
    EXPECT_EQ(Records(kFoodHistoryDbName).size(), recent.size());
    // Archive Years Before never takes them either.
    EXPECT_EQ(DietArchiveBefore(2030, Day(2024, 12, 31)), 0);
    // A year later 2023 is the year before last: it may go, 2024 still not.
    EXPECT_EQ(DietArchiveBefore(2030, Day(2025, 3, 1)), 365 * 42);
    EXPECT_EQ(Records(kFoodHistoryDbName).size(), size_t(366 * 42));
}

TEST_F(HistoryTest, DamagedAndOddArchivesLeaveTheRestReadable) {
    const std::vector<Bytes> y2018 = Log(Day(2018, 3, 1), Day(2018, 3, 3), 1);
    const std::vector<Bytes> y2019 = Log(Day(2019, 3, 1), Day(2019, 3, 3), 1);
    const std::vector<Bytes> y2021 = Log(Day(2021, 3, 1), Day(2021, 3, 3), 1);
    WritePdb(kFoodHistoryDbName, TAG("diet"), y2021);
    WritePdb("Brisquel_FoodHistory_2018.PDB", kDietArchiveType, y2018);
    // Damaged: not a database at all.
    WriteHostFile(Prog("Brisquel_FoodHistory_2017.PDB"), Bytes(100, 0xEE));
    // Another type under an archive's name (not ours to read).
    WritePdb("Brisquel_FoodHistory_2016.PDB", TAG("FD01"), Log(Day(2016, 1, 1), Day(2016, 1, 2), 1));
    // A second file claiming 2018.
    WritePdb("Brisquel_FoodHistory_2018 copy.PDB", kDietArchiveType, y2018);
    // An archive of 2019 that also holds an entry of 2021.
    std::vector<Bytes> mixed = y2019;
    mixed.push_back(Entry(Day(2021, 2, 1), 99));
    WritePdb("Brisquel_FoodHistory_2019.PDB", kDietArchiveType, mixed);
    // An empty archive left by an archiving that did not commit.
    WriteHostFile(Prog("Brisquel_FoodHistory_2020.PDB"), Bytes());

    std::vector<Bytes> want = y2018;
    want.insert(want.end(), y2019.begin(), y2019.end());
    want.insert(want.end(), y2021.begin(), y2021.end());
    EXPECT_EQ(Read(), want);
    // The count is what shows: not the 2019 archive's entry of 2021.
    EXPECT_EQ(DietHistoryCount(kLogFood), int32_t(want.size()));

    std::map<std::string, DietHistoryProblem> notes;
    for (const DietHistoryNote& n : DietHistoryCheck()) notes[n.name] = n.problem;
    const std::map<std::string, DietHistoryProblem> wantNotes = {
        {"Brisquel_FoodHistory_2016.PDB", DietHistoryProblem::unreadable},
        {"Brisquel_FoodHistory_2017.PDB", DietHistoryProblem::unreadable},
        {"Brisquel_FoodHistory_2018 copy.PDB", DietHistoryProblem::sameYear},
        {"Brisquel_FoodHistory_2019.PDB", DietHistoryProblem::foreignDates},
    };
    EXPECT_EQ(notes, wantNotes);
    // Days of an unreadable archive's year are the live log's; nothing is written to the damaged file.
    EXPECT_EQ(DietHistoryDbName(kLogFood, Day(2017, 5, 1)), kFoodHistoryDbName);
    EXPECT_EQ(DietHistoryDbName(kLogFood, Day(2020, 5, 1)), kFoodHistoryDbName);
    EXPECT_EQ(DietHistoryDbName(kLogFood, Day(2019, 5, 1)), "Brisquel_FoodHistory_2019.PDB");
    const Bytes damaged = ReadHostFile(Prog("Brisquel_FoodHistory_2017.PDB"));
    EXPECT_EQ(DietArchiveYear(kLogFood, 2016), 0);   // no 2016 entries in the log: nothing to do
    // The tidy removes only the empty archive.
    EXPECT_EQ(DietHistoryTidy(), 0);
    EXPECT_FALSE(std::filesystem::exists(Prog("Brisquel_FoodHistory_2020.PDB")));
    EXPECT_EQ(ReadHostFile(Prog("Brisquel_FoodHistory_2017.PDB")), damaged);
    EXPECT_TRUE(std::filesystem::exists(Prog("Brisquel_FoodHistory_2018 copy.PDB")));
    EXPECT_EQ(Records("Brisquel_FoodHistory_2019.PDB"), mixed);
    // A file of another type under an archive's name is never written to.
    std::vector<Bytes> live = Log(Day(2016, 4, 1), Day(2016, 4, 2), 1);
    live.insert(live.end(), y2021.begin(), y2021.end());
    WritePdb(kFoodHistoryDbName, TAG("diet"), live);
    const Bytes foreign = ReadHostFile(Prog("Brisquel_FoodHistory_2016.PDB"));
    EXPECT_EQ(DietArchiveYear(kLogFood, 2016), -1);
    EXPECT_EQ(ReadHostFile(Prog("Brisquel_FoodHistory_2016.PDB")), foreign);
    EXPECT_EQ(Records(kFoodHistoryDbName), live);
}

TEST_F(HistoryTest, AFailingDiskAtAnyCallLosesAndDoublesNothing) {
    const std::vector<Bytes> all = Log(Day(2019, 11, 1), Day(2021, 2, 1), 2, 3);
    const Bytes log = PdbImage("Brisquel_FoodHistory", TAG("diet"), all);
    const std::multiset<Bytes> every(all.begin(), all.end());
    auto reset = [&] {
        for (const auto& e : std::filesystem::directory_iterator(Prog())) std::filesystem::remove_all(e.path());
        WriteHostFile(Prog(kFoodHistoryDbName), log);
    };
    reset();
    HOST_FaultSet(hostfault::all, int64_t(1) << 40, 0, false, false);
    ASSERT_GT(DietArchiveBefore(2020, Day(2021, 6, 1)), 0);
    const int64_t calls = HOST_FaultCount();
    HOST_FaultClear();
    ASSERT_GT(calls, 5);
    int failures = 0;
    for (int error : {ENOSPC, EIO}) {
        for (int64_t n = 1; n <= calls; ++n) {
            SCOPED_TRACE(testing::Message() << "error " << error << " at call " << n);
            reset();
            HOST_FaultSet(hostfault::all, n, error, true, false);
            int32_t moved = DietArchiveBefore(2020, Day(2021, 6, 1));
            HOST_FaultClear();
            failures += moved < 0;
            // What the next start sees: sets played back, empty archives gone.
            FIO_JournalSetRecover(kDietVolume, kDietFolder);
            // The record of archived years never claims a year whose entries
            // did not reach its archive.
            for (int year : DietArchivedYears(kLogFood))
                EXPECT_FALSE(Records(DietArchiveName(kLogFood, year)).empty()) << year;
            DietHistoryTidy();
            EXPECT_EQ(Everything(), every);
            EXPECT_EQ(Read(), all);
            std::vector<int> archived;
            for (const DietArchive& a : DietHistoryArchives(kLogFood)) archived.push_back(a.year);
            EXPECT_EQ(DietArchivedYears(kLogFood), archived);
        }
    }
    EXPECT_GT(failures, 0);
}

TEST_F(HistoryTest, DeleteOlderReachesIntoTheArchives) {
    const std::vector<Bytes> all = Log(Day(2018, 12, 30), Day(2021, 1, 2), 1);
    WritePdb(kFoodHistoryDbName, TAG("diet"), all);
    ASSERT_GT(DietArchiveBefore(2021, Day(2022, 6, 1)), 0);
    ASSERT_EQ(DietHistoryArchives(kLogFood).size(), 3u);
    // Everything up to 1 July 2020: 2018 and 2019 go whole, 2020 loses its first half.
    const uint32_t cut = Day(2020, 7, 1);
    const int32_t before = int32_t(std::count_if(all.begin(), all.end(), [&](const Bytes& r) {
        return DietMidnight(DietGet32(r.data())) <= cut;
    }));
    EXPECT_EQ(DietHistoryDeleteRange(kLogFood, 0, cut), before);
    EXPECT_FALSE(std::filesystem::exists(Prog("Brisquel_FoodHistory_2018.PDB")));
    EXPECT_FALSE(std::filesystem::exists(Prog("Brisquel_FoodHistory_2019.PDB")));
    std::vector<uint32_t> dates = Dates(Read());
    ASSERT_FALSE(dates.empty());
    EXPECT_EQ(dates.front(), cut + D);
    EXPECT_EQ(dates.back(), Day(2021, 1, 2));
    EXPECT_EQ(int32_t(dates.size()), int32_t(all.size()) - before);
    // One day of an archived year.
    EXPECT_EQ(DietHistoryDeleteRange(kLogFood, Day(2020, 8, 1), Day(2020, 8, 1)), 1);
    EXPECT_EQ(DietHistoryCount(kLogFood), int32_t(all.size()) - before - 1);
}

}  // namespace
