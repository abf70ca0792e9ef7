#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "vrax/files/fileio.h"
#include "vrax/input/input.h"
#include "vrax/support/memory.h"

namespace {

// The program folder in a fresh temporary Documents folder.
class KeyMapFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/brisquel_keymap_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base_ = tmpl;
        std::filesystem::create_directories(base_ + "/Desk");
        HOST_SetUserFolders((base_ + "/Docs").c_str(), (base_ + "/Desk").c_str());
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        std::filesystem::create_directories(base_ + "/Docs/Brisquel");
    }
    void TearDown() override {
        INP_Stop();
        FIO_Stop();
        MEM_Stop();
        HOST_SetUserFolders(nullptr, nullptr);
        std::filesystem::remove_all(base_);
    }
    std::string MapPath() const { return base_ + "/Docs/Brisquel/Key_Mappings_Brsq.dat"; }
    std::string base_;
};

TEST_F(KeyMapFileTest, UserFileIsTheMapAndSetKeyMapWritesIt) {
    {
        std::ofstream out(MapPath(), std::ios::binary);
        out << "MAP@Main NULL PDWN\nMAP@Main APP1 PUP \n";
    }
    ASSERT_EQ(INP_Start(), 0);
    EXPECT_STREQ(INP_GetKeyMap(), "MAP@Main NULL PDWN\nMAP@Main APP1 PUP \n");
    ASSERT_EQ(EVT_PostKey(0x26, 0, 0, INP_KindVirtual), 0);
    uint32_t k = 0;
    ASSERT_EQ(INP_GetKey(&k, nullptr, nullptr, 0, TAG("Main")), 0);
    EXPECT_EQ(k, TAG("APP1"));

    ASSERT_EQ(INP_SetKeyMap("MAP@Main SLCT PLFT\n"), 0);
    std::ifstream in(MapPath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, std::string("MAP@Main SLCT PLFT\n", 20));  // with its NUL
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
