/*
 * Checks how loading a form picks its spacing and, for a dialog, its size, and how the outcome is
 * cached on disk. The loading tests compile a source text, load the form and rely on
 * GUI_FormCheckLayout, which returns 0 when the objects fit and a positive number when they do
 * not. GUI_FormRelayout then tries a wider spacing or a smaller dialog to show that the search
 * stopped at the limit. The cache tests read the record file byte by byte or write it themselves,
 * so they depend on its exact layout.
 */
#include "tests/forms/forms_fixture.h"

#include <algorithm>

namespace {

using namespace formtest;

// Prvr 4 + starts a field a little right of the label before it, while the list lqnt takes the
// left and top of uqnt. Those two overlap, yet the tests expect a layout check of 0.
const char* kDialog = R"(
    form fQua 130 {
      Iden 130 Rect Auto Auto Auto Auto Modl Tagg fQua Dflt OKAY Escp CANC
      FBeg
      TITL { "Food Entry Quantity" }
      LABL { Tagg lnme Rect Auto Auto Auto Auto Text "Name:" }
      FELD { Tagg name Rect Prvr 4 + Prvt Auto Auto }
      LABL { Tagg qtty Rect Auto Auto Auto Auto Text "Quantity:" }
      FELD { Tagg qant Rect Prvr 4 + Prvt 40 Auto Numb Maxc 5 }
      PTRG { Tagg uqnt Rect Prvr 4 + Prvt Auto Auto Text "servings" }
      LIST { Tagg lqnt Rect Prvl Prvt Auto Auto Nonu Nprv Ovlp Text "servings" Text "g" Text "oz" }
      LABL { Tagg meal Rect Auto Auto Auto Auto Text "Meal:" }
      PTRG { Tagg tmea Rect Prvr 4 + Prvt Auto Auto Text "Breakfast" }
      BUTN { Tagg OKAY Rect Auto Auto Auto Auto Text "&OK" }
      BUTN { Tagg CANC Rect Auto Auto Auto Auto Text "&Cancel" }
      FEnd
    })";

class Fitting : public FormsTest {
protected:
    // Width that goes with a dialog height: the 800 to 480 shape of the screen, held between 320
    // and 800. A height of 300 gives 500; one of 150 would give 250 and is raised to 320. The
    // product needs 32 bits, as 300 * 800 already exceeds an int16_t.
    static int16_t WidthFor(int32_t h) {
        const int32_t W = 800, H = 480;
        return int16_t(std::clamp<int32_t>(h * W / H, 320, W));
    }
};

TEST_F(Fitting, CollidingFormEndsAtSpacingZero) {
    // Both rectangles are fixed and identical, so no spacing can part them and the search runs
    // down to 0.
    UseSource(R"(
        form fCol 310 {
          Modl FBeg
          HOTS { Rect 10 40 50 50 }
          HOTS { Rect 10 40 50 50 }
          FEnd
        })");
    Form* f = Load(310);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->spacing, 0);
    EXPECT_GT(GUI_FormCheckLayout(f, false), 0);
    // rfind limited to position 0 tests for a prefix. The reported rectangle is the source's 10 40
    // 50 50 doubled.
    bool reported = std::any_of(Lines().begin(), Lines().end(), [](const std::string& l) {
        return l.rfind("FORMS collision: HOTS $000 (20 80 100 100) (0 0)...\n", 0) == 0;
    });
    EXPECT_TRUE(reported);
    GUI_FormFree(&f);
}

TEST_F(Fitting, SpacingSearchFindsTheWidestGapsThatFit) {
    // Seventeen one-line fields fill the 480-pixel screen at spacing 175 but
    // not at 200.
    std::string src = "form fTal 311 { FBeg TITL { \"Tall\" }\n";
    // At 22 pixels a line the fields alone take 374 of the 480 pixels, which leaves 106 for the
    // title and the gaps.
    for (int i = 0; i < 17; ++i) src += "FELD { Rect Auto Auto 200 Auto }\n";
    src += "FEnd }";
    UseSource(src);
    Form* f = Load(311);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->bounds, (Rect{0, 0, 800, 480}));
    EXPECT_EQ(f->spacing, 175);
    EXPECT_EQ(GUI_FormCheckLayout(f, false), 0);
    ASSERT_EQ(GUI_FormRelayout(f, 200, 0, 0), 0);
    EXPECT_GT(GUI_FormCheckLayout(f, false), 0);
    GUI_FormFree(&f);
}

TEST_F(Fitting, DialogHeightSearchFindsTheSmallestHeight) {
    UseSource(kDialog);
    Form* f = Load(130);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GUI_FormCheckLayout(f, false), 0);
    // Copied now because the relayout below gives the form other bounds.
    const Rect fitted = f->bounds;
    const int16_t spacing = f->spacing;
    EXPECT_LT(fitted.h, 400);
    EXPECT_EQ(fitted.w, WidthFor(fitted.h));
    EXPECT_EQ(fitted.x, (800 - fitted.w) / 2);
    // Objects keep their places in the fitted dialog.
    Control* ok = GUI_FormGetObject(f, TAG("OKAY"));
    Control* cancel = GUI_FormGetObject(f, TAG("CANC"));
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(cancel->bounds.y, ok->bounds.y);
    EXPECT_GT(cancel->bounds.x, ok->bounds.x + ok->bounds.w);
    // Seven pixels less and the dialog no longer holds its objects.
    ASSERT_EQ(GUI_FormRelayout(f, spacing, WidthFor(fitted.h - 7), int16_t(fitted.h - 7)), 0);
    EXPECT_GT(GUI_FormCheckLayout(f, false), 0);
    // The spacing search ran first, at the dialog's automatic size, where
    // everything fits: from 100 it climbs 150, 175 and stops, its step having
    // shrunk to 25 against the untried 200.
    EXPECT_EQ(spacing, 175);
    GUI_FormFree(&f);
}

TEST_F(Fitting, SecondLoadComesFromTheCache) {
    UseSource(kDialog);
    Form* first = Load(130);
    ASSERT_NE(first, nullptr);
    const Rect fitted = first->bounds;
    const int16_t spacing = first->spacing;
    const uint32_t checksum = first->checksum;
    GUI_FormFree(&first);
    // The folder is fresh for each test, so this load has no record to use. The check for an empty
    // list guards back().
    EXPECT_TRUE(Lines().empty() || Lines().back().find("Loading Cached Form") == std::string::npos);

    // The record: id, checksum, type, screen, spacing, height, width (little-endian).
    std::ifstream in(CachePath(), std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Three 32-bit and five 16-bit fields make 12 + 10 bytes. Stopping here on a mismatch also
    // keeps the reads below inside the buffer.
    ASSERT_EQ(file.size(), 22u);
    // The top byte is widened before the shift, as an int cannot hold a byte of 0x80 or more moved
    // up by 24 bits.
    auto le32 = [&](size_t at) { return uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24); };
    auto le16 = [&](size_t at) { return int16_t(file[at] | file[at + 1] << 8); };
    EXPECT_EQ(le32(0), 130u);
    EXPECT_EQ(le32(4), checksum);
    EXPECT_EQ(le32(8), TAG("FORM"));
    EXPECT_EQ(le16(12), 800);
    EXPECT_EQ(le16(14), 480);
    EXPECT_EQ(le16(16), spacing);
    // Height comes before width in the file, the reverse of the argument order of
    // GUI_FormCacheFind and GUI_FormCacheStore.
    EXPECT_EQ(le16(18), fitted.h);
    EXPECT_EQ(le16(20), fitted.w);

    // Cleared so that the message sought below can only come from the second load.
    Lines().clear();
    Form* second = Load(130);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->bounds, fitted);
    EXPECT_EQ(second->spacing, spacing);
    char want[120];
    STR_Format(want, "Loading Cached Form $082 -- scale=%hd, width=%hd height=%hd\n", spacing, fitted.w, fitted.h);
    EXPECT_NE(std::find(Lines().begin(), Lines().end(), std::string(want)), Lines().end());
    GUI_FormFree(&second);
}

TEST_F(Fitting, CacheRecords) {
    const Tag FORM = TAG("FORM");
    int16_t p = 0, w = 0, h = 0;
    EXPECT_EQ(GUI_FormCacheFind(1, FORM, 5, 800, 480, &p, &w, &h), GUI_CacheMiss);  // no file
    GUI_FormCacheStore(1, FORM, 5, 800, 480, 100, 300, 200);
    GUI_FormCacheStore(1, FORM, 5, 1024, 768, 150, 500, 400);
    ASSERT_EQ(GUI_FormCacheFind(1, FORM, 5, 800, 480, &p, &w, &h), 0);
    EXPECT_EQ((std::vector<int16_t>{p, w, h}), (std::vector<int16_t>{100, 300, 200}));
    ASSERT_EQ(GUI_FormCacheFind(1, FORM, 5, 1024, 768, &p, &w, &h), 0);
    EXPECT_EQ((std::vector<int16_t>{p, w, h}), (std::vector<int16_t>{150, 500, 400}));
    EXPECT_EQ(GUI_FormCacheFind(1, FORM, 6, 800, 480, &p, &w, &h), GUI_CacheMiss);        // resource changed
    EXPECT_EQ(GUI_FormCacheFind(1, TAG("ALRT"), 5, 800, 480, &p, &w, &h), GUI_CacheMiss);
    EXPECT_EQ(GUI_FormCacheFind(2, FORM, 5, 800, 480, &p, &w, &h), GUI_CacheMiss);
    // Storing again for the same form and screen overwrites its record.
    GUI_FormCacheStore(1, FORM, 6, 800, 480, 50, 310, 210);
    EXPECT_EQ(std::filesystem::file_size(CachePath()), 44u);
    ASSERT_EQ(GUI_FormCacheFind(1, FORM, 6, 800, 480, &p, &w, &h), 0);
    EXPECT_EQ((std::vector<int16_t>{p, w, h}), (std::vector<int16_t>{50, 310, 210}));

    // keep is the number of bytes written to the file: 21 cuts off the last byte of the width, 30
    // leaves eight bytes of 0xEE after a complete record.
    struct Damaged { const char* what; size_t keep; int16_t width, height, spacing; Err want; } damaged[] = {
        {"intact", 22, 300, 200, 100, 0},
        {"truncated record", 21, 300, 200, 100, GUI_CacheMiss},
        {"trailing bytes", 30, 300, 200, 100, 0},
        {"width below 11", 22, 10, 200, 100, GUI_CacheMiss},
        {"height below 11", 22, 300, 10, 100, GUI_CacheMiss},
        {"spacing out of range", 22, 300, 200, 500, GUI_CacheMiss},
        {"empty file", 0, 300, 200, 100, GUI_CacheMiss},
    };
    for (const Damaged& d : damaged) {
        SCOPED_TRACE(d.what);
        Bytes rec(30, 0xEE);
        auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) rec[at + i] = uint8_t(v >> (8 * i)); };
        auto put16 = [&](size_t at, int16_t v) { rec[at] = uint8_t(v); rec[at + 1] = uint8_t(uint16_t(v) >> 8); };
        // Id and checksum agree with the lookup below, so a miss can only come from the damage.
        put32(0, 7);
        put32(4, 9);
        put32(8, FORM);
        put16(12, 800);
        put16(14, 480);
        put16(16, d.spacing);
        put16(18, d.height);
        put16(20, d.width);
        // Cut last, because the writes above need the full buffer.
        rec.resize(d.keep);
        // The temporary stream closes at the end of the statement, so the lookup finds the
        // finished file.
        std::ofstream(CachePath(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(rec.data()), std::streamsize(rec.size()));
        EXPECT_EQ(GUI_FormCacheFind(7, FORM, 9, 800, 480, &p, &w, &h), d.want);
    }
}

}  // namespace
