/*
 * Checks how the database header is written, read back and recognised. The tests that write go
 * through DB_SetInfo or an insert on the fixture's open file, then compare the raw bytes or ask
 * DB_GetInfo for the same fields. Attribute words differ between file and framework, so their
 * conversion is also tested alone, in both directions. The last tests prepare files on the host
 * and check which of them count as databases, and that a file of unknown kind is left as it was.
 */
#include <cstring>

#include "pdb_fixture.h"

namespace {

using HeaderTest = PdbTest;

TEST_F(HeaderTest, SettingTypeAndCreatorOfAnEmptyFileWritesTheNewHeader) {
    Open("Diet_Items.PDB");
    Tag type = TAG("Food"), creator = TAG("Brsq");
    // Only type and creator are given. The null arguments leave the other fields at their defaults
    // for a new header, with the name taken from the file name.
    ASSERT_EQ(DB_SetInfo(db_, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type, &creator), 0);
    EXPECT_EQ(Bytes(), NewHeader("Diet_Items", "Food", "Brsq"));
    EXPECT_EQ(DB_NumRecords(db_), 0);

    Tag kind = 0, gotType = 0, gotCreator = 0;
    char name[32];
    uint32_t attr = 0, created = 0, modified = 0, backup = 0;
    // Starts at 9 so that the expected version 0 must have been written by the call.
    uint16_t version = 9;
    ASSERT_EQ(DB_GetInfo(db_, &kind, name, &attr, &version, &modified, &created, &backup, &gotType, &gotCreator), 0);
    EXPECT_EQ(kind, DB_KindPalm);
    EXPECT_STREQ(name, "Diet_Items");
    EXPECT_EQ(attr, dbattr::backup);
    EXPECT_EQ(version, 0);
    EXPECT_EQ(created, DB_NewDate);
    EXPECT_EQ(modified, DB_NewDate);
    EXPECT_EQ(backup, DB_NewDate);
    EXPECT_EQ(gotType, type);
    EXPECT_EQ(gotCreator, creator);
}

TEST_F(HeaderTest, NewHeaderNameDropsPdbExtensionAndKeeps31Characters) {
    struct Case {
        const char* file;
        std::string name;
    };
    // The extension is dropped whatever its letter case, but only .pdb: x.prc keeps its own. The
    // long name is 26 + 5 = 31 characters without the extension, which exactly reaches the limit.
    const Case cases[] = {
        {"x.pdb", "x"}, {"Mixed.PdB", "Mixed"}, {"x.prc", "x.prc"}, {"NoExtension", "NoExtension"},
        {"abcdefghijklmnopqrstuvwxyz01234.pdb", "abcdefghijklmnopqrstuvwxyz01234"},
    };
    for (const Case& c : cases) {
        Open(c.file);
        // Inserting zero records is enough to create the header: 80 bytes, the 78 before the list
        // and two more.
        ASSERT_EQ(DB_InsertRecords(db_, 0, 0, 0, nullptr), 0);
        auto bytes = Bytes();
        ASSERT_EQ(bytes.size(), 80u) << c.file;
        std::string stored(reinterpret_cast<const char*>(bytes.data()), strnlen(reinterpret_cast<const char*>(bytes.data()), 32));
        EXPECT_EQ(stored, c.name.substr(0, 31)) << c.file;
        FIO_Close(&db_);
        FIO_Delete(0, "!", c.file);
    }
}

TEST_F(HeaderTest, SetInfoWritesGivenFieldsAndKeepsTheResourceBit) {
    Open("Info.pdb");
    ASSERT_EQ(DB_InsertRecords(db_, 0, 0, 0, nullptr), 0);
    uint16_t version = 0x0102;
    uint32_t created = 0x01020304, modified = 0x05060708, backup = 0x090A0B0C;
    // The call takes the modified date before the created one, while the file stores created
    // first. The byte values run from 1 to 12 across the three dates, so a swap would show in the
    // comparison below.
    ASSERT_EQ(DB_SetInfo(db_, 0, "Renamed", nullptr, &version, &modified, &created, &backup, nullptr, nullptr), 0);
    auto b = Bytes();
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data()), "Renamed");
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 34, b.begin() + 48),
              (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // A 40-character name fills the 32-byte field without a NUL and goes no further.
    std::string longName(40, 'N');
    ASSERT_EQ(DB_SetInfo(db_, 0, longName.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    b = Bytes();
    EXPECT_EQ(std::string(b.begin(), b.begin() + 32), std::string(32, 'N'));
    // Byte 32 is the first attribute byte, right behind the name field, so it would be the first
    // one hit by an overrun.
    EXPECT_EQ(b[32], 0x00);

    // Header attributes 0x0001 (resource) plus framework 0x0002 (backup) give 0x0009;
    // the high file bits survive too.
    b[32] = 0xF0;
    b[33] = 0x01;
    FIO_Close(&db_);
    WriteHostFile(Prog("Info.pdb"), b);
    Open("Info.pdb");
    uint32_t attr = dbattr::backup;
    ASSERT_EQ(DB_SetInfo(db_, 0, nullptr, &attr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    b = Bytes();
    EXPECT_EQ(b[32], 0xF0);
    EXPECT_EQ(b[33], 0x09);
    uint32_t got = 0;
    DB_GetInfo(db_, nullptr, nullptr, &got, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The caller passed only the backup bit. The resource bit comes back from the file, and the
    // high bits 0xF000 have no framework counterpart, so they do not appear.
    EXPECT_EQ(got, dbattr::backup | dbattr::resource);
}

TEST_F(HeaderTest, AttributeConversionTable) {
    struct Case {
        uint16_t file;
        uint32_t framework;
    };
    const Case cases[] = {
        {0x0002, 0x0001}, {0x0004, 0x8000}, {0x0008, 0x0002}, {0x0010, 0x4000},
        {0x0020, 0x0004}, {0x0040, 0x0008}, {0x0080, 0x0080}, {0x0100, 0x0040},
        {0x0200, 0x2000}, {0x0400, 0x0100}, {0x0800, 0x0200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DB_AttrFromFile(c.file), c.framework) << std::hex << c.file;
        // The second argument is the attribute word already in the file; 0 means there is nothing
        // to keep.
        EXPECT_EQ(DB_AttrToFile(c.framework, 0), c.file) << std::hex << c.file;
    }
    EXPECT_EQ(DB_AttrFromFile(0x0001), dbattr::resource);
    EXPECT_EQ(DB_AttrFromFile(0xF000), 0u);
    // The resource bit is never written, nor are framework bits without a file bit.
    EXPECT_EQ(DB_AttrToFile(0x0010 | 0x0020 | 0x0400 | 0x0800 | 0x1000, 0), 0);
    // The eleven bits in the table add up to 0x0FFE. They are cleared when the framework value
    // lacks them, so of 0xFFFF only 0xF001 stays.
    EXPECT_EQ(DB_AttrToFile(0, 0xFFFF), 0xF001);
}

TEST_F(HeaderTest, FileKindByContentAndName) {
    auto header = NewHeader("Kind", "Data", "Brsq");
    auto zeroCreator = NewHeader("Kind", "Data", "\0\0\0\0");
    auto nextList = header;
    // Byte 75 is the low byte of the header's next-list field, which is normally zero.
    nextList[75] = 1;
    auto riff = std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    auto shortFile = header;
    // One byte less than an empty database has.
    shortFile.resize(79);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Tag kind;
    };
    // The name decides how strict the check is. With a database extension, in any letter case, a
    // zero creator or a nonzero next list is accepted; without an extension either one rules the
    // file out. With .txt even a good header is refused. The wave file is recognised with only 12
    // bytes.
    const Case cases[] = {
        {"a.pdb", header, DB_KindPalm},   {"a.PRC", header, DB_KindPalm},
        {"a.pDc", zeroCreator, DB_KindPalm}, {"a.prb", nextList, DB_KindPalm},
        {"a.txt", header, 0},             {"plain", header, DB_KindPalm},
        {"plain", zeroCreator, 0},        {"plain", nextList, 0},
        {"a.pdb", shortFile, 0},          {"sound.wav", riff, DB_KindRiff},
        {"a.pdb", {}, 0},
    };
    for (const Case& c : cases) {
        FIO_Close(&db_);
        WriteHostFile(Prog(c.name), c.bytes);
        Open(c.name);
        // The kind check has to put the file position back, even in the empty file, where 3 lies
        // past the end.
        FIO_Seek(db_, 3, 0);
        EXPECT_EQ(DB_FileKind(db_), c.kind) << c.name << " " << c.bytes.size();
        EXPECT_EQ(FIO_Tell(db_), 3);
    }
}

TEST_F(HeaderTest, GetInfoOnWaveAndUnknownFiles) {
    // The four bytes after RIFF are a length that does not match this 16-byte file; it is
    // recognised all the same.
    WriteHostFile(Prog("beep.wav"), {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Open("beep.wav");
    Tag kind = 0, type = 0, creator = 0;
    uint32_t attr = 5;
    char name[32] = "junk";
    ASSERT_EQ(DB_GetInfo(db_, &kind, name, &attr, nullptr, nullptr, nullptr, nullptr, &type, &creator), 0);
    EXPECT_EQ(kind, DB_KindRiff);
    EXPECT_EQ(type, TAG("WAVE"));
    // The type is the tag at byte 8 of the file, but the creator is a fixed tag in mixed case, not
    // the file's own RIFF.
    EXPECT_EQ(creator, TAG("Riff"));
    EXPECT_EQ(attr, 0u);
    EXPECT_STREQ(name, "");

    WriteHostFile(Prog("notes.txt"), std::vector<uint8_t>(100, 'x'));
    Open("notes.txt");
    // The variables still hold the wave file's values, so the zeros below show that the call
    // clears them. An unknown kind is not an error for reading, only for DB_SetInfo.
    ASSERT_EQ(DB_GetInfo(db_, &kind, name, &attr, nullptr, nullptr, nullptr, nullptr, &type, &creator), 0);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(creator, 0u);
    Tag t = TAG("Data");
    EXPECT_EQ(DB_SetInfo(db_, 0, "x", nullptr, nullptr, nullptr, nullptr, nullptr, &t, nullptr), dberr::notPdb);
    EXPECT_EQ(Bytes(), std::vector<uint8_t>(100, 'x'));
}

}  // namespace
