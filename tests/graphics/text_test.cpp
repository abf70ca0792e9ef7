#include <algorithm>
#include <string>

#include "gfx_fixture.h"
#include "vrax/support/tick.h"
#include "vrax/text/text.h"

namespace {

class TextTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        ASSERT_EQ(TICK_Start(), 0);
        ASSERT_EQ(GFX_GraphicsStart(), 0);
        GFX_DrawStateInit(&st);
    }
    void TearDown() override {
        GFX_GraphicsStop();
        TICK_Stop();
        GfxTest::TearDown();
    }
    int Width(const char* t, uint32_t font = 0) {
        DrawState s;
        GFX_DrawStateInit(&s);
        s.fontId = font;
        return TXT_GetWidth(&s, t, 0);
    }
    // Columns of the window that hold any non-white pixel in rows y0..y1.
    int InkLeft(int y0, int y1, int x0 = 0, int x1 = 800) {
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (GFX_GetPixelColor(win, x, y) != 0xFFFFFF) return x;
        return -1;
    }
    int InkRight(int y0, int y1, int x0 = 0, int x1 = 800) {
        for (int x = x1 - 1; x >= x0; --x)
            for (int y = y0; y < y1; ++y)
                if (GFX_GetPixelColor(win, x, y) != 0xFFFFFF) return x;
        return -1;
    }
    DrawState st;
};

TEST_F(TextTest, LineHeightsOfTheFonts) {
    struct Case { uint32_t font; int h; };
    const Case cases[] = {{0, 22}, {1, 22}, {2, 27}, {3, 22}, {4, 22}, {5, 16}, {6, 29}, {7, 29}, {8, 19}, {129, 19}};
    for (const Case& c : cases) EXPECT_EQ(FNT_LineHeight(c.font), c.h) << c.font;
    FNT_SetOption(2, 200);
    EXPECT_EQ(FNT_LineHeight(0), 38);
    EXPECT_EQ(FNT_GetOption(2), 200);
    EXPECT_EQ(FNT_GetOption(1), 1);
    EXPECT_EQ(FNT_GetOption(7), 0);
    GFX_GraphicsStop();
    EXPECT_EQ(FNT_LineHeight(0), 11);
    EXPECT_EQ(TXT_GetWidth(nullptr, "abc", 0), 0);
    EXPECT_EQ(TXT_DrawText(win, nullptr, "abc", 0, 0, 0), gfxerr::textNotStarted);
    ASSERT_EQ(GFX_GraphicsStart(), 0);
}

TEST_F(TextTest, WidthsAddUpAndDependOnTheFont) {
    int a = Width("Weight"), b = Width(" log"), ab = Width("Weight log");
    EXPECT_GT(a, 20);
    EXPECT_EQ(a + b, ab);
    EXPECT_GT(Width("Weight", 1), a);   // bold is wider
    EXPECT_GT(Width("Weight", 2), a);   // large
    EXPECT_LT(Width("Weight", 129), a); // small, made for this call only
    EXPECT_EQ(Width("\xE9t\xE9"), Width("\xE9") * 2 + Width("t"));  // Windows-1252 accents have glyphs
    EXPECT_GT(Width("\x80"), 0);  // the euro sign
}

TEST_F(TextTest, EmptyTextAndSingleLineLabels) {
    int16_t w = -1, h = -1;
    EXPECT_EQ(TXT_DrawText(win, &st, "", 0, 0, 0, txttag::outWidth, &w, txttag::outHeight, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 22);
    // Without a text width a line feed in the middle does not start a new line.
    EXPECT_EQ(TXT_GetHeight(&st, "one\ntwo", 0), 22);
    EXPECT_EQ(TXT_GetHeight(&st, "one\ntwo", 0, 6, txtflag::multiLine), 22);
    EXPECT_EQ(Width("abc\r\n"), Width("abc"));
    EXPECT_EQ(TXT_GetHeight(&st, "abc", 0, 6, txtflag::tight), 22);  // 21 + 1
    EXPECT_EQ(TXT_GetHeight(&st, "a\nb", 0, 5, 200, 6, txtflag::doubleSpace), 88);
}

TEST_F(TextTest, WrapsAtWordsAndBreaksLongWords) {
    const char* text = "aaaaa bbbbb ccccc";
    ASSERT_LT(Width("aaaaa"), 60);
    ASSERT_GT(Width("aaaaa bbbbb"), 60);
    int16_t chars = 0, width = 0;
    EXPECT_EQ(TXT_FitText(&st, text, 0, 60, 1, &chars, &width), 0);
    EXPECT_EQ(chars, 5);
    EXPECT_EQ(width, Width("aaaaa"));
    EXPECT_EQ(TXT_GetHeight(&st, text, 0, 5, 60), 66);
    EXPECT_EQ(TXT_GetWidth(&st, text, 0, 5, 60), std::max({Width("aaaaa"), Width("bbbbb"), Width("ccccc")}));
    // Three lines drawn; out end reaches the end.
    int16_t end = 0;
    TXT_DrawText(win, &st, text, 0, 10, 10, 5, 60, txttag::outEnd, &end);
    EXPECT_EQ(end, 17);
    EXPECT_NE(InkLeft(10, 26), -1);
    EXPECT_NE(InkLeft(32, 48), -1);
    EXPECT_NE(InkLeft(54, 70), -1);
    EXPECT_EQ(InkLeft(76, 100), -1);
    // A word wider than the width is broken where the width ends.
    const char* word = "abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(TXT_FitText(&st, word, 0, 60, 1, &chars, &width), 0);
    EXPECT_GT(chars, 0);
    EXPECT_LE(Width(std::string(word, size_t(chars)).c_str()), 60);
    EXPECT_GT(Width(std::string(word, size_t(chars + 1)).c_str()), 60);
    EXPECT_EQ(TXT_FitText(&st, "ab", 0, 60, 1, &chars, &width), 1);
    EXPECT_EQ(chars, 2);
}

TEST_F(TextTest, EllipsisWhenTheLineIsTooNarrow) {
    const char* text = "Hello wonderful world";
    int ell = Width("...");
    int16_t w = 0;
    TXT_DrawText(win, &st, text, 0, 10, 10, 7, 80, 6, txtflag::ellipsis, txttag::outWidth, &w);
    int16_t chars = 0;
    TXT_FitText(&st, text, 0, int16_t(80 - ell), 0, &chars, nullptr);
    EXPECT_EQ(w, Width(std::string(text, size_t(chars)).c_str()) + ell);
    EXPECT_LE(w, 80);
    EXPECT_LE(InkRight(7, 30), 10 + w);
    // Measuring alone does not truncate: the width is the text's.
    EXPECT_EQ(TXT_GetWidth(&st, text, 0, 6, txtflag::ellipsis), Width(text));
    // Only blanks after the line: no ellipsis.
    w = 0;
    GFX_FillRect(win, nullptr, 0, 0, 800, 100, 0xFFFFFF, 0);
    TXT_DrawText(win, &st, "Hi   ", 0, 10, 50, 7, 20, 6, txtflag::ellipsis, txttag::outWidth, &w);
    EXPECT_LT(w, Width("Hi") + ell);
}

TEST_F(TextTest, TabStops) {
    const char* pre = "Fat";
    int p = Width(pre);
    int stop = p + 40 - p % 40;
    EXPECT_EQ(Width("Fat\tg"), stop + Width("g"));
    EXPECT_EQ(Width("Fat\t\tg"), stop + 40 + Width("g"));
    EXPECT_EQ(TXT_GetWidth(&st, "Fat\tg", 0, 13, 50), p + 50 - p % 50 + Width("g"));
    // With flag 0x800 a tab ends a fitted line.
    EXPECT_EQ(TXT_GetWidth(&st, "Fat\tg", 0, 7, 300, 6, txtflag::tabEnds), p);
}

TEST_F(TextTest, HitTestingAndCaret) {
    const char* text = "Hello there";
    int16_t hit = 0;
    // A tap inside the third character of the first line.
    int x = 10 + Width("He") + 2;
    TXT_DrawText(win, &st, text, 0, 10, 10, txttag::outHit, &hit, txttag::hitX, x, txttag::hitY, 15);
    EXPECT_EQ(hit, 2);
    // Below the last line: the offset reached by the lines above.
    hit = 0;
    TXT_DrawText(win, &st, "ab\ncd", 0, 10, 10, 5, 200, txttag::outHit, &hit, txttag::hitX, 12,
                 txttag::hitY, 200);
    EXPECT_EQ(hit, 5);
    // Second line.
    hit = 0;
    TXT_DrawText(win, &st, "ab\ncd", 0, 10, 10, 5, 200, txttag::outHit, &hit, txttag::hitX, 200,
                 txttag::hitY, 10 + 22 + 5);
    EXPECT_EQ(hit, 5);
    // A caret at offset 0 sits at the placement x of the first line.
    GFX_FillRect(win, nullptr, 0, 0, 800, 200, 0xFFFFFF, 0);
    int16_t cx = -1, cy = -1;
    TXT_DrawText(win, &st, text, 0, 100, 100, txttag::selStart, 0, txttag::selLength, 0, txttag::outCaretX, &cx,
                 txttag::outCaretY, &cy);
    EXPECT_EQ(cx, 100);
    EXPECT_EQ(cy, 100);
    EXPECT_EQ(GFX_GetPixelColor(win, 100, 100), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 101, 120), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 101, 121), 0xFFFFFFu);
}

TEST_F(TextTest, SelectionAndAlignment) {
    TXT_DrawText(win, &st, "Select me", 0, 10, 10, txttag::selStart, 0, txttag::selLength, 6);
    EXPECT_EQ(GFX_GetPixelColor(win, 10, 8), 0xFFFF00u);  // background of the selected part
    EXPECT_EQ(GFX_GetPixelColor(win, 10 + Width("Select me") - 1, 8), 0xFFFFFFu);
    GFX_FillRect(win, nullptr, 0, 0, 800, 100, 0xFFFFFF, 0);
    TXT_DrawText(win, &st, "Right", 0, 300, 40, 6, txtflag::right | txtflag::transparent);
    EXPECT_LE(InkRight(40, 60), 300);
    EXPECT_GE(InkLeft(40, 60), 300 - Width("Right"));
    GFX_FillRect(win, nullptr, 0, 0, 800, 100, 0xFFFFFF, 0);
    TXT_DrawText(win, &st, "Centre", 0, 400, 40, 6, txtflag::centre | txtflag::transparent);
    int l = InkLeft(40, 60), r = InkRight(40, 60);
    EXPECT_LE(std::abs((l + r) / 2 - 400), 3);
}

TEST_F(TextTest, UnknownTagDrawsNothing) {
    EXPECT_EQ(TXT_DrawText(win, &st, "abc", 0, 10, 10, 21, 5), gfxerr::badTag);
    EXPECT_EQ(InkLeft(0, 40), -1);
    EXPECT_EQ(TXT_DrawText(win, &st, "abc", 0, 10, 10, 6, txtflag::measureOnly), 0);
    EXPECT_EQ(InkLeft(0, 40), -1);
}

TEST_F(TextTest, SymbolGlyphs) {
    st.fontId = 4;
    EXPECT_EQ(TXT_GetWidth(&st, "\x00", 1), 22);
    EXPECT_EQ(TXT_GetWidth(&st, "\x02", 1), 16);
    TXT_DrawText(win, &st, "\x01", 1, 20, 20);
    // Box at (20, 17); frame 12 x 12 at (4, 4) with the mark two pixels inside.
    EXPECT_EQ(Row(win, 21, 20, 20), "....############....");
    EXPECT_EQ(Row(win, 23, 20, 20), "....#.########.#....");
    st.fontId = 5;
    GFX_FillRect(win, nullptr, 0, 0, 200, 200, 0xFFFFFF, 0);
    TXT_DrawText(win, &st, "\x01", 1, 50, 50);
    // Up triangle: its apex at (10, 1) of a box two pixels lower, filled below.
    EXPECT_EQ(GFX_GetPixelColor(win, 60, 47 + 2 + 5), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 52, 47 + 2 + 2), 0xFFFFFFu);
}

}  // namespace

namespace {

// The window's pixels take a faster blending path than other surfaces; the
// colours must come out the same, glyphs cut by the draw window included.
TEST_F(TextTest, WindowBlendsLikeAnOffscreenSurface) {
    Surface* off = nullptr;
    ASSERT_EQ(GFX_SurfaceCreate(&off, 200, 40, 24, 256, false, 0), 0);
    const char* text = "Quality: 42 mg, Wg";
    const Rect cut{13, 3, 100, 24};  // cuts through the glyphs on every side
    for (Surface* s : {win, off}) {
        GFX_SetDrawWindow(s, nullptr);
        GFX_FillRect(s, nullptr, 0, 0, 200, 40, 0x3366CC, 0);
        GFX_SetDrawWindow(s, &cut);
        DrawState d;
        GFX_DrawStateInit(&d);
        GFX_SetForeColor(&d, 0xF0E020);
        GFX_SetBackColor(&d, 0x3366CC);
        // Relative to the draw window: the first line is cut at the left and
        // right, the second also at the top.
        TXT_DrawText(s, &d, text, 0, -3, 4);
        TXT_DrawText(s, &d, text, 0, -5, -6);
        GFX_SetDrawWindow(s, nullptr);
    }
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            Color w = GFX_GetPixelColor(win, x, y), o = GFX_GetPixelColor(off, x, y);
            ASSERT_EQ(w, o) << "at " << x << "," << y;
            bool inside = x >= cut.x && y >= cut.y && x < cut.x + cut.w && y < cut.y + cut.h;
            if (!inside) {
                ASSERT_EQ(w, 0x3366CCu) << "drawn outside the draw window at " << x << "," << y;
            }
            if (w != 0x3366CC && w != 0xF0E020) ++inked;  // blended edge pixels
        }
    EXPECT_GT(inked, 20);
    GFX_SurfaceDestroy(&off);
}

}  // namespace
