// The display scale the desktop asks for: the order of its sources, their
// parsing and the bad values that fall through or are brought into range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "gfx_fixture.h"
#include "host/common/scale_hint.h"
#include "vrax/text/text.h"

namespace {

// Percent takes the first usable source, rounds it to the nearest quarter and keeps it within 100
// to 400. For example "1.3" becomes 1.25 and gives 125, while 92 dots per inch is 92 / 96 = 0.96,
// which is raised to 100.
TEST(ScaleHint, SourcesInOrderWithBadValues) {
    // NaN compares false with everything, so a plain test for zero or less does not catch it; the
    // row using it expects the same 100 as an unknown display.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct Case {
        const char* brisquel;
        const char* gdk;
        // A factor on gdk only, never a source of its own. With gdk "2", this "0.5" and xft "192"
        // the result is 2 * 0.5 * 192 / 96 = 2, so 200; without xft, 96 stands in and the result
        // is 100.
        const char* gdkDpi;
        const char* xft;
        // Zero, negative and NaN all mean that the display's density is unknown, which leaves 100
        // when no earlier source is usable.
        double dpi;
        int percent;
        // Printed on failure, because all rows share one expectation and its line number would not
        // tell which row broke.
        const char* what;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, 0, 100, "nothing known"},
        {"2", nullptr, nullptr, nullptr, 0, 200, "BRISQUEL_SCALE"},
        {"1.5", "2", nullptr, "288", 300, 150, "BRISQUEL_SCALE comes first"},
        {" 1.25 ", nullptr, nullptr, nullptr, 0, 125, "spaces around the number"},
        {"1.3", nullptr, nullptr, nullptr, 0, 125, "rounded to a quarter"},
        {"1.4", nullptr, nullptr, nullptr, 0, 150, "rounded up to a quarter"},
        {"abc", "2", nullptr, nullptr, 0, 200, "not a number: the next source"},
        {"2x", nullptr, nullptr, "144", 0, 150, "trailing letters: the next source"},
        {"0", nullptr, nullptr, nullptr, 0, 100, "zero: passed over"},
        {"-2", nullptr, nullptr, "192", 0, 200, "negative: passed over"},
        {"40", nullptr, nullptr, nullptr, 0, 400, "absurd: at most 4"},
        {"0.5", nullptr, nullptr, nullptr, 0, 100, "below 1: at least 1"},
        {"inf", nullptr, nullptr, nullptr, 96, 100, "not finite: passed over"},
        {"nan", "3", nullptr, nullptr, 0, 300, "not a number at all"},
        {"", "2", nullptr, nullptr, 0, 200, "empty: not set"},
        {nullptr, "2", nullptr, nullptr, 0, 200, "GDK_SCALE"},
        {nullptr, "2", "0.75", nullptr, 0, 150, "GDK_SCALE times GDK_DPI_SCALE"},
        {nullptr, "1", "1.5", "96", 0, 150, "GDK_DPI_SCALE before Xft.dpi"},
        {nullptr, "2", "abc", nullptr, 0, 200, "a bad GDK_DPI_SCALE is left out"},
        {nullptr, "2", "0.5", "192", 0, 200, "a desktop at 200 %: GDK_SCALE 2, GDK_DPI_SCALE 0.5, Xft.dpi 192"},
        {nullptr, "2", "0.5", nullptr, 0, 100, "GDK_DPI_SCALE 0.5 at 96 dots per inch: text at 100 %"},
        {nullptr, "2", nullptr, "192", 0, 200, "GDK_SCALE without GDK_DPI_SCALE: Xft.dpi not multiplied in"},
        {nullptr, "2", "abc", "192", 0, 200, "a bad GDK_DPI_SCALE: GDK_SCALE alone"},
        {nullptr, "0", nullptr, "192", 0, 200, "GDK_SCALE 0: the next source"},
        {nullptr, nullptr, "2", nullptr, 0, 100, "GDK_DPI_SCALE alone says nothing"},
        {nullptr, nullptr, nullptr, "192", 0, 200, "Xft.dpi / 96"},
        {nullptr, nullptr, nullptr, "120", 0, 125, "Xft.dpi 120"},
        {nullptr, nullptr, nullptr, "96", 192, 100, "Xft.dpi before the display"},
        {nullptr, nullptr, nullptr, "0", 192, 200, "Xft.dpi 0: the display's dots per inch"},
        {nullptr, nullptr, nullptr, "lots", 0, 100, "bad Xft.dpi, unknown display"},
        {nullptr, nullptr, nullptr, nullptr, 144, 150, "the display's dots per inch"},
        {nullptr, nullptr, nullptr, nullptr, 92, 100, "an ordinary monitor"},
        {nullptr, nullptr, nullptr, nullptr, -96, 100, "a negative dots per inch"},
        {nullptr, nullptr, nullptr, nullptr, nan, 100, "an unknown dots per inch"},
        {nullptr, nullptr, nullptr, nullptr, 4000, 400, "an absurd display"},
    };
    for (const Case& c : cases) {
        // A fresh record for each row, so no source carries over from the row before.
        host_scale::Sources s;
        s.brisquelScale = c.brisquel;
        s.gdkScale = c.gdk;
        s.gdkDpiScale = c.gdkDpi;
        s.xftDpi = c.xft;
        s.displayDpi = c.dpi;
        EXPECT_EQ(host_scale::Percent(s), c.percent) << c.what;
    }
}

// The name must match from the start of a line up to the colon. The value is the rest of that line
// without the line feed, and its leading tab is kept.
TEST(ScaleHint, XftDpiFromTheResourceDatabase) {
    const struct Case {
        const char* text;
        const char* value;  // null: none
    } cases[] = {
        {"Xft.dpi:\t192\n", "\t192"},
        {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", "\t144"},
        {"Xft.dpi:\t120", "\t120"},          // last line without a line feed
        {"Xft.dpix:\t120\n", nullptr},       // another resource
        {"*Xft.dpi:\t120\n", nullptr},       // not the resource itself
        {"Xft.antialias:\t1\n", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // XftDpi fills the caller's buffer, whose 32 bytes include the terminating zero.
        char value[32];
        const char* got = host_scale::XftDpi(c.text, value);
        if (!c.value) {
            EXPECT_EQ(got, nullptr) << (c.text ? c.text : "(null)");
            continue;
        }
        ASSERT_NE(got, nullptr) << c.text;
        EXPECT_STREQ(got, c.value);
    }
    // A value longer than the buffer is cut, not overrun.
    const std::string longLine = "Xft.dpi:" + std::string(100, '9') + "\n";
    char value[32];
    // The buffer starts uninitialised, so it may be read only after a match has been reported.
    ASSERT_NE(host_scale::XftDpi(longLine.c_str(), value), nullptr);
    // 100 digits go in and 31 come out: the 32 bytes less one for the terminating zero.
    EXPECT_EQ(std::string(value), std::string(31, '9'));
}

// The window module's scale and what follows it directly.
class DisplayScaleTest : public GfxTest {};

// A request is rounded to the nearest 25 and held within 100 to 400, so 130 gives 125, 140 gives
// 150 and -50 gives 100.
TEST_F(DisplayScaleTest, SetScaleIsAQuarterWithin100To400) {
    // These first checks need the scale to be 100 on entry. The scale outlives a single call, so
    // the tests that change it set it back to 100 at their end; here the last row does so.
    EXPECT_EQ(GFX_DisplayScale(), 100);
    EXPECT_EQ(GFX_GetMetric(267), 512u);
    EXPECT_EQ(GFX_LineWeight(), 1);
    const struct {
        int16_t asked, got;
        // 512 times the scale: 125 % gives 640 and 150 % gives 768.
        uint32_t metric;
        // Only the whole part of the scale counts: 125 and 150 give 1, 200 gives 2.
        int16_t weight;
    } cases[] = {
        {200, 200, 1024, 2}, {150, 150, 768, 1}, {125, 125, 640, 1}, {300, 300, 1536, 3}, {130, 125, 640, 1},
        {140, 150, 768, 1},  {0, 100, 512, 1},   {-50, 100, 512, 1}, {1000, 400, 2048, 4}, {100, 100, 512, 1},
    };
    for (const auto& c : cases) {
        GFX_SetDisplayScale(c.asked);
        EXPECT_EQ(GFX_DisplayScale(), c.got) << c.asked;
        EXPECT_EQ(GFX_GetMetric(267), c.metric) << c.asked;
        EXPECT_EQ(GFX_LineWeight(), c.weight) << c.asked;
    }
}

TEST_F(DisplayScaleTest, FramesAndLinesAreALineWeightThick) {
    GFX_SetDisplayScale(200);
    GFX_FillRect(win, nullptr, 0, 0, 60, 60, 0xFFFFFF, 0);
    // The last two sizes are width and height, so the frame covers columns and rows 10 to 29. At
    // weight 2 its sides are columns 10-11 and 28-29.
    GFX_FrameRect(win, nullptr, 10, 10, 20, 20, 0x000000);
    // Grown inwards: the outer rectangle stays the frame's.
    EXPECT_EQ(GFX_GetPixelColor(win, 9, 15), 0xFFFFFFu);
    EXPECT_EQ(GFX_GetPixelColor(win, 10, 15), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 11, 15), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 12, 15), 0xFFFFFFu);
    EXPECT_EQ(GFX_GetPixelColor(win, 28, 15), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 29, 15), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 30, 15), 0xFFFFFFu);
    EXPECT_EQ(GFX_GetPixelColor(win, 15, 29), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 15, 30), 0xFFFFFFu);
    // A horizontal line gains its thickness downwards: rows 40 and 41, with row 42 left white.
    GFX_DrawLine(win, nullptr, 40, 40, 50, 40, 0x000000);
    EXPECT_EQ(GFX_GetPixelColor(win, 45, 40), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 45, 41), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 45, 42), 0xFFFFFFu);
    GFX_SetDisplayScale(100);
    GFX_DrawLine(win, nullptr, 40, 50, 50, 50, 0x000000);
    EXPECT_EQ(GFX_GetPixelColor(win, 45, 50), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 45, 51), 0xFFFFFFu);
}

TEST_F(DisplayScaleTest, TextFollowsTheScale) {
    ASSERT_EQ(GFX_GraphicsStart(), 0);
    const int16_t body = FNT_LineHeight(0), symbols = FNT_LineHeight(3);
    EXPECT_EQ(body, 22);
    EXPECT_EQ(symbols, 22);
    GFX_SetDisplayScale(200);
    // Called after each change of scale and before measuring, so that line heights and widths are
    // taken at the new scale.
    FNT_FollowDisplayScale();
    EXPECT_EQ(FNT_LineHeight(0), 44);
    EXPECT_EQ(FNT_LineHeight(3), 44);
    EXPECT_EQ(FNT_GetOption(2), 200);
    // Measured while the scale is still 200; the same text is measured again at 100 below for
    // comparison.
    const int16_t wide = TXT_GetWidth(nullptr, "Breakfast", 0, 2, 0);
    GFX_SetDisplayScale(100);
    FNT_FollowDisplayScale();
    // Going to 200 and back must restore the first height exactly, with no rounding left behind.
    EXPECT_EQ(FNT_LineHeight(0), body);
    const int16_t narrow = TXT_GetWidth(nullptr, "Breakfast", 0, 2, 0);
    // Twice as wide, within a pixel a glyph for the hinting of each size.
    EXPECT_GE(wide, 2 * narrow - 9);
    // "Breakfast" has nine letters, hence the 9: a narrow width of 60 would allow 111 to 129.
    EXPECT_LE(wide, 2 * narrow + 9);
    GFX_GraphicsStop();
}

}  // namespace

// A variable that holds no usable scale is passed over by the window host
// too, which then asks the X resource as if the variable were not set.
TEST(ScaleHint, UsableFollowsThePercentRule) {
    // "40" counts as usable although it is out of range, because Percent limits it to 400 instead
    // of passing over it.
    const struct { const char* text; bool usable; } cases[] = {
        {"2", true}, {" 1.5 ", true}, {"40", true}, {nullptr, false}, {"", false},
        {"abc", false}, {"0", false}, {"-1", false}, {"2x", false}, {"nan", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host_scale::Usable(c.text), c.usable) << (c.text ? c.text : "(null)");
        if (c.usable) continue;
        host_scale::Sources s;
        s.brisquelScale = c.text;
        // 144 / 96 gives 150, which differs from the default of 100, so the check shows that the
        // next source was really asked.
        s.xftDpi = "144";
        EXPECT_EQ(host_scale::Percent(s), 150) << (c.text ? c.text : "(null)");
    }
}
