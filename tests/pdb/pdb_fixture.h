// Databases in a temporary program folder, with helpers to read them back.
#pragma once
#include <string>
#include <vector>

#include "../files/file_fixture.h"
#include "vrax/pdb/pdb.h"

// Keeps one open database in db_ and its file name in name_, so the helpers act on the last one
// opened. TearDown closes it before the base class tears down its own state.
class PdbTest : public FileLayerTest {
protected:
    void TearDown() override {
        FIO_Close(&db_);
        FileLayerTest::TearDown();
    }
    // The previous database is closed first, so a test can close, edit the file through the host
    // functions and open it again. A failed open is recorded but doesn't stop the test.
    FileRec* Open(const char* name = "Test.PDB") {
        FIO_Close(&db_);
        EXPECT_EQ(FIO_Open(&db_, 0, "!", name, FIO_ModeReadWrite), 0);
        name_ = name;
        return db_;
    }
    std::vector<uint8_t> Bytes() const { return ReadHostFile(Prog(name_)); }
    // Every record's bytes, read through the engine.
    std::vector<std::string> Records() {
        std::vector<std::string> out;
        int16_t n = DB_NumRecords(db_);
        for (int16_t i = 0; i < n; ++i) {
            DbRecord* r = nullptr;
            const char* p = static_cast<const char*>(DB_LockRecord(&r, db_, i, 0, 0));
            // A zero-length record gives a null lock, so it reads back as an empty string.
            out.push_back(p ? std::string(p, r->windowLength) : std::string());
            DB_ReleaseRecord(&r);
        }
        return out;
    }
    // Appends one record holding `text`.
    void Append(const std::string& text) {
        // The count before the insert is the index of the new last record.
        int16_t n = DB_NumRecords(db_);
        ASSERT_EQ(DB_InsertRecords(db_, n, uint32_t(text.size()), 1, nullptr), 0);
        if (!text.empty()) {
            ASSERT_EQ(DB_WriteRecordAt(db_, n, 0, uint32_t(text.size()), text.data()), 0);
        }
    }
    FileRec* db_ = nullptr;
    std::string name_;
};

// Most significant byte first: 88 becomes 0, 0, 0, 88.
inline std::vector<uint8_t> Be32(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// The 80 bytes of a new database named `name` with the given type and creator.
inline std::vector<uint8_t> NewHeader(const std::string& name, const char* type, const char* creator) {
    // 78 header bytes and 2 filler bytes, with a record count of 0.
    std::vector<uint8_t> h(80, 0);
    for (size_t i = 0; i < name.size(); ++i) h[i] = uint8_t(name[i]);
    h[33] = 0x08;
    for (int d = 0; d < 3; ++d) {
        h[36 + 4 * d] = 0x33; h[37 + 4 * d] = 0xB8; h[38 + 4 * d] = 0xBD; h[39 + 4 * d] = 0xA5;
    }
    h[51] = 1;
    for (int i = 0; i < 4; ++i) {
        h[60 + i] = uint8_t(type[i]);
        h[64 + i] = uint8_t(creator[i]);
    }
    return h;
}
