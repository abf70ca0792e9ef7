// A started memory manager and file layer whose Documents and Desktop volumes
// point into a fresh temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shared/temp_folders.h"
#include "vrax/files/fileio.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"

class FileLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("files"));
        base_ = folders_.Base();
        docs_ = folders_.Docs();
        desk_ = folders_.Desk();
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        baseline_ = MEM_LiveCount();
    }
    void TearDown() override {
        while (MOD_Get<void>(modid::files)) FIO_Stop();
        while (MOD_Get<void>(modid::memory)) MEM_Stop();
        folders_.Remove();
    }
    // The program folder: where files opened with folder "!" live.
    std::string Prog(const std::string& name = "") const { return folders_.Prog(name); }
    static std::vector<uint8_t> ReadHostFile(const std::string& path) { return testfs::ReadHostFile(path); }
    static void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        testfs::WriteHostFile(path, bytes);
    }
    testfs::TempUserFolders folders_;
    std::string base_, docs_, desk_;
    int baseline_ = 0;
};
