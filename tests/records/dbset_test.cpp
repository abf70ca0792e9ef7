// The diet database set on a real program folder: creation, item lists,
// lookups by id code and by date, and new id codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "app/records/items.h"
#include "app/records/logs.h"
#include "tests/records/diet_fixture.h"
#include "tests/shared/command_output.h"

namespace {

// Builds the packed bytes of one food item, ready to be handed to WritePdb. The default category
// 0x554E is the letters "UN", the code of "Unfiled", so tests that don't care about categories
// leave it out.
Bytes FoodRec(const char* id, const char* name, uint16_t category = 0x554E) {
    FoodItem it{};
    it.id = Code(id);
    it.category = category;
    it.servingSize = DietDecimal(1);
    // The braces above zero the stats, and zero is a value of its own. Marking them as having no
    // value keeps the two cases apart.
    for (auto& s : it.stats) s = DietNoValue();
    it.servingUnit = kUnitServing;
    // snprintf cuts a name that is too long and still ends it with a zero byte, so the field stays
    // a valid C string.
    std::snprintf(it.name, sizeof it.name, "%s", name);
    Bytes b(kFoodItemSize, 0);
    FoodItemPack(it, b.data(), b.size());
    return b;
}

// A record whose first four bytes are the key.
Bytes KeyRec(uint32_t key, size_t size = kFoodEntrySize) {
    // Bytes after the key stay zero. The size must be at least 4 to hold the key; the tests pass
    // 136 for goals and 8 where just the id counts.
    Bytes b(size, 0);
    DietPut32(b.data(), key);
    return b;
}

std::set<std::string> FolderFiles(const std::string& dir) {
    // Directory iteration has no fixed order. A sorted set makes the result comparable with an
    // expected list, and a surplus file shows up as well as a missing one.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::string RunPerl(const std::string& script, const std::string& arg) {
    // Error output is merged into the result, so a script that fails to start or prints a warning
    // breaks the caller's comparison instead of passing unnoticed. The quotes keep a path with
    // spaces as one argument.
    return testshell::Output("perl " + std::string(BRISQUEL_SOURCE_DIR) + "/tests/records/" + script + " '" + arg + "' 2>&1");
}

using DietSetTest = DietDbTest;

// A fresh folder after the main screen's opening steps: the nine databases of
// the first start, with their headers, and no food item in any category.
TEST_F(DietSetTest, FreshFolderGetsTheNineDatabases) {
    // The result is false although the call creates files: it does not report creation. The tests
    // that first lay down an imported food database get true from the same call.
    EXPECT_FALSE(DietOpenDatabaseSet());
    const std::set<std::string> expected = {
        "Brisquel_FoodUserDB.PDB", "Brisquel_ActiUserDB.PDB", "Brisquel_FoodCats.PDB",
        "Brisquel_FoodHistory.PDB", "Brisquel_ActiHistory.PDB", "Brisquel_MeasHistory.PDB",
        "Brisquel_FoodGoals.PDB", "Brisquel_ActiGoals.PDB", "Brisquel_MeasGoals.PDB"};
    EXPECT_EQ(FolderFiles(Prog()), expected);

    struct Header {
        const char* file;
        const char* type;
        int records;
    };
    const Header headers[] = {
        {"Brisquel_FoodUserDB.PDB", "FD99", 0},  {"Brisquel_ActiUserDB.PDB", "AC99", 0},
        {"Brisquel_FoodCats.PDB", "diet", 32},   {"Brisquel_FoodHistory.PDB", "diet", 0},
        {"Brisquel_ActiHistory.PDB", "diet", 0}, {"Brisquel_MeasHistory.PDB", "diet", 0},
        {"Brisquel_FoodGoals.PDB", "diet", 0},   {"Brisquel_ActiGoals.PDB", "diet", 0},
        {"Brisquel_MeasGoals.PDB", "diet", 0},
    };
    for (const auto& h : headers) {
        Bytes b = ReadHostFile(Prog(h.file));
        // An assertion rather than an expectation, because the reads below reach offset 77 and
        // would run past a shorter buffer.
        ASSERT_GE(b.size(), 80u) << h.file;
        // The name stored in the header lacks the four characters ".PDB" that the file name ends
        // with, so they are cut off before comparing.
        std::string stem(h.file, std::strlen(h.file) - 4);
        EXPECT_STREQ(reinterpret_cast<const char*>(b.data()), stem.c_str());
        EXPECT_EQ(DietGet16(&b[32]), 0x0008) << h.file;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[60]), 4), h.type) << h.file;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[64]), 4), "Brsq") << h.file;
        EXPECT_EQ(DietGet16(&b[76]), h.records) << h.file;
        if (h.records == 0) {
            // With no records the file is the 78-byte header and two filler bytes, 78 + 2 = 80.
            EXPECT_EQ(b.size(), 80u) << h.file;
        }
    }
    // 78 + 32 entries + filler + 32 records of 82 bytes.
    EXPECT_EQ(ReadHostFile(Prog("Brisquel_FoodCats.PDB")).size(), 78u + 256 + 2 + 32 * 82);
    auto cats = Records("Brisquel_FoodCats.PDB");
    // The samples index up to 31, so a shorter list has to stop the test here.
    ASSERT_EQ(cats.size(), 32u);
    const std::pair<int, std::string> samples[] = {
        {0, "BE|Beans and Soy"}, {3, "GR|Grains, Pastas, and Bread"}, {19, "SN|Type: Snacks"},
        {20, "01|User 1"},       {30, "11|User 11"},                  {31, "UN|Unfiled"}};
    for (const auto& [i, text] : samples) {
        // Two bytes of category code leave 82 - 2 = 80 bytes for the name.
        ASSERT_EQ(cats[size_t(i)].size(), 82u);
        // The two code characters have no terminator and need an explicit length. The name after
        // them is read up to its own zero byte.
        std::string got = std::string(reinterpret_cast<const char*>(cats[size_t(i)].data()), 2) + "|" +
                          reinterpret_cast<const char*>(cats[size_t(i)].data() + 2);
        EXPECT_EQ(got, text);
    }
    EXPECT_EQ(App().foodDbs.count, 1);
    // The list holds file names with their suffix, unlike the name inside the header.
    EXPECT_STREQ(App().foodDbs.names[0], "Brisquel_FoodUserDB.PDB");
    EXPECT_STREQ(App().actiDbs.userName, "Brisquel_ActiUserDB.PDB");
    // The code is the two letters with the first in the high byte: 'U' is 0x55 and 'N' is 0x4E.
    EXPECT_EQ(App().foodCats.cats[31].code, 0x554E);
    EXPECT_STREQ(App().foodCats.cats[13].name, "Style: Mediterranean");

    // An independent reader sees the same headers.
    std::string report = RunPerl("pdb_headers.pl", Prog());
    const char* lines[] = {
        "Brisquel_ActiGoals diet Brsq backup=1 records=0",
        "Brisquel_ActiHistory diet Brsq backup=1 records=0",
        "Brisquel_ActiUserDB AC99 Brsq backup=1 records=0",
        "Brisquel_FoodCats diet Brsq backup=1 records=32 first=BE:Beans and Soy last=UN:Unfiled",
        "Brisquel_FoodGoals diet Brsq backup=1 records=0",
        "Brisquel_FoodHistory diet Brsq backup=1 records=0",
        "Brisquel_FoodUserDB FD99 Brsq backup=1 records=0",
        "Brisquel_MeasGoals diet Brsq backup=1 records=0",
        "Brisquel_MeasHistory diet Brsq backup=1 records=0",
    };
    std::string want;
    // The report is compared as one string, so the order of the lines and the newline after the
    // last one count too.
    for (const char* l : lines) want += std::string(l) + "\n";
    EXPECT_EQ(report, want);

    // A second opening finds everything in place and creates nothing new.
    Bytes cats1 = ReadHostFile(Prog("Brisquel_FoodCats.PDB"));
    EXPECT_FALSE(DietOpenDatabaseSet());
    EXPECT_EQ(FolderFiles(Prog()), expected);
    EXPECT_EQ(ReadHostFile(Prog("Brisquel_FoodCats.PDB")), cats1);
}

TEST_F(DietSetTest, UserDatabaseListsFirstAndHidesImportedItems) {
    WritePdb("Brisquel_FoodItems", TAG("FD01"), {FoodRec("0005", "Imported bread", 0x4752)});
    WritePdb("Brisquel_FoodUserDB.PDB", TAG("FD99"), {FoodRec("0005", "My bread", 0x4752)});
    // No activity user database is written here, so opening the set has to create it. That is why
    // two activity databases are expected below.
    WritePdb("Brisquel_ActiItems", TAG("AC01"), {ActiRec("0001", "Rowing")});
    // A file that is no database must be passed over; it adds to neither list.
    WriteHostFile(Prog("notes.txt"), Bytes{'h', 'i'});
    EXPECT_TRUE(DietOpenDatabaseSet());
    ASSERT_EQ(App().foodDbs.count, 2);
    EXPECT_STREQ(App().foodDbs.names[0], "Brisquel_FoodUserDB.PDB");
    EXPECT_STREQ(App().foodDbs.names[1], "Brisquel_FoodItems");
    ASSERT_EQ(App().actiDbs.count, 2);
    EXPECT_STREQ(App().actiDbs.names[0], "Brisquel_ActiUserDB.PDB");

    char name[80];
    int16_t rec = 0, dbi = 0;
    // Both food databases hold "0005". The user database stands at index 0 of the list, and its
    // item is the one returned. The mask pointer may be null for food.
    ASSERT_EQ(DietFindItem(TAG("0005"), name, kKindFood, nullptr, &rec, &dbi), 0);
    EXPECT_STREQ(name, "My bread");
    EXPECT_EQ(dbi, 0);
    EXPECT_EQ(rec, 0);
    uint16_t mask = 0;
    ASSERT_EQ(DietFindItem(TAG("0001"), name, kKindActi, &mask, &rec, &dbi), 0);
    EXPECT_STREQ(name, "Rowing");
    EXPECT_EQ(mask, 3);
    // Index 1 is the imported database, as the newly created user database takes index 0 and is
    // empty.
    EXPECT_EQ(dbi, 1);
    EXPECT_EQ(DietFindItem(TAG("0009"), name, kKindFood, nullptr, &rec, &dbi), -1);
    // A failed search overwrites the record index from the earlier hit, so a caller can't mistake
    // the old position for a result.
    EXPECT_EQ(rec, kNoIndex);
    // The category "GR" counts the item of both databases.
    EXPECT_EQ(App().foodCats.counts[3], 2);
}

// A food database written by an independent writer is listed and read.
TEST_F(DietSetTest, ReadsItemsWrittenByPalmPdb) {
    // The script prints nothing on success; any text in the result is an error message.
    std::string out = RunPerl("write_items.pl", Prog("Brisquel_FoodItems"));
    ASSERT_EQ(out, "");
    EXPECT_TRUE(DietOpenDatabaseSet());
    ASSERT_EQ(App().foodDbs.count, 2);
    EXPECT_STREQ(App().foodDbs.names[1], "Brisquel_FoodItems");
    char name[80];
    int16_t rec = 0, dbi = 0;
    ASSERT_EQ(DietFindItem(TAG("0010"), name, kKindFood, nullptr, &rec, &dbi), 0);
    EXPECT_STREQ(name, "Milk, 1 glass");
    EXPECT_EQ(rec, 1);
    DietDb db("Brisquel_FoodItems", kDietModeRead);
    FoodItem item{};
    ASSERT_EQ(FoodItemRead(db.get(), 0, &item), 0);
    EXPECT_EQ(item.id, TAG("0003"));
    EXPECT_EQ(item.category, 0x4752);
    EXPECT_EQ(item.stats[1], DietDecimal(35, -1));
    EXPECT_EQ(item.stats[2], DietNoValue());
    EXPECT_EQ(item.servingUnit, kUnitGram);
    EXPECT_EQ(App().foodCats.counts[1], 1);   // "DA"
    EXPECT_EQ(App().foodCats.counts[3], 1);   // "GR"
    Tag code = 0;
    // The file uses "0003" and "0010", so the lowest number, "0000", is still free. Numbering does
    // not continue from the highest id.
    ASSERT_EQ(DietNewIdCode(kKindFood, &code), 0);
    EXPECT_EQ(code, TAG("0000"));
}

TEST_F(DietSetTest, CategoryRowsAndRenaming) {
    WritePdb("Brisquel_FoodItems", TAG("FD01"),
             {FoodRec("0001", "a", 0x4245), FoodRec("0002", "b", 0x4245), FoodRec("0003", "c", 0x554E),
              FoodRec("0004", "d", 0x5A5A)});   // "ZZ" is no category: counted nowhere
    EXPECT_TRUE(DietOpenDatabaseSet());
    EXPECT_EQ(App().foodCats.counts[0], 2);
    EXPECT_EQ(App().foodCats.counts[31], 1);
    int total = 0;
    for (int16_t c : App().foodCats.counts) total += c;
    // Four items were written and three are counted: two under "BE", one under "UN", none for
    // "ZZ".
    EXPECT_EQ(total, 3);

    std::vector<std::string> names, codes;
    FoodCatsRows(true, true, &names, &codes);
    EXPECT_EQ(names, (std::vector<std::string>{"Beans and Soy (2)", "Unfiled (1)"}));
    // Row codes are decimal text of the 16-bit category code: "BE" is 0x4245 = 16965 and "UN" is
    // 0x554E = 21838.
    EXPECT_EQ(codes, (std::vector<std::string>{"16965", "21838"}));
    ASSERT_EQ(FoodCatsSaveName(0x3031, ""), 0);   // "01" loses its name
    ASSERT_EQ(FoodCatsSaveName(0x3032, "Snacks at work"), 0);
    // A code that belongs to no category is refused with -1 rather than added.
    EXPECT_EQ(FoodCatsSaveName(0x5A5A, "x"), -1);
    // The vectors still hold the two rows from before. The call replaces them, otherwise 33 rows
    // would come back.
    FoodCatsRows(false, false, &names, &codes);
    ASSERT_EQ(names.size(), 31u);
    // The nameless "01" at index 20 drops out of the rows, so "02" moves from 21 to 20 and
    // "Unfiled" from 31 to 30.
    EXPECT_EQ(names[20], "Snacks at work");
    EXPECT_EQ(codes[20], "12338");
    EXPECT_EQ(names[30], "Unfiled");
}

TEST_F(DietSetTest, UserDatabaseUnderAnotherNameIsUsed) {
    // The type "FD99" in the header marks the user database, whatever the file is called. Since
    // one is found, the default file must not be created.
    WritePdb("MyFoods.pdb", TAG("FD99"), {});
    char names[kMaxItemDbList][kItemDbNameSize];
    char user[kItemDbNameSize];
    EXPECT_EQ(DietListItemDatabases(kKindFood, names, user, kFoodUserDbName), 1);
    EXPECT_STREQ(user, "MyFoods.pdb");
    EXPECT_STREQ(names[0], "MyFoods.pdb");
    EXPECT_FALSE(std::filesystem::exists(Prog(kFoodUserDbName)));
}

// Sixteen imported databases and no user database: the list still holds 15,
// with the new user database first.
TEST_F(DietSetTest, ListNeverHoldsMoreThanFifteen) {
    for (int i = 1; i <= 16; ++i) {
        char file[32], type[5];
        // Two-digit padding makes the order by name the same as the order by number, and gives
        // each type exactly four characters.
        std::snprintf(file, sizeof file, "Foods%02d", i);
        std::snprintf(type, sizeof type, "FD%02d", i);
        WritePdb(file, Code(type), {});
    }
    char names[kMaxItemDbList][kItemDbNameSize];
    char user[kItemDbNameSize];
    EXPECT_EQ(DietListItemDatabases(kKindFood, names, user, kFoodUserDbName), 15);
    EXPECT_STREQ(names[0], kFoodUserDbName);
    EXPECT_STREQ(names[1], "Foods16");
    // Fourteen places remain after the user database. They run downwards from "Foods16", index k
    // holding number 17 - k, so "Foods02" and "Foods01" fall off the end.
    EXPECT_STREQ(names[14], "Foods03");
}

TEST_F(DietSetTest, FindIdIndex) {
    WritePdb("ids", TAG("FD01"), {FoodRec("0002", "a"), FoodRec("0005", "b"), FoodRec("0009", "c")});
    WritePdb("none", TAG("FD02"), {});
    struct Case {
        const char* id;
        int16_t result, index;
    };
    // On a hit the index is the record's position; on a miss it is where the id would have to be
    // inserted. "0007" belongs between "0005" at 1 and "0009" at 2, which gives 2, and "0010" goes
    // past the end at 3.
    const Case cases[] = {{"0002", 0, 0}, {"0005", 0, 1}, {"0009", 0, 2}, {"0000", -1, 0},
                          {"0003", -1, 1}, {"0007", -1, 2}, {"0010", -1, 3}};
    DietDb db("ids", kDietModeRead);
    ASSERT_TRUE(db);
    for (const auto& c : cases) {
        // -5 can't be a valid position, so it shows up if the function leaves the index unset on a
        // miss.
        int16_t index = -5;
        EXPECT_EQ(DietFindIdIndex(db.get(), Code(c.id), &index), c.result)
            << c.id;
        EXPECT_EQ(index, c.index) << c.id;
    }
    DietDb empty("none", kDietModeRead);
    int16_t index = -5;
    EXPECT_EQ(DietFindIdIndex(empty.get(), TAG("0001"), &index), -1);
    EXPECT_EQ(index, 0);
}

// Dates with times of day: several records share day 2.
TEST_F(DietSetTest, FindRangeOverDays) {
    const uint32_t D = kSecondsPerDay;
    WritePdb("log", kDietLogType,
             {KeyRec(1 * D + 5), KeyRec(2 * D), KeyRec(2 * D + 100), KeyRec(2 * D + 7000), KeyRec(4 * D + 1),
              KeyRec(6 * D)});
    struct Case {
        uint32_t low, high;
        int16_t result, insert;
    };
    // With the last argument false, keys match by day: 1 * D finds the record at 1 * D + 5. The
    // result is the first record in the range, or -999. Searching day 3 finds nothing, and the
    // four records of days 1 and 2 put the insert position at 4.
    const Case cases[] = {
        {2 * D, 2 * D, 1, 1},         // the first of the day's records
        {1 * D, 1 * D, 0, 0},
        {6 * D, 6 * D, 5, 5},         // the last record
        {1 * D, 4 * D, 0, 0},
        {3 * D, 5 * D, 4, 4},
        {3 * D, 3 * D, -999, 4},      // after the last record dated on or before the high key
        {5 * D, 5 * D, -999, 5},
        {0, 0, -999, 0},
        {7 * D, 9 * D, -999, 6},
    };
    DietDb db("log", kDietModeRead);
    for (const auto& c : cases) {
        int16_t insert = -5;
        int16_t r = DietFindRange(db.get(), c.low, c.high, &insert, false);
        EXPECT_EQ(r, c.result) << c.low / D << ".." << c.high / D;
        // The insert position is checked just for misses, where a caller needs it to add a record
        // in date order.
        if (r < 0) {
            EXPECT_EQ(insert, c.insert) << c.low / D << ".." << c.high / D;
        }
    }
    // Whole keys: activity goal ids, "TOTL" among them.
    WritePdb("goals", kDietLogType, {KeyRec(TAG("0001"), 136), KeyRec(TAG("0007"), 136), KeyRec(TAG("TOTL"), 136)});
    DietDb goals("goals", kDietModeRead);
    int16_t insert = -5;
    // Letters sort after digits, so "TOTL" is the last of the three keys, at index 2. With true as
    // the last argument the whole key has to match.
    EXPECT_EQ(DietFindRange(goals.get(), TAG("TOTL"), TAG("TOTL"), &insert, true), 2);
    EXPECT_EQ(DietFindRange(goals.get(), TAG("0007"), TAG("0007"), &insert, true), 1);
    EXPECT_EQ(DietFindRange(goals.get(), TAG("0003"), TAG("0003"), &insert, true), -999);
    EXPECT_EQ(insert, 1);
    DietDb empty;
    WritePdb("empty", kDietLogType, {});
    empty.open("empty", kDietModeRead);
    EXPECT_EQ(DietFindRange(empty.get(), 0, 10, &insert, false), -999);
    EXPECT_EQ(insert, 0);
}

TEST_F(DietSetTest, NewIdCodes) {
    struct Case {
        std::vector<const char*> user, imported;
        const char* expect;
    };
    // The expected code is the lowest number that neither database uses. For user ids 0 and 2 with
    // imported ids 1 and 3, that is 4.
    const Case cases[] = {
        {{}, {}, "0000"},
        {{"0000", "0001", "0002"}, {}, "0003"},
        {{"0000", "0002"}, {}, "0001"},
        {{"0001"}, {}, "0000"},
        {{"0000"}, {"0001", "0003"}, "0002"},
        {{"0000", "0002"}, {"0001", "0003"}, "0004"},
        {{"0000"}, {"A001", "0001"}, "0002"},   // codes of another form never clash
    };
    for (const auto& c : cases) {
        std::vector<Bytes> user, imported;
        for (const char* id : c.user) user.push_back(FoodRec(id, "x"));
        for (const char* id : c.imported) imported.push_back(FoodRec(id, "x"));
        // Records are laid down in rising order of id, but the last case lists "A001" before
        // "0001". Sorting by bytes puts the digit first.
        std::sort(imported.begin(), imported.end());
        WritePdb(kFoodUserDbName, TAG("FD99"), user);
        WritePdb("Imported", TAG("FD01"), imported);
        // Both files are overwritten for each case, so the list is rebuilt before asking for a
        // code from it.
        App().foodDbs.count = DietListItemDatabases(kKindFood, App().foodDbs.names, App().foodDbs.userName,
                                                    kFoodUserDbName);
        Tag code = 0;
        ASSERT_EQ(DietNewIdCode(kKindFood, &code), 0);
        EXPECT_EQ(code, Code(c.expect)) << c.expect;
    }
}

// When every code from "0000" to "9999" is taken the search ends with a failure.
TEST_F(DietSetTest, NewIdCodeFailsWhenAllCodesAreTaken) {
    std::vector<Bytes> recs;
    // The ids rise from 0 to 9999, leaving no gap, and 10000 still fits the 16-bit record count of
    // the header. Eight bytes per record are enough, as the search for a free code needs the ids
    // alone.
    for (int i = 0; i < 10000; ++i) recs.push_back(KeyRec(DietIdFromNumber(i), 8));
    WritePdb(kActiUserDbName, TAG("AC99"), recs);
    App().actiDbs.count = DietListItemDatabases(kKindActi, App().actiDbs.names, App().actiDbs.userName,
                                                kActiUserDbName);
    // A recognisable value set beforehand proves that a failed call leaves the caller's code
    // untouched.
    Tag code = TAG("keep");
    EXPECT_EQ(DietNewIdCode(kKindActi, &code), -1);
    EXPECT_EQ(code, TAG("keep"));
}

}  // namespace
