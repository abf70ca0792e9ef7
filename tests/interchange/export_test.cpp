// The text of exported items, byte by byte, and export of a database set.
#include "tests/interchange/xchg_fixture.h"

#include "app/interchange/export.h"
#include "vrax/files/fileio.h"

namespace {

using ExportTest = XchTest;

TEST_F(ExportTest, FoodBlockIsWrittenByteForByte) {
    FoodItem f = Food("FR03", "Apple, raw");
    // The trailing zero must survive: the amount is printed as 1.50 in both the serving line and
    // the statistics heading.
    f.servingSize = D("1.50");
    f.servingUnit = kUnitOunce;
    // Only three amounts are set. The others stay missing and are written as -999, not as 0 or a
    // blank, so every row is present in the block.
    f.stats[0] = D("52");
    f.stats[1] = D("0.26");
    f.stats[25] = D("54");
    App().prefs.vitaminAUnit = 0;
    std::string text;
    XchFoodBlock(f, &text);
    std::string expected =
        "FOODNAME:\tApple, raw\n"
        "FOODCODE:\tFR03\n"
        "CATEGORY:\tFruits and Vegetables\n"
        "\tServing Size\t1.50 oz\n"
        "STATISTICS (per 1.50 oz):\n"
        "\tCalories\t52 kcal\n"
        "\tProtein\t0.26 g\n"
        "\tCarbs\t-999 g\n"
        "\tFat\t-999 g\n"
        "\tCholesterol\t-999 mg\n"
        "\tFiber\t-999 g\n"
        "\tWater\t-999 g\n"
        "\tCalcium\t-999 mg\n"
        "\tIron\t-999 mg\n"
        "\tMagnesium\t-999 mg\n"
        "\tPhosphorus\t-999 mg\n"
        "\tPotassium\t-999 mg\n"
        "\tSodium\t-999 mg\n"
        "\tZinc\t-999 mg\n"
        "\tCopper\t-999 mg\n"
        "\tManganese\t-999 mg\n"
        "\tSelenium\t-999 mcg\n"
        "\tVitamin C\t-999 mg\n"
        "\tThiamin\t-999 mg\n"
        "\tRiboflavin\t-999 mg\n"
        "\tNiacin\t-999 mg\n"
        "\tPantothenic acid\t-999 mg\n"
        "\tVitamin B-6\t-999 mg\n"
        "\tFolate, total\t-999 mcg\n"
        "\tVitamin B-12\t-999 mcg\n"
        "\tVitamin A\t54 IU\n"
        "\tVitamin E\t-999 mg_ATE\n"
        "\tSaturated Fat\t-999 g\n"
        "\tMonounsaturated Fat\t-999 g\n"
        "\tPolyunsaturated Fat\t-999 g\n"
        "\n";
    EXPECT_EQ(text, expected);
}

TEST_F(ExportTest, VitaminAInMicrogramsAndUnfiledCategory) {
    FoodItem f = Food("0001", "Carrot", 0x5A5A /* no such category */);
    f.stats[25] = D("1000");
    // With this preference at 1 the stored IU are converted and labelled mcg; the test above uses
    // 0 and prints the stored number with IU.
    App().prefs.vitaminAUnit = 1;
    AppSetElementRows(false);
    std::string text;
    XchFoodBlock(f, &text);
    EXPECT_NE(text.find("CATEGORY:\tUnfiled\n"), std::string::npos);
    // 1000 IU x 0.3 = 300 mcg (rounded half up)
    EXPECT_NE(text.find("\tVitamin A\t300 mcg\n"), std::string::npos);
    // 1001 x 0.3 is 300.3; adding 0.5 gives 300.8, which is cut to 300. The next value, 1002, is
    // the first to reach 301.
    f.stats[25] = D("1001");
    // Emptied so that a match can only come from the next block.
    text.clear();
    XchFoodBlock(f, &text);
    EXPECT_NE(text.find("\tVitamin A\t300 mcg\n"), std::string::npos);
    f.stats[25] = D("1002");   // 300.6 + 0.5
    text.clear();
    XchFoodBlock(f, &text);
    EXPECT_NE(text.find("\tVitamin A\t301 mcg\n"), std::string::npos);
}

TEST_F(ExportTest, ActivityBlockIsWrittenByteForByte) {
    ActiItem a{};
    a.id = Code("RU00");
    a.calories = D("5");
    // Bits 0 to 2 are set, and they mark the first three statistics with a plus; the remaining
    // ones get a minus.
    a.mask = 0x0003 | 0x0004;
    std::snprintf(a.name, sizeof a.name, "Running");
    std::string text;
    XchActiBlock(a, &text);
    EXPECT_EQ(text,
              "ACTINAME:\tRunning\n"
              "ACTICODE:\tRU00\n"
              "CALORIES (per hr-lb):\t5.0000\n"
              "STATISTICS\n"
              "   + Time (min)\n"
              "   + Calories\n"
              "   + Distance\n"
              "   - Level\n"
              "   - Reps\n"
              "   - Sets\n"
              "   - Weight\n"
              "   - RPE (1-10)\n"
              "   - HR (avg)\n"
              "   - BP\n"
              "\n");
    // Rounding to four decimals would give 3.1235, so the expected 3.1234 tells cutting from
    // rounding.
    a.calories = D("3.123456");   // further digits are cut
    text.clear();
    XchActiBlock(a, &text);
    EXPECT_NE(text.find("CALORIES (per hr-lb):\t3.1234\n"), std::string::npos);
}

// The user database comes first: its copy of a code is written, the built-in
// copy skipped; the counts tell them apart.
TEST_F(ExportTest, EachCodeOnceFirstDatabaseWins) {
    // FR01 is in both databases under different names, so the name in the output shows which copy
    // was written.
    AddFoods(kFoodItemsDbName, {Food("FR00", "Pear"), Food("FR01", "Plum")});
    AddFoods(kFoodUserDbName, {Food("FR01", "My plum"), Food("0001", "Soup")});
    // Opened after both files are filled, so that the set holds the two databases the next line
    // counts.
    DietOpenDatabaseSet();
    ASSERT_EQ(App().foodDbs.count, 2);
    FileRec* f = nullptr;
    ASSERT_EQ(FIO_Open(&f, 0, "!", "out.txt", FIO_ModeWrite), 0);
    XchExportResult r = XchExportRun(kKindFood, f, nullptr);
    // Closed before the text is read back through the host, so that everything written is in the
    // file.
    FIO_Close(&f);
    // The two user foods count as modified. Of the built-in ones only Pear counts as original,
    // since the skipped Plum is in neither number.
    EXPECT_EQ(r.modified, 2);
    EXPECT_EQ(r.original, 1);
    std::string text = testfs::ReadHostText(Prog("out.txt"));
    EXPECT_NE(text.find("FOODNAME:\tMy plum\n"), std::string::npos);
    EXPECT_NE(text.find("FOODNAME:\tPear\n"), std::string::npos);
    EXPECT_EQ(text.find("FOODNAME:\tPlum\n"), std::string::npos);
    // The order in the file follows the order of the databases, not of the codes: FR01 from the
    // user database precedes FR00.
    EXPECT_LT(text.find("My plum"), text.find("Pear"));
}

TEST_F(ExportTest, AbortStopsAfterTheItemInHand) {
    AddFoods(kFoodItemsDbName, {Food("FR00", "A"), Food("FR01", "B"), Food("FR02", "C")});
    DietOpenDatabaseSet();
    FileRec* f = nullptr;
    ASSERT_EQ(FIO_Open(&f, 0, "!", "out.txt", FIO_ModeWrite), 0);
    int calls = 0;
    // The callback asks to stop on its second call, which belongs to B. That item is still written
    // and counted, giving 2, and C is never reached.
    XchExportResult r = XchExportRun(kKindFood, f, [&](int16_t, const char*) { return ++calls == 2; });
    FIO_Close(&f);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.original, 2);
    std::string text = testfs::ReadHostText(Prog("out.txt"));
    EXPECT_NE(text.find("FOODNAME:\tB\n"), std::string::npos);
    EXPECT_EQ(text.find("FOODNAME:\tC\n"), std::string::npos);
}

}  // namespace
