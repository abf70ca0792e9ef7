// Damaged databases: reads fail without leaving the file, and no operation
// changes the file.
#include <functional>

#include "pdb_fixture.h"

namespace {

using DamageTest = PdbTest;

// The vector must already hold at + 4 bytes, since std::copy overwrites in place and does not grow
// it.
void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    auto p = Be32(v);
    std::copy(p.begin(), p.end(), b.begin() + long(at));
}

// Compares the first byte of each record only. The difference lies between -255 and 255, so the
// cast to int16_t loses nothing.
int16_t CompareBytes(const void* a, const void* b, uint32_t) {
    return int16_t(*static_cast<const uint8_t*>(a) - *static_cast<const uint8_t*>(b));
}

TEST_F(DamageTest, DamagedDatabasesFailReadsAndAreNeverChanged) {
    Open("Good.pdb");
    for (const char* s : {"zulu", "alpha", "mike"}) Append(s);
    FIO_Close(&db_);
    // The intact image stays untouched; each case below damages its own copy, so one damage never
    // adds to another.
    const auto good = ReadHostFile(Prog("Good.pdb"));
    // Entries at 78, 86, 94; data at 104, 108, 113; file of 117 bytes.
    ASSERT_EQ(good.size(), 117u);

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The numbers follow from the layout above. A count of 0x03E8 is 1000, whose list would end at
    // 78 + 8000, far past byte 117; 0x9000 is negative as int16_t; four entries end at 78 + 32 =
    // 110, beyond the first data byte at 104. Record 1 moved to 115 starts after record 2 at 113,
    // and a file cut to 110 bytes ends before record 2 starts.
    const Case cases[] = {
        {"short header", [](auto& b) { b.resize(50); }},
        {"header without the count", [](auto& b) { b.resize(77); }},
        {"count larger than the list", [](auto& b) { b[76] = 0x03; b[77] = 0xE8; }},
        {"count above 32767", [](auto& b) { b[76] = 0x90; b[77] = 0x00; }},
        {"list overlapping the data", [](auto& b) { b[77] = 4; }},
        {"offset inside the list", [](auto& b) { PutBe32(b, 78, 80); }},
        {"offsets going backwards", [](auto& b) { PutBe32(b, 86, 115); }},
        {"offset past the end", [](auto& b) { PutBe32(b, 94, 0xFFFFFF00); }},
        {"offset just past the end", [](auto& b) { PutBe32(b, 94, 118); }},
        {"file cut inside the data", [](auto& b) { b.resize(110); }},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        WriteHostFile(Prog("Bad.pdb"), bytes);
        Open("Bad.pdb");
        EXPECT_NE(DB_CheckList(db_), 0) << c.what;
        int16_t n = DB_NumRecords(db_);
        EXPECT_GE(n, 0) << c.what;
        // Goes past the reported count on purpose: with n = 0 the indexes 0 to 3 are still tried.
        for (int16_t i = 0; i < std::max<int16_t>(n, 3) + 1; ++i) {
            // Starting at -1 makes the size check below prove that DB_RecordBounds sets the size
            // even when it fails.
            int32_t size = -1, offset = -1;
            DB_RecordBounds(db_, i, nullptr, &size, nullptr, &offset);
            EXPECT_GE(size, 0) << c.what << " " << i;
            // Widened to 64 bits so that a huge damaged offset cannot wrap the sum and pass.
            EXPECT_LE(int64_t(offset) + size, int64_t(bytes.size())) << c.what << " " << i;
            DbRecord* r = nullptr;
            // A refused lock is fine. A granted one must keep its window inside the file, and has
            // to be released before the edits below.
            if (DB_LockRecord(&r, db_, i, 0, 0)) {
                EXPECT_LE(int64_t(r->dataOffset) + r->windowLength, int64_t(bytes.size())) << c.what;
                DB_ReleaseRecord(&r);
            }
            uint32_t flags;
            DB_GetRecordAttr(db_, i, &flags, nullptr);
        }
        EXPECT_NE(DB_InsertRecords(db_, 0, 4, 1, nullptr), 0) << c.what;
        EXPECT_NE(DB_InsertRecords(db_, n, 4, 1, nullptr), 0) << c.what;
        EXPECT_NE(DB_RemoveRecords(db_, 0, 1, nullptr), 0) << c.what;
        EXPECT_NE(DB_ResizeRecord(db_, 0, 40, nullptr), 0) << c.what;
        EXPECT_NE(DB_MoveRecords(db_, 0, 1, 1, nullptr), 0) << c.what;
        // The sort's result is not checked here; the byte comparison on the next line is what
        // shows that it wrote nothing.
        DB_Sort(db_, CompareBytes, 0);
        EXPECT_EQ(Bytes(), bytes) << c.what;
        FIO_Close(&db_);
    }
}

TEST_F(DamageTest, ZeroLengthFileHasNoRecordsUntilOneIsInserted) {
    Open("Zero.pdb");
    EXPECT_EQ(DB_NumRecords(db_), 0);
    DbRecord* r = nullptr;
    EXPECT_EQ(DB_LockRecord(&r, db_, 0, 0, 0), nullptr);
    // Preset to a nonzero value so that the 0 expected below must come from DB_GetInfo.
    Tag kind = 1;
    DB_GetInfo(db_, &kind, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(kind, 0u);
    EXPECT_NE(DB_RemoveRecords(db_, 0, 1, nullptr), 0);
    EXPECT_NE(DB_MoveRecords(db_, 0, 0, 1, nullptr), 0);
    // The refused remove and move must not leave a header behind either.
    EXPECT_TRUE(Bytes().empty());
    // Inserting creates the database.
    Append("x");
    EXPECT_EQ(Records(), std::vector<std::string>{"x"});
}

TEST_F(DamageTest, BadArgumentsChangeNothing) {
    Open();
    for (const char* s : {"a", "bb", "ccc"}) Append(s);
    auto before = Bytes();
    // With three records, 3 is the last valid insert position (an append), so 4 is refused.
    // Removing two from index 2 would need a record 3, which does not exist.
    EXPECT_EQ(DB_InsertRecords(db_, 4, 1, 1, nullptr), errc::badParams);
    EXPECT_EQ(DB_InsertRecords(db_, -1, 1, 1, nullptr), errc::badParams);
    EXPECT_EQ(DB_RemoveRecords(db_, 2, 2, nullptr), errc::badParams);
    EXPECT_EQ(DB_ResizeRecord(db_, 3, 1, nullptr), errc::badParams);
    EXPECT_EQ(DB_MoveRecords(db_, 0, 3, 1, nullptr), errc::badParams);
    // A start index out of range has its own error code, unlike the bad destination above.
    EXPECT_EQ(DB_MoveRecords(db_, 4, 0, 1, nullptr), dberr::moveStart);
    EXPECT_EQ(Bytes(), before);
    // A file that is not a database is not turned into one.
    FIO_Close(&db_);
    // 120 bytes are more than an empty database needs, so the refusal is not due to length.
    WriteHostFile(Prog("notes.txt"), std::vector<uint8_t>(120, 'n'));
    Open("notes.txt");
    EXPECT_EQ(DB_InsertRecords(db_, 0, 4, 1, nullptr), dberr::notPdb);
    EXPECT_EQ(Bytes(), std::vector<uint8_t>(120, 'n'));
}

}  // namespace
