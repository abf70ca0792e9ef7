/*
 * Runs resource lookup, tag translation, strings and caching against small archives built in
 * memory and written to a temporary file. An archive is data, then a directory of 16-byte entries,
 * then a 12-byte trailer, so tests damage one by patching bytes counted from its end. Open
 * replaces the archive that the file layer opened at its start; the last test uses that one
 * instead. Get copies a resource and releases it at once, so a test that needs one to stay held
 * calls RES_Get itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/resources/archive_builder.h"
#include "vrax/files/fileio.h"
#include "vrax/resources/resources.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"
#include "tests/shared/temp_folders.h"

namespace {

using namespace testarc;

// A started file layer (which opens this program's own archive) whose
// Documents volume lies in a fresh temporary folder.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("res"));
        base_ = folders_.Base();
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
    }
    // Each loop stops a module until it is no longer registered, so leftover starts or an archive
    // still open do not reach the next test. Memory was started first and is stopped last.
    void TearDown() override {
        while (MOD_Get<void>(modid::files)) FIO_Stop();
        while (MOD_Get<void>(RES_ModuleId)) RES_Close();
        while (MOD_Get<void>(modid::memory)) MEM_Stop();
        folders_.Remove();
    }
    void Open(const Bytes& archive) {
        path_ = WriteTemp(archive, "archive_test.bin");
        // Opening succeeds even for a file that holds no archive; RES_HasArchive tells the two
        // apart.
        ASSERT_EQ(RES_OpenFile(path_.c_str()), 0);
    }
    std::string Get(Tag type, uint32_t v) {
        void* h = nullptr;
        auto* p = static_cast<const char*>(RES_Get(&h, type, v));
        if (!p) return "<none>";
        // The text is copied by size while the resource is held, so zeros inside it are kept and
        // no pointer outlives the release.
        std::string s(p, RES_Size(h));
        RES_Release(&h);
        EXPECT_EQ(h, nullptr);
        return s;
    }
    std::string path_;
    testfs::TempUserFolders folders_;
    std::string base_;
};

// Leaves out the closing zero, unlike testarc::Text, so sizes equal the visible characters.
Bytes S(const char* s) { return Bytes(s, s + std::strlen(s)); }

// Rows of the tag table are type, tag, id. Two tags lead to form 21, and BMAP 10020 is in the
// directory twice: the later directory entry wins, but for a tag the first matching row does.
TEST_F(ArchiveTest, LookupsByIdAndTag) {
    Open(Build({
        {T("TTBL"), 1, TagTable({{T("FORM"), 0, 5}, {T("FORM"), T("Main"), 21}, {T("MBAR"), T("Main"), 22},
                                 {T("FORM"), T("Othr"), 21}})},
        {T("BMAP"), 10020, S("older")},
        {T("FORM"), 21, S("main form")},
        {T("BMAP"), 10020, S("newer")},
        {T("MBAR"), 22, S("bar")},
    }));
    ASSERT_TRUE(RES_HasArchive());

    struct Case { Tag type; uint32_t in, toId; } ids[] = {
        {T("FORM"), T("Main"), 21},
        {T("FORM"), 21, 21},
        {T("MBAR"), T("Main"), 22},
        {T("FORM"), T("Nope"), T("Nope")},   // unknown tag: unchanged
        {T("BMAP"), T("Main"), T("Main")},   // the tag belongs to other types
        {T("TTBL"), T("Main"), T("Main")},   // the table itself is never translated
        {T("FORM"), 65535, 65535},
    };
    for (const Case& c : ids) EXPECT_EQ(RES_TagToId(c.type, c.in), c.toId) << std::hex << c.in;

    EXPECT_EQ(RES_IdToTag(T("MBAR"), 22), T("Main"));
    EXPECT_EQ(RES_IdToTag(T("FORM"), 21), T("Main"));  // the first matching entry
    EXPECT_EQ(RES_IdToTag(T("FORM"), 5), 5u);         // tag 0 never matches
    EXPECT_EQ(RES_IdToTag(T("FORM"), 99), 99u);
    EXPECT_EQ(RES_IdToTag(T("TTBL"), 1), 1u);

    EXPECT_EQ(Get(T("BMAP"), 10020), "newer");
    EXPECT_EQ(Get(T("FORM"), T("Main")), "main form");
    EXPECT_EQ(Get(T("FORM"), T("Othr")), "main form");
    EXPECT_EQ(Get(T("FORM"), T("Nope")), "<none>");
    EXPECT_EQ(Get(T("MBAR"), 23), "<none>");
}

TEST_F(ArchiveTest, LaterTagTableHidesEarlierOne) {
    Open(Build({
        {T("TTBL"), 1, TagTable({{T("BMAP"), T("chk0"), 10010}, {T("FORM"), T("Main"), 9}})},
        {T("TTBL"), 1, TagTable({{T("FORM"), T("Main"), 21}})},
    }));
    EXPECT_EQ(RES_TagToId(T("FORM"), T("Main")), 21u);
    // The later table replaces the earlier one as a whole. A tag found only in the earlier table
    // is not translated.
    EXPECT_EQ(RES_TagToId(T("BMAP"), T("chk0")), T("chk0"));
}

TEST_F(ArchiveTest, DamagedArchivesAreRefusedOrSkipped) {
    struct Case {
        const char* what;
        Bytes file;
        bool archive;
        std::string bmap;  // what RES_Get(BMAP, 7) gives
    };
    Bytes good = Build({{T("BMAP"), 7, S("abc")}});
    Bytes notTres = good;
    // The trailer is the last 12 bytes: mark, directory offset and directory size, four bytes
    // each. This is the first letter of the mark.
    notTres[notTres.size() - 12] = 'X';
    Bytes dirPastEnd = good;
    // The lowest byte of the offset turns 103 into 255, while the file has 131 bytes.
    dirPastEnd[dirPastEnd.size() - 5] = 0xFF;  // directory offset far away
    Bytes ragged = good;
    // The size becomes 23, which still holds one whole entry of 16 bytes.
    ragged[ragged.size() - 1] = 16 + 7;  // size not a multiple of 16: rounded down
    Case cases[] = {
        {"intact", good, true, "abc"},
        {"no TRES", notTres, false, "<none>"},
        {"shorter than a trailer", Bytes{'T', 'R', 'E', 'S'}, false, "<none>"},
        {"empty file", Bytes{}, false, "<none>"},
        {"directory past the end", dirPastEnd, false, "<none>"},
        {"ragged directory size", ragged, true, "abc"},
        {"entry past the file", Build({{T("BMAP"), 7, S("abc"), -1, 1 << 20}}), true, "<none>"},
        {"entry offset past the file", Build({{T("BMAP"), 7, S("abc"), 0xFFFFFFF0, 3}}), true, "<none>"},
        // A damaged later entry falls back to the earlier one.
        {"damaged later entry", Build({{T("BMAP"), 7, S("old")}, {T("BMAP"), 7, S("new"), 0x7FFFFFFF, 3}}),
         true, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.file);
        EXPECT_EQ(RES_HasArchive(), c.archive);
        EXPECT_EQ(Get(T("BMAP"), 7), c.bmap);
        // The cases share one file name and one resource id, so each archive is closed before the
        // next is opened.
        RES_Close();
    }
}

TEST_F(ArchiveTest, DamagedTagTablesAndStringsStayInBounds) {
    Bytes table = TagTable({{T("FORM"), T("Main"), 21}});
    // The table's size goes from 12 to 240 bytes, which is 20 rows where only one is present. That
    // one must still be found.
    table[7] = 0xF0;  // claims far more entries than it holds
    Bytes shortTable = {'T', 'T', 'B', 'L'};
    Open(Build({{T("TTBL"), 1, table}, {T("tSTR"), 5, S("unterminated")}, {T("tSTR"), 6, S("")}}));
    EXPECT_EQ(RES_TagToId(T("FORM"), T("Main")), 21u);
    char buf[40];
    EXPECT_EQ(RES_GetString(buf, sizeof buf, 5), 12);
    EXPECT_STREQ(buf, "unterminated");
    // A buffer of 5 takes four characters and the closing zero.
    EXPECT_EQ(RES_GetString(buf, 5, 5), 4);
    EXPECT_STREQ(buf, "unte");
    EXPECT_EQ(RES_GetString(buf, sizeof buf, 6), 0);
    // A string that does not exist gives 0 and leaves the buffer alone, so a caller can put a
    // default there beforehand.
    std::strcpy(buf, "keep");
    EXPECT_EQ(RES_GetString(buf, sizeof buf, 77), 0);
    EXPECT_STREQ(buf, "keep");
    RES_Close();
    Open(Build({{T("TTBL"), 1, shortTable}}));
    EXPECT_EQ(RES_TagToId(T("FORM"), T("Main")), T("Main"));
}

TEST_F(ArchiveTest, FormatStringUsesTheTextAsFormat) {
    Open(Build({{T("TTBL"), 1, TagTable({{T("tSTR"), T("ents"), 40}})}, {T("tSTR"), 40, Text("(Entry %hd/%hd)")}}));
    char buf[40];
    EXPECT_EQ(RES_FormatString(buf, 39, T("ents"), 3, 12), 12);
    EXPECT_STREQ(buf, "(Entry 3/12)");
    // The limit counts characters without the closing zero, so 5 gives five of them. RES_GetString
    // above counts the zero in its size.
    EXPECT_EQ(RES_FormatString(buf, 5, 40, 3, 12), 5);
    EXPECT_STREQ(buf, "(Entr");
    EXPECT_EQ(RES_FormatString(buf, 39, 41, 3), 0);
}

TEST_F(ArchiveTest, CacheKeepsRecentResourcesWithinBudget) {
    const Bytes big(30000, 'x');
    Open(Build({{T("DATA"), 1, big}, {T("DATA"), 2, big}, {T("DATA"), 3, big}, {T("DATA"), 4, Bytes(40000, 'y')}}));
    void* a = nullptr;
    // Resource 1 is the oldest but is held, so it must outlast both evictions below.
    ASSERT_NE(RES_Get(&a, T("DATA"), 1), nullptr);  // held throughout
    EXPECT_EQ(Get(T("DATA"), 2).size(), 30000u);
    EXPECT_EQ(Get(T("DATA"), 3).size(), 30000u);
    // 90,000 bytes: the least recently used resource that nobody holds goes.
    EXPECT_TRUE(RES_IsCached(T("DATA"), 1));
    EXPECT_FALSE(RES_IsCached(T("DATA"), 2));
    EXPECT_TRUE(RES_IsCached(T("DATA"), 3));
    // The newest resource stays even when the budget cannot be met.
    EXPECT_EQ(Get(T("DATA"), 4).size(), 40000u);
    EXPECT_TRUE(RES_IsCached(T("DATA"), 1));
    // Adding 40,000 bytes makes 100,000. Resource 3 is the only one neither held nor newest, so it
    // goes and 70,000 remain.
    EXPECT_FALSE(RES_IsCached(T("DATA"), 3));
    EXPECT_TRUE(RES_IsCached(T("DATA"), 4));
    ResCacheInfo info;
    RES_CacheInfo(&info);
    EXPECT_EQ(info.count, 2u);
    EXPECT_EQ(info.totalBytes, 70000u);
    RES_Release(&a);
    EXPECT_EQ(a, nullptr);
    RES_Release(&a);  // null handle: accepted
}

TEST_F(ArchiveTest, CachedResourceIsNotReadAgain) {
    Open(Build({{T("tSTR"), 3, S("first")}}));
    EXPECT_EQ(Get(T("tSTR"), 3), "first");
    // Change the bytes on disk: the cached copy is delivered.
    Bytes changed = Build({{T("tSTR"), 3, S("other")}});
    // The new text is as long as the old one, so the directory still fits and a second read would
    // deliver "other".
    WriteTemp(changed, "archive_test.bin");
    EXPECT_EQ(Get(T("tSTR"), 3), "first");
}

TEST_F(ArchiveTest, LooseFileFallbackWithoutArchive) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(base_) / "Docs" / "work" / "bin" / "bin.eng";
    fs::create_directories(dir);
    {
        // The file name is the type followed by the id in four hexadecimal digits: 21 is 0015.
        FILE* f = std::fopen((dir / "FORM0015.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("loose form", f);
        std::fclose(f);
    }
    ASSERT_EQ(VOL_SetCurrentDir(0, "work"), 0);
    Open(Bytes(40, 0));  // no archive
    EXPECT_FALSE(RES_HasArchive());
    void* h = nullptr;
    auto* p = static_cast<const char*>(RES_Get(&h, T("FORM"), 21));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p, RES_Size(h)), "loose form");
    // A zero follows the data and is not part of the size, so the content can be used as a C
    // string.
    EXPECT_EQ(p[RES_Size(h)], 0);
    RES_Release(&h);
    EXPECT_EQ(Get(T("FORM"), 22), "<none>");
    // Without an archive there is no tag table, so the tag is not turned into 21 and the file is
    // not found.
    EXPECT_EQ(Get(T("FORM"), T("Main")), "<none>");
    // Outside the current folder the file is not found.
    ASSERT_EQ(VOL_SetCurrentDir(0, ""), 0);
    EXPECT_EQ(Get(T("FORM"), 21), "<none>");
}

// The archive appended to this test program is the program's real one.
// The file layer's start opened it.
TEST_F(ArchiveTest, ProgramArchiveHasFrameworkAndApplicationResources) {
    ASSERT_TRUE(RES_HasArchive());
    EXPECT_EQ(RES_TagToId(T("FORM"), T("Main")), 21u);
    EXPECT_EQ(RES_IdToTag(T("MBAR"), 22), T("Main"));
    char name[51];
    EXPECT_EQ(RES_GetString(name, sizeof name, T("NAME")), 8);
    EXPECT_STREQ(name, "Brisquel");
    for (uint32_t id : {10004u, 10005u, 10006u, 10007u, 10010u, 10011u, 10020u, 10021u, 10022u, 10023u})
        EXPECT_EQ(Get(T("BMAP"), id).substr(0, 4), "BMAP") << id;
    for (uint32_t id : {10000u, 10001u}) {
        std::string w = Get(T("WAVE"), id);
        // 44 bytes is the usual length of a WAVE header; the four size bytes after RIFF are not
        // compared.
        ASSERT_GE(w.size(), 44u);
        EXPECT_EQ(w.substr(0, 4), "RIFF");
        EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    }
    // The length of 5 takes in the zero after the four characters, which is part of the resource.
    EXPECT_EQ(Get(T("tver"), 1), std::string("1.26", 5));
}

}  // namespace
