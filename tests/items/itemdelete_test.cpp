// Deleting foods and activities from every item database with their log
// entries, a database that cannot be written, and the activity name check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/items/actidb.h"
#include "app/items/itemdelete.h"
#include "app/records/history.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "tests/records/diet_fixture.h"

namespace {

// Deletes foods and activities that are held by one or two item databases and checks which item
// records and log entries remain. The tests write the item databases as files, open the database
// set, add log entries through the fixture and then call the delete functions. The results are
// read back as raw records, where an item starts with its four-character code and a log entry has
// it behind a four-byte date. The function here packs one food into such a record. A remover that
// refuses some databases can be passed in to play a file that cannot be written.
Bytes FoodRec(const char* id, const char* name) {
    FoodItem it{};
    it.id = Code(id);
    it.category = 0x554E;
    it.servingSize = DietDecimal(100);
    for (auto& s : it.stats) s = DietDecimal(1);
    it.servingUnit = kUnitGram;
    std::snprintf(it.name, sizeof it.name, "%s", name);
    Bytes b(kFoodItemSize, 0);
    FoodItemPack(it, b.data(), b.size());
    return b;
}

// The helpers open a log by name and let go of it on return, so none of them holds a database open
// while the code under test works on it.
class ItemDeleteTest : public DietDbTest {
protected:
    void AddFoodEntry(uint32_t day, const char* id) {
        DietDb db(kFoodHistoryDbName, kDietModeReadWrite);
        ASSERT_TRUE(db);
        FoodEntry e{};
        DietInitRecord(&e);
        // Dates are seconds from the start of 1904 in 32 bits, so the largest day that fits is
        // 49710. Day 40000 gives 3,456,000,000.
        e.date = day * kSecondsPerDay;
        e.foodId = Code(id);
        e.quantity = DietDecimal(1);
        // The index comes from the date and meal 0, so tests may add days in any order and the log
        // stays sorted.
        ASSERT_EQ(FoodEntryInsert(db.get(), FoodEntryInsertIndex(db.get(), e.date, 0), &e), 0);
    }
    void AddActiEntry(uint32_t day, const char* id) {
        DietDb db(kActiHistoryDbName, kDietModeReadWrite);
        ASSERT_TRUE(db);
        ActiEntry e{};
        DietInitRecord(&e);
        e.date = day * kSecondsPerDay;
        e.actiId = Code(id);
        ASSERT_EQ(ActiEntryInsert(db.get(), ActiEntryInsertIndex(db.get(), e.date, ""), &e), 0);
    }
    // The id codes of a log, in record order.
    std::string LogIds(const char* log) {
        std::string ids;
        for (const Bytes& r : Records(log)) {
            if (!ids.empty()) ids += ' ';
            // The code fills bytes 4 to 7, so this needs records of at least 8 bytes. The test
            // with a damaged record compares whole records instead.
            ids.append(reinterpret_cast<const char*>(&r[4]), 4);
        }
        return ids;
    }
    bool Holds(const char* db, const char* id) {
        for (const Bytes& r : Records(db))
            if (std::memcmp(r.data(), id, 4) == 0) return true;
        return false;
    }
};

TEST_F(ItemDeleteTest, DeletedItemsTakeTheirEntriesOutOfTheArchivesToo) {
    WritePdb("Brisquel_FoodUserDB.PDB", TAG("FD99"), {FoodRec("0003", "Pear"), FoodRec("0005", "Bread")});
    WritePdb("Brisquel_ActiUserDB.PDB", TAG("AC99"), {ActiRec("0007", "Rowing"), ActiRec("0008", "Yoga")});
    // The set is opened after the files are written, so that it finds the items in them.
    DietOpenDatabaseSet();
    // Days 100 and 101 lie in 1904, day 40000 in 2013.
    for (uint32_t day : {100u, 101u, 40000u}) {
        AddFoodEntry(day, "0005");
        AddFoodEntry(day, "0003");
        AddActiEntry(day, "0007");
        AddActiEntry(day, "0008");
    }
    // Two days of 1904 with two entries each make 4 moved records. The entries of day 40000 stay
    // in the current log, so the deletions below have to work on both files.
    ASSERT_EQ(DietArchiveYear(kLogFood, 1904), 4);
    ASSERT_EQ(DietArchiveYear(kLogActi, 1904), 4);
    char kept[kItemDbNameSize] = "x";
    EXPECT_EQ(FoodItemDeleteEverywhere(Code("0005"), kept, int16_t(sizeof kept)), 0);
    EXPECT_EQ(LogIds("Brisquel_FoodHistory_1904.PDB"), "0003 0003");
    EXPECT_EQ(LogIds(kFoodHistoryDbName), "0003");
    EXPECT_EQ(ActiItemDeleteEverywhere(Code("0007"), kept, int16_t(sizeof kept)), 0);
    EXPECT_EQ(LogIds("Brisquel_ActiHistory_1904.PDB"), "0008 0008");
    EXPECT_EQ(LogIds(kActiHistoryDbName), "0008");
    // The count covers the archives and the current log: two entries from 1904 and one from 2013.
    // The item record itself need not be deleted first.
    EXPECT_EQ(DietDeleteLogEntries(kKindActi, Code("0008")), 3);
    EXPECT_EQ(Records("Brisquel_ActiHistory_1904.PDB").size(), 0u);
    EXPECT_EQ(Records(kActiHistoryDbName).size(), 0u);
}

// Refuses every removal from the imported databases, as a file that cannot
// be opened for writing does; counts its calls.
int g_refused = 0;
// Stands in for DietRemoveItemRecord, to which it passes the user databases. A test that checks
// g_refused must set it to 0 first, because the counter outlives the test.
bool RefuseImported(const char* dbName, int16_t index) {
    if (std::strstr(dbName, "UserDB")) return DietRemoveItemRecord(dbName, index);
    ++g_refused;
    return false;
}

TEST_F(ItemDeleteTest, FoodHeldByBothDatabasesGoesWithItsEntries) {
    WritePdb("Brisquel_FoodItems", TAG("FD01"), {FoodRec("0003", "Pear"), FoodRec("0005", "Bread")});
    WritePdb("Brisquel_FoodUserDB.PDB", TAG("FD99"), {FoodRec("0005", "My bread")});
    DietOpenDatabaseSet();
    AddFoodEntry(100, "0005");
    AddFoodEntry(100, "0003");
    AddFoodEntry(101, "0005");
    AddFoodEntry(200, "0005");

    char kept[kItemDbNameSize] = "x";
    // One call removes both copies. If the imported one stayed, the food would still be found
    // under its code after the user's copy had gone.
    EXPECT_EQ(FoodItemDeleteEverywhere(Code("0005"), kept, int16_t(sizeof kept)), 0);
    EXPECT_FALSE(Holds("Brisquel_FoodUserDB.PDB", "0005"));
    EXPECT_FALSE(Holds("Brisquel_FoodItems", "0005"));
    EXPECT_TRUE(Holds("Brisquel_FoodItems", "0003"));
    EXPECT_EQ(LogIds(kFoodHistoryDbName), "0003");
}

TEST_F(ItemDeleteTest, FoodKeptByADatabaseThatCannotBeWritten) {
    WritePdb("Brisquel_FoodItems", TAG("FD01"), {FoodRec("0005", "Bread")});
    WritePdb("Brisquel_FoodUserDB.PDB", TAG("FD99"), {FoodRec("0005", "My bread")});
    DietOpenDatabaseSet();
    AddFoodEntry(100, "0005");
    g_refused = 0;
    char kept[kItemDbNameSize] = "";
    // The user's copy is removed first, then the imported one is refused. The result is -1, kept
    // names the database that still holds the food, and the first removal is not undone.
    EXPECT_EQ(FoodItemDeleteEverywhere(Code("0005"), kept, int16_t(sizeof kept), RefuseImported), -1);
    EXPECT_STREQ(kept, "Brisquel_FoodItems");
    EXPECT_EQ(g_refused, 1);   // the search stops at the first refusal
    EXPECT_FALSE(Holds("Brisquel_FoodUserDB.PDB", "0005"));
    EXPECT_TRUE(Holds("Brisquel_FoodItems", "0005"));
    // The entries still find the food, so they stay.
    EXPECT_EQ(LogIds(kFoodHistoryDbName), "0005");
}

TEST_F(ItemDeleteTest, ActivityDeletionIsBoundedAndTakesItsEntries) {
    WritePdb("Brisquel_ActiItems", TAG("AC01"), {ActiRec("0001", "Rowing"), ActiRec("0002", "Golf")});
    WritePdb("Brisquel_ActiUserDB.PDB", TAG("AC99"), {ActiRec("0001", "My rowing")});
    DietOpenDatabaseSet();
    AddActiEntry(100, "0001");
    AddActiEntry(100, "0002");
    AddActiEntry(300, "0001");

    g_refused = 0;
    char kept[kItemDbNameSize] = "";
    EXPECT_EQ(ActiItemDeleteEverywhere(Code("0001"), kept, int16_t(sizeof kept), RefuseImported), -1);
    // Unlike the food search, this one goes on after a refusal until its kDeleteRounds rounds are
    // used up. That bound ends the loop when a copy cannot be removed.
    EXPECT_EQ(g_refused, kDeleteRounds - 1);   // one round removed the user copy
    EXPECT_STREQ(kept, "Brisquel_ActiItems");
    // The entries of 0001 are gone although the imported item remains, while a refused food
    // deletion leaves the log alone.
    EXPECT_EQ(LogIds(kActiHistoryDbName), "0002");

    // Without the last argument the normal remover is used, and the same imported database can now
    // be changed.
    EXPECT_EQ(ActiItemDeleteEverywhere(Code("0002"), kept, int16_t(sizeof kept)), 0);
    EXPECT_FALSE(Holds("Brisquel_ActiItems", "0002"));
    EXPECT_EQ(LogIds(kActiHistoryDbName), "");
}

TEST_F(ItemDeleteTest, DamagedLogRecordsAreSkipped) {
    WritePdb("Brisquel_FoodUserDB.PDB", TAG("FD99"), {FoodRec("0005", "Bread")});
    // Six bytes hold the date and half a code, so the record cannot be matched to an item. Its day
    // 100 puts it before the sound entry of day 101, and the deletion has to get past it.
    Bytes shortRec(6, 0);
    DietPut32(shortRec.data(), 100 * kSecondsPerDay);
    WritePdb(kFoodHistoryDbName, TAG("diet"), {shortRec});
    DietOpenDatabaseSet();
    AddFoodEntry(101, "0005");
    char kept[kItemDbNameSize] = "";
    EXPECT_EQ(FoodItemDeleteEverywhere(Code("0005"), kept, int16_t(sizeof kept)), 0);
    ASSERT_EQ(Records(kFoodHistoryDbName).size(), 1u);
    // The bytes are compared too: the damaged record must be neither removed nor rewritten.
    EXPECT_EQ(Records(kFoodHistoryDbName)[0], shortRec);
}

TEST_F(ItemDeleteTest, ActivityNameTakenByAnotherCode) {
    WritePdb("Brisquel_ActiItems", TAG("AC01"), {ActiRec("0001", "Rowing"), ActiRec("0002", "Golf")});
    // This copy has the same code as the imported "Golf" and takes its place, so of 0002 just the
    // name "Mini golf" counts.
    WritePdb("Brisquel_ActiUserDB.PDB", TAG("AC99"), {ActiRec("0002", "Mini golf")});
    DietOpenDatabaseSet();
    // The code passed is the one that may own the name. "Rowing" belongs to 0001, so it is taken
    // for 0002 and for kTagNone, which matches no item.
    EXPECT_TRUE(ActiNameTaken("Rowing", Code("0002")));
    EXPECT_TRUE(ActiNameTaken("Rowing", kTagNone));
    EXPECT_FALSE(ActiNameTaken("Rowing", Code("0001")));   // its own name
    EXPECT_FALSE(ActiNameTaken("rowing", kTagNone));       // exactly the same name only
    // "Golf" is hidden by the user copy named "Mini golf".
    EXPECT_FALSE(ActiNameTaken("Golf", kTagNone));
    EXPECT_TRUE(ActiNameTaken("Mini golf", Code("0001")));
}

}  // namespace
