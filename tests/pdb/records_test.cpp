/*
 * Checks structural and byte-level record operations on a database by comparing the file's raw
 * bytes, or the records read back through the engine, with a result worked out by hand or kept in
 * a model. A typical test opens a database, appends records, runs an operation and then looks at
 * the file from both sides. Where a test needs bytes that it doesn't set through the engine, it
 * writes them with the host functions while the database is closed, then reopens it. DB_CheckList
 * often follows as a consistency check of the record list.
 */
#include <algorithm>
#include <cstring>

#include <cerrno>

#include "host/host_files.h"
#include "pdb_fixture.h"

namespace {

using RecordsTest = PdbTest;

// The 8-byte entry goes in at 78, ahead of the two filler bytes, which move to 86 and 87. The
// record therefore starts at 80 + 8 = 88, and with 5 bytes the file ends at 93.
TEST_F(RecordsTest, FirstInsertPutsTheRecordAtOffset88) {
    Open("First.pdb");
    ASSERT_EQ(DB_InsertRecords(db_, 0, 5, 1, nullptr), 0);
    // The header name is the file name without its extension.
    auto expected = NewHeader("First", "Data", "Brsq");
    expected[77] = 1;                                          // count
    expected.insert(expected.begin() + 78, {0, 0, 0, 88, 0, 0, 0, 0});  // entry: offset 88, attrs 0, id 0
    expected.insert(expected.end(), 5, 0);                      // zero-filled record
    EXPECT_EQ(Bytes(), expected);
    ASSERT_EQ(DB_WriteRecordAt(db_, 0, 0, 5, "hello"), 0);
    EXPECT_EQ(Records(), std::vector<std::string>{"hello"});
    int32_t size = 0, entry = 0, offset = 0;
    ASSERT_EQ(DB_RecordBounds(db_, 0, nullptr, &size, &entry, &offset), 0);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(entry, 78);
    EXPECT_EQ(offset, 88);
    // Past the last record: the end of the file, size 0.
    ASSERT_EQ(DB_RecordBounds(db_, 1, nullptr, &size, &entry, &offset), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(offset, 93);
}

TEST_F(RecordsTest, AppendingGrowsByEntryAndRecordBytesZeroFilled) {
    Open();
    Append("abc");
    size_t before = Bytes().size();
    ASSERT_EQ(DB_InsertRecords(db_, 1, 6, 4, nullptr), 0);
    auto b = Bytes();
    // Each new record costs an 8-byte entry and 6 data bytes, so four add 56: the file goes from
    // 80 + 8 + 3 = 91 bytes to 147.
    EXPECT_EQ(b.size(), before + (8 + 6) * 4);
    EXPECT_EQ(Records(), (std::vector<std::string>{"abc", std::string(6, '\0'), std::string(6, '\0'),
                                                   std::string(6, '\0'), std::string(6, '\0')}));
    EXPECT_EQ(DB_RecordSize(db_, 4), 6);
    EXPECT_EQ(DB_CheckList(db_), 0);
}

TEST_F(RecordsTest, RemovingEveryRecordLeavesTheEmpty80ByteFile) {
    Open("Empty.pdb");
    // A count of 0 adds no entry, and the file is then the bare 80 bytes that the end of the test
    // compares against.
    ASSERT_EQ(DB_InsertRecords(db_, 0, 0, 0, nullptr), 0);
    auto empty = Bytes();
    ASSERT_EQ(empty.size(), 80u);
    for (const char* s : {"one", "two", "three", "four", "five"}) Append(s);
    // Start index 1 and count 2 take out "two" and "three"; the later records move down to indexes
    // 1 and 2.
    ASSERT_EQ(DB_RemoveRecords(db_, 1, 2, nullptr), 0);
    EXPECT_EQ(Records(), (std::vector<std::string>{"one", "four", "five"}));
    ASSERT_EQ(DB_RemoveRecords(db_, 0, 3, nullptr), 0);
    EXPECT_EQ(Bytes(), empty);
    EXPECT_EQ(DB_NumRecords(db_), 0);
    // With no records left, index 0 is already out of range.
    EXPECT_EQ(DB_RemoveRecords(db_, 0, 1, nullptr), errc::badParams);
}

// A database from elsewhere whose only record starts right after its list
// (no filler): removing it still leaves a whole 80-byte empty file.
TEST_F(RecordsTest, RemovingTheLastRecordWithoutFillerKeepsTheHeaderWhole) {
    auto b = NewHeader("Tight", "DATA", "test");
    // Dropping the two filler bytes puts the entry at 78 to 85 and the data at 86, so the file is
    // 78 + 8 + 3 = 89 bytes.
    b.resize(78);
    b[77] = 1;                                        // one record
    for (uint8_t v : Be32(86)) b.push_back(v);        // at 86, right after its entry
    for (int i = 0; i < 4; ++i) b.push_back(0);       // attributes, unique id
    for (char ch : std::string("abc")) b.push_back(uint8_t(ch));
    ASSERT_EQ(b.size(), 89u);
    WriteHostFile(Prog("Tight.pdb"), b);
    Open("Tight.pdb");
    ASSERT_EQ(DB_CheckList(db_), 0);
    ASSERT_EQ(DB_RemoveRecords(db_, 0, 1, nullptr), 0);
    auto want = b;
    // Taking out the entry and the data alone would leave 78 bytes, so the removal has to end with
    // two zero filler bytes. The rest of the header must stay as it was.
    want.resize(80);
    want[77] = 0;
    want[78] = want[79] = 0;
    EXPECT_EQ(Bytes(), want);
    EXPECT_EQ(DB_CheckList(db_), 0);
}

// Every structural operation against a model of the records.
TEST_F(RecordsTest, StructuralOperationsMatchAModel) {
    Open();
    std::vector<std::string> model;
    for (int i = 0; i < 12; ++i) {
        // Lengths run from 1 to 5 and the letter tells the records apart: record 0 is "a", record
        // 7 is "hhh".
        model.push_back(std::string(size_t(i % 5 + 1), char('a' + i)));
        Append(model.back());
    }
    // Compares contents, list and file size after a step. The size must be exactly 80 bytes, 8 per
    // record and the data, so a gap or leftover bytes would show even when the records read back
    // correctly.
    auto check = [&](const char* what) {
        EXPECT_EQ(Records(), model) << what;
        EXPECT_EQ(DB_CheckList(db_), 0) << what;
        size_t total = 80 + model.size() * 8;
        for (auto& s : model) total += s.size();
        EXPECT_EQ(Bytes().size(), total) << what;
    };
    // An ASSERT in here leaves just the lambda; the model is then not updated.
    auto insertText = [&](int16_t at, const std::string& text) {
        ASSERT_EQ(DB_InsertRecords(db_, at, uint32_t(text.size()), 1, nullptr), 0);
        ASSERT_EQ(DB_WriteRecordAt(db_, at, 0, uint32_t(text.size()), text.data()), 0);
        model.insert(model.begin() + at, text);
    };
    insertText(0, "front");
    check("insert at 0");
    insertText(5, "middle");
    check("insert in the middle");
    ASSERT_EQ(DB_InsertRecords(db_, 3, 2, 5, nullptr), 0);
    model.insert(model.begin() + 3, 5, std::string(2, '\0'));
    for (int16_t i = 3; i < 8; ++i) DB_WriteRecordAt(db_, i, 0, 2, "zz");
    for (int i = 3; i < 8; ++i) model[size_t(i)] = "zz";
    check("insert five");
    // Takes out indexes 2 to 7: one older record and the five "zz" records, so 19 records become
    // 13.
    ASSERT_EQ(DB_RemoveRecords(db_, 2, 6, nullptr), 0);
    model.erase(model.begin() + 2, model.begin() + 8);
    check("remove six");

    // The write that follows covers all 9 bytes, so the test doesn't depend on what the grown part
    // holds.
    ASSERT_EQ(DB_ResizeRecord(db_, 1, 9, nullptr), 0);
    DB_WriteRecordAt(db_, 1, 0, 9, "123456789");
    model[1] = "123456789";
    check("grow");
    ASSERT_EQ(DB_ResizeRecord(db_, 2, 1, nullptr), 0);
    // Shrinking cuts from the end: "ccc" becomes "c".
    model[2].resize(1);
    check("shrink");
    size_t before = Bytes().size();
    int16_t last = int16_t(model.size() - 1);
    // No record follows this one, so the file must grow by exactly the 7 bytes added.
    ASSERT_EQ(DB_ResizeRecord(db_, last, uint32_t(model.back().size() + 7), nullptr), 0);
    EXPECT_EQ(Bytes().size(), before + 7);
    std::string grown = model.back() + std::string(7, '#');
    DB_WriteRecordAt(db_, last, 0, uint32_t(grown.size()), grown.data());
    model.back() = grown;
    check("grow the last");

    struct Move {
        int16_t from, to, count;
    };
    // The target index counts in the list after the block has been taken out, which is why the
    // model erases first and then inserts. Moving 2 records from 0 to 3 turns A B C D E F into C D
    // E A B F. The case 2 to 2 must change nothing.
    for (Move m : {Move{0, 3, 2}, Move{4, 1, 3}, Move{2, 2, 1}, Move{6, 0, 1}, Move{0, 6, 1}}) {
        ASSERT_EQ(DB_MoveRecords(db_, m.from, m.to, m.count, nullptr), 0);
        std::vector<std::string> block(model.begin() + m.from, model.begin() + m.from + m.count);
        model.erase(model.begin() + m.from, model.begin() + m.from + m.count);
        model.insert(model.begin() + m.to, block.begin(), block.end());
        check("move");
    }
    EXPECT_EQ(DB_MoveRecords(db_, int16_t(model.size() + 1), 0, 1, nullptr), dberr::moveStart);
    // The count is cut to what exists from the start index.
    ASSERT_EQ(DB_MoveRecords(db_, int16_t(model.size() - 2), 0, 10, nullptr), 0);
    // Two records exist from the start index, so the count of 10 becomes 2 and the last two
    // records come to the front.
    std::rotate(model.begin(), model.end() - 2, model.end());
    check("cut count");
}

TEST_F(RecordsTest, MovedRecordsKeepTheirAttributes) {
    Open();
    for (const char* s : {"r0", "r1", "r2", "r3"}) Append(s);
    FIO_Close(&db_);
    auto b = ReadHostFile(Prog(name_));
    // An entry holds the offset in bytes 0 to 3, the attributes in byte 4 and the unique id in
    // bytes 5 to 7. For record 1 the attribute byte is at 78 + 8 + 4 = 90.
    b[78 + 8 * 1 + 4] = 0x13;  // record 1: secret, category 3
    b[78 + 8 * 1 + 7] = 0x42;  // unique id
    WriteHostFile(Prog(name_), b);
    Open(name_.c_str());
    ASSERT_EQ(DB_MoveRecords(db_, 1, 3, 1, nullptr), 0);
    EXPECT_EQ(Records(), (std::vector<std::string>{"r0", "r2", "r3", "r1"}));
    uint32_t flags = 0;
    uint16_t category = 0;
    ASSERT_EQ(DB_GetRecordAttr(db_, 3, &flags, &category), 0);
    EXPECT_EQ(flags, 0x02u);
    EXPECT_EQ(category, 3);
    // The id has travelled with the entry to index 3, at byte 78 + 24 + 7 = 109.
    EXPECT_EQ(Bytes()[78 + 8 * 3 + 7], 0x42);
}

TEST_F(RecordsTest, RecordAttributeFlags) {
    Open();
    Append("x");
    struct Case {
        uint8_t byte;
        uint32_t flags;
        uint16_t category;
    };
    // The flags returned are not the stored bits: 0x80 gives 1, 0x10 gives 2, 0x40 gives 4, and
    // 0x20 gives none. The low four bits are the category, so 0xDF sets all three flags and
    // category 15.
    const Case cases[] = {{0x80, 0x01, 0}, {0x10, 0x02, 0}, {0x40, 0x04, 0}, {0x20, 0, 0}, {0xDF, 0x07, 15}};
    for (const Case& c : cases) {
        FIO_Close(&db_);
        auto b = ReadHostFile(Prog(name_));
        b[82] = c.byte;
        WriteHostFile(Prog(name_), b);
        Open(name_.c_str());
        // Neither start value is an expected result, so an output left unwritten fails the test.
        uint32_t flags = 99;
        uint16_t category = 99;
        DB_GetRecordAttr(db_, 0, &flags, &category);
        EXPECT_EQ(flags, c.flags) << int(c.byte);
        EXPECT_EQ(category, c.category) << int(c.byte);
    }
}

TEST_F(RecordsTest, LockingRules) {
    Open();
    Append("first");
    Append("");
    Append("third record");
    DbRecord* a = nullptr;
    DbRecord* b = nullptr;
    DbRecord* c = nullptr;
    DbRecord* d = nullptr;
    EXPECT_EQ(DB_LockRecord(&a, db_, 1, 0, 0), nullptr);  // size 0
    EXPECT_EQ(a, nullptr);
    ASSERT_NE(DB_LockRecord(&a, db_, 0, 0, 0), nullptr);
    EXPECT_EQ(DB_LockRecord(&b, db_, 0, 0, 0), nullptr);  // the remembered locked record
    // Offset 6 and length 3 open a window on "rec" within "third record"; offsets in DB_Write and
    // DB_Fill then count from the window's start.
    const char* p = static_cast<const char*>(DB_LockRecord(&b, db_, 2, 6, 3));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p, 3), "rec");
    ASSERT_NE(DB_LockRecord(&c, db_, 2, 0, 0), nullptr);  // others any number of times
    // 6 + 7 = 13 runs past the 12 bytes of the record; the next call starts at 12, where no byte
    // is left.
    EXPECT_EQ(DB_LockRecord(&d, db_, 2, 6, 7), nullptr);  // window past the record's end
    EXPECT_EQ(DB_LockRecord(&d, db_, 2, 12, 0), nullptr);
    EXPECT_EQ(DB_LockRecord(&d, db_, 3, 0, 0), nullptr);
    // Writing through a window changes the file and the copy, and nothing past the window.
    ASSERT_EQ(DB_Write(b, 1, "XY", 2), 0);
    EXPECT_EQ(std::string(p, 3), "rXY");
    EXPECT_EQ(DB_Write(b, 2, "XY", 2), errc::badParams);
    // Length 0 fills up to the end of the window.
    ASSERT_EQ(DB_Fill(b, 0, '-', 0), 0);
    EXPECT_EQ(std::string(p, 3), "---");
    EXPECT_EQ(DB_Fill(b, 1, '-', 5), errc::badParams);
    DB_ReleaseRecord(&b);
    DB_ReleaseRecord(&c);
    EXPECT_EQ(DB_WriteRecordAt(db_, 3, 0, 1, "x"), dberr::lockFailed);
    DB_ReleaseRecord(&a);
    EXPECT_EQ(db_->lockedRecord, -1);
    EXPECT_EQ(Records(), (std::vector<std::string>{"first", "", "third ---ord"}));
    // An insert forgets the locked record (indexes shift).
    ASSERT_NE(DB_LockRecord(&a, db_, 0, 0, 0), nullptr);
    Append("x");
    EXPECT_EQ(db_->lockedRecord, -1);
    // The handle still has to be released after the database has forgotten the lock, or the block
    // count below would be too high.
    DB_ReleaseRecord(&a);
    EXPECT_EQ(MEM_LiveCount(), baseline_ + 1);  // only the open file
}

// Rewriting bytes the file already holds writes nothing (no journal, no
// flush), so it succeeds even on a full disk; a real change still fails there
// and leaves the file as it was. A copy changed in place and passed back as
// the source is a real change.
TEST_F(RecordsTest, RewritingHeldBytesWritesNothing) {
    Open();
    Append("first");
    Append("second");
    uint32_t attributes = 0;
    ASSERT_EQ(DB_GetInfo(db_, nullptr, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    const std::vector<uint8_t> before = Bytes();
    // A full disk: writes, extensions and flushes fail; deletions still work.
    HOST_FaultSet(hostfault::all & ~hostfault::remove, 1, ENOSPC, true, false);
    EXPECT_EQ(DB_WriteRecordAt(db_, 1, 0, 6, "second"), 0);
    // "irs" is what "first" already holds from offset 1, so a partial write is compared too.
    EXPECT_EQ(DB_WriteRecordAt(db_, 0, 1, 3, "irs"), 0);
    EXPECT_EQ(DB_SetInfo(db_, 0, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // A count of 0 shows that none of the three calls reached a host operation set to fail, not
    // just that they returned 0.
    EXPECT_EQ(HOST_FaultCount(), 0);
    EXPECT_NE(DB_WriteRecordAt(db_, 1, 0, 6, "SECOND"), 0);
    const Tag other = TAG("othr");
    EXPECT_NE(DB_SetInfo(db_, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &other), 0);
    HOST_FaultClear();
    EXPECT_EQ(Bytes(), before);

    DbRecord* r = nullptr;
    char* p = static_cast<char*>(DB_LockRecord(&r, db_, 0, 0, 0));
    ASSERT_NE(p, nullptr);
    // p points at the locked copy itself, so comparing the source with that copy would find no
    // difference. The write must still reach the file.
    p[0] = 'F';
    ASSERT_EQ(DB_Write(r, 0, p, 5), 0);
    DB_ReleaseRecord(&r);
    ASSERT_EQ(DB_SetInfo(db_, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &other), 0);
    EXPECT_EQ(Records(), (std::vector<std::string>{"First", "second"}));
    Tag creator = 0;
    ASSERT_EQ(DB_GetInfo(db_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &creator), 0);
    EXPECT_EQ(creator, other);
}

TEST_F(RecordsTest, OperationsKeepTheCallersFilePosition) {
    Open();
    Append("aaaa");
    // The position is set after the first append, and the calls below each have to put it back.
    FIO_Seek(db_, 5, 0);
    Append("bb");
    DB_NumRecords(db_);
    DB_RecordSize(db_, 1);
    DB_ResizeRecord(db_, 0, 8, nullptr);
    DB_RemoveRecords(db_, 1, 1, nullptr);
    EXPECT_EQ(FIO_Tell(db_), 5);
}

TEST_F(RecordsTest, ResourceDatabasesUseTenByteEntries) {
    Open("Res.prc");
    ASSERT_EQ(DB_InsertRecords(db_, 0, 0, 0, nullptr), 0);
    FIO_Close(&db_);
    auto b = ReadHostFile(Prog(name_));
    // Set while the list is empty, so no 8-byte entry is left to be read as a 10-byte one.
    b[33] = 0x01;
    WriteHostFile(Prog(name_), b);
    Open("Res.prc");
    Append("resource one");
    Append("two");
    EXPECT_EQ(db_->pdbKind, 2);
    auto bytes = Bytes();
    // Entries: type 0, id 0, offset; data after the 20 bytes of entries and the filler.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 78, bytes.begin() + 98),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 112}));
    EXPECT_EQ(Records(), (std::vector<std::string>{"resource one", "two"}));
}

}  // namespace
