// Draws a sample sheet (text in every font, bitmaps, shapes) on the window and
// writes it as graphics_sheet.png in the build folder's tests/.
#include <filesystem>
#include <string>

#include "bmap_builder.h"
#include "gfx_fixture.h"
#include "host/host.h"
#include "vrax/files/fileio.h"
#include "vrax/support/tick.h"
#include "vrax/text/text.h"
#include "tests/shared/temp_folders.h"

namespace {

// Adds the clock, the resource archive and the text fonts to the base set-up. The temporary
// folders come first and go last, so they exist for as long as the file module runs; the modules
// stop in the reverse of their starting order.
class SheetTest : public GfxTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("sheet"));
        GfxTest::SetUp();
        ASSERT_EQ(TICK_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);  // opens the resource archive
        ASSERT_EQ(GFX_GraphicsStart(), 0);
    }
    void TearDown() override {
        GFX_GraphicsStop();
        FIO_Stop();
        TICK_Stop();
        GfxTest::TearDown();
        folders_.Remove();
    }
    testfs::TempUserFolders folders_;
};

// A 16 x 16 face in 8-bit colours, with its 1-bit twin.
std::vector<uint8_t> Face() {
    TestEntry e8{16, 16, 8, {}}, e1{16, 16, 1, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Doubled coordinates put the centre between pixels 7 and 8, so dx and dy are odd,
            // from -15 to 15. At (1, 7) the sum is 169 + 1 = 170, inside; at (0, 7) it is 225 + 1
            // = 226, just outside, so the border rows and columns stay empty.
            int dx = 2 * x - 15, dy = 2 * y - 15;
            bool disc = dx * dx + dy * dy <= 225;
            bool eye = (y == 5 || y == 6) && (x == 5 || x == 10);
            bool mouth = y == 11 && x >= 5 && x <= 10;
            e8.pixels.push_back(!disc ? 0 : (eye || mouth) ? 255 : 30);
            // One bit cannot tell the features from the outside: the eye at (5, 5) is 255 in the
            // 8-bit entry but 0 here, the same as the corner.
            e1.pixels.push_back(disc && !(eye || mouth) ? 1 : 0);
        }
    return BuildBmap(16, 16, {e1, e8});
}

TEST_F(SheetTest, WritesTheSampleSheet) {
    GFX_FillRect(win, nullptr, 0, 0, 800, 480, 0xFFFFFF, 0);
    DrawState st;
    GFX_DrawStateInit(&st);
    const uint32_t fonts[] = {0, 1, 2, 6, 7, 129};
    int y = 10;
    for (uint32_t f : fonts) {
        // The literal is split after \x80 because a hex escape takes in every hex digit that
        // follows, and the 3 of the price would become part of it.
        std::string label = "Font " + std::to_string(f) + ": Breakfast 2 eggs, caf\xE9 au lait \x80" "3.50 \x96 Kcal";
        TXT_DrawText(win, &st, label.c_str(), 0, 10, int16_t(y), 2, f);
        // With the line heights the text tests expect, the six lines add 148, so y goes from 10 to
        // 158.
        y += FNT_LineHeight(f);
    }
    // Symbol fonts.
    int x = 10;
    // The counts are given because the characters for font 4 begin with a zero byte, which would
    // otherwise end the string at once.
    const struct { uint32_t font; const char* chars; int n; } symbols[] = {
        {3, "\x07\x08\x09", 3}, {4, "\x00\x01\x02\x03\x05\x06", 6}, {5, "\x01\x02\x03\x04", 4}};
    for (const auto& s : symbols) {
        TXT_DrawText(win, &st, s.chars, int16_t(s.n), int16_t(x), int16_t(y + 3), 2, s.font);
        x += TXT_GetWidth(&st, s.chars, int16_t(s.n), 2, s.font) + 12;
    }
    y += 30;
    // Wrapping, truncation, selection, caret, alignment, tabs, underline.
    GFX_FrameRect(win, nullptr, 9, int16_t(y - 4), 182, 90, 0xAAAAAA);
    // Tag 5 wraps at 180 pixels: columns 10 to 189, just inside the frame's columns 9 and 190.
    TXT_DrawText(win, &st, "Wrapped text breaks after whole words inside the box.", 0, 10, int16_t(y), 5, 180);
    TXT_DrawText(win, &st, "A label that is far too long for its width", 0, 210, int16_t(y), 7, 170, 6,
                 txtflag::ellipsis);
    TXT_DrawText(win, &st, "Selected part", 0, 210, int16_t(y + 30), txttag::selStart, 0, txttag::selLength, 8);
    // A selection of length 0 is drawn as a caret, here before "here".
    TXT_DrawText(win, &st, "Caret here", 0, 210, int16_t(y + 60), txttag::selStart, 6, txttag::selLength, 0);
    // With the right flag x is where the text ends; with the centre flag below it is the middle.
    TXT_DrawText(win, &st, "Right aligned", 0, 590, int16_t(y), 6, txtflag::right);
    TXT_DrawText(win, &st, "Centred", 0, 520, int16_t(y + 30), 6, txtflag::centre | txtflag::underline);
    TXT_DrawText(win, &st, "Tab\tstops\tat 40", 0, 410, int16_t(y + 60));
    TXT_DrawText(win, &st, "Inverse", 0, 620, int16_t(y), 6, txtflag::inverse);
    TXT_DrawText(win, &st, "Dotted fill", 0, 620, int16_t(y + 30), 7, 150, 6, txtflag::dotted | txtflag::fillRest);
    TXT_DrawText(win, &st, "\x11 branch", 0, 620, int16_t(y + 60));
    y += 100;
    // Bitmaps: standard and framework scale, and on a grey background.
    auto face = Face();
    GFX_DrawBitmapData(win, face.data(), uint32_t(face.size()), 10, int16_t(y), 0);
    GFX_DrawBitmapData(win, face.data(), uint32_t(face.size()), 40, int16_t(y), GFX_BitmapScaled);
    GFX_FillRect(win, nullptr, 80, int16_t(y), 40, 40, 0xCCCCCC, 0);
    // A 32-pixel face leaves a margin of 4 on each side of the grey square.
    GFX_DrawBitmapData(win, face.data(), uint32_t(face.size()), 84, int16_t(y + 4), GFX_BitmapScaled);
    // Shapes.
    GFX_FillRoundRect(win, nullptr, 140, int16_t(y), 120, 30, 8, 0x2E7D32, GFX_ShapeGradient);
    // Without the transparent flag the text background would cover the gradient. The x of 200 is
    // the button's middle, 140 + 120 / 2.
    TXT_DrawText(win, &st, "Button", 0, 200, int16_t(y + 7), 6, txtflag::centre | txtflag::transparent, 3,
                 0xFFFFFF);
    GFX_FrameRoundRect(win, nullptr, 280, int16_t(y), 120, 30, 8, 0, 0);
    GFX_FillEllipse(win, nullptr, 420, int16_t(y), 40, 30, 0xC62828, 0);
    GFX_FrameEllipse(win, nullptr, 470, int16_t(y), 40, 30, 0x1565C0, 0);
    // Each point joins one across the star, so the edges cross; the list does not repeat the first
    // point.
    const GfxPoint star[] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
    GFX_FillPolygon(win, nullptr, star, 5, 530, int16_t(y - 4), 0, 0xF9A825);
    GFX_FramePolygon(win, nullptr, star, 5, 590, int16_t(y - 4), 0, 0, 0);
    const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    GFX_FillRectEx(win, nullptr, 650, int16_t(y), 60, 30, 0x6A1B9A, 0xFFFFFF, checker, 0);
    GFX_DrawGreyLine(win, nullptr, 720, int16_t(y), 790, int16_t(y + 30), 0);
    y += 50;
    // The framework's own bitmaps, and bitmaps inside text.
    const char* tags[] = {"cbx0", "cbx1", "aInf", "aCnf", "aWrn", "aErr"};
    x = 330;
    for (const char* t : tags) {
        GFX_DrawBitmap(win, nullptr, MakeTag(t[0], t[1], t[2], t[3]), int16_t(x), int16_t(y), GFX_BitmapScaled);
        x += 40;
    }
    // Without the inlineBitmaps flag the tags would be drawn as plain text.
    TXT_DrawText(win, &st, "Inline <bm=cbx1> and <bm=aInf> bitmaps", 0, 330, int16_t(y + 45), 6,
                 txtflag::inlineBitmaps);
    // A bar chart on an 8-bit off-screen surface copied to the window.
    Surface* off = nullptr;
    ASSERT_EQ(GFX_SurfaceCreate(&off, 300, 80, 8, 256, false, 0), 0);
    GFX_FillRect(off, nullptr, 0, 0, 300, 80, 0xEEEEEE, 0);
    // Top and height change together so that every bar ends at 75: for i = 6 the top is 16 and the
    // height 59.
    for (int i = 0; i < 7; ++i)
        GFX_FillRect(off, nullptr, int16_t(10 + i * 40), int16_t(70 - i * 9), 28, int16_t(i * 9 + 5), 0x336699, 0);
    TXT_DrawText(off, &st, "Week", 0, 5, 5, 6, txtflag::transparent);
    GFX_CopyRect(win, nullptr, 10, int16_t(y), 0, 0, 300, 80, off, 0, 0);
    GFX_SurfaceDestroy(&off);

    std::string path = std::string(BRISQUEL_TEST_OUTPUT_DIR) + "/graphics_sheet.png";
    ASSERT_EQ(GFX_SurfaceWritePng(nullptr, path.c_str()), 0);
    // This only catches an almost empty file; no pixel of the sheet is compared.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
