// The item picker: rows from the item databases, by category (sorted by the
// bytes of their names) or by search (ranked), each code once.
#include <filesystem>
#include <string>
#include <vector>

#include "app/logs/foodadd.h"
#include "app/logs/itempicker.h"
#include "foodadd_fixture.h"
#include "vrax/graphics/graphics.h"
#include "vrax/pdb/pdb.h"

namespace {

// The user's database comes first in the set, so rows from this one carry database index 1.
constexpr char kImported[] = "Brisquel_FoodImport.PDB";

// The id lists hold an item's four-character code as the decimal text of a signed 32-bit number.
std::string Code(const char* four) { return std::to_string(int32_t(MakeTag(four[0], four[1], four[2], four[3]))); }

using PickerTest = FoodAddTest;

TEST_F(PickerTest, CategoryRowsSortedByBytesEachCodeFromTheFirstDatabase) {
    UserFood("0001", "apple", "FR");
    UserFood("0002", "Banana", "FR");
    UserFood("0003", "Zucchini", "FR");
    UserFood("0004", "Cheese", "DA");
    UserFood("0005", "Kiwi", "DA");   // filed elsewhere in the first database
    // The first database claims a code even when it files the food under another category. Code
    // 0005 is a dairy item there, so the imported Kiwi must not appear under FR.
    Food(kImported, TAG("FD01"), "0002", "Banana, imported", "FR");
    Food(kImported, TAG("FD01"), "0005", "Kiwi, imported", "FR");
    Food(kImported, TAG("FD01"), "0006", "Apricot", "FR");
    // The set is listed from the databases that exist at this moment, so the foods have to be
    // filed first.
    OpenSet();
    ASSERT_EQ(App().foodDbs.count, 2);
    ASSERT_STREQ(App().foodDbs.names[0], kFoodUserDbName);
    Form* f = Load("fAdd");
    ASSERT_TRUE(f);
    SelectCategory("FR");

    ASSERT_EQ(DietItemListBuild(f, 0, kKindFood, nullptr), 4);
    // Uppercase letters sort before lowercase ones by byte value, which puts "apple" after
    // "Zucchini". The rec column is the record's index within its own database: Apricot is the
    // third imported food, hence 2 in database 1.
    const struct {
        const char* name;
        const char* code;
        const char* rec;
        const char* db;
    } want[] = {{"Apricot", "0006", "2", "1"}, {"Banana", "0002", "1", "0"}, {"Zucchini", "0003", "2", "0"},
                {"apple", "0001", "0", "0"}};
    for (int16_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Row(TAG("lac1"), i), want[i].name) << i;
        EXPECT_EQ(Row(TAG("ids1"), i), Code(want[i].code)) << i;
        EXPECT_EQ(Row(TAG("qrec"), i), want[i].rec) << i;
        EXPECT_EQ(Row(TAG("qkDB"), i), want[i].db) << i;
    }
    EXPECT_EQ(Count(TAG("ids1")), 4);
    EXPECT_EQ(Count(TAG("qrec")), 4);
}

TEST_F(PickerTest, SearchFindsEveryCaseInAllCategories) {
    UserFood("0001", "APPLE PIE", "BA");
    UserFood("0002", "Apple, raw", "FR");
    UserFood("0003", "Pineapple", "FR");
    UserFood("0004", "Pear", "FR");
    UserFood("0005", "Ap ple", "FR");
    Food(kImported, TAG("FD01"), "0006", "snapper", "FI");
    OpenSet();
    Form* f = Load("fAdd");
    ASSERT_TRUE(f);
    // No category is selected, since a search text looks through all of them. "Pear" does not hold
    // the text and the space breaks it in "Ap ple", which leaves four of the six foods.
    ASSERT_EQ(DietItemListBuild(f, 0, kKindFood, "app"), 4);
    // The same four foods, ranked: the start of a word before inside a word,
    // a name without words not asked for in its leading part first.
    const char* want[] = {"Apple, raw", "APPLE PIE", "snapper", "Pineapple"};
    for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(Row(TAG("lac1"), i), want[i]);
}

TEST_F(PickerTest, RowsBeforeTheFirstAreKeptAndLaterOnesReplaced) {
    UserFood("0001", "Carrot", "VE");
    UserFood("0002", "Beet", "VE");
    OpenSet();
    Form* f = Load("fAdd");
    ASSERT_TRUE(f);
    SelectCategory("VE");
    Control* list = CTL_Find(f, TAG("lac1"));
    const char* old[] = {"[Kept]", "Old 1", "Old 2", "Old 3"};
    for (int16_t i = 0; i < 4; ++i) {
        CTL_SetText(list, i, old[i]);
        CTL_SetText(CTL_Find(f, TAG("ids1")), i, "77");
    }
    CTL_SetItemCheck(list, 0, 1);
    // Row 1 is the first to be replaced, and the result counts the kept row too: 1 kept and 2
    // found make 3. The fourth old row has to disappear, from the id list as well.
    ASSERT_EQ(DietItemListBuild(f, 1, kKindFood, nullptr), 3);
    EXPECT_EQ(Row(TAG("lac1"), 0), "[Kept]");
    EXPECT_EQ(CTL_GetItemCheck(list, 0), 1);
    EXPECT_EQ(Row(TAG("ids1"), 0), "77");
    EXPECT_EQ(Row(TAG("lac1"), 1), "Beet");
    EXPECT_EQ(Row(TAG("lac1"), 2), "Carrot");
    EXPECT_EQ(CTL_GetItemCheck(list, 1), 0);
    EXPECT_EQ(CTL_GetItemCheck(list, 2), 0);
    EXPECT_EQ(Count(TAG("ids1")), 3);
}

TEST_F(PickerTest, EmptyListShowsItsTextInTheListArea) {
    UserFood("0001", "Carrot", "VE");
    OpenSet();
    Form* f = Load("fAdd");
    ASSERT_TRUE(f);
    // The form is drawn before the build and the test does not redraw it, so the text counted
    // below must be put in the window by the build itself.
    GUI_FormDraw(f, true);
    ASSERT_EQ(DietItemListBuild(f, 0, kKindFood, "no such food"), 0);
    // The text's pixels: dark ones in the band above the list's middle.
    Control* list = CTL_Find(f, TAG("lac1"));
    Surface* w = nullptr;
    ASSERT_EQ(GFX_SurfaceOfWindow(&w), 0);
    int dark = 0;
    // A control's bounds are relative to its form and the form's to the window, so both offsets
    // are added. The band starts 10 pixels in from the list's left edge and 10 above its middle.
    const int x0 = f->bounds.x + list->bounds.x + 10, y0 = f->bounds.y + list->bounds.y + list->bounds.h / 2 - 10;
    // The mask drops the top byte and the rest is compared as one number, so its highest byte
    // decides nearly alone: 0x7FFFFF counts as dark, 0x808080 does not.
    for (int y = y0; y < y0 + 12; ++y)
        for (int x = x0; x < x0 + 120; ++x) dark += (GFX_GetPixelColor(w, int16_t(x), int16_t(y)) & 0xFFFFFF) < 0x808080;
    int darkLeft = 0;   // nothing is drawn left of the text's start
    for (int y = y0; y < y0 + 12; ++y)
        for (int x = x0 - 8; x < x0 - 1; ++x) darkLeft += (GFX_GetPixelColor(w, int16_t(x), int16_t(y)) & 0xFFFFFF) < 0x808080;
    GFX_SurfaceDestroy(&w);
    EXPECT_GT(dark, 20);
    EXPECT_EQ(darkLeft, 0);
}

TEST_F(PickerTest, DamagedRecordsAreSkipped) {
    UserFood("0001", "Carrot", "VE");
    UserFood("0003", "Beet", "VE");
    {
        // The inner block closes the database before the set is listed and read.
        DietDb db(kFoodUserDbName, kDietModeReadWrite);
        ASSERT_EQ(DietDbInsert(db.get(), 1, 6), 0);   // six bytes: too short for an item
        // Both inserts shift what follows: the records end up as empty, Carrot, six bytes, Beet.
        ASSERT_EQ(DietDbInsert(db.get(), 0, 0), 0);   // empty record
    }
    OpenSet();
    Form* f = Load("fAdd");
    ASSERT_TRUE(f);
    SelectCategory("VE");
    ASSERT_EQ(DietItemListBuild(f, 0, kKindFood, nullptr), 2);
    EXPECT_EQ(Row(TAG("lac1"), 0), "Beet");
    // The row keeps the real record index, 3, and not Beet's position among the sound records, so
    // that the item can be found again.
    EXPECT_EQ(Row(TAG("qrec"), 0), "3");
}

TEST_F(PickerTest, TruncatedDatabaseListsTheWholeRecords) {
    const char* names[] = {"Ant", "Bee", "Cod", "Dab", "Eel"};
    // The code is "000" plus one digit, which gives the required four characters for up to ten
    // foods.
    for (int i = 0; i < 5; ++i) UserFood(("000" + std::to_string(i)).c_str(), names[i], "SF");
    OpenSet();
    const std::string path = folders_.Prog(kFoodUserDbName);
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size - 200);   // the last record loses 200 of its 377 bytes
    Form* f = Load("fAdd");
    ASSERT_TRUE(f);
    SelectCategory("SF");
    // The file was cut after the set was listed, so the build has to cope with what is on disk
    // now: four whole records are listed and the fifth is left out.
    ASSERT_EQ(DietItemListBuild(f, 0, kKindFood, nullptr), 4);
    for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(Row(TAG("lac1"), i), names[i]);
    std::filesystem::resize_file(path, 40);   // not even a header
    // A file too short to be a database gives an empty list, not an error code.
    EXPECT_EQ(DietItemListBuild(f, 0, kKindFood, nullptr), 0);
}

TEST_F(PickerTest, ActivitiesListEveryItemWithItsMask) {
    {
        char names[kMaxItemDbList][kItemDbNameSize];
        char user[kItemDbNameSize];
        DietListItemDatabases(kKindActi, names, user, kActiUserDbName);
        DietDb db(kActiUserDbName, kDietModeReadWrite);
        const struct {
            const char* code;
            const char* name;
            uint16_t mask;
        } items[] = {{"0001", "Walking", 7}, {"0002", "Bench press", 0x71}, {"0003", "Aerobics", 3}};
        // The items are already in code order, so the loop index serves as the insert position.
        for (int16_t i = 0; i < 3; ++i) {
            ActiItem a{};
            a.id = MakeTag(items[i].code[0], items[i].code[1], items[i].code[2], items[i].code[3]);
            a.calories = DietDecimal(3);
            a.mask = items[i].mask;
            std::strncpy(a.name, items[i].name, sizeof a.name - 1);
            ASSERT_EQ(ActiItemInsert(db.get(), &a, i), 0);
        }
    }
    OpenSet();
    // The food form stands in for the exercise picker: it has lac1 and ids1;
    // the mask list is added here.
    Form* f = Load("fAdd");
    ASSERT_TRUE(f);
    Control* flag = CTL_Find(f, TAG("qrec"));
    ASSERT_TRUE(flag);
    // The build finds its lists by tag, so renaming this one makes it receive the masks. The form
    // then has no "qrec" list, and the build must manage without it.
    flag->tag = TAG("flag");
    ASSERT_EQ(DietItemListBuild(f, 0, kKindActi, nullptr), 3);
    EXPECT_EQ(Row(TAG("lac1"), 0), "Aerobics");
    EXPECT_EQ(Row(TAG("flag"), 0), "3");
    EXPECT_EQ(Row(TAG("lac1"), 1), "Bench press");
    // Masks are written in decimal: 0x71 is 7 * 16 + 1 = 113.
    EXPECT_EQ(Row(TAG("flag"), 1), "113");
    EXPECT_EQ(Row(TAG("lac1"), 2), "Walking");
    EXPECT_EQ(Row(TAG("ids1"), 2), Code("0001"));
    // The form does have this list, but activity rows put nothing in it.
    EXPECT_EQ(Count(TAG("qkDB")), 0);
}

TEST_F(PickerTest, ProgressIsReportedEverySixteenRecordsOfEachDatabase) {
    for (int i = 0; i < 40; ++i) {
        // Four digits and the terminator fill the array exactly.
        char code[5];
        std::snprintf(code, sizeof code, "%04d", i);
        UserFood(code, ("Food " + std::to_string(i)).c_str(), "VE");
    }
    OpenSet();
    std::vector<std::pair<int32_t, int32_t>> seen;
    // The rows are gathered without a form here, so the category is passed in directly instead of
    // being read from the hidden lists.
    auto rows = DietItemRowsGather(kKindFood, Cat("VE"), nullptr,
                                   [&](int32_t maximum, int32_t current, const char* name) {
                                       EXPECT_STREQ(name, kFoodUserDbName);
                                       seen.emplace_back(maximum, current);
                                   });
    EXPECT_EQ(rows.size(), 40u);
    // With 40 records the reports fall at 0, 16 and 32, and none follows at the end. The maximum
    // is 44, more than the number of foods, so a caller must not take it for a row count or wait
    // for current to reach it.
    const std::vector<std::pair<int32_t, int32_t>> want = {{44, 0}, {44, 16}, {44, 32}};
    EXPECT_EQ(seen, want);
}

}  // namespace
