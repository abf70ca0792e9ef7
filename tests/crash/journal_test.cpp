// Rollback journals found when a database is opened: a sound one restores the
// database; a damaged one, or one that belongs to another file, is removed
// and the database opens as it is, untouched.
#include <filesystem>

#include "tests/pdb/pdb_fixture.h"
#include "vrax/support/tick.h"

namespace {

namespace fs = std::filesystem;

class JournalTest : public PdbTest {
protected:
    void SetUp() override {
        PdbTest::SetUp();
        HOST_SetFlushEnabled(false);  // flushing proves nothing here
    }
    void TearDown() override {
        HOST_SetFlushEnabled(true);
        PdbTest::TearDown();
    }
    // Test.PDB with ten records, and a crash in the middle of a change: the
    // journal of ranges {76, 30} and {200, rest} is on disk, the file has been
    // half overwritten and cut short. Returns the bytes before the change.
    std::vector<uint8_t> CrashMidChange() {
        Open("Test.PDB");
        for (int i = 0; i < 10; ++i) Append(std::string(size_t(30 + i), char('a' + i)));
        std::vector<uint8_t> before = Bytes();
        int32_t size = int32_t(before.size());
        const FioRange ranges[] = {{200, size - 200}, {76, 30}};
        EXPECT_EQ(FIO_JournalBegin(db_, ranges), 0);
        const uint8_t junk[20] = {0xEE, 0xEE, 0xEE};
        FIO_Seek(db_, 80, 0);
        FIO_Write(db_, junk, sizeof junk);
        FIO_Truncate(db_, size - 50);
        FIO_Close(&db_);  // the program dies here: the journal stays
        return before;
    }
    std::string JournalOf(const std::string& name) const { return Prog(name + ".jnl"); }
    // Opens and closes the database as the program would.
    void Reopen(const char* name = "Test.PDB") {
        Open(name);
        FIO_Close(&db_);
    }
};

TEST_F(JournalTest, ASoundJournalRestoresTheDatabase) {
    std::vector<uint8_t> before = CrashMidChange();
    ASSERT_TRUE(fs::exists(JournalOf("Test.PDB")));
    ASSERT_NE(Bytes(), before);
    Reopen();
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(fs::exists(JournalOf("Test.PDB")));
    Open("Test.PDB");
    EXPECT_EQ(DB_CheckList(db_), 0);
    EXPECT_EQ(DB_NumRecords(db_), 10);
}

TEST_F(JournalTest, ADamagedJournalIsRemovedAndTheDatabaseOpensAsItIs) {
    CrashMidChange();
    const std::vector<uint8_t> journal = ReadHostFile(JournalOf("Test.PDB"));
    const std::vector<uint8_t> asIs = Bytes();
    ASSERT_GT(journal.size(), 300u);
    std::vector<std::vector<uint8_t>> damaged;
    // Cut short at every length of its first part (the header, name, fingerprint
    // and range table) and at a few places later: a journal still being written.
    for (size_t n = 0; n < journal.size(); n += n < 200 ? 1 : 97)
        damaged.emplace_back(journal.begin(), journal.begin() + long(n));
    // One byte changed anywhere.
    for (size_t at = 0; at < journal.size(); at += at < 200 ? 1 : 53) {
        damaged.push_back(journal);
        damaged.back()[at] ^= 0x20;
    }
    // Bytes added at the end.
    damaged.push_back(journal);
    damaged.back().push_back(0);
    for (size_t k = 0; k < damaged.size(); ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        WriteHostFile(Prog("Test.PDB"), asIs);
        WriteHostFile(JournalOf("Test.PDB"), damaged[k]);
        Reopen();
        EXPECT_EQ(Bytes(), asIs);
        EXPECT_FALSE(fs::exists(JournalOf("Test.PDB")));
    }
}

TEST_F(JournalTest, AJournalOfAnotherFileTouchesNothing) {
    std::vector<uint8_t> before = CrashMidChange();
    const std::vector<uint8_t> journal = ReadHostFile(JournalOf("Test.PDB"));
    fs::remove(JournalOf("Test.PDB"));

    // Beside another database (same content, other name); the reporter
    // channel says what happened.
    WriteHostFile(Prog("Other.PDB"), before);
    WriteHostFile(JournalOf("Other.PDB"), journal);
    ASSERT_EQ(TICK_Start(), 0);
    testing::internal::CaptureStderr();
    Reopen("Other.PDB");
    std::string said = testing::internal::GetCapturedStderr();
    TICK_Stop();
    EXPECT_NE(said.find("Other.PDB.jnl: belongs to another file"), std::string::npos) << said;
    EXPECT_NE(said.find("ignored and removed; the file is left as it is"), std::string::npos) << said;
    EXPECT_EQ(ReadHostFile(Prog("Other.PDB")), before);
    EXPECT_FALSE(fs::exists(JournalOf("Other.PDB")));

    // Beside a different database of the same name (say, restored from a backup).
    Open("Fresh.PDB");
    for (int i = 0; i < 12; ++i) Append(std::string(size_t(25), char('A' + i)));
    FIO_Close(&db_);
    const std::vector<uint8_t> fresh = ReadHostFile(Prog("Fresh.PDB"));
    WriteHostFile(Prog("Test.PDB"), fresh);
    WriteHostFile(JournalOf("Test.PDB"), journal);
    Reopen();
    EXPECT_EQ(Bytes(), fresh);
    EXPECT_FALSE(fs::exists(JournalOf("Test.PDB")));

    // Without any database: removed, and no database is made.
    fs::remove(Prog("Test.PDB"));
    WriteHostFile(JournalOf("Test.PDB"), journal);
    FileRec* f = nullptr;
    EXPECT_NE(FIO_Open(&f, 0, "!", "Test.PDB", FIO_ModeRead), 0);
    EXPECT_FALSE(fs::exists(JournalOf("Test.PDB")));
    EXPECT_FALSE(fs::exists(Prog("Test.PDB")));
}

// Journals built by hand in the journal's layout (version 2 with a set name);
// the ranges' bytes are `data`, or `dataBytes` filler bytes.
std::vector<uint8_t> MakeJournal(const std::string& name, uint32_t originalSize, const std::vector<uint8_t>& fingerprint,
                                 const std::vector<std::pair<uint32_t, uint32_t>>& ranges, uint32_t dataBytes,
                                 const std::string& setName = {}, const std::vector<uint8_t>& data = {}) {
    std::vector<uint8_t> j = {'V', 'R', 'X', 'J', 0, uint8_t(setName.empty() ? 1 : 2), 0, uint8_t(setName.size())};
    auto put32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) j.push_back(uint8_t(v >> s));
    };
    auto put16 = [&](uint16_t v) {
        j.push_back(uint8_t(v >> 8));
        j.push_back(uint8_t(v));
    };
    put32(0);  // total, filled in below
    put32(originalSize);
    put16(uint16_t(fingerprint.size()));
    put16(uint16_t(name.size()));
    put32(uint32_t(ranges.size()));
    j.insert(j.end(), name.begin(), name.end());
    j.insert(j.end(), setName.begin(), setName.end());
    j.insert(j.end(), fingerprint.begin(), fingerprint.end());
    for (auto [offset, length] : ranges) {
        put32(offset);
        put32(length);
    }
    if (data.empty()) j.insert(j.end(), dataBytes, 0x5A);
    else j.insert(j.end(), data.begin(), data.end());
    uint32_t total = uint32_t(j.size() + 8);
    for (int k = 0; k < 4; ++k) j[8 + size_t(k)] = uint8_t(total >> (24 - 8 * k));
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : j) h = (h ^ b) * 0x100000001b3ull;
    put32(uint32_t(h >> 32));
    put32(uint32_t(h));
    return j;
}

TEST_F(JournalTest, AJournalThatCannotDescribeTheFileIsRemoved) {
    Open("Test.PDB");
    for (int i = 0; i < 6; ++i) Append(std::string(size_t(40), char('a' + i)));
    FIO_Close(&db_);
    const std::vector<uint8_t> db = Bytes();
    const uint32_t size = uint32_t(db.size());
    const std::vector<uint8_t> head(db.begin(), db.begin() + 128);
    struct Case {
        const char* what;
        std::vector<uint8_t> journal;
    };
    const Case cases[] = {
        {"the control case: a sound journal", MakeJournal("Test.PDB", size, head, {{150, 10}}, 10)},
        {"overlapping ranges", MakeJournal("Test.PDB", size, head, {{150, 10}, {155, 10}}, 20)},
        {"ranges out of order", MakeJournal("Test.PDB", size, head, {{200, 10}, {150, 10}}, 20)},
        {"a range past the original end", MakeJournal("Test.PDB", size, head, {{size - 5, 10}}, 10)},
        {"an empty range", MakeJournal("Test.PDB", size, head, {{150, 0}}, 0)},
        {"more data than the ranges", MakeJournal("Test.PDB", size, head, {{150, 10}}, 11)},
        {"too many ranges", MakeJournal("Test.PDB", size, head, std::vector<std::pair<uint32_t, uint32_t>>(65, {0, 1}), 65)},
        {"a fingerprint longer than the file", MakeJournal("Test.PDB", 100, std::vector<uint8_t>(128, 0), {}, 0)},
        {"bytes the file lost and the journal lacks", MakeJournal("Test.PDB", size + 100, head, {{150, 10}}, 10)},
        {"a fingerprint of other bytes", MakeJournal("Test.PDB", size, std::vector<uint8_t>(128, 7), {{150, 10}}, 10)},
        {"another name", MakeJournal("Test.PDBX", size, head, {{150, 10}}, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHostFile(Prog("Test.PDB"), db);
        WriteHostFile(JournalOf("Test.PDB"), c.journal);
        Reopen();
        EXPECT_FALSE(fs::exists(JournalOf("Test.PDB")));
        std::vector<uint8_t> now = Bytes();
        if (&c == &cases[0]) {
            // Played back: ten bytes of 0x5A at 150.
            std::vector<uint8_t> want = db;
            std::fill(want.begin() + 150, want.begin() + 160, 0x5A);
            EXPECT_EQ(now, want);
        } else {
            EXPECT_EQ(now, db);
        }
    }
}

TEST_F(JournalTest, InsertingARecordWithItsDataGivesTheBytesOfInsertThenWrite) {
    for (int16_t at : {0, 2, 4}) {
        SCOPED_TRACE(at);
        std::vector<uint8_t> twoSteps, oneStep;
        for (int way = 0; way < 2; ++way) {
            std::filesystem::remove(Prog("Test.PDB"));
            Open("Test.PDB");
            for (int i = 0; i < 4; ++i) Append(std::string(size_t(10 + i), char('a' + i)));
            if (way == 0) {
                ASSERT_EQ(DB_InsertRecords(db_, at, 12, 1, nullptr), 0);
                ASSERT_EQ(DB_WriteRecordAt(db_, at, 0, 9, "new data!"), 0);
            } else {
                ASSERT_EQ(DB_InsertRecordData(db_, at, 12, "new data!", 9), 0);
            }
            FIO_Close(&db_);
            (way == 0 ? twoSteps : oneStep) = Bytes();
        }
        EXPECT_EQ(oneStep, twoSteps);
    }
    Open("Test.PDB");
    EXPECT_EQ(DB_InsertRecordData(db_, 0, 4, "too long", 8), errc::badParams);
}

TEST_F(JournalTest, AChangeThatEndsLeavesNoJournalAndTheSameBytes) {
    // The journal costs nothing in the file: the bytes of completed changes are
    // those of the engine without it (checked byte for byte by the pdb tests).
    Open("Test.PDB");
    Append("one");
    Append("two");
    ASSERT_EQ(DB_MoveRecords(db_, 1, 0, 1, nullptr), 0);
    ASSERT_EQ(DB_WriteRecordAt(db_, 0, 0, 3, "TWO"), 0);
    EXPECT_FALSE(fs::exists(JournalOf("Test.PDB")));
    EXPECT_EQ(Records(), (std::vector<std::string>{"TWO", "one"}));
    EXPECT_EQ(Bytes().size(), 80u + 2 * 8 + 6);
}

// A member of a journal set: the set file lists it, and its journal (version
// 2) saves the whole file and names the set file.
TEST_F(JournalTest, AJournalSetMemberHasTheBytesOfItsLayout) {
    Open("Test.PDB");
    for (int i = 0; i < 3; ++i) Append(std::string(size_t(20), char('a' + i)));
    const std::vector<uint8_t> before = Bytes();
    ASSERT_EQ(FIO_JournalSetBegin(), 0);
    ASSERT_EQ(DB_RemoveRecords(db_, 1, 1, nullptr), 0);
    const uint32_t size = uint32_t(before.size());
    const std::vector<uint8_t> fingerprint(before.begin(), before.begin() + std::min<size_t>(size, 128));
    EXPECT_EQ(ReadHostFile(JournalOf("Test.PDB")),
              MakeJournal("Test.PDB", size, fingerprint, {{0, size}}, 0, "Changes.jnlset", before));
    const std::string list = "VRXS\nTest.PDB\n";
    EXPECT_EQ(ReadHostFile(Prog("Changes.jnlset")), std::vector<uint8_t>(list.begin(), list.end()));
    EXPECT_EQ(FIO_JournalSetEnd(fioerr::journal), fioerr::journal);
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(fs::exists(JournalOf("Test.PDB")));
    EXPECT_FALSE(fs::exists(Prog("Changes.jnlset")));
}

}  // namespace
