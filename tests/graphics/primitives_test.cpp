/*
 * Checks the drawing calls by reading pixels back, as text rows or counts of black, from the
 * headless window and from surfaces in memory. Expected results differ by path: surfaces with a
 * windowHandle go through the platform, while depth 2 has none and is drawn by pixel code, with
 * other rules for line ends, patterns and row padding. Colours pass through a DrawState, which
 * holds each one in several encodings. Later tests cover surface layout, metrics, saving, copying
 * and conversion between depths. The fixture gives each test a white window, so tests fill only
 * what they need.
 */
#include <cstdio>
#include <cstring>
#include <vector>
#include <fstream>

#include "gfx_fixture.h"
#include "host/host.h"

namespace {

TEST_F(GfxTest, DefaultPaletteAndColourIndexes) {
    const Color* pal = GFX_GetPalette();
    ASSERT_NE(pal, nullptr);
    // In these first entries a step down in green adds 1, in blue 6 and in red 18. 0x336699 is
    // three green, two blue and four red steps below white: 3 + 12 + 72 = 87.
    EXPECT_EQ(pal[0], 0xFFFFFFu);
    EXPECT_EQ(pal[1], 0xFFCCFFu);
    EXPECT_EQ(pal[6], 0xFFFFCCu);
    EXPECT_EQ(pal[18], 0xCCFFFFu);
    EXPECT_EQ(pal[87], 0x336699u);
    EXPECT_EQ(pal[215], 0x111111u);
    EXPECT_EQ(pal[216], 0x222222u);
    EXPECT_EQ(pal[229], 0x008888u);
    // Entry 230 is black, yet black as a drawing colour must give index 255 below, so a search
    // that stops at the first match would fail.
    EXPECT_EQ(pal[230], 0u);
    // The grey fields run from 0 for white up to black. For 0x336699 the average is 0x66, or 102,
    // and 255 - 102 = 153 gives 9 in four bits, 2 in two and 1 in one. c555 keeps the top five
    // bits of each part: 6, 12 and 19 make 0x1993.
    struct Case { Color c; int index; uint16_t g4, g2, bit, c555; };
    const Case cases[] = {
        {0x808080, 220, 7, 1, 0, 0x4210},
        {0x336699, 87, 9, 2, 1, 0x1993},
        {0x000000, 255, 15, 3, 1, 0},
        {0xFFFFFF, 0, 0, 0, 0, 0x7FFF},
    };
    for (const Case& k : cases) {
        DrawState st;
        GFX_DrawStateInit(&st);
        GFX_SetForeColor(&st, k.c);
        EXPECT_EQ(st.foreIndex, k.index) << std::hex << k.c;
        EXPECT_EQ(st.foreGrey4, k.g4) << std::hex << k.c;
        EXPECT_EQ(st.foreGrey2, k.g2) << std::hex << k.c;
        EXPECT_EQ(st.foreBit, k.bit) << std::hex << k.c;
        EXPECT_EQ(st.fore555, k.c555) << std::hex << k.c;
    }
}

TEST_F(GfxTest, DrawStateDefaultsAndTags) {
    DrawState st;
    GFX_DrawStateInit(&st);
    EXPECT_EQ(st.fore, 0u);
    EXPECT_EQ(st.back, 0xFFFFFFu);
    EXPECT_EQ(st.backIndex, 0);
    EXPECT_EQ(st.foreIndex, 255);
    // The default background has all 16 bits set, unlike the 0x7FFF that setting white as the fore
    // colour gives.
    EXPECT_EQ(st.back555, 0xFFFF);
    EXPECT_EQ(st.backAvg, 255);
    EXPECT_EQ(st.tabWidth, 40);
    // Tag 5 stores the width and also turns on flag 0x40.
    EXPECT_EQ(GFX_DrawStateApply(&st, 5, 60), 0);
    EXPECT_EQ(st.textWidth, 60);
    EXPECT_EQ(st.textFlags, 0x40u);
    // Values 0, 1 and 2 of tag 8 add up instead of replacing each other: together they bring in
    // 0x300 and leave 0x40 alone.
    EXPECT_EQ(GFX_DrawStateApply(&st, 8, 0), 0);
    EXPECT_EQ(GFX_DrawStateApply(&st, 8, 1), 0);
    EXPECT_EQ(GFX_DrawStateApply(&st, 8, 2), 0);
    EXPECT_EQ(st.textFlags, 0x340u);
    DrawState before = st;
    // An unknown tag must leave the whole state as it was.
    EXPECT_EQ(GFX_DrawStateApply(&st, 21, 5), gfxerr::badTag);
    EXPECT_EQ(0, std::memcmp(&before, &st, sizeof st));
}

TEST_F(GfxTest, CustomPaletteKeepsIndexesButUpdatesGreys) {
    Color custom[256];
    // Entry 255 of this grey ramp is white, so a fresh lookup of white would not give 87. Seeing
    // 87 below shows that the index of the earlier colour was kept.
    for (int i = 0; i < 256; ++i) custom[i] = Color(i * 0x010101);
    DrawState st;
    GFX_DrawStateInit(&st);
    GFX_SetForeColor(&st, 0x336699);
    GFX_SetPalette(custom);
    GFX_SetForeColor(&st, 0xFFFFFF);
    EXPECT_EQ(st.foreIndex, 87);
    EXPECT_EQ(st.foreGrey4, 0);
    EXPECT_EQ(st.fore555, 0x7FFF);
    GFX_SetPalette(nullptr);
    GFX_SetForeColor(&st, 0xFFFFFF);
    EXPECT_EQ(st.foreIndex, 0);
}

// A line of no length draws nothing here, and horizontal lines include both ends, but the diagonal
// leaves out its last point: (0,0) to (3,3) sets three pixels.
TEST_F(GfxTest, LineEndPointsOnThePlatformPath) {
    EXPECT_EQ(GFX_DrawLine(win, nullptr, 5, 5, 5, 5, 0), 0);
    EXPECT_EQ(CountBlack(win, 20, 20), 0);
    GFX_DrawLine(win, nullptr, 0, 0, 3, 0, 0);
    EXPECT_EQ(Row(win, 0, 0, 6), "####..");
    GFX_DrawLine(win, nullptr, 3, 2, 0, 2, 0);  // right to left includes both ends too
    EXPECT_EQ(Row(win, 2, 0, 6), "####..");
    GFX_FillRect(win, nullptr, 0, 0, 20, 20, 0xFFFFFF, 0);
    GFX_DrawLine(win, nullptr, 0, 0, 3, 3, 0);
    EXPECT_EQ(CountBlack(win, 20, 20), 3);
    EXPECT_EQ(GFX_GetPixelColor(win, 3, 3), 0xFFFFFFu);
}

TEST_F(GfxTest, LineOnPixelPathIncludesEndPointsAndPenWidth) {
    Surface* s = nullptr;
    ASSERT_EQ(GFX_SurfaceCreate(&s, 16, 8, 2, 256, false, 0), 0);  // depth 2: pixel code
    EXPECT_EQ(s->windowHandle, nullptr);
    GFX_DrawLine(s, nullptr, 2, 1, 2, 1, 0);
    EXPECT_EQ(Row(s, 1, 0, 5), "..#..");
    DrawState st;
    // Colour -1 takes the fore colour of the state. The pen of width 2 grows right and down from
    // each point, so x 1 to 4 covers 1 to 5, on rows 4 and 5.
    GFX_DrawStateInit(&st);
    GFX_SetPenWidth(&st, 2);
    GFX_DrawLine(s, &st, 1, 4, 4, 4, -1);
    EXPECT_EQ(Row(s, 4, 0, 8), ".#####..");
    EXPECT_EQ(Row(s, 5, 0, 8), ".#####..");
    GFX_SurfaceDestroy(&s);
}

TEST_F(GfxTest, LinesClipToTheDrawWindow) {
    // Coordinates count from the corner of the draw window: y = 1 lands on row 11, and x is cut to
    // columns 10 to 13. A null rectangle brings back the whole surface.
    Rect r{10, 10, 4, 4};
    GFX_SetDrawWindow(win, &r);
    GFX_DrawLine(win, nullptr, -5, 1, 20, 1, 0);
    EXPECT_EQ(Row(win, 11, 8, 8), "..####..");
    GFX_SetDrawWindow(win, nullptr);
    Rect all;
    GFX_GetDrawWindow(win, &all);
    EXPECT_EQ(all, (Rect{0, 0, win->width, win->height}));
    GFX_DrawLine(win, nullptr, 0, 30, 3, 30, 0);
    EXPECT_EQ(Row(win, 30, 0, 5), "####.");
}

TEST_F(GfxTest, FillClipsAndReportsEmpty) {
    // Columns -4 to 5 are asked for and 0 to 5 remain. A fill with nothing left after clipping
    // returns an error instead of 0.
    EXPECT_EQ(GFX_FillRect(win, nullptr, -4, 0, 10, 2, 0, 0), 0);
    EXPECT_EQ(Row(win, 0, 0, 8), "######..");
    EXPECT_EQ(GFX_FillRect(win, nullptr, win->width + 3, 0, 10, 2, 0, 0), gfxerr::failed);
    EXPECT_EQ(GFX_FillRect(win, nullptr, 0, -20, 10, 5, 0, 0), gfxerr::failed);
    Rect r{100, 100, 10, 10};
    GFX_SetDrawWindow(win, &r);
    // The offset and the clip both come from the draw window: the fill starts at 105 and stops at
    // 109, though 20 pixels were asked for.
    EXPECT_EQ(GFX_FillRect(win, nullptr, 5, 5, 20, 20, 0, 0), 0);
    EXPECT_EQ(Row(win, 105, 103, 10), "..#####...");
    EXPECT_EQ(GFX_GetPixelColor(win, 105, 110), 0xFFFFFFu);
}

TEST_F(GfxTest, FillColourArgumentBeatsTheState) {
    DrawState st;
    GFX_DrawStateInit(&st);
    GFX_FillRect(win, nullptr, 0, 0, 4, 4, 0, 0);
    EXPECT_EQ(GFX_FillRect(win, &st, 0, 0, 4, 4, 0xFFFFFF, 0), 0);
    EXPECT_EQ(CountBlack(win, 8, 8), 0);
    EXPECT_EQ(st.fore, 0u);  // caller's state unchanged
    GFX_SetForeColor(&st, 0x336699);
    // With -1 a fill uses the fore colour of the state; an erase without a state uses the default
    // white background.
    GFX_FillRect(win, &st, 0, 0, 2, 2, -1, 0);
    EXPECT_EQ(GFX_GetPixelColor(win, 1, 1), 0x336699u);
    GFX_EraseRect(win, nullptr, 0, 0, 2, 2, -1, 0);
    EXPECT_EQ(GFX_GetPixelColor(win, 1, 1), 0xFFFFFFu);
}

TEST_F(GfxTest, PatternsOnWindowAndMemory) {
    const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    const uint8_t stripes[8] = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0};
    // On the window the pattern is aligned to the window: row 2 uses byte 2
    // and x = 1 starts on a clear bit.
    GFX_FillRectEx(win, nullptr, 1, 2, 4, 1, 0, 0xFFFFFF, checker, 0);
    EXPECT_EQ(Row(win, 2, 0, 6), "..#.#.");
    // Nine rows run past the eight pattern bytes, so row 16 uses byte 0 again.
    GFX_FillRectEx(win, nullptr, 0, 8, 3, 9, 0, 0xFFFFFF, stripes, 0);
    std::string col;
    for (int y = 8; y < 17; ++y) col += GFX_GetPixelColor(win, 1, y) == 0 ? '#' : '.';
    EXPECT_EQ(col, "#...#...#");
    // On a 4-bit surface (pixel code) it is aligned to the rectangle.
    Surface* s = nullptr;
    ASSERT_EQ(GFX_SurfaceCreate(&s, 16, 4, 4, 256, false, 0), 0);
    GFX_FillRectEx(s, nullptr, 1, 2, 4, 2, 0, 0xFFFFFF, checker, 0);
    EXPECT_EQ(Row(s, 2, 0, 6), ".#.#..");
    EXPECT_EQ(Row(s, 3, 0, 6), "..#.#.");
    GFX_SurfaceDestroy(&s);
}

TEST_F(GfxTest, FrameRectAndGreyLines) {
    GFX_FrameRect(win, nullptr, 2, 2, 4, 3, 0);
    EXPECT_EQ(Row(win, 2, 0, 8), "..####..");
    EXPECT_EQ(Row(win, 3, 0, 8), "..#..#..");
    EXPECT_EQ(Row(win, 4, 0, 8), "..####..");
    // The coloured base shows that the gaps of a grey line are painted white, not skipped: columns
    // 0 to 6 alternate, while 7 and 8 keep the base colour.
    GFX_FillRect(win, nullptr, 0, 10, 10, 1, 0x336699, 0);
    GFX_DrawGreyLine(win, nullptr, 0, 10, 6, 10, 0);
    EXPECT_EQ(Row(win, 10, 0, 9), "#.#.#.#??");
    // Grey frames draw only on the window.
    Surface* s = nullptr;
    ASSERT_EQ(GFX_SurfaceCreate(&s, 8, 8, 8, 256, false, 0), 0);
    GFX_FillRect(s, nullptr, 0, 0, 8, 8, 0xFFFFFF, 0);
    GFX_FrameGreyRect(s, nullptr, 0, 0, 8, 8, 0);
    EXPECT_EQ(CountBlack(s, 8, 8), 0);
    GFX_SurfaceDestroy(&s);
}

TEST_F(GfxTest, GreySpansOnPixelPath) {
    Surface* s = nullptr;
    ASSERT_EQ(GFX_SurfaceCreate(&s, 8, 2, 2, 256, false, 0), 0);
    // Black is 3 at this depth; with only the high bit left it is 2, which reads back as 0x555555.
    // The pixels do not alternate as they do on the window.
    GFX_DrawGreyLine(s, nullptr, 0, 0, 7, 0, 0);
    // At depth 2 each pixel keeps only its high bit: black becomes dark grey.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(GFX_GetPixelColor(s, x, 0), 0x555555u);
    GFX_SurfaceDestroy(&s);
}

// Platform rows are padded to 4 bytes and the others to 2. Nine pixels at depth 2 need 18 bits, so
// 3 bytes become 4; three pixels at depth 16 need 6 bytes, which become 8. Density 0 is stored as
// 256.
TEST_F(GfxTest, RowBytesAndLayout) {
    struct Case { int16_t w, depth; int16_t rowBytes; bool platform; };
    const Case cases[] = {
        {3, 1, 4, true}, {3, 2, 2, false}, {3, 4, 4, true}, {5, 8, 8, true}, {3, 16, 8, true}, {9, 2, 4, false},
    };
    for (const Case& k : cases) {
        Surface* s = nullptr;
        ASSERT_EQ(GFX_SurfaceCreate(&s, k.w, 4, k.depth, 0, false, 0), 0);
        EXPECT_EQ(s->rowBytes, k.rowBytes) << k.w << "x" << k.depth;
        EXPECT_EQ(s->windowHandle != nullptr, k.platform) << k.depth;
        EXPECT_EQ(s->density, 256);
        EXPECT_EQ((s->flags & GFX_SurfaceNative) != 0, k.depth >= 16);
        GFX_SurfaceDestroy(&s);
        EXPECT_EQ(s, nullptr);
    }
    // Packed pixels: leftmost pixel in the high bits.
    Surface* s = nullptr;
    ASSERT_EQ(GFX_SurfaceCreate(&s, 8, 1, 1, 256, false, 0), 0);
    GFX_DrawLine(s, nullptr, 0, 0, 0, 0, 0);  // platform: nothing
    GFX_FillRect(s, nullptr, 0, 0, 1, 1, 0, 0);
    GFX_FillRect(s, nullptr, 7, 0, 1, 1, 0, 0);
    // The pixels at x = 0 and x = 7 set the highest and lowest bits: 0x80 + 0x01.
    EXPECT_EQ(GFX_SurfaceLock(s)[0], 0x81);
    EXPECT_EQ(s->lockCount, 1);
    GFX_SurfaceUnlock(s);
    // One unlock too many must leave the count at 0, not below it.
    GFX_SurfaceUnlock(s);
    EXPECT_EQ(s->lockCount, 0);
    GFX_SurfaceDestroy(&s);
    // 16-bit pixels of a platform surface are little-endian.
    ASSERT_EQ(GFX_SurfaceCreate(&s, 2, 1, 16, 256, false, 0), 0);
    // Full red is 0x7C00 in RGB555, so the low byte 0x00 comes first.
    GFX_FillRect(s, nullptr, 0, 0, 1, 1, 0xFF0000, 0);
    EXPECT_EQ(s->bits[0], 0x00);
    EXPECT_EQ(s->bits[1], 0x7C);
    GFX_SurfaceDestroy(&s);
}

TEST_F(GfxTest, SurfaceInfoAndMetrics) {
    int16_t w = 0, h = 0, depth = 0, density = 0;
    uint32_t flags = 0;
    // A null surface stands for the window.
    ASSERT_EQ(GFX_SurfaceGetInfo(nullptr, &w, &h, &depth, &density, nullptr, &flags, nullptr), 0);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(density, 256);
    EXPECT_TRUE(flags & GFX_SurfaceIsWindow);
    EXPECT_EQ(GFX_GetMetric(256), 800u);
    EXPECT_EQ(GFX_GetMetric(257), 480u);
    EXPECT_EQ(GFX_GetMetric(258), 256u);
    EXPECT_EQ(GFX_GetMetric(267), 512u);
    EXPECT_EQ(GFX_GetMetric(1), 24u);
    EXPECT_EQ(GFX_GetMetric(3), 1u);
    EXPECT_EQ(GFX_GetMetric(999), 0u);
    // The metric follows the new size at once, without an event being polled.
    HOST_DisplayResize(640, 400);
    EXPECT_EQ(GFX_GetMetric(256), 640u);
}

TEST_F(GfxTest, MetricsWithoutTheModule) {
    // The window surface is released before its module stops. Both are made again at the end
    // because TearDown destroys win and stops the module.
    GFX_SurfaceDestroy(&win);
    GFX_WindowStop();
    EXPECT_EQ(GFX_GetMetric(256), 320u);
    EXPECT_EQ(GFX_GetMetric(257), 480u);
    EXPECT_EQ(GFX_GetMetric(269), 42u);
    Surface* s = nullptr;
    EXPECT_EQ(GFX_SurfaceCreate(&s, 4, 4, 8, 0, false, 0), gfxerr::notStarted);
    EXPECT_EQ(GFX_SurfaceLock(s), nullptr);
    ASSERT_EQ(GFX_WindowStart(), 0);
    ASSERT_EQ(GFX_SurfaceOfWindow(&win), 0);
}

TEST_F(GfxTest, SaveAndRestoreBits) {
    GFX_FillRect(win, nullptr, 10, 10, 5, 5, 0x336699, 0);
    Rect area{8, 8, 10, 10};
    Surface* saved = nullptr;
    ASSERT_EQ(GFX_SaveBits(&saved, &area), 0);
    EXPECT_EQ(saved->depth, 24);
    // The black fill is larger than the saved area, so after the restore (9,9) is white again
    // while (5,5), outside the area, stays black.
    GFX_FillRect(win, nullptr, 0, 0, 40, 40, 0, 0);
    // Restoring uses up the saved surface and clears the caller's pointer.
    GFX_RestoreBits(&saved, 8, 8);
    EXPECT_EQ(saved, nullptr);
    EXPECT_EQ(GFX_GetPixelColor(win, 12, 12), 0x336699u);
    EXPECT_EQ(GFX_GetPixelColor(win, 9, 9), 0xFFFFFFu);
    EXPECT_EQ(GFX_GetPixelColor(win, 5, 5), 0u);
    GFX_RestoreBits(&saved, 0, 0);  // null: nothing
}

TEST_F(GfxTest, CopyBetweenDepths) {
    Surface* s8 = nullptr;
    Surface* s1 = nullptr;
    ASSERT_EQ(GFX_SurfaceCreate(&s8, 8, 4, 8, 256, false, 0), 0);
    // Despite its name, s1 has depth 2, so this copy goes from palette indexes to packed greys.
    ASSERT_EQ(GFX_SurfaceCreate(&s1, 8, 4, 2, 256, false, 0), 0);
    GFX_FillRect(s8, nullptr, 0, 0, 8, 4, 0xFFFFFF, 0);
    GFX_FillRect(s8, nullptr, 2, 1, 3, 2, 0, 0);
    GFX_CopyRect(win, nullptr, 100, 100, 0, 0, 8, 4, s8, 0, 0);
    EXPECT_EQ(Row(win, 101, 100, 8), "..###...");
    GFX_CopyRect(s1, nullptr, 0, 0, 0, 0, 8, 4, s8, 0, 0);
    EXPECT_EQ(Row(s1, 2, 0, 8), "..###...");
    // Overlapping copy within one surface.
    GFX_CopyRect(s8, nullptr, 1, 1, 0, 1, 7, 1, s8, 0, 0);
    EXPECT_EQ(Row(s8, 1, 0, 8), "...###..");
    GFX_SurfaceDestroy(&s8);
    GFX_SurfaceDestroy(&s1);
}

TEST_F(GfxTest, ConvertPixelRows) {
    struct Case { int16_t dd, sd; std::vector<uint8_t> src; std::vector<uint8_t> want; uint32_t flags; };
    // Packed pixels start at the high bits: 0x1B holds 0, 1, 2, 3. The 16-bit values here are high
    // byte first, unlike those in a platform surface, and flag 4 swaps them. 0x4210 is mid grey
    // and becomes index 220, as in the palette test.
    const Case cases[] = {
        {2, 1, {0xA0}, {0xCC, 0x00}, 0},           // 1 -> 2: set bits become 3
        {8, 1, {0x80}, {255, 0, 0, 0, 0, 0, 0, 0}, 0},
        {8, 2, {0x1B}, {0, 221, 218, 255}, 0},     // 2 -> 8 table
        {4, 2, {0x1B}, {0x04, 0x8C}, 0},           // value x 4
        {1, 8, {0, 255, 0, 215, 0, 0, 0, 0}, {0x50}, 0},
        {16, 8, {255, 0}, {0x00, 0x00, 0x7F, 0xFF}, 0},
        {8, 16, {0x7F, 0xFF, 0x00, 0x00, 0x42, 0x10}, {0, 255, 220}, 0},
        {8, 16, {0x7F, 0xFF}, {0x77}, 2},          // transparent: white leaves the destination
        {16, 16, {0x12, 0x34}, {0x34, 0x12}, 4},   // byte swap
        {1, 24, {0, 0, 0, 255, 255, 255}, {0x80}, 0},
    };
    for (const Case& k : cases) {
        // The transparent case starts from 0x77, so a pixel that was left alone can be told from
        // one written as 0.
        std::vector<uint8_t> out(k.want.size(), k.flags == 2 ? 0x77 : 0);
        GFX_ConvertPixels(out.data(), k.src.data(), k.dd, k.sd, int32_t(k.src.size()), 0, nullptr, nullptr, k.flags);
        EXPECT_EQ(out, k.want) << k.sd << " -> " << k.dd;
    }
}

TEST_F(GfxTest, PngOfTheWindow) {
    GFX_FillRect(win, nullptr, 0, 0, 50, 50, 0xFF0000, 0);
    std::string path = ::testing::TempDir() + "/window.png";
    ASSERT_EQ(GFX_SurfaceWritePng(nullptr, path.c_str()), 0);
    std::ifstream f(path, std::ios::binary);
    // The letters PNG are bytes 1 to 3 of the signature; the picture data itself is not checked.
    char sig[8] = {};
    f.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::remove(path.c_str());
}

}  // namespace
