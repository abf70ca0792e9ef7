// Import of food and activity texts: passes, code assignment, conversions,
// errors, and what stays on disk when an import cannot finish.
#include "tests/interchange/xchg_fixture.h"

#include <set>

#include "app/interchange/codes.h"
#include "app/interchange/export.h"
#include "app/interchange/itemimage.h"
#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"

namespace {

using ImportTest = XchTest;

// Builds the text of one food. An empty code leaves out the FOODCODE line, which makes the import
// assign one. The extra line feed at the end gives a blank line between items, so a non-empty rest
// has to bring its own line ends.
std::string Item(const std::string& name, const std::string& code, const std::string& category,
                 const std::string& rest = "") {
    std::string s = "FOODNAME:\t" + name + "\n";
    if (!code.empty()) s += "FOODCODE:\t" + code + "\n";
    s += "CATEGORY:\t" + category + "\n" + rest + "\n";
    return s;
}

// Numbers are counted per category in the order of the text: Apple, Pear and Plum take FR00 to
// FR02 although Beef stands between them, and Beef starts its own count at ME00. Beef comes second
// in the text but last in the database, because the records are sorted by code.
TEST_F(ImportTest, CodelessFoodsGetCodesOfTheirCategory) {
    std::string text = Item("Apple", "", "Fruits and Vegetables") + Item("Beef", "", "Meat and Poultry") +
                       Item("Pear", "", "Fruits and Vegetables") + Item("Plum", "", "Fruits and Vegetables");
    Run run = Import(text, kXchReplace, false);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.result.added, 4);
    EXPECT_EQ(run.result.updated, 0);
    EXPECT_TRUE(run.result.committed);
    std::vector<FoodItem> items = ReadFoods(kFoodItemsDbName);
    ASSERT_EQ(items.size(), 4u);
    // sorted by code
    EXPECT_EQ(items[0].id, Code("FR00"));
    EXPECT_STREQ(items[0].name, "Apple");
    EXPECT_EQ(items[1].id, Code("FR01"));
    EXPECT_STREQ(items[1].name, "Pear");
    EXPECT_EQ(items[2].id, Code("FR02"));
    EXPECT_EQ(items[3].id, Code("ME00"));
    EXPECT_STREQ(items[3].name, "Beef");
}

TEST_F(ImportTest, CategorySchemeNamesEveryDistinctCodeOnce) {
    std::set<Tag> seen;
    for (int n = 0; n < XchCodeBook::kFoodSchemeAttempts; ++n) seen.insert(XchCodeBook::FoodSchemeCode(0x4652, n));
    // Four ways to write the two letters times one hundred numbers would give 400 codes, but only
    // 398 differ.
    EXPECT_EQ(seen.size(), 398u);
    EXPECT_EQ(XchCodeBook::FoodSchemeCode(0x4652, 0), Code("FR00"));
    // The last two digits of the attempt become the number and the hundreds choose the letter
    // case: 101 gives Fr01, 201 gives fR01 and 399 gives fr99.
    EXPECT_EQ(XchCodeBook::FoodSchemeCode(0x4652, 101), Code("Fr01"));
    EXPECT_EQ(XchCodeBook::FoodSchemeCode(0x4652, 201), Code("fR01"));
    EXPECT_EQ(XchCodeBook::FoodSchemeCode(0x4652, 399), Code("fr99"));
    // Attempts from 400 on only repeat codes already seen, so trying longer cannot find a free
    // one.
    for (int n = 400; n < 1000; ++n) EXPECT_TRUE(seen.count(XchCodeBook::FoodSchemeCode(0x4652, n)));
}

// More foods than a category's scheme can name: the import ends, every food
// is stored under a code of its own and the extra ones are counted.
TEST_F(ImportTest, TwoThousandCodelessFoodsInOneCategory) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += Item("Meat " + std::to_string(i), "", "Meat and Poultry");
    Run run = Import(text, kXchReplace, false);
    EXPECT_EQ(run.result.added, 2000);
    // The scheme names 398 of the foods; the other 1,602 need codes from outside it, 0000 among
    // them, and still none may be used twice.
    EXPECT_EQ(run.result.outsideScheme, 2000 - 398);
    std::vector<FoodItem> items = ReadFoods(kFoodItemsDbName);
    ASSERT_EQ(items.size(), 2000u);
    std::set<Tag> codes;
    for (const FoodItem& f : items) codes.insert(f.id);
    EXPECT_EQ(codes.size(), 2000u);
    EXPECT_TRUE(codes.count(Code("ME00")));
    EXPECT_TRUE(codes.count(Code("me99")));
    EXPECT_TRUE(codes.count(Code("0000")));
}

// Digit categories ("User 1" is "01") have no letters to change: 100 codes.
TEST_F(ImportTest, DigitCategorySchemeFallsBackAfterOneHundred) {
    std::string text;
    for (int i = 0; i < 150; ++i) text += Item("Mine " + std::to_string(i), "", "User 1");
    Run run = Import(text, kXchReplace, false);
    EXPECT_EQ(run.result.added, 150);
    // Of 150 foods, 100 use up the scheme and 50 fall outside it.
    EXPECT_EQ(run.result.outsideScheme, 50);
}

// An activity without a code takes it from the first letters of its name, in capitals: "running 0"
// becomes RU00. Here too one hundred names fit, so 120 activities leave 20 outside the scheme.
TEST_F(ImportTest, ActivityCodesFromTheNameAndTheirBound) {
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "ACTINAME:\trunning " + std::to_string(i) + "\nCALORIES (per hr-lb):\t5.5000\nSTATISTICS\n   + Time (min)\n   - Level\n\n";
    Run run = Import(text, kXchReplace, false, kKindActi);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.result.added, 120);
    EXPECT_EQ(run.result.outsideScheme, 20);
    DietDb db(kActiItemsDbName, kDietModeRead);
    ASSERT_EQ(DietDbCount(db.get()), 120);
    ActiItem a{};
    int16_t at = 0;
    // The record is looked up by its code and not assumed to be first, since the codes given
    // outside the scheme may sort before it.
    ASSERT_EQ(DietFindIdIndex(db.get(), Code("RU00"), &at), 0);
    ASSERT_EQ(ActiItemRead(db.get(), at, &a), 0);
    EXPECT_STREQ(a.name, "running 0");
    // The plus sign before Time sets bit 0, while the minus sign before Level leaves its bit
    // clear.
    EXPECT_EQ(a.mask, 0x0001);
    EXPECT_EQ(a.calories, D("5.5"));
    EXPECT_EQ(DietDbType(db.get()), TAG("AC01"));
}

// One conversion to try: the lines are put behind the category of a single food, and row is the
// index in its stats where the result must appear. For row 7 the test checks a range and does not
// read expected.
struct ValueCase {
    const char* what;
    uint8_t vitaminAUnit;
    std::string lines;
    int row;
    const char* expected;   // as DEC_ToText writes it
};

TEST_F(ImportTest, StatisticValueConversions) {
    // The expected numbers follow from the factors: 10 % giving 5 means a daily value of 50 for
    // protein, and 300 mcg giving 1000 IU means a factor of 10/3. With vitaminAUnit 0 the 300 mcg
    // stay 300.
    const ValueCase cases[] = {
        {"percent of the daily value", 0, "\tProtein\t10 %\n", 1, "5"},
        {"mcg to IU", 1, "\tVitamin A\t300 mcg\n", 25, "1000"},
        {"IU stays", 1, "\tVitamin A\t300 IU\n", 25, "300"},
        {"IU with the IU switch", 0, "\tVitamin A\t300 mcg\n", 25, "300"},
        {"per 100 g to a 1 oz serving", 0, "\tServing Size\t1 oz\nSTATISTICS (per 100 g):\n\tCalcium\t20 mg\n", 7,
         "5.66990"},
        {"per serving as written", 0, "\tServing Size\t1.50 g\nSTATISTICS (per 1.50 g):\n\tFat\t2.50 g\n", 3, "2.50"},
        {"negative is no value", 0, "\tFat\t-999 g\n", 3, "-999"},
        {"blank before the number", 0, "\tFiber  \t 3.25g\n", 5, "3.25"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The preference is set anew for each case, so no case depends on the one before. Replace
        // likewise leaves just the one food of the current case.
        App().prefs.vitaminAUnit = c.vitaminAUnit;
        Run run = Import(Item("X", "AB00", "Dairy and Eggs", c.lines), kXchReplace, false);
        EXPECT_TRUE(run.errors.empty()) << (run.errors.empty() ? "" : run.errors[0]);
        std::vector<FoodItem> items = ReadFoods(kFoodItemsDbName);
        ASSERT_EQ(items.size(), 1u);
        char text[40];
        DEC_ToText(&items[0].stats[c.row], text, sizeof text);
        // This result comes from a division and a multiplication, so it is checked to lie from
        // 5.669 to 5.670 and not digit by digit.
        if (c.row == 7) {
            // 20 x 1 / 100 x 28.3495: about 5.67
            Decimal lo = D("5.669"), hi = D("5.670"), v = items[0].stats[c.row];
            EXPECT_EQ(DEC_Op(&v, DEC_OP(">="), &lo), 1) << text;
            // The value is loaded again so that the second comparison does not rest on what the
            // first one left in v.
            v = items[0].stats[c.row];
            EXPECT_EQ(DEC_Op(&v, DEC_OP("<="), &hi), 1) << text;
        } else {
            EXPECT_STREQ(text, c.expected);
        }
    }
}

TEST_F(ImportTest, ErrorsNameTheTextAndLine) {
    std::string text =
        "FOODNAME:\tA\n"            // 1
        "CATEGORY:\tSweets\n"       // 2
        " FOODNAME:\tindented\n"    // 3
        "\tServing Size\t2 cups\n"  // 4
        "\tProtein\tlots\n"         // 5
        "\tCalories\t3 kcal\n"      // 6
        "FOODNAME:\t\n"             // 7
        "CATEGORY:\tDairy and Eggs\n";
    Run run = Import(text, kXchReplace, false);
    std::vector<std::string> expected = {
        "iFCt 2: Sweets",
        "iSta 3: FOODNAME:\tindented",
        "iFUn 4: cups",
        "iFVl 5: Protein\tlots",
        "iFNm 7: FOODNAME:\t",
    };
    EXPECT_EQ(run.errors, expected);
    // The first item has no category, so no code; the nameless one is not stored.
    EXPECT_EQ(run.result.added, 0);
    EXPECT_FALSE(run.result.committed);
}

// Lines before the first name line (the fuzzer's find): no nameless item is
// stored, with or without a code.
TEST_F(ImportTest, LinesBeforeTheFirstNameStoreNothing) {
    struct Case {
        int16_t kind;
        const char* text;
    };
    // Both kinds are tried with and without a code line, because a code alone must not be enough
    // to store an item. With nothing to store there is no commit either.
    const Case cases[] = {
        {kKindFood, "FOODCODE:\tSE01\nCATEGORY:\tSeafood\n\tCalories\t80 kcal\n"},
        {kKindFood, "CATEGORY:\tSeafood\n\tCalories\t80 kcal\n"},
        {kKindActi, "   - Level\nACTICODE:\tRU00\n   + Calories\n"},
        {kKindActi, "STATISTICS\n   + Time (min)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Run run = Import(c.text, kXchReplace, false, c.kind);
        EXPECT_EQ(run.result.added, 0);
        EXPECT_FALSE(run.result.committed);
    }
}

TEST_F(ImportTest, IgnoreErrorsSilencesTheRest) {
    std::string text = Item("A", "", "Dairy and Eggs");
    for (int i = 0; i < 10000; ++i) text += "\tNo such statistic\t1 g\n";
    // The last argument makes the error function answer "ignore" after its first call. The other
    // 9,999 bad lines then pass without a report, and the food itself is still stored.
    Run run = Import(text, kXchReplace, false, kKindFood, 1);
    EXPECT_EQ(run.errors.size(), 1u);
    EXPECT_EQ(run.result.added, 1);
}

// Export, then import by Replace: the item records come back byte for byte.
TEST_F(ImportTest, ExportThenReplaceGivesTheSameRecords) {
    // The three foods differ in what the text has to carry: a volume unit with fractions, thirty
    // filled statistics, and a code whose letters do not match its category. Their codes ascend,
    // so the records can be compared by position.
    FoodItem a = Food("DA00", "Milk, whole", 0x4441);
    a.servingSize = D("1");
    a.servingUnit = kUnitFluidOunce;
    a.stats[0] = D("18.3");
    a.stats[1] = D("0.95");
    FoodItem b = Food("FR01", "Banana", 0x4652);
    b.servingSize = D("118");
    b.servingUnit = kUnitGram;
    for (int i = 0; i < 30; ++i) b.stats[i] = D(std::to_string(i * 7 % 13).c_str());
    FoodItem c = Food("ZZ10", "Unfiled thing", 0x554E);
    AddFoods(kFoodItemsDbName, {a, b, c});
    // The set is opened again after the foods are written, so that the export works on them.
    DietOpenDatabaseSet();
    std::vector<Bytes> before = Records(kFoodItemsDbName);
    FileRec* f = nullptr;
    ASSERT_EQ(FIO_Open(&f, 0, "!", "Brisquel_Foods.txt", FIO_ModeWrite), 0);
    XchExportRun(kKindFood, f, nullptr);
    // The file is closed before the test reads it through the host, so the text is complete.
    FIO_Close(&f);
    std::string text = testfs::ReadHostText(Prog("Brisquel_Foods.txt"));
    Run run = Import(text, kXchReplace, true);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.result.added, 3);
    std::vector<Bytes> after = Records(kFoodItemsDbName);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i].size(), before[i].size());
        for (size_t k = 0; k < after[i].size(); ++k) ASSERT_EQ(after[i][k], before[i][k]) << "record " << i << " byte " << k;
    }
}

TEST_F(ImportTest, MergeMovesUserItemsIntoTheTarget) {
    // The codes decide what happens to each item. 0005 exists only in the user database, so it is
    // updated and moves to the target; FR00 is updated where it is; Fig has no code and is added.
    // That makes 2 updated and 1 added. 0006 is not in the text and stays with the user.
    AddFoods(kFoodItemsDbName, {Food("FR00", "Old apple"), Food("FR05", "Kiwi")});
    AddFoods(kFoodUserDbName, {Food("0005", "My stew"), Food("0006", "My soup")});
    DietOpenDatabaseSet();
    std::string text = Item("Better stew", "0005", "Soups and Sauces") + Item("New apple", "FR00", "Fruits and Vegetables") +
                       Item("Fig", "", "Fruits and Vegetables");
    Run run = Import(text, kXchMerge, false);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.result.updated, 2);
    EXPECT_EQ(run.result.added, 1);
    std::vector<FoodItem> target = ReadFoods(kFoodItemsDbName);
    // The target holds 0005, FR00, FR01 and FR05. Fig fills the first gap, FR01, and does not
    // continue after FR05.
    ASSERT_EQ(target.size(), 4u);
    EXPECT_EQ(target[0].id, Code("0005"));
    EXPECT_STREQ(target[0].name, "Better stew");
    EXPECT_STREQ(target[1].name, "New apple");
    EXPECT_EQ(target[2].id, Code("FR01"));   // FR00 is taken
    EXPECT_STREQ(target[2].name, "Fig");
    std::vector<FoodItem> user = ReadFoods(kFoodUserDbName);
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].id, Code("0006"));
    // The record rewritten in place is cut to its fields; inserted ones have the full size.
    std::vector<Bytes> records = Records(kFoodItemsDbName);
    // Record 1 is FR00, the one rewritten in place: 9 letters and 297 bytes make 306. Records 0
    // and 2 were inserted.
    EXPECT_EQ(records[1].size(), std::strlen("New apple") + 297);
    EXPECT_EQ(records[0].size(), size_t(kFoodItemSize));
    EXPECT_EQ(records[2].size(), size_t(kFoodItemSize));
}

// Whatever goes wrong, the databases are the old ones or the complete new ones.
TEST_F(ImportTest, ReplaceThatCannotFinishKeepsEveryDatabase) {
    AddFoods(kFoodItemsDbName, {Food("FR00", "Apple")});
    AddFoods(kFoodUserDbName, {Food("0001", "Mine")});
    DietOpenDatabaseSet();
    // Both files are kept as bytes, so even a rewrite with equal contents but another header would
    // show. The cases run one after another on the same files, and each must leave them intact for
    // the next.
    Bytes target = ReadHostFile(Prog(kFoodItemsDbName));
    Bytes user = ReadHostFile(Prog(kFoodUserDbName));
    struct Case {
        const char* what;
        std::string text;
        int abortAfter;
    };
    std::string binary;
    // As 37 is odd, the product runs through all 256 byte values, zero and line feed included, 16
    // times over in the 4,096 bytes.
    for (int i = 0; i < 4096; ++i) binary.push_back(char((i * 37) & 0xFF));
    const Case cases[] = {
        {"empty file", "", -1},
        {"binary", binary, -1},
        {"only errors", "CATEGORY:\tNowhere\n\tPotassium\n", -1},
        {"aborted", Item("A", "", "Seafood") + Item("B", "", "Seafood"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The aborted case consists of two good foods, so it is the abort, and not a lack of
        // items, that prevents the commit. An abortAfter of -1 lets the import run to its end.
        Run run = Import(c.text, kXchReplace, true, kKindFood, 1, c.abortAfter);
        EXPECT_FALSE(run.result.committed);
        EXPECT_EQ(run.result.added, 0);
        EXPECT_EQ(ReadHostFile(Prog(kFoodItemsDbName)), target);
        EXPECT_EQ(ReadHostFile(Prog(kFoodUserDbName)), user);
    }
    // A complete Replace takes the place of both.
    Run run = Import(Item("Cod", "", "Seafood"), kXchReplace, true);
    EXPECT_TRUE(run.result.committed);
    // With the third argument true, the finished Replace also removes the user database; the next
    // test passes false and keeps it.
    EXPECT_FALSE(DietDbExists(kFoodUserDbName));
    ASSERT_EQ(ReadFoods(kFoodItemsDbName).size(), 1u);
    char temp[32];
    // The new database is built under a temporary name, and none of it may remain after the
    // commit.
    ItemImageTempName(kFoodItemsDbName, temp);
    EXPECT_FALSE(DietDbExists(temp));
}

// The first import into a missing target keeps the user's own items.
TEST_F(ImportTest, FirstImportKeepsTheUserDatabase) {
    AddFoods(kFoodUserDbName, {Food("SF00", "My fish")});
    DietOpenDatabaseSet();
    Run run = Import(Item("Cod", "", "Seafood"), kXchReplace, false);
    EXPECT_EQ(run.result.added, 1);
    // The user database survives, and its codes count as taken although the target did not exist
    // yet. Otherwise Cod would get SF00 and two items would share a code.
    ASSERT_EQ(ReadFoods(kFoodUserDbName).size(), 1u);
    std::vector<FoodItem> items = ReadFoods(kFoodItemsDbName);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, Code("SF01"));   // SF00 is the user's
}

// Awkward but readable files.
TEST_F(ImportTest, LineEndingsAndLongLines) {
    struct Case {
        const char* what;
        std::string text;
        const char* name;
    };
    std::string longName(120, 'n');
    // The 400 blanks stand behind the value, so cutting the line loses nothing that matters and
    // must raise no error.
    std::string longLine = "FOODNAME:\tLong\nCATEGORY:\tSeafood\n\tCalories\t1 kcal" + std::string(400, ' ') + "\n";
    const Case cases[] = {
        {"CR LF", "FOODNAME:\tCod\r\nCATEGORY:\tSeafood\r\n\tCalories\t80 kcal\r\n\r\n", "Cod"},
        {"no last line feed", "FOODNAME:\tCod\nCATEGORY:\tSeafood\n\tCalories\t80 kcal", "Cod"},
        {"name longer than the field", "FOODNAME:\t" + longName + "\nCATEGORY:\tSeafood\n", nullptr},
        {"line longer than the buffer", longLine, "Long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run run = Import(c.text, kXchReplace, false);
        EXPECT_TRUE(run.errors.empty()) << (run.errors.empty() ? "" : run.errors[0]);
        std::vector<FoodItem> items = ReadFoods(kFoodItemsDbName);
        ASSERT_EQ(items.size(), 1u);
        // A null name marks the case with the long name: of its 120 letters the first 80 are kept.
        if (c.name)
            EXPECT_STREQ(items[0].name, c.name);
        else
            EXPECT_EQ(std::string(items[0].name), longName.substr(0, 80));
    }
    XchLineReader reader(std::string(500, 'x') + "\nnext");
    std::string line;
    ASSERT_TRUE(reader.rewind());
    ASSERT_TRUE(reader.next(&line));
    // The rest of a line that is too long is dropped, not handed out as a line of its own: the
    // next call gives "next", and the line number is 2. That last line has no line feed and is
    // still delivered.
    EXPECT_EQ(line.size(), XchLineReader::kMaxLine);
    ASSERT_TRUE(reader.next(&line));
    EXPECT_EQ(line, "next");
    EXPECT_EQ(reader.lineNumber(), 2);
    EXPECT_FALSE(reader.next(&line));
}

// The image written in one go equals what the engine builds record by record.
TEST_F(ImportTest, ImageBytesMatchTheEngine) {
    // The codes ascend, so inserting at the index of the loop further down gives the same order as
    // sorting by code.
    std::vector<FoodItem> items = {Food("AA00", "a"), Food("BB00", "bb"), Food("CC00", "ccc")};
    AddFoods("Engine", items);
    DietDb db("Engine", kDietModeReadWrite);
    Tag type = TAG("FD01");
    DietDbSetHeader(db.get(), type);
    // The handle is closed before the file is loaded and compared, so that both see the finished
    // header and records.
    db.close();
    ItemImage image;
    ASSERT_TRUE(ItemImageLoad("Engine", type, &image));
    // First direction: a file of the engine, loaded into an image and written out again, has the
    // same bytes.
    EXPECT_EQ(ItemImageBytes(image), ReadHostFile(Prog("Engine")));
    ItemImage fresh;
    ItemImageNew("Fresh.PDB", type, &fresh);
    for (const ItemImageRecord& r : image.records) fresh.records.push_back(r);
    ASSERT_EQ(ItemImageCommit(fresh, "Fresh.PDB"), 0);
    // The engine's own new file, with the same records inserted at the end.
    {
        DietDb e("Engine2.PDB", kDietModeReadWrite);
        DB_SetInfo(e.get(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type, nullptr);
        for (size_t i = 0; i < items.size(); ++i) ASSERT_EQ(FoodItemInsert(e.get(), &items[i], int16_t(i)), 0);
    }
    Bytes mine = ReadHostFile(Prog("Fresh.PDB")), engine = ReadHostFile(Prog("Engine2.PDB"));
    ASSERT_EQ(mine.size(), engine.size());
    // The first 32 bytes of a Palm database are its name field, and these two files have different
    // names. The sizes were asserted equal before, so the copy covers the same field in both and
    // the rest is compared in full.
    std::memcpy(mine.data(), engine.data(), 32);   // the names differ
    EXPECT_EQ(mine, engine);
}

}  // namespace

namespace {

// The reader over a file: chunks longer than a line, a last line without its end.
TEST_F(ImportTest, ReadsAFileThroughTheFileLayer) {
    // The last food has neither a line feed nor a blank line behind it, so 3,001 foods are stored
    // only if the end of the file also ends an item.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += Item("Food " + std::to_string(i), "", "Seafood", "\tCalories\t5 kcal\n");
    text += "FOODNAME:\tLast\nCATEGORY:\tSeafood";
    testfs::WriteHostFile(Prog("in.txt"), Bytes(text.begin(), text.end()));
    FileRec* f = nullptr;
    ASSERT_EQ(FIO_Open(&f, 0, "!", "in.txt", FIO_ModeRead), 0);
    XchLineReader reader(f);
    // The hooks are left at their defaults, so the import has to manage without an error function.
    // The file stays open until it returns, because the reader takes its lines from it.
    XchImportResult r = XchImportRun(kKindFood, reader, kFoodItemsDbName, kXchReplace, false, XchImportHooks{});
    FIO_Close(&f);
    EXPECT_FALSE(r.readFailed);
    EXPECT_EQ(r.added, 3001);
    EXPECT_EQ(ReadFoods(kFoodItemsDbName).size(), 3001u);
}

}  // namespace
