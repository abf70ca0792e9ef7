/*
 * Checks that the key map lives in a file across runs: INP_Start reads it, INP_SetKeyMap replaces
 * it, and keys taken from the queue are translated through it. The fixture starts memory and files
 * but leaves INP_Start to each test, because the map file must be in place, or absent, before
 * input starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "vrax/files/fileio.h"
#include "vrax/input/input.h"
#include "vrax/support/memory.h"
#include "tests/shared/temp_folders.h"

namespace {

// The program folder in a fresh temporary Documents folder.
class KeyMapFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("keymap"));
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        std::filesystem::create_directories(folders_.Prog());
    }
    void TearDown() override {
        INP_Stop();
        FIO_Stop();
        MEM_Stop();
        folders_.Remove();
    }
    std::string MapPath() const { return folders_.Prog("Key_Mappings_Brsq.dat"); }
    testfs::TempUserFolders folders_;
};

TEST_F(KeyMapFileTest, UserFileIsTheMapAndSetKeyMapWritesIt) {
    {
        std::ofstream out(MapPath(), std::ios::binary);
        out << "MAP@Main NULL PDWN\nMAP@Main APP1 PUP \n";
    }
    ASSERT_EQ(INP_Start(), 0);
    EXPECT_STREQ(INP_GetKeyMap(), "MAP@Main NULL PDWN\nMAP@Main APP1 PUP \n");
    // Virtual key 0x26 has the hardware name "PUP ", which the second line maps to APP1; without
    // that line it would give MVUP.
    ASSERT_EQ(EVT_PostKey(0x26, 0, 0, INP_KindVirtual), 0);
    uint32_t k = 0;
    ASSERT_EQ(INP_GetKey(&k, nullptr, nullptr, 0, TAG("Main")), 0);
    EXPECT_EQ(k, TAG("APP1"));

    ASSERT_EQ(INP_SetKeyMap("MAP@Main SLCT PLFT\n"), 0);
    std::ifstream in(MapPath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The line is 19 characters, so the length 20 takes in the literal's terminating NUL.
    EXPECT_EQ(bytes, std::string("MAP@Main SLCT PLFT\n", 20));  // with its NUL
    // Restarting shows that the new map comes back from disk.
    INP_Stop();
    ASSERT_EQ(INP_Start(), 0);
    EXPECT_STREQ(INP_GetKeyMap(), "MAP@Main SLCT PLFT\n");
}

TEST_F(KeyMapFileTest, MissingFileLeavesTheDefaults) {
    ASSERT_EQ(INP_Start(), 0);
    EXPECT_STREQ(INP_GetKeyMap(), "");
    ASSERT_EQ(EVT_PostKey(0x26, 0, 0, INP_KindVirtual), 0);
    uint32_t k = 0;
    ASSERT_EQ(INP_GetKey(&k, nullptr, nullptr, 0, TAG("Main")), 0);
    EXPECT_EQ(k, TAG("MVUP"));
}

}  // namespace
