// A started memory manager and file layer whose documents folder is a fresh
// temporary folder, and helpers that lay down PDB files byte by byte.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shared/temp_folders.h"

#include "app/core/globals.h"
#include "app/records/codec.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "vrax/files/fileio.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"

using Bytes = std::vector<uint8_t>;

// An id code from its four characters.
inline Tag Code(const char* s) { return MakeTag(s[0], s[1], s[2], s[3]); }

// The record of an activity (3 kcal per lb-hr, time and calories) as stored.
inline Bytes ActiRec(const char* id, const char* name) {
    ActiItem it{};
    it.id = Code(id);
    it.calories = DietDecimal(3);
    it.mask = 3;
    std::snprintf(it.name, sizeof it.name, "%s", name);
    Bytes b(kActiItemSize, 0);
    ActiItemPack(it, b.data(), b.size());
    return b;
}

class DietDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("records"));
        base_ = folders_.Base();
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        std::filesystem::create_directories(Prog());
        std::memset(&App().foodDbs, 0, sizeof App().foodDbs);
        std::memset(&App().actiDbs, 0, sizeof App().actiDbs);
        std::memset(&App().foodCats, 0, sizeof App().foodCats);
    }
    void TearDown() override {
        while (MOD_Get<void>(modid::files)) FIO_Stop();
        while (MOD_Get<void>(modid::memory)) MEM_Stop();
        folders_.Remove();
    }
    // The program folder, where the diet databases live.
    std::string Prog(const std::string& name = "") const { return folders_.Prog(name); }

    static Bytes ReadHostFile(const std::string& path) { return testfs::ReadHostFile(path); }
    static void WriteHostFile(const std::string& path, const Bytes& bytes) { testfs::WriteHostFile(path, bytes); }

    // A record database image: 78-byte header, 8-byte entries, filler, records.
    static Bytes PdbImage(const std::string& name, Tag type, const std::vector<Bytes>& records) {
        Bytes b(78, 0);
        std::memcpy(b.data(), name.data(), std::min<size_t>(name.size(), 31));
        DietPut16(&b[32], 0x0008);
        DietPut32(&b[36], 0x33B8BDA5);
        DietPut32(&b[40], 0x33B8BDA5);
        DietPut32(&b[44], 0x33B8BDA5);
        DietPut32(&b[48], 1);
        DietPut32(&b[60], type);
        DietPut32(&b[64], TAG("Brsq"));
        DietPut16(&b[76], uint16_t(records.size()));
        uint32_t offset = uint32_t(78 + 8 * records.size() + 2);
        for (const Bytes& r : records) {
            uint8_t e[8] = {};
            DietPut32(e, offset);
            b.insert(b.end(), e, e + 8);
            offset += uint32_t(r.size());
        }
        b.push_back(0);
        b.push_back(0);
        for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
        return b;
    }
    void WritePdb(const std::string& file, Tag type, const std::vector<Bytes>& records) {
        std::string name = file;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".PDB") name.resize(name.size() - 4);
        WriteHostFile(Prog(file), PdbImage(name, type, records));
    }
    // The records of a database file, split by its record list.
    std::vector<Bytes> Records(const std::string& file) const {
        Bytes b = ReadHostFile(Prog(file));
        std::vector<Bytes> out;
        if (b.size() < 80) return out;
        int n = DietGet16(&b[76]);
        for (int i = 0; i < n; ++i) {
            uint32_t start = DietGet32(&b[78 + 8 * i]);
            uint32_t end = i + 1 < n ? DietGet32(&b[78 + 8 * (i + 1)]) : uint32_t(b.size());
            out.emplace_back(b.begin() + start, b.begin() + end);
        }
        return out;
    }

    testfs::TempUserFolders folders_;
    std::string base_;
};
