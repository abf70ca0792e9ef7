// The record of the years archived: its bytes, what it says after a move, a
// removal and a Delete Older, and the notes it lets the reader give: an
// archive that cannot be found (once forgotten, no more), one put back, a
// file named as a copy when its year has no archive. The entry counts count
// what the reader delivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "app/logs/logrange.h"
#include "app/records/archiveyears.h"
#include "app/records/history.h"
#include "app/records/logs.h"
#include "app/records/measunits.h"
#include "tests/records/diet_fixture.h"
#include "tests/records/history_entries.h"
#include "vrax/support/dates.h"

namespace {

using history_test::D;
using history_test::Day;
using history_test::Entry;

class ArchiveYearsTest : public DietDbTest {
protected:
    // One entry a day from..to.
    static std::vector<Bytes> Log(uint32_t from, uint32_t to) {
        std::vector<Bytes> out;
        int serial = 0;
        for (uint32_t d = from; d <= to; d += D) out.push_back(Entry(d, serial++));
        return out;
    }
    static std::vector<Bytes> Of(const std::vector<Bytes>& all, int year) {
        std::vector<Bytes> out;
        for (const Bytes& r : all)
            if (DietYearOf(DietMidnight(DietGet32(r.data()))) == year) out.push_back(r);
        return out;
    }
    static size_t Delivered(int16_t log) {
        size_t n = 0;
        DietHistoryForEach(log, 0, 0xFFFFFFFFu, [&](FileRec*, int16_t, uint32_t) { return ++n, true; });
        return n;
    }
    static std::map<std::string, DietHistoryProblem> Notes() {
        std::map<std::string, DietHistoryProblem> out;
        for (const DietHistoryNote& n : DietHistoryCheck()) out[n.name] = n.problem;
        return out;
    }
    void Hide(const std::string& name) { std::filesystem::rename(Prog(name), base_ + "/" + name); }
    void PutBack(const std::string& name) { std::filesystem::rename(base_ + "/" + name, Prog(name)); }
};

TEST_F(ArchiveYearsTest, TheRecordIsOneFourByteRecordPerYearInLogAndYearOrder) {
    ASSERT_EQ(DietArchivedYearsSet(kLogFood, 2019, true), 0);
    ASSERT_EQ(DietArchivedYearsSet(kLogMeas, 2017, true), 0);
    ASSERT_EQ(DietArchivedYearsSet(kLogActi, 2018, true), 0);
    ASSERT_EQ(DietArchivedYearsSet(kLogFood, 2005, true), 0);
    ASSERT_EQ(DietArchivedYearsSet(kLogFood, 2019, true), 0);   // once only
    ASSERT_EQ(DietArchivedYearsSet(kLogMeas, 2017, false), 0);
    ASSERT_EQ(DietArchivedYearsSet(kLogMeas, 2030, false), 0);  // not there: nothing to do

    // Written out by hand: the 78-byte header, three 8-byte list entries,
    // two bytes of filler, then (exercise 2018) (food 2005) (food 2019).
    Bytes want(78, 0);
    const char name[] = "Brisquel_ArchiveYears";
    std::memcpy(want.data(), name, sizeof name - 1);
    const uint8_t fields[] = {
        0x00, 0x08,               // 32 attributes: backup
        0x00, 0x00,               // 34 version
        0x33, 0xB8, 0xBD, 0xA5,   // 36 created
        0x33, 0xB8, 0xBD, 0xA5,   // 40 modified
        0x33, 0xB8, 0xBD, 0xA5,   // 44 backed up
        0x00, 0x00, 0x00, 0x01,   // 48 modification number
        0x00, 0x00, 0x00, 0x00,   // 52 application info
        0x00, 0x00, 0x00, 0x00,   // 56 sort info
        'h',  'y',  'r',  's',    // 60 type
        'B',  'r',  's',  'q',    // 64 creator
        0x00, 0x00, 0x00, 0x00,   // 68 unique id seed
        0x00, 0x00, 0x00, 0x00,   // 72 next record list
        0x00, 0x03,               // 76 records
    };
    std::memcpy(want.data() + 32, fields, sizeof fields);
    const uint8_t rest[] = {
        0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x00,   // record 0 at 78 + 3 x 8 + 2 = 104
        0x00, 0x00, 0x00, 0x6C, 0x00, 0x00, 0x00, 0x00,   // record 1 at 108
        0x00, 0x00, 0x00, 0x70, 0x00, 0x00, 0x00, 0x00,   // record 2 at 112
        0x00, 0x00,                                       // filler
        0x00, 0x00, 0x07, 0xE2,                           // exercise, 2018
        0x00, 0x01, 0x07, 0xD5,                           // food, 2005
        0x00, 0x01, 0x07, 0xE3,                           // food, 2019
    };
    want.insert(want.end(), rest, rest + sizeof rest);
    EXPECT_EQ(ReadHostFile(Prog(kArchiveYearsDbName)), want);

    EXPECT_EQ(DietArchivedYears(kLogFood), (std::vector<int>{2005, 2019}));
    EXPECT_EQ(DietArchivedYears(kLogActi), (std::vector<int>{2018}));
    EXPECT_TRUE(DietArchivedYears(kLogMeas).empty());
}

TEST_F(ArchiveYearsTest, OddRecordsAreSkippedAndADamagedFileStartsAgainFromTheArchives) {
    auto rec = [](uint16_t log, uint16_t year, size_t size = 4) {
        Bytes b(size, 0);
        DietPut16(b.data(), log);
        DietPut16(b.data() + 2, year);
        return b;
    };
    // A record too long, one of a fourth log, years out of range, a second copy.
    WritePdb(kArchiveYearsDbName, kArchiveYearsType,
             {rec(1, 2010, 6), rec(3, 2011), rec(1, 1903), rec(1, 2041), rec(1, 2012), rec(1, 2012), rec(1, 2013)});
    EXPECT_EQ(DietArchivedYears(kLogFood), (std::vector<int>{2012, 2013}));
    // Dropping a year takes every copy of it and nothing else.
    ASSERT_EQ(DietArchivedYearsSet(kLogFood, 2012, false), 0);
    EXPECT_EQ(Records(kArchiveYearsDbName), (std::vector<Bytes>{rec(1, 2010, 6), rec(3, 2011), rec(1, 1903),
                                                                rec(1, 2041), rec(1, 2013)}));

    // Bytes that are no record, or a database of another type: no years, not written over by a move.
    const std::vector<Bytes> all = Log(Day(2019, 12, 30), Day(2020, 1, 2));
    WritePdb(kFoodHistoryDbName, TAG("diet"), all);
    for (const Bytes& bad : {Bytes(50, 0xEE), PdbImage("Brisquel_ArchiveYears", TAG("FD01"), {rec(1, 2019)})}) {
        WriteHostFile(Prog(kArchiveYearsDbName), bad);
        EXPECT_TRUE(DietArchivedYears(kLogFood).empty());
        EXPECT_EQ(DietArchiveYear(kLogFood, 2019), -1);
        EXPECT_EQ(ReadHostFile(Prog(kArchiveYearsDbName)), bad);
        EXPECT_EQ(Records(kFoodHistoryDbName), all);
        EXPECT_FALSE(std::filesystem::exists(Prog("Brisquel_FoodHistory_2019.PDB")));
    }
    // The next start replaces it with the years of the archives in the folder.
    WritePdb("Brisquel_FoodHistory_2018.PDB", kDietArchiveType, Log(Day(2018, 5, 1), Day(2018, 5, 2)));
    EXPECT_EQ(DietHistoryTidy(), 0);
    EXPECT_EQ(Records(kArchiveYearsDbName), (std::vector<Bytes>{rec(1, 2018)}));
    EXPECT_EQ(DietArchiveYear(kLogFood, 2019), 2);
    EXPECT_EQ(DietArchivedYears(kLogFood), (std::vector<int>{2018, 2019}));
}

TEST_F(ArchiveYearsTest, AMissingArchiveIsNotedUntilItComesBackOrIsForgotten) {
    const std::vector<Bytes> all = Log(Day(2018, 12, 30), Day(2021, 1, 2));
    WritePdb(kFoodHistoryDbName, TAG("diet"), all);
    // A log from before the record: nothing is recorded, nothing is noted.
    EXPECT_TRUE(Notes().empty());
    EXPECT_FALSE(std::filesystem::exists(Prog(kArchiveYearsDbName)));
    ASSERT_EQ(DietArchiveBefore(2021, Day(2022, 6, 1)), int32_t(Of(all, 2018).size() + Of(all, 2019).size() + Of(all, 2020).size()));
    EXPECT_EQ(DietArchivedYears(kLogFood), (std::vector<int>{2018, 2019, 2020}));
    EXPECT_TRUE(Notes().empty());

    // 2019's archive taken away: the rest shows, and the note names it.
    const std::string y2019 = "Brisquel_FoodHistory_2019.PDB";
    Hide(y2019);
    EXPECT_EQ(DietHistoryTidy(), 0);
    EXPECT_EQ(DietArchivedYears(kLogFood), (std::vector<int>{2018, 2019, 2020}));
    const std::map<std::string, DietHistoryProblem> missing = {{y2019, DietHistoryProblem::missing}};
    EXPECT_EQ(Notes(), missing);
    const std::vector<DietHistoryNote> notes = DietHistoryCheck();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].log, kLogFood);
    EXPECT_EQ(notes[0].year, 2019);
    EXPECT_EQ(Delivered(kLogFood), all.size() - Of(all, 2019).size());
    EXPECT_EQ(DietHistoryCount(kLogFood), int32_t(Delivered(kLogFood)));
    // A file of nothing under its name (bytes lost) is no archive either.
    WriteHostFile(Prog(y2019), Bytes());
    EXPECT_EQ(Notes(), missing);
    EXPECT_EQ(DietHistoryTidy(), 0);
    EXPECT_FALSE(std::filesystem::exists(Prog(y2019)));
    EXPECT_EQ(Notes(), missing);

    // Put back: read again, no note.
    PutBack(y2019);
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(Delivered(kLogFood), all.size());
    // Forgetting refuses while the archive is there ...
    EXPECT_EQ(DietArchiveForget(kLogFood, 2019), -1);
    EXPECT_EQ(DietArchivedYears(kLogFood), (std::vector<int>{2018, 2019, 2020}));
    // ... and once it is gone drops the year: no more note.
    Hide(y2019);
    EXPECT_EQ(DietArchiveForget(kLogFood, 2019), 0);
    EXPECT_EQ(DietArchivedYears(kLogFood), (std::vector<int>{2018, 2020}));
    EXPECT_TRUE(Notes().empty());
    // Should it come back after all, the next start records it again.
    PutBack(y2019);
    EXPECT_EQ(DietHistoryTidy(), 0);
    EXPECT_EQ(DietArchivedYears(kLogFood), (std::vector<int>{2018, 2019, 2020}));
    EXPECT_EQ(Delivered(kLogFood), all.size());
}

TEST_F(ArchiveYearsTest, ArchivesRemovedByTheProgramLeaveTheRecord) {
    const std::vector<Bytes> all = Log(Day(2017, 12, 30), Day(2021, 1, 2));
    WritePdb(kFoodHistoryDbName, TAG("diet"), all);
    ASSERT_GT(DietArchiveBefore(2021, Day(2022, 6, 1)), 0);
    EXPECT_EQ(DietArchivedYears(kLogFood), (std::vector<int>{2017, 2018, 2019, 2020}));
    // Delete Older through 2019 takes the archives of 2017 to 2019 whole.
    EXPECT_EQ(DietHistoryDeleteRange(kLogFood, 0, Day(2019, 12, 31)),
              int32_t(Of(all, 2017).size() + Of(all, 2018).size() + Of(all, 2019).size()));
    for (const char* gone : {"Brisquel_FoodHistory_2017.PDB", "Brisquel_FoodHistory_2018.PDB", "Brisquel_FoodHistory_2019.PDB"})
        EXPECT_FALSE(std::filesystem::exists(Prog(gone))) << gone;
    EXPECT_EQ(DietArchivedYears(kLogFood), (std::vector<int>{2020}));
    EXPECT_TRUE(Notes().empty());
    // An archive whose entries were all removed one by one (the day logs do
    // that) is removed at the next start, its year with it.
    {
        DietDb db("Brisquel_FoodHistory_2020.PDB", kDietModeReadWrite);
        ASSERT_TRUE(db);
        while (DietDbCount(db.get()) > 0) ASSERT_EQ(DietDbRemove(db.get(), 0), 0);
    }
    // Until then it is not missing either (a unit change is not held back by it).
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(DietHistoryTidy(), 0);
    EXPECT_FALSE(std::filesystem::exists(Prog("Brisquel_FoodHistory_2020.PDB")));
    EXPECT_TRUE(DietArchivedYears(kLogFood).empty());
    // The record naming no year any more is removed too.
    EXPECT_FALSE(std::filesystem::exists(Prog(kArchiveYearsDbName)));
    EXPECT_TRUE(Notes().empty());
}

TEST_F(ArchiveYearsTest, ACopyNamedFileIsNotedForWhatItIs) {
    const std::vector<Bytes> y2019 = Log(Day(2019, 3, 1), Day(2019, 3, 4));
    struct Case {
        const char* what;
        bool archive;   // the year's own archive is in the folder
        DietHistoryProblem note;
    };
    for (Case c : {Case{"beside its year's archive", true, DietHistoryProblem::sameYear},
                   Case{"with no archive of its year", false, DietHistoryProblem::copyAlone}}) {
        SCOPED_TRACE(c.what);
        for (const auto& e : std::filesystem::directory_iterator(Prog())) std::filesystem::remove_all(e.path());
        WritePdb(kFoodHistoryDbName, TAG("diet"), {});
        if (c.archive) WritePdb("Brisquel_FoodHistory_2019.PDB", kDietArchiveType, y2019);
        WritePdb("Brisquel_FoodHistory_2019 copy.PDB", kDietArchiveType, y2019);
        const std::vector<DietHistoryNote> notes = DietHistoryCheck();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].name, "Brisquel_FoodHistory_2019 copy.PDB");
        EXPECT_EQ(notes[0].problem, c.note);
        EXPECT_EQ(notes[0].year, 2019);
        // The copy is never read.
        EXPECT_EQ(Delivered(kLogFood), c.archive ? y2019.size() : 0u);
        EXPECT_EQ(DietHistoryCount(kLogFood), int32_t(Delivered(kLogFood)));
    }
}

TEST_F(ArchiveYearsTest, TheCountIsWhatTheReaderDelivers) {
    // 2019: an archive that also holds two entries of 2021; the live log
    // still holds entries of 2019 and of 2040's last days (an old copy put
    // back) beside those of 2021; 2040's archive holds one entry.
    std::vector<Bytes> archive2019 = Log(Day(2019, 6, 1), Day(2019, 6, 10));
    archive2019.push_back(Entry(Day(2021, 2, 1), 70));
    archive2019.push_back(Entry(Day(2021, 2, 2), 71));
    WritePdb("Brisquel_FoodHistory_2019.PDB", kDietArchiveType, archive2019);
    WritePdb("Brisquel_FoodHistory_2040.PDB", kDietArchiveType, {Entry(Day(2040, 1, 1), 80)});
    std::vector<Bytes> live = Log(Day(2019, 12, 20), Day(2019, 12, 31));
    const std::vector<Bytes> y2021 = Log(Day(2021, 1, 1), Day(2021, 1, 5));
    live.insert(live.end(), y2021.begin(), y2021.end());
    live.push_back(Entry(Day(2040, 1, 20), 90));
    live.push_back(Entry(Day(2040, 1, 21), 91));
    WritePdb(kFoodHistoryDbName, TAG("diet"), live);
    // Delivered: the ten 2019 entries of the archive, the five of 2021 from the log, 2040's one.
    EXPECT_EQ(Delivered(kLogFood), 16u);
    EXPECT_EQ(DietHistoryCount(kLogFood), 16);
    // A damaged archive shows nothing and counts nothing; its year's live entries show.
    WriteHostFile(Prog("Brisquel_FoodHistory_2019.PDB"), Bytes(120, 0xEE));
    EXPECT_EQ(Delivered(kLogFood), 12u + 5u + 1u);
    EXPECT_EQ(DietHistoryCount(kLogFood), 18);
}

// A measurement entry weighing `pounds` on a day.
Bytes Weight(uint32_t date, uint32_t pounds) {
    MeasEntry e{};
    DietInitRecord(&e);
    e.date = date;
    e.values[kMeasWeightStat] = DietDecimal(pounds);
    Bytes b(kMeasEntrySize);
    EXPECT_EQ(MeasEntryPack(e, b.data(), b.size()), kMeasEntrySize);
    return b;
}

TEST_F(ArchiveYearsTest, UnitsAreNotConvertedWhileAMeasurementArchiveIsOutOfReach) {
    const MeasUnitChange toKilograms{0, 1, 0, 0};
    const std::string y2019 = "Brisquel_MeasHistory_2019.PDB";
    const std::vector<Bytes> old = {Weight(Day(2019, 3, 1), 200)};
    const std::vector<Bytes> live = {Weight(Day(2021, 3, 1), 190)};
    struct Case {
        const char* what;
        DietHistoryProblem problem;
    };
    for (Case c : {Case{"damaged", DietHistoryProblem::unreadable}, Case{"gone", DietHistoryProblem::missing}}) {
        SCOPED_TRACE(c.what);
        for (const auto& e : std::filesystem::directory_iterator(Prog())) std::filesystem::remove_all(e.path());
        std::vector<Bytes> all = old;
        all.insert(all.end(), live.begin(), live.end());
        WritePdb(kMeasHistoryDbName, TAG("diet"), all);
        ASSERT_EQ(DietArchiveYear(kLogMeas, 2019), 1);
        DietHistoryNote blocker;
        EXPECT_FALSE(MeasConversionBlocked(&blocker));
        if (c.problem == DietHistoryProblem::unreadable) WriteHostFile(Prog(y2019), Bytes(200, 0xEE));
        else Hide(y2019);
        ASSERT_TRUE(MeasConversionBlocked(&blocker));
        EXPECT_EQ(blocker.name, y2019);
        EXPECT_EQ(blocker.problem, c.problem);
        // Nothing converts, not even the part that reads.
        const Bytes before = ReadHostFile(Prog(kMeasHistoryDbName));
        EXPECT_NE(MeasConvertStored(toKilograms), 0);
        EXPECT_EQ(ReadHostFile(Prog(kMeasHistoryDbName)), before);
        // A forgotten archive no longer holds the conversion back.
        if (c.problem == DietHistoryProblem::missing) {
            ASSERT_EQ(DietArchiveForget(kLogMeas, 2019), 0);
            EXPECT_FALSE(MeasConversionBlocked(&blocker));
            EXPECT_EQ(MeasConvertStored(toKilograms), 0);
            MeasEntry e{};
            DietDb db(kMeasHistoryDbName, kDietModeRead);
            ASSERT_EQ(MeasEntryRead(db.get(), 0, &e), 0);
            EXPECT_EQ(e.values[kMeasWeightStat].magnitude, 8618u);   // 86.18 kg
        }
    }
}

}  // namespace
