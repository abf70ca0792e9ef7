/*
 * Runs the resource compiler as a separate program on small source texts and checks the bytes of
 * the archive it writes. The fixture turns each source text into a layer file, compiles them in
 * order, then follows the archive's trailer to its directory and copies every resource out, so a
 * test looks one up by type and id and compares it with bytes worked out by hand. Forms, alerts,
 * menu bars, bitmaps, sounds and tag tables each have their layout pinned this way. Sources that
 * break a rule need only give a nonzero exit status.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Numbers in the archive are big-endian. Each high byte is widened before its shift, since a byte
// promoted to int could overflow when moved up by 24. The caller must keep at + 3 inside the
// buffer.
uint32_t Be32(const Bytes& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
uint16_t Be16(const Bytes& b, size_t at) { return uint16_t((b[at] << 8) | b[at + 1]); }
// Takes exactly n bytes, zeros included, so four-character tags can be compared without a
// terminator.
std::string Str(const Bytes& b, size_t at, size_t n) { return std::string(b.begin() + long(at), b.begin() + long(at + n)); }

// One directory entry with its own copy of the data, so it doesn't depend on the archive buffer.
struct Res {
    std::string type;
    uint32_t id;
    Bytes data;
};

// Compiles `layers` (source texts, one layer each) and returns the archive's
// resources in directory order, or fails the test.
class Compiler : public ::testing::Test {
protected:
    // Returns the status of std::system, which the tests compare only with zero. Every call
    // replaces both archive and res. After a failed run res is empty, so Find gives null.
    int Compile(const std::vector<std::string>& layers) {
        // Tests run in parallel processes: one folder per process.
        fs::path dir = fs::path(::testing::TempDir()) / ("rescomp_test_" + std::to_string(getpid()));
        // Clearing the folder keeps an out.res of an earlier call from being read as the result of
        // a run that wrote none.
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string cmd = std::string(RESCOMP_PATH) + " -o " + (dir / "out.res").string();
        for (size_t i = 0; i < layers.size(); ++i) {
            fs::path f = dir / ("layer" + std::to_string(i) + ".rsrc");
            // The temporary stream closes at the end of this statement, so the layer is fully on
            // disk before the compiler starts. The order of the names on the command line is the
            // order of the layers.
            std::ofstream(f) << layers[i];
            cmd += " " + f.string();
        }
        cmd += " 2>" + (dir / "err.txt").string();
        int rc = std::system(cmd.c_str());
        std::ifstream in(dir / "out.res", std::ios::binary);
        archive = Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        res.clear();
        // The last 12 bytes are the trailer: "TRES", the directory's offset and its length in
        // bytes, not in entries. A shorter file has no trailer to read.
        if (rc == 0 && archive.size() >= 12) {
            size_t t = archive.size() - 12;
            EXPECT_EQ(Str(archive, t, 4), "TRES");
            uint32_t at = Be32(archive, t + 4), n = Be32(archive, t + 8);
            // Directory entries are 16 bytes: type, id, data offset and data size, four bytes
            // each. A length of 48 therefore means three resources.
            for (uint32_t e = at; e < at + n; e += 16) {
                uint32_t off = Be32(archive, e + 8), size = Be32(archive, e + 12);
                res.push_back({Str(archive, e, 4), Be32(archive, e + 4),
                               Bytes(archive.begin() + off, archive.begin() + off + size)});
            }
        }
        return rc;
    }
    // Doesn't stop at the first match: when layers repeat a type and id, the last one in directory
    // order is returned. The pointer goes into res, so it's dead after the next Compile.
    const Res* Find(const std::string& type, uint32_t id) {
        const Res* found = nullptr;
        for (const Res& r : res)
            if (r.type == type && r.id == id) found = &r;
        return found;
    }
    Bytes archive;
    std::vector<Res> res;
};

// Joins the parts without their terminating zeros; a test that expects a zero in the data has to
// append it itself.
Bytes Words(std::initializer_list<const char*> parts) {
    Bytes b;
    for (const char* p : parts) b.insert(b.end(), p, p + std::strlen(p));
    return b;
}

// Words and numbers each take four bytes in the stream, while chunks in braces add a length after
// their tag. The length leaves out the tag and the length field itself.
TEST_F(Compiler, FormIsATagStream) {
    ASSERT_EQ(Compile({R"(
        form Test 300 {
          Iden 300 Rect Auto Rgt@ 5 + Auto 0x10
          Modl Dflt OKAY
          TITL { "Hi" }
          BUTN { Tagg OKAY Text "&OK" }
          FEnd
        })"}),
              0);
    const Res* f = Find("FORM", 300);
    ASSERT_NE(f, nullptr);
    Bytes want = Words({"FORM"});
    // A number is "#_" followed by its value in two bytes: 300 is 0x012C, hence 01 2C.
    Bytes payload = Words({"Iden", "#_"});
    payload.insert(payload.end(), {0x01, 0x2C});
    for (const char* w : {"Rect", "Auto", "Rgt@"}) payload.insert(payload.end(), w, w + 4);
    payload.insert(payload.end(), {'#', '_', 0, 5});
    // A word shorter than four characters is filled up with underscores, so "+" becomes "+___".
    for (const char* w : {"+___", "Auto"}) payload.insert(payload.end(), w, w + 4);
    payload.insert(payload.end(), {'#', '_', 0, 0x10});
    for (const char* w : {"Modl", "Dflt", "OKAY", "TITL"}) payload.insert(payload.end(), w, w + 4);
    // A bare string gets the tag "Text" just as a written one does. "Hi" and its zero are 3 bytes,
    // padded to 4, which with the tag makes the chunk length 8.
    payload.insert(payload.end(), {0, 0, 0, 8, 'T', 'e', 'x', 't', 'H', 'i', 0, 0});
    for (const char* w : {"BUTN"}) payload.insert(payload.end(), w, w + 4);
    // Four units of four bytes make 16. "&OK" with its zero fills its unit exactly, so no padding
    // follows.
    payload.insert(payload.end(), {0, 0, 0, 16, 'T', 'a', 'g', 'g', 'O', 'K', 'A', 'Y', 'T', 'e', 'x', 't', '&', 'O', 'K', 0});
    for (const char* w : {"FEnd"}) payload.insert(payload.end(), w, w + 4);
    // The payload is 92 bytes here, so the upper two bytes of the four-byte length are zero.
    want.insert(want.end(), {0, 0, uint8_t(payload.size() >> 8), uint8_t(payload.size())});
    want.insert(want.end(), payload.begin(), payload.end());
    EXPECT_EQ(f->data, want);
    // The form's tag is in the tag table.
    const Res* t = Find("TTBL", 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Str(t->data, 0, 4), "TTBL");
    // The table's length counts bytes: one row of type, tag and id is 12.
    EXPECT_EQ(Be32(t->data, 4), 12u);
    EXPECT_EQ(Str(t->data, 8, 8), "FORMTest");
    EXPECT_EQ(Be32(t->data, 16), 300u);
}

TEST_F(Compiler, TextsAreCodePageAndPadded) {
    // The source is UTF-8, but the e with an acute accent must come out as the single byte 0xE9.
    // The doubled backslash hands the compiler its own \x80 escape, which must give that byte as
    // it is. The "-" in place of a tag means the alert has none.
    ASSERT_EQ(Compile({"alert - 5 { \"caf\xC3\xA9\" Text \"abc\" \"\\x80\" }"}), 0);
    const Res* a = Find("ALRT", 5);
    ASSERT_NE(a, nullptr);
    Bytes want = Words({"ALRT"});
    // The length 28 is 12 for the first text (tag, then 5 bytes with the zero padded to 8) and 8
    // for each of the other two.
    want.insert(want.end(), {0, 0, 0, 28});
    Bytes body = Words({"Text", "caf"});
    body.insert(body.end(), {0xE9, 0, 0, 0, 0});
    Bytes t2 = Words({"Text", "abc"});
    t2.push_back(0);
    body.insert(body.end(), t2.begin(), t2.end());
    Bytes t3 = Words({"Text"});
    t3.insert(t3.end(), {0x80, 0, 0, 0});
    body.insert(body.end(), t3.begin(), t3.end());
    want.insert(want.end(), body.begin(), body.end());
    EXPECT_EQ(a->data, want);
    EXPECT_EQ(Find("TTBL", 1), nullptr);  // no tags, no table
}

TEST_F(Compiler, MenuBarLayout) {
    ASSERT_EQ(Compile({R"(
        menubar Edit 40 {
          menu "Edit" { item UNDO 100 Z "Undo" separator item COPY 101 C "Copy" }
          menu "Go" { item HOME 200 "Home" }
        })"}),
              0);
    const Res* m = Find("MBAR", 40);
    ASSERT_NE(m, nullptr);
    const Bytes& b = m->data;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(b[size_t(i)], 0) << i;
    EXPECT_EQ(Be16(b, 20), 0xFFFF);
    EXPECT_EQ(Be32(b, 22), 0u);
    EXPECT_EQ(Be16(b, 26), 2);
    EXPECT_EQ(Be32(b, 28), 0u);
    // The header takes 32 bytes and each of the two menu records 34, so items start at 100. At 8
    // bytes an item, the three of "Edit" put the first of "Go" at 124. All offsets count from the
    // start of the resource.
    const size_t items = 32 + 2 * 34;
    struct Pull { size_t at; const char* title; uint16_t count; uint32_t first; } pulls[] = {
        {32, "Edit", 3, uint32_t(items)}, {66, "Go", 1, uint32_t(items + 24)}};
    for (const Pull& p : pulls) {
        EXPECT_EQ(Be32(b, p.at), 0u);
        EXPECT_EQ(Be32(b, p.at + 12), 0u);
        // Box widths are only required to be positive, not to have a fixed value; the titles'
        // positions are tied to them after the loop.
        EXPECT_GT(Be16(b, p.at + 8), 0);   // menu box width
        EXPECT_GT(Be16(b, p.at + 20), 0);  // title box width
        EXPECT_STREQ(reinterpret_cast<const char*>(&b[Be32(b, p.at + 24)]), p.title);
        EXPECT_EQ(Be16(b, p.at + 28), p.count);
        EXPECT_EQ(Be32(b, p.at + 30), p.first);
    }
    // The second title starts where the first ends.
    EXPECT_EQ(Be16(b, 66 + 16), Be16(b, 32 + 16) + Be16(b, 32 + 20));
    // A separator takes a full item record, with id 0, no key and the text "-". An item without a
    // key letter, such as HOME, stores key 0.
    struct Item { uint16_t id; uint8_t key; const char* text; } want[] = {
        {100, 'Z', "Undo"}, {0, 0, "-"}, {101, 'C', "Copy"}, {200, 0, "Home"}};
    for (size_t i = 0; i < 4; ++i) {
        size_t at = items + 8 * i;
        EXPECT_EQ(Be16(b, at), want[i].id);
        EXPECT_EQ(b[at + 2], want[i].key);
        EXPECT_EQ(b[at + 3], 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(&b[Be32(b, at + 4)]), want[i].text);
    }
    // Texts follow the item records.
    EXPECT_EQ(Be32(b, 32 + 24), items + 4 * 8);
    const Res* t = Find("TTBL", 1);
    ASSERT_NE(t, nullptr);
    std::map<std::string, uint32_t> tags;
    // Rows start after the 8-byte table header. Type and tag together form the map key, so an
    // absent tag reads as 0 below and fails against its nonzero id.
    for (uint32_t i = 0; i < Be32(t->data, 4); i += 12) tags[Str(t->data, 8 + i, 8)] = Be32(t->data, 16 + i);
    EXPECT_EQ(tags["MITMUNDO"], 100u);
    EXPECT_EQ(tags["MITMCOPY"], 101u);
    EXPECT_EQ(tags["MITMHOME"], 200u);
    EXPECT_EQ(tags["MBAREdit"], 40u);
}

// Walks the items of a BMAP chunk: tag -> (value or chunk bytes).
struct BmapEntry {
    // Filled from the Ewid, Ehei and Edep values of one BENT chunk; the image is the whole of its
    // Edat data, a 16-byte header followed by the pixel rows.
    uint16_t w, h, depth;
    Bytes image;
};

// The chunk values, the tag and the entries of a compiled BMAP resource.
void ReadBmap(const Bytes& b, std::map<std::string, uint16_t>& values, std::vector<BmapEntry>& entries,
              std::string* tagged = nullptr) {
    // A failed ASSERT leaves only this helper, not the test that called it. The callers check the
    // number of entries before indexing, so they stop there.
    ASSERT_EQ(Str(b, 0, 4), "BMAP");
    EXPECT_EQ(Be32(b, 4), b.size() - 8);
    size_t p = 8;
    while (p + 8 <= b.size()) {
        std::string tag = Str(b, p, 4);
        // Three shapes must be told apart to step correctly: BENT carries a length and nested
        // items, Tagg four raw characters, and anything else a "#_" number. The last two take 8
        // bytes.
        if (tag == "BENT") {
            uint32_t len = Be32(b, p + 4);
            size_t q = p + 8, end = q + len;
            BmapEntry e{};
            while (q < end) {
                std::string t = Str(b, q, 4);
                if (t == "Edat") {
                    uint32_t l = Be32(b, q + 4);
                    e.image = Bytes(b.begin() + long(q + 8), b.begin() + long(q + 8 + l));
                    q += 8 + l;
                } else {
                    EXPECT_EQ(Str(b, q + 4, 2), "#_");
                    uint16_t v = Be16(b, q + 6);
                    if (t == "Ewid") e.w = v;
                    if (t == "Ehei") e.h = v;
                    if (t == "Edep") e.depth = v;
                    q += 8;
                }
            }
            entries.push_back(e);
            p = end;
        } else if (tag == "Tagg") {
            if (tagged) *tagged = Str(b, p + 4, 4);
            p += 8;
        } else {
            EXPECT_EQ(Str(b, p + 4, 2), "#_");
            values[tag] = Be16(b, p + 6);
            p += 8;
        }
    }
}

Bytes EntryRow(const BmapEntry& e, int y) {
    // Rows are rounded up to whole 16-bit words: 3 pixels at 8 bits are 24 bits, so 2 words or 4
    // bytes; at 1 bit they still take 2 bytes.
    const size_t rb = (e.depth * e.w + 15) / 16 * 2;
    return Bytes(e.image.begin() + long(16 + y * rb), e.image.begin() + long(16 + (y + 1) * rb));
}

TEST_F(Compiler, BitmapEntriesAtEveryDepthAndDensity) {
    ASSERT_EQ(Compile({R"(
        bitmap tiny 10030 {
          palette ".=none #=000000 r=FF0000 g=808080"
          "#.r"
          "g#."
        })"}),
              0);
    const Res* r = Find("BMAP", 10030);
    ASSERT_NE(r, nullptr);
    const Bytes& b = r->data;
    std::map<std::string, uint16_t> values;
    std::vector<BmapEntry> entries;
    std::string tagged;
    ReadBmap(b, values, entries, &tagged);
    EXPECT_EQ(tagged, "tiny");
    EXPECT_EQ(values["Iden"], 10030);
    EXPECT_EQ(values["Bwid"], 3);
    EXPECT_EQ(values["Bhei"], 2);
    // Four depths at standard density, then the same four at double density, though the source
    // gives art for the standard one alone. Entry 7 is therefore 8 bits, doubled.
    ASSERT_EQ(entries.size(), 8u);
    const uint16_t depths[] = {1, 2, 4, 8};
    for (size_t i = 0; i < 8; ++i) {
        const BmapEntry& e = entries[i];
        uint16_t scale = i < 4 ? 1 : 2;
        EXPECT_EQ(e.w, 3 * scale);
        EXPECT_EQ(e.h, 2 * scale);
        EXPECT_EQ(e.depth, depths[i % 4]);
        const size_t rowBytes = (e.depth * e.w + 15) / 16 * 2;
        ASSERT_GE(e.image.size(), 16 + rowBytes * e.h);
        EXPECT_EQ(e.image.size() % 4, 0u);
        EXPECT_EQ(Be16(e.image, 0), e.w);
        EXPECT_EQ(Be16(e.image, 2), e.h);
        EXPECT_EQ(Be16(e.image, 4), rowBytes);
        EXPECT_EQ(Be16(e.image, 6), e.depth == 8 ? 0x2000 : 0);
        EXPECT_EQ(e.image[8], e.depth);
        EXPECT_EQ(e.image[9], e.depth == 8 ? 2 : 1);
    }
    // Hand-computed rows. 1 bit: black and grey (brightness 128) read as set? grey is
    // 128, not below 128, so it stays clear; red's brightness is 63: set.
    auto row = [](const BmapEntry& e, int y) { return Bytes(e.image.begin() + 16 + y * ((e.depth * e.w + 15) / 16 * 2), e.image.begin() + 16 + (y + 1) * ((e.depth * e.w + 15) / 16 * 2)); };
    // Pixels are packed from the high bit down: "#.r" is set, clear, set, and the rest of the word
    // stays zero.
    EXPECT_EQ(row(entries[0], 0), (Bytes{0b10100000, 0}));
    EXPECT_EQ(row(entries[0], 1), (Bytes{0b01000000, 0}));
    // 2 bits: black 3, white 0, red (63) -> (255-63+42)/85 = 2; grey 128 -> 1.
    EXPECT_EQ(row(entries[1], 0), (Bytes{0b11001000, 0}));
    EXPECT_EQ(row(entries[1], 1), (Bytes{0b01110000, 0}));
    // 4 bits: 15, 0, (255-63+8)/17 = 11; grey (255-128+8)/17 = 7.
    EXPECT_EQ(row(entries[2], 0), (Bytes{0xF0, 0xB0}));
    EXPECT_EQ(row(entries[2], 1), (Bytes{0x7F, 0x00}));
    // 8 bits: black 255, white 0, red 215 - 18*5 = 125, grey 0x80 -> greyIndex[8] = 220.
    EXPECT_EQ(row(entries[3], 0), (Bytes{255, 0, 125, 0}));
    EXPECT_EQ(row(entries[3], 1), (Bytes{220, 255, 0, 0}));
    // Double density doubles every pixel and every row.
    EXPECT_EQ(row(entries[7], 0), (Bytes{255, 255, 0, 0, 125, 125}));
    EXPECT_EQ(row(entries[7], 1), row(entries[7], 0));
    // Row 2 of the doubled image is the first copy of source row "g#.", so only the black pixel's
    // two bits are set.
    EXPECT_EQ(row(entries[4], 2), (Bytes{0b00110000, 0}));
}

TEST_F(Compiler, BitmapArtForHigherDensities) {
    ASSERT_EQ(Compile({R"(
        bitmap fine 10031 {
          palette ".=none #=000000"
          "#."
          density 2 {
            "#..#"
            "...."
          }
          density 4 {
            "#......#"
            "........"
            "........"
            "#......."
          }
        })"}),
              0);
    const Res* r = Find("BMAP", 10031);
    ASSERT_NE(r, nullptr);
    std::map<std::string, uint16_t> values;
    std::vector<BmapEntry> entries;
    ReadBmap(r->data, values, entries);
    EXPECT_EQ(values["Bwid"], 2);
    EXPECT_EQ(values["Bhei"], 1);
    // Art for density 4 adds a third group of four depths to the two that the previous test gets
    // without any.
    ASSERT_EQ(entries.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        const uint16_t scale = i < 4 ? 1 : i < 8 ? 2 : 4;
        EXPECT_EQ(entries[i].w, 2 * scale) << i;
        EXPECT_EQ(entries[i].h, 1 * scale) << i;
    }
    // Standard density from the rows; double density from its own art, not
    // the doubled rows (which would read 1100 in the first row).
    EXPECT_EQ(EntryRow(entries[0], 0), (Bytes{0b10000000, 0}));
    EXPECT_EQ(EntryRow(entries[4], 0), (Bytes{0b10010000, 0}));
    EXPECT_EQ(EntryRow(entries[4], 1), (Bytes{0, 0}));
    EXPECT_EQ(EntryRow(entries[7], 0), (Bytes{255, 0, 0, 255}));
    // Quadruple density from the density 4 art.
    EXPECT_EQ(EntryRow(entries[8], 0), (Bytes{0b10000001, 0}));
    EXPECT_EQ(EntryRow(entries[8], 3), (Bytes{0b10000000, 0}));
    EXPECT_EQ(EntryRow(entries[11], 1), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));

    // The density 3 art has the right size for its factor, so the factor itself must be refused.
    // The last source gives density 2 twice.
    const char* bad[] = {
        "bitmap b 1 { palette \"#=000000\" \"#\" density 3 { \"###\" \"###\" \"###\" } }",  // no such density
        "bitmap b 1 { palette \"#=000000\" \"#\" density 2 { \"##\" } }",       // too few rows
        "bitmap b 1 { palette \"#=000000\" \"#\" density 2 { \"###\" \"###\" } }",  // rows too long
        "bitmap b 1 { palette \"#=000000\" \"#\" density 2 { \"#x\" \"##\" } }",   // character without colour
        "bitmap b 1 { palette \"#=000000\" \"#\" density 2 { \"##\" \"##\" } density 2 { \"##\" \"##\" } }",
    };
    for (const char* src : bad) EXPECT_NE(Compile({src}), 0) << src;
}

TEST_F(Compiler, ToneIsAPcmWave) {
    ASSERT_EQ(Compile({"sound - 10000 tone 1000 10"}), 0);
    const Res* w = Find("WAVE", 10000);
    ASSERT_NE(w, nullptr);
    const Bytes& b = w->data;
    // Unlike the rest of the archive, WAVE data is little-endian, as RIFF requires, so Be32 can't
    // be used.
    auto le32 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
    EXPECT_EQ(Str(b, 0, 4), "RIFF");
    EXPECT_EQ(le32(4), b.size() - 8);
    EXPECT_EQ(Str(b, 8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(16), 16u);
    EXPECT_EQ(b[20] | b[21] << 8, 1);   // PCM
    EXPECT_EQ(b[22] | b[23] << 8, 1);   // mono
    EXPECT_EQ(le32(24), 22050u);
    EXPECT_EQ(b[34] | b[35] << 8, 16);  // bits
    EXPECT_EQ(Str(b, 36, 4), "data");
    // 10 milliseconds at 22050 samples a second are 220.5 samples, cut to 220, with two bytes
    // each.
    EXPECT_EQ(le32(40), 220u * 2);
}

TEST_F(Compiler, LayersKeepOrderAndTagTablesChain) {
    ASSERT_EQ(Compile({"string NAME 10002 \"Brisquel\" bitmap 'b1  ' 10020 { palette \"#=000000\" \"#\" }",
                       "form Main 21 { FEnd } bitmap - 10020 { palette \"#=000000\" \"##\" }"}),
              0);
    std::vector<std::string> order;
    for (const Res& r : res) order.push_back(r.type + std::to_string(r.id));
    // Resources stay grouped by layer, each group closed by its own tag table. BMAP 10020 may
    // appear in both layers, although the same id twice within one layer is refused.
    EXPECT_EQ(order, (std::vector<std::string>{"tSTR10002", "BMAP10020", "TTBL1", "FORM21", "BMAP10020", "TTBL1"}));
    // The last table: its own tags, then the earlier layer's.
    const Res& t = res.back();
    // Three rows of 12 bytes. The untagged bitmap of the second layer adds none, and the earlier
    // tag "b1  " is still carried over. A lookup that finds only the last table thus sees the tags
    // of both layers.
    ASSERT_EQ(Be32(t.data, 4), 36u);
    EXPECT_EQ(Str(t.data, 8, 8), "FORMMain");
    EXPECT_EQ(Str(t.data, 20, 8), "tSTRNAME");
    EXPECT_EQ(Str(t.data, 32, 8), "BMAPb1  ");
}

TEST_F(Compiler, BadSourcesAreRefused) {
    // Numbers have two bytes in the stream, so 70000 can't fit. 24415 does fit, but its bytes are
    // two underscores, which would make it identical to a "#" filled up to four characters.
    const char* bad[] = {
        "form Main 21 { Rect Au }",                      // not four characters
        "form Main 21 { Text \"open }",                  // unterminated text
        "form Main 21 { LABL { }",                       // unterminated chunk
        "form Main 21 { 70000 }",                        // number too large for the stream
        "form Main 21 { 24415 }",                        // 0x5F5F would read as "#___"
        "form Main 21 { } form Other 21 { }",            // the same id twice
        "frm Main 21 { }",                               // unknown statement
        "bitmap b 1 { palette \"#=000000\" \"##\" \"#\" }",  // ragged rows
        "bitmap b 1 { palette \"#=000000\" \"#x\" }",      // character without colour
        "string s 1 \"\xFF\"",                          // not UTF-8
        "string s 1 \"\xE2\x82\xAC\xE2\x86\x90\"",      // a character outside the code page
        "sound - 1 tone 1000",                           // missing length
    };
    for (const char* src : bad) EXPECT_NE(Compile({src}), 0) << src;
}

}  // namespace
