// Interoperability with an independent PDB implementation (Palm::PDB in Perl):
// it reads what the engine writes, and the engine reads what it writes.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "pdb_fixture.h"
#include "tests/shared/command_output.h"

namespace {

const std::string kScript = std::string(BRISQUEL_SOURCE_DIR) + "/tests/pdb/palm_pdb.pl";

// Perl loads both modules and runs the trivial program "1", so the exit status is zero only when
// perl and both modules are present.
bool PalmPdbAvailable() {
    return std::system("perl -MPalm::PDB -MPalm::Raw -e 1 >/dev/null 2>&1") == 0;
}

// Runs the script: its standard output in `out`; false when it fails.
bool RunScript(const std::string& args, std::string* out) {
    // The arguments go into the shell command as they are, so callers put the quotes around paths
    // themselves. Error output is discarded.
    bool ok = false;
    *out = testshell::Output("perl '" + kScript + "' " + args + " 2>/dev/null", &ok);
    return ok;
}

// Gives two lower-case digits per byte, the form in which the script prints data: "!!" becomes
// 2121.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    // The unsigned type matters: where char is signed, 0xFF would shift to -1 and index before the
    // digits.
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

class InteropTest : public PdbTest {
protected:
    void SetUp() override {
        PdbTest::SetUp();
        // A skip in SetUp keeps the test body from running, so a machine without the module
        // reports skipped tests and not failures.
        if (!PalmPdbAvailable()) GTEST_SKIP() << "perl with Palm::PDB (libpalm-pdb-perl) is not installed";
    }
    // The script opens the file in a process of its own, so each test closes db_ before calling
    // this. A failed run is recorded as a test failure, but the output is still returned.
    std::string Dump(const std::string& name) {
        std::string out;
        EXPECT_TRUE(RunScript("dump '" + Prog(name) + "'", &out)) << out;
        return out;
    }
};

TEST_F(InteropTest, PalmPdbReadsOurRecordDatabase) {
    Open("Brisquel_Interop.PDB");
    Tag type = TAG("Data"), creator = TAG("Brsq");
    uint32_t attr = dbattr::backup | dbattr::hidden;
    uint16_t version = 2;
    ASSERT_EQ(DB_SetInfo(db_, 0, "Brisquel Interop", &attr, &version, nullptr, nullptr, nullptr, &type, &creator), 0);
    std::string all;
    // A record with every byte value, zero and newline included, shows that the data is carried as
    // binary and not as text.
    for (int i = 0; i < 256; ++i) all += char(i);
    std::vector<std::string> records = {"zulu", "alpha", all, std::string(1000, 'q'), "mike", "delta"};
    for (auto& r : records) Append(r);
    // Structural changes on the way: a removal, a resize and a sort.
    ASSERT_EQ(DB_RemoveRecords(db_, 4, 1, nullptr), 0);
    // The expected list repeats each change made to the database; index 4 is "mike".
    records.erase(records.begin() + 4);
    ASSERT_EQ(DB_ResizeRecord(db_, 0, 6, nullptr), 0);
    // Growing "zulu" from 4 to 6 bytes leaves two bytes with no defined content, so they are
    // written before anything is compared.
    ASSERT_EQ(DB_WriteRecordAt(db_, 0, 4, 2, "!!"), 0);
    records[0] = std::string("zulu!!");
    DB_Sort(db_, [](const void* a, const void* b, uint32_t) {
        return int16_t(*static_cast<const uint8_t*>(a) - *static_cast<const uint8_t*>(b));
    }, 0);
    // First bytes are compared unsigned, as in the database sort. They all differ, so ties play no
    // part: the order becomes the 256-byte record (0x00), "alpha", "delta", the run of q,
    // "zulu!!".
    std::stable_sort(records.begin(), records.end(), [](const std::string& a, const std::string& b) {
        return uint8_t(a[0]) < uint8_t(b[0]);
    });
    FIO_Close(&db_);

    std::ostringstream expected;
    expected << "name=Brisquel Interop\nattributes=Backup,Hidden\nversion=2\ntype=Data\ncreator=Brsq\n"
             << "records=" << records.size() << "\n";
    for (auto& r : records) expected << "record category=0 id=0 attributes= data=" << Hex(r) << "\n";
    EXPECT_EQ(Dump("Brisquel_Interop.PDB"), expected.str());
}

TEST_F(InteropTest, PalmPdbReadsOurEmptyDatabaseAndNewHeader) {
    Open("Brisquel_Goals.PDB");
    Tag type = TAG("Goal");
    // Only the type is set. The name, the backup attribute, version 0 and the creator expected
    // below are what the new header already held.
    ASSERT_EQ(DB_SetInfo(db_, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type, nullptr), 0);
    FIO_Close(&db_);
    EXPECT_EQ(Dump("Brisquel_Goals.PDB"),
              "name=Brisquel_Goals\nattributes=Backup\nversion=0\ntype=Goal\ncreator=Brsq\nrecords=0\n");
}

TEST_F(InteropTest, WeReadPalmPdbRecordDatabasesAndKeepThemReadable) {
    std::string out;
    ASSERT_TRUE(RunScript("records '" + Prog("perl.pdb") + "'", &out));
    Open("perl.pdb");
    Tag kind = 0, type = 0, creator = 0;
    char name[32];
    uint32_t attr = 0;
    uint16_t version = 0;
    ASSERT_EQ(DB_GetInfo(db_, &kind, name, &attr, &version, nullptr, nullptr, nullptr, &type, &creator), 0);
    EXPECT_EQ(kind, DB_KindPalm);
    EXPECT_STREQ(name, "PerlRecords");
    EXPECT_EQ(attr, dbattr::backup | dbattr::hidden);
    EXPECT_EQ(version, 3);
    EXPECT_EQ(type, TAG("Test"));
    EXPECT_EQ(creator, TAG("Perl"));
    // Reading the header information leaves pdbKind at 0; it is 1 once the records have been read,
    // and 2 for the resource database in the next test.
    EXPECT_EQ(db_->pdbKind, 0);
    // The explicit length 4 is needed because the literal starts with a zero byte, which would
    // otherwise end the string at once.
    std::vector<std::string> expected = {"first record", "", std::string("\x00\x01\x02\xFF", 4), std::string(300, 'x')};
    EXPECT_EQ(Records(), expected);
    EXPECT_EQ(db_->pdbKind, 1);
    for (int16_t i = 0; i < 4; ++i) {
        uint32_t flags = 0;
        uint16_t category = 0;
        DB_GetRecordAttr(db_, i, &flags, &category);
        EXPECT_EQ(category, i + 1);
        EXPECT_EQ(flags, i == 2 ? 0x02u : 0u);
    }
    EXPECT_EQ(DB_CheckList(db_), 0);

    // Insert before everything and remove one: the application-info block moves
    // with the list and its offset follows it.
    ASSERT_EQ(DB_InsertRecords(db_, 0, 3, 1, nullptr), 0);
    ASSERT_EQ(DB_WriteRecordAt(db_, 0, 0, 3, "new"), 0);
    // After the insertion index 2 is the former record 1, the empty one of category 2. The count
    // stays at 4 + 1 - 1 = 4.
    ASSERT_EQ(DB_RemoveRecords(db_, 2, 1, nullptr), 0);
    FIO_Close(&db_);
    std::string dump = Dump("perl.pdb");
    std::ostringstream want;
    want << "name=PerlRecords\nattributes=Backup,Hidden\nversion=3\ntype=Test\ncreator=Perl\n"
         << "appinfo=" << Hex("APPLICATION-INFO") << "\nrecords=4\n"
         << "record category=0 id=0 attributes= data=" << Hex("new") << "\n";
    // Only the beginning is compared in full, up to the inserted record; the records from the
    // script are then searched for by category, attribute and data.
    EXPECT_EQ(dump.substr(0, want.str().size()), want.str());
    EXPECT_NE(dump.find("category=1 id="), std::string::npos);
    EXPECT_EQ(dump.find("category=2 id="), std::string::npos);
    EXPECT_NE(dump.find("attributes=Secret data=000102ff"), std::string::npos);
    EXPECT_NE(dump.find("data=" + Hex(std::string(300, 'x'))), std::string::npos);
}

TEST_F(InteropTest, WeReadPalmPdbResourceDatabases) {
    std::string out;
    ASSERT_TRUE(RunScript("resources '" + Prog("perl.prc") + "'", &out));
    Open("perl.prc");
    uint32_t attr = 0;
    Tag type = 0;
    DB_GetInfo(db_, nullptr, nullptr, &attr, nullptr, nullptr, nullptr, nullptr, &type, nullptr);
    EXPECT_EQ(attr, dbattr::resource);
    EXPECT_EQ(type, TAG("Rsrc"));
    EXPECT_EQ(Records(), (std::vector<std::string>{"Hello", "\x10\x20\x30", std::string(70, 'z')}));
    EXPECT_EQ(db_->pdbKind, 2);
    // Resource entries: type and id before the offset.
    const char* types[] = {"tSTR", "Tbmp", "code"};
    const uint16_t ids[] = {1000, 2001, 1};
    for (int16_t i = 0; i < 3; ++i) {
        int32_t entry = 0;
        DB_RecordBounds(db_, i, nullptr, nullptr, &entry, nullptr);
        // Resource entries take 10 bytes against 8 in a record database, so the three start at 78,
        // 88 and 98.
        EXPECT_EQ(entry, 78 + 10 * i);
        uint8_t e[6];
        FIO_Seek(db_, entry, 0);
        ASSERT_EQ(FIO_Read(db_, e, 6), 6);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(e), 4), types[i]);
        // The id is stored high byte first: 2001 is 0x07 then 0xD1.
        EXPECT_EQ((e[4] << 8) | e[5], ids[i]);
    }
    // A record written by the engine stays readable by Palm::PDB.
    ASSERT_EQ(DB_WriteRecordAt(db_, 0, 0, 5, "HELLO"), 0);
    // Growing this record from 3 to 5 bytes affects the "code" resource stored after it, whose 70
    // bytes are checked at the end.
    ASSERT_EQ(DB_ResizeRecord(db_, 1, 5, nullptr), 0);
    FIO_Close(&db_);
    std::string dump = Dump("perl.prc");
    EXPECT_NE(dump.find("resource type=tSTR id=1000 data=" + Hex("HELLO")), std::string::npos) << dump;
    // The grown part of a resized record is not initialised; only its first bytes are known.
    EXPECT_NE(dump.find("resource type=Tbmp id=2001 data=102030"), std::string::npos) << dump;
    // A line ending right after 102030 would mean the record still had its old three bytes.
    EXPECT_EQ(dump.find("resource type=Tbmp id=2001 data=102030\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("resource type=code id=1 data=" + Hex(std::string(70, 'z'))), std::string::npos) << dump;
}

}  // namespace
