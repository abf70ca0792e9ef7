// Controls on a coloured background region: labels take the region's colour
// behind them (white text on a dark one), and erasing a control repaints the
// region rather than the form's background. A form laid out again for a new
// window size draws over the whole new window.
#include "runtime_fixture.h"
#include "tests/shared/display_pixels.h"

namespace {

using testscreen::Pixel;

// Whether any pixel of the rectangle has the colour.
bool Holds(int x, int y, int w, int h, uint32_t colour) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (Pixel(i, j) == colour) return true;
    return false;
}

class RegionTest : public RuntimeTest {};

TEST_F(RegionTest, LabelsTakeTheRegionColourAndTextContrast) {
    struct Case {
        uint32_t region;
        bool whiteText;
    } cases[] = {{0x405870, true}, {0x90A4B0, false}};
    for (const Case& k : cases) {
        Form* f = NewForm(TAG("rgn "), Rect{0, 0, 400, 300});
        Control* panel = Add(f, ctlkind::back, TAG("pnl1"), Rect{10, 10, 200, 100});
        Control* inside = Add(f, ctlkind::labl, TAG("in  "), Rect{20, 20, 150, 22}, {"Entries"});
        Control* outside = Add(f, ctlkind::labl, TAG("out "), Rect{20, 150, 150, 22}, {"Entries"});
        Ready(f);
        CTL_Command(panel, ctlcmd::setColor, intptr_t(k.region));
        ASSERT_EQ(CTL_Draw(panel), 0);
        ASSERT_EQ(CTL_Draw(inside), 0);
        ASSERT_EQ(CTL_Draw(outside), 0);
        const uint32_t formBack = f->colors[fcBackground];
        // The label's own rectangle right of its text shows the region, the
        // other label the form's background.
        EXPECT_EQ(Pixel(20 + 148, 21), k.region);
        EXPECT_EQ(Pixel(20 + 148, 151), formBack);
        EXPECT_EQ(Holds(20, 20, 150, 22, 0xFFFFFF), k.whiteText) << std::hex << k.region;

        // Erasing the label repaints the region, margin included.
        CTL_Erase(inside);
        EXPECT_EQ(Pixel(18, 18), k.region);
        EXPECT_FALSE(Holds(18, 18, 154, 26, formBack));
        GUI_FormClose(&f);
    }
}

TEST_F(RegionTest, RegionMustHoldTheWholeControl) {
    Form* f = NewForm(TAG("rgn "), Rect{0, 0, 400, 300});
    Control* panel = Add(f, ctlkind::back, TAG("pnl1"), Rect{10, 10, 100, 40});
    // Reaches past the panel's right edge.
    Control* label = Add(f, ctlkind::labl, TAG("wide"), Rect{20, 20, 150, 22}, {"x"});
    Ready(f);
    CTL_Command(panel, ctlcmd::setColor, 0x405870);
    CTL_Draw(panel);
    CTL_Draw(label);
    EXPECT_EQ(Pixel(60, 21), f->colors[fcBackground]);
    GUI_FormClose(&f);
}

TEST_F(RegionTest, ResizedWindowIsDrawnWhole) {
    Form* f = NewForm(TAG("big "), Rect{0, 0, 800, 480});
    Control* back = Add(f, ctlkind::back, TAG("bgnd"), Rect{0, 0, 800, 480});
    Ready(f);
    CTL_Command(back, ctlcmd::setColor, 0x405870);
    ASSERT_EQ(CTL_Draw(back), 0);
    HOST_DisplayResize(1024, 700);
    Drain();
    GUI_FormResizeAll();
    f->bounds = Rect{0, 0, 1024, 700};
    back->bounds = Rect{0, 0, 1024, 700};
    ASSERT_EQ(CTL_Draw(back), 0);
    // Beyond the old size, in both directions.
    EXPECT_EQ(Pixel(1000, 100), 0x405870u);
    EXPECT_EQ(Pixel(100, 690), 0x405870u);
    GUI_FormClose(&f);
}

}  // namespace
