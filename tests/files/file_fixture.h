// A started memory manager and file layer whose Documents and Desktop volumes
// point into a fresh temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vrax/files/fileio.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"

class FileLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/brisquel_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base_ = tmpl;
        docs_ = base_ + "/Docs";
        desk_ = base_ + "/Desk";
        std::filesystem::create_directories(desk_);
        HOST_SetUserFolders(docs_.c_str(), desk_.c_str());
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        baseline_ = MEM_LiveCount();
    }
    void TearDown() override {
        while (MOD_Get<void>(modid::files)) FIO_Stop();
        while (MOD_Get<void>(modid::memory)) MEM_Stop();
        HOST_SetUserFolders(nullptr, nullptr);
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    // The program folder: where files opened with folder "!" live.
    std::string Prog(const std::string& name = "") const { return docs_ + "/Brisquel/" + name; }
    static std::vector<uint8_t> ReadHostFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string base_, docs_, desk_;
    int baseline_ = 0;
};
