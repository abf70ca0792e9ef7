#include "bmap_builder.h"
#include "gfx_fixture.h"

namespace {

class BitmapTest : public GfxTest {
protected:
    Err Draw(Surface* s, const std::vector<uint8_t>& b, int x, int y, uint32_t options = 0) {
        return GFX_DrawBitmapData(s, b.data(), uint32_t(b.size()), int16_t(x), int16_t(y), options);
    }
    // Extent of the pixels of one colour in a window area.
    void Extent(Color c, int* w, int* h) {
        int x0 = 1000, x1 = -1, y0 = 1000, y1 = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (GFX_GetPixelColor(win, x, y) == c) {
                    x0 = std::min(x0, x); x1 = std::max(x1, x);
                    y0 = std::min(y0, y); y1 = std::max(y1, y);
                }
        *w = x1 < 0 ? 0 : x1 - x0 + 1;
        *h = y1 < 0 ? 0 : y1 - y0 + 1;
    }
};

// Entries 8x7 and 16x14 at depths 2, 4 and 8; the 8-bit ones in different colours.
std::vector<uint8_t> TwoDensities() {
    return BuildBmap(8, 7, {Solid(8, 7, 2, 1), Solid(8, 7, 4, 3), Solid(8, 7, 8, 87),
                            Solid(16, 14, 2, 2), Solid(16, 14, 4, 9), Solid(16, 14, 8, 227)});
}

TEST_F(BitmapTest, EntryChoiceByDepthAndDensity) {
    auto b = TwoDensities();
    uint16_t w = 0, h = 0;
    uint32_t mask = 0x100;
    ASSERT_EQ(GFX_BitmapInfoData(b.data(), uint32_t(b.size()), &w, &h, &mask), 0);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(mask, 0x18Au);  // ORed into the caller's mask
    ASSERT_EQ(Draw(win, b, 10, 10), 0);
    int ew, eh;
    Extent(0x336699, &ew, &eh);  // index 87
    EXPECT_EQ(ew, 8);
    EXPECT_EQ(eh, 7);
    EXPECT_EQ(GFX_GetPixelColor(win, 10, 10), 0x336699u);
    GFX_FillRect(win, nullptr, 0, 0, 100, 100, 0xFFFFFF, 0);
    ASSERT_EQ(Draw(win, b, 10, 10, GFX_BitmapScaled), 0);
    Extent(0x880000, &ew, &eh);  // index 226
    EXPECT_EQ(ew, 0);
    Extent(0x880088, &ew, &eh);  // index 227: the double-density 8-bit entry
    EXPECT_EQ(ew, 16);
    EXPECT_EQ(eh, 14);
}

TEST_F(BitmapTest, CentringOptions) {
    auto b = BuildBmap(8, 6, {Solid(8, 6, 8, 87)});
    ASSERT_EQ(Draw(win, b, 50, 50, GFX_BitmapCentreX | GFX_BitmapCentreY), 0);
    EXPECT_EQ(GFX_GetPixelColor(win, 46, 47), 0x336699u);
    EXPECT_EQ(GFX_GetPixelColor(win, 45, 47), 0xFFFFFFu);
    EXPECT_EQ(GFX_GetPixelColor(win, 53, 52), 0x336699u);
    EXPECT_EQ(GFX_GetPixelColor(win, 54, 52), 0xFFFFFFu);
}

TEST_F(BitmapTest, OneBitEntriesOnWindowAndMemory) {
    // A 4x2 1-bit entry: black left half, white right half.
    TestEntry e{4, 2, 1, {1, 1, 0, 0, 1, 1, 0, 0}};
    auto b = BuildBmap(4, 2, {e});
    // On the window white is transparent.
    GFX_FillRect(win, nullptr, 0, 0, 10, 10, 0x336699, 0);
    ASSERT_EQ(Draw(win, b, 0, 0), 0);
    EXPECT_EQ(GFX_GetPixelColor(win, 1, 1), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 3, 1), 0x336699u);
    // On a memory surface the pixel path draws it opaque.
    Surface* s = nullptr;
    ASSERT_EQ(GFX_SurfaceCreate(&s, 8, 4, 8, 256, false, 0), 0);
    GFX_FillRect(s, nullptr, 0, 0, 8, 4, 0x336699, 0);
    ASSERT_EQ(Draw(s, b, 0, 0), 0);
    EXPECT_EQ(GFX_GetPixelColor(s, 1, 1), 0u);
    EXPECT_EQ(GFX_GetPixelColor(s, 3, 1), 0xFFFFFFu);
    GFX_SurfaceDestroy(&s);
}

TEST_F(BitmapTest, EightBitEntryKeepsWhiteBackground) {
    TestEntry e{2, 1, 8, {0, 255}};  // index 0 is white
    auto b = BuildBmap(2, 1, {e});
    GFX_FillRect(win, nullptr, 0, 0, 4, 4, 0x336699, 0);
    ASSERT_EQ(Draw(win, b, 0, 0), 0);
    EXPECT_EQ(GFX_GetPixelColor(win, 0, 0), 0x336699u);
    EXPECT_EQ(GFX_GetPixelColor(win, 1, 0), 0u);
}

TEST_F(BitmapTest, OneBitSurfaceTakesOnlyOneBitEntries) {
    Surface* s = nullptr;
    ASSERT_EQ(GFX_SurfaceCreate(&s, 16, 16, 1, 256, false, 0), 0);
    EXPECT_EQ(Draw(s, TwoDensities(), 0, 0), gfxerr::failed);
    auto b = BuildBmap(4, 4, {Solid(4, 4, 8, 255), Solid(4, 4, 1, 1)});
    EXPECT_EQ(Draw(s, b, 0, 0), 0);
    EXPECT_EQ(GFX_GetPixelColor(s, 3, 3), 0u);
    GFX_SurfaceDestroy(&s);
}

TEST_F(BitmapTest, DamagedResourcesDrawNothing) {
    std::vector<std::vector<uint8_t>> bad = {
        {},
        {'B', 'M', 'A', 'P'},
        BuildBmap(8, 8, {Solid(8, 8, 8, 255)}, true),       // rows cut short
        BuildBmap(0, 8, {Solid(8, 8, 8, 255)}),             // no width
        BuildBmap(8, 8, {Solid(8, 8, 3, 1)}),               // no such depth
    };
    auto whole = BuildBmap(8, 8, {Solid(8, 8, 8, 255)});
    bad.push_back(std::vector<uint8_t>(whole.begin(), whole.begin() + 40));  // cut inside an entry
    {
        // The entry's height given again after its pixels, more rows than they hold.
        auto grown = whole;
        std::vector<uint8_t> extra;
        PutNumber(extra, "Ehei", 64);
        grown.insert(grown.end(), extra.begin(), extra.end());
        // Lengthen the BENT chunk (the last one) and the BMAP chunk over it.
        auto grow = [&](size_t at) {
            uint32_t n = (uint32_t(grown[at]) << 24) | (uint32_t(grown[at + 1]) << 16) | (uint32_t(grown[at + 2]) << 8) |
                         grown[at + 3];
            n += uint32_t(extra.size());
            for (int k = 0; k < 4; ++k) grown[at + k] = uint8_t(n >> (24 - 8 * k));
        };
        grow(4);
        for (size_t i = grown.size() - extra.size(); i-- > 8;)
            if (std::equal(grown.begin() + i, grown.begin() + i + 4, "BENT")) {
                grow(i + 4);
                break;
            }
        bad.push_back(grown);
    }
    for (const auto& b : bad) {
        EXPECT_EQ(Draw(win, b, 0, 0), gfxerr::failed);
    }
    EXPECT_EQ(CountBlack(win, 20, 20), 0);
    EXPECT_EQ(GFX_DrawBitmap(win, nullptr, TAG("none"), 0, 0, 0), gfxerr::failed);
}

}  // namespace

namespace {

// At another display scale: the entry the target density is a whole multiple
// of, drawn at that multiple; between multiples a denser entry drawn smaller
// (its pixels averaged), else the nearest, stretched.
TEST_F(BitmapTest, DisplayScaleDrawsWholeMultiples) {
    auto b = TwoDensities();
    const struct {
        int16_t percent;
        uint32_t options;
        Color colour;  // the 8-bit entry drawn: 87 standard, 227 double density
        int w, h;
    } cases[] = {
        {100, GFX_BitmapDisplay, 0x336699, 8, 7},     // as without the option
        {200, GFX_BitmapDisplay, 0x880088, 16, 14},   // the double-density entry as it is
        {300, GFX_BitmapDisplay, 0x336699, 24, 21},   // the standard entry three times
        {150, GFX_BitmapDisplay, 0x880088, 12, 10},   // no whole multiple: the double entry smaller
        {125, GFX_BitmapDisplay, 0x880088, 10, 8},    // the same at 125 %
        {200, GFX_BitmapScaled, 0x880088, 32, 28},    // framework scale: the double entry twice
        {150, GFX_BitmapScaled, 0x336699, 24, 21},    // 768 is three standard entries
        {200, 0, 0x336699, 8, 7},                     // without an option: as stored
    };
    for (const auto& c : cases) {
        GFX_SetDisplayScale(c.percent);
        GFX_FillRect(win, nullptr, 0, 0, 100, 100, 0xFFFFFF, 0);
        ASSERT_EQ(Draw(win, b, 10, 10, c.options), 0);
        int w = 0, h = 0;
        Extent(c.colour, &w, &h);
        EXPECT_EQ(w, c.w) << c.percent << " % options " << std::hex << c.options;
        EXPECT_EQ(h, c.h) << c.percent << " % options " << std::hex << c.options;
    }
    GFX_SetDisplayScale(100);
}

// Drawn smaller, a pixel that an edge of the entry crosses takes its share of
// the colour over what is behind; whole pixels keep the entry's colour, and
// transparent ones leave the background. A bitmap with no denser entry is
// stretched as before.
TEST_F(BitmapTest, SmallerEntryBlendsItsEdges) {
    // 8x7 standard and 16x14 double entries: colour 227 left of column 7 of
    // the double one (3 of the standard one), white (transparent) right of it.
    TestEntry big{16, 14, 8, std::vector<uint32_t>(16 * 14, 0)};
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 16; ++x) big.pixels[size_t(y) * 16 + x] = x < 7 ? 227 : 0;
    TestEntry small{8, 7, 8, std::vector<uint32_t>(8 * 7, 0)};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) small.pixels[size_t(y) * 8 + x] = x < 3 ? 227 : 0;
    const Color background = 0x000000, ink = 0x880088;
    GFX_SetDisplayScale(150);
    GFX_FillRect(win, nullptr, 0, 0, 100, 100, background, 0);
    ASSERT_EQ(Draw(win, BuildBmap(8, 7, {small, big}), 10, 10, GFX_BitmapDisplay), 0);
    // 150 %: 12 x 10 pixels, each over 4/3 of a double-density pixel. Columns
    // 0-4 lie over ink, column 5 over a quarter of ink, 6 and beyond over white.
    EXPECT_EQ(GFX_GetPixelColor(win, 10, 12), ink);
    EXPECT_EQ(GFX_GetPixelColor(win, 14, 12), ink);
    EXPECT_EQ(GFX_GetPixelColor(win, 15, 12), Color(0x220022)) << "a quarter of 0x88 over black";
    EXPECT_EQ(GFX_GetPixelColor(win, 16, 12), background);
    EXPECT_EQ(GFX_GetPixelColor(win, 21, 19), background);

    // Only the standard entry: stretched by nearest pixels, no blend.
    GFX_FillRect(win, nullptr, 0, 0, 100, 100, background, 0);
    ASSERT_EQ(Draw(win, BuildBmap(8, 7, {small}), 10, 10, GFX_BitmapDisplay), 0);
    for (int x = 10; x < 22; ++x) {
        const Color c = GFX_GetPixelColor(win, x, 12);
        EXPECT_TRUE(c == ink || c == background) << "column " << x << ": " << std::hex << c;
    }
    GFX_SetDisplayScale(100);
}

}  // namespace
