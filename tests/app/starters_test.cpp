// The starter databases: installed on the first start when no item database
// of their kind has records, offered once, and never taken from a damaged file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/records/diet_fixture.h"

#include "app/core/globals.h"
#include "app/records/starters.h"

namespace {

Bytes FoodRec(const char* id, const char* name) {
    FoodItem it{};
    it.id = Code(id);
    it.category = 0x4652;   // FR
    it.servingSize = DietDecimal(1);
    std::snprintf(it.name, sizeof it.name, "%s", name);
    Bytes b(kFoodItemSize, 0);
    FoodItemPack(it, b.data(), b.size());
    return b;
}

class StarterTest : public DietDbTest {
protected:
    void SetUp() override {
        DietDbTest::SetUp();
        AppGlobalsInit(0xE580AF80u, 800);
        share_ = base_ + "/share/brisquel";
        std::filesystem::create_directories(share_);
        foodStarter_ = PdbImage("Brisquel_FoodItems", TAG("FD01"),
                                {FoodRec("U2LD", "Apples, raw, with skin"), FoodRec("U2LE", "Apples, raw, without skin")});
        actiStarter_ = PdbImage("Brisquel_ActiItems", TAG("AC01"), {ActiRec("A104", "Walking, 3.0 mph, moderate")});
        WriteHostFile(share_ + "/Brisquel_FoodItems", foodStarter_);
        WriteHostFile(share_ + "/Brisquel_ActiItems", actiStarter_);
        DietSetStarterFolder(share_.c_str());
    }
    void TearDown() override {
        DietSetStarterFolder(nullptr);
        DietDbTest::TearDown();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Prog(name)); }
    std::string Mark() const { return testfs::ReadHostText(Prog(kStarterMarkName)); }

    std::string share_;
    Bytes foodStarter_, actiStarter_;
};

TEST_F(StarterTest, FirstStartInstallsBothAndFindsFoods) {
    EXPECT_TRUE(DietOpenDatabaseSet());   // food items exist: no "No Food Databases" alert
    EXPECT_EQ(ReadHostFile(Prog("Brisquel_FoodItems")), foodStarter_);
    EXPECT_EQ(ReadHostFile(Prog("Brisquel_ActiItems")), actiStarter_);
    EXPECT_EQ(Mark(), "food\nactivities\n");
    // Both are listed after the user databases, and their items are found.
    ASSERT_EQ(App().foodDbs.count, 2);
    EXPECT_STREQ(App().foodDbs.names[1], "Brisquel_FoodItems");
    ASSERT_EQ(App().actiDbs.count, 2);
    EXPECT_STREQ(App().actiDbs.names[1], "Brisquel_ActiItems");
    char name[80] = {};
    EXPECT_EQ(DietFindItem(Code("U2LD"), name, kKindFood, nullptr, nullptr, nullptr), 0);
    EXPECT_STREQ(name, "Apples, raw, with skin");
    // A second start changes nothing.
    EXPECT_EQ(DietInstallStarters(), 0);
    EXPECT_EQ(Mark(), "food\nactivities\n");
}

TEST_F(StarterTest, DeletedOrReplacedStartersAreNotGivenBack) {
    ASSERT_TRUE(DietOpenDatabaseSet());
    // The user deletes the food starter and replaces the activity starter
    // with an import of their own.
    std::filesystem::remove(Prog("Brisquel_FoodItems"));
    Bytes own = PdbImage("Brisquel_ActiItems", TAG("AC01"), {ActiRec("RU00", "Running")});
    WriteHostFile(Prog("Brisquel_ActiItems"), own);
    EXPECT_FALSE(DietOpenDatabaseSet());   // no food items: the alert shows again
    EXPECT_FALSE(Exists("Brisquel_FoodItems"));
    EXPECT_EQ(ReadHostFile(Prog("Brisquel_ActiItems")), own);
    // Emptying the activities too brings nothing back either.
    std::filesystem::remove(Prog("Brisquel_ActiItems"));
    EXPECT_EQ(DietInstallStarters(), 0);
    EXPECT_FALSE(Exists("Brisquel_ActiItems"));
}

TEST_F(StarterTest, AKindThatHasItemsKeepsThemAndIsMarkedOffered) {
    // The user already logs foods from their own database: only the activity
    // starter is installed, and the food starter is not offered later either.
    WritePdb("Brisquel_FoodUserDB.PDB", TAG("FD99"), {FoodRec("0000", "Toast")});
    EXPECT_EQ(DietInstallStarters(), 1);
    EXPECT_FALSE(Exists("Brisquel_FoodItems"));
    EXPECT_TRUE(Exists("Brisquel_ActiItems"));
    EXPECT_EQ(Mark(), "food\nactivities\n");
    WritePdb("Brisquel_FoodUserDB.PDB", TAG("FD99"), {});
    EXPECT_EQ(DietInstallStarters(), 0);
    EXPECT_FALSE(Exists("Brisquel_FoodItems"));
}

TEST_F(StarterTest, EmptyItemDatabasesDoNotCountAsItems) {
    // A start before the starters existed left empty user databases (and the
    // alert); the starters are still installed.
    WritePdb("Brisquel_FoodUserDB.PDB", TAG("FD99"), {});
    WritePdb("Brisquel_ActiUserDB.PDB", TAG("AC99"), {});
    EXPECT_EQ(DietInstallStarters(), 2);
    EXPECT_TRUE(DietOpenDatabaseSet());
}

TEST_F(StarterTest, WithoutStartersNothingIsDecided) {
    // No starter folder (a build without them, or tests): nothing is copied
    // and nothing is noted, so starters installed later are still offered.
    DietSetStarterFolder((base_ + "/missing").c_str());
    EXPECT_FALSE(DietOpenDatabaseSet());
    EXPECT_FALSE(Exists("Brisquel_FoodItems"));
    EXPECT_FALSE(Exists(kStarterMarkName));
    DietSetStarterFolder(nullptr);
    EXPECT_EQ(DietInstallStarters(), 0);
    DietSetStarterFolder(share_.c_str());
    EXPECT_TRUE(DietOpenDatabaseSet());
    EXPECT_EQ(Mark(), "food\nactivities\n");
}

TEST_F(StarterTest, DamagedStartersAreSkipped) {
    Bytes header = PdbImage("Brisquel_FoodItems", TAG("FD01"), {});
    Bytes tooManyRecords = foodStarter_;
    DietPut16(&tooManyRecords[76], 4000);   // a record list far past the file's end
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"shorter than a header", Bytes(foodStarter_.begin(), foodStarter_.begin() + 40)},
        {"no records", header},
        {"another kind", PdbImage("Brisquel_FoodItems", TAG("AC01"), {ActiRec("A104", "Walking")})},
        {"another creator", [&] {
             Bytes b = foodStarter_;
             b[64] = 'X';
             return b;
         }()},
        {"record list past the end", tooManyRecords},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Prog("Brisquel_FoodItems"));
        std::filesystem::remove(Prog(kStarterMarkName));
        WriteHostFile(share_ + "/Brisquel_FoodItems", c.bytes);
        DietInstallStarters();
        EXPECT_FALSE(Exists("Brisquel_FoodItems"));
        // Only the activity starter was offered; a sound food starter still will be.
        EXPECT_EQ(Mark(), "activities\n");
    }
    WriteHostFile(share_ + "/Brisquel_FoodItems", foodStarter_);
    EXPECT_EQ(DietInstallStarters(), 1);
    EXPECT_EQ(Mark(), "activities\nfood\n");
}

TEST_F(StarterTest, BesideTheProgramMeansShareFolders) {
    DietUseStartersBesideProgram();
    std::vector<std::string> folders = DietStarterFolders();
    ASSERT_EQ(folders.size(), 2u);
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(folders[0], exe + "/../share/brisquel");
    EXPECT_EQ(folders[1], exe + "/share/brisquel");
}

}  // namespace
