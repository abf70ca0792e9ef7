/*
 * Checks the colour picker in two parts: the arithmetic that lays a palette grid into a hot spot,
 * and the dialog itself, driven by tapping cells and reading pixels back. GUI_PickColor and
 * GUI_DialogPopup return only when their form has ended, so each test sets up its Steps first and
 * looks at the outputs afterwards. The steps run in order, one screen state at a time, and ask for
 * the form on top anew since a picker may have opened or closed in between. The last tests reach
 * the picker through a hot spot's action.
 */
#include <string>

#include "steps.h"

namespace {

class ColorPickTest : public ResourceDialogTest {
protected:
    // The grid of the picker on top, in form coordinates.
    static ColorGrid GridOf(Form* f, int16_t depth) {
        // Works out the grid from the hot spot's actual bounds, so taps follow the form's layout
        // instead of fixed coordinates.
        Control* hot = CTL_Find(f, TAG("COLR"));
        EXPECT_NE(hot, nullptr);
        return hot ? GUI_ColorGridOf(hot->bounds, depth) : ColorGrid{};
    }
    // Taps the middle of a cell, counting along the rows. With 18 columns index 87 is column 15 of
    // row 4, since 87 - 4 x 18 = 15.
    static void TapCell(Form* f, const ColorGrid& g, int index) {
        TapForm(f, g.x + (index % g.columns) * g.cell + g.cell / 2, g.y + (index / g.columns) * g.cell + g.cell / 2);
    }
};

TEST(ColorGrid, ColumnsAndCellsByDepth) {
    // A 240 x 240 hot spot at (10, 20).
    const Rect hot{10, 20, 240, 240};
    // The cell is the largest whole size that fits both ways, and the grid is centred in what
    // remains. For depth 8, 240 / 18 gives 13, the 234 pixels of width leave 6, so x is 10 + 3 =
    // 13, and the 195 of height leave 45, so y is 20 + 22 = 42.
    struct Case {
        int16_t depth;
        int16_t count, columns, rows, cell, x, y;
    } cases[] = {
        {0, 1, 1, 1, 240, 10, 20},
        {1, 2, 2, 1, 120, 10, 80},     // one row of two, centred vertically
        {2, 4, 4, 1, 60, 10, 110},
        {4, 16, 4, 4, 60, 10, 20},
        {8, 256, 18, 15, 13, 13, 42},  // 18 x 13 = 234 wide, 15 x 13 = 195 high
        {24, 256, 18, 15, 13, 13, 42}, // deeper screens show the 8-bit palette
        {6, 64, 4, 16, 15, 100, 20},   // 16 rows of 60 would not fit: cells shrink to 240 / 16
    };
    for (const Case& c : cases) {
        ColorGrid g = GUI_ColorGridOf(hot, c.depth);
        EXPECT_EQ(g.count, c.count) << "depth " << c.depth;
        EXPECT_EQ(g.columns, c.columns) << "depth " << c.depth;
        EXPECT_EQ(g.rows, c.rows) << "depth " << c.depth;
        EXPECT_EQ(g.cell, c.cell) << "depth " << c.depth;
        EXPECT_EQ(g.x, c.x) << "depth " << c.depth;
        EXPECT_EQ(g.y, c.y) << "depth " << c.depth;
    }
    // Cells include their left and top edge but not the far one: x = 246 is the last pixel of
    // column 17, and 247 is already outside.
    ColorGrid g = GUI_ColorGridOf(hot, 8);
    EXPECT_EQ(GUI_ColorGridHit(g, 13, 42), 0);
    EXPECT_EQ(GUI_ColorGridHit(g, 13 + 13 * 17 + 12, 42), 17);
    EXPECT_EQ(GUI_ColorGridHit(g, 13, 42 + 13), 18);
    EXPECT_EQ(GUI_ColorGridHit(g, 12, 42), -1) << "left of the grid";
    EXPECT_EQ(GUI_ColorGridHit(g, 13 + 13 * 18, 42), -1) << "right of the grid";
    // The last row holds 256 - 14 x 18 = 4 colours; the rest of it is empty.
    EXPECT_EQ(GUI_ColorGridHit(g, 13 + 13 * 3, 42 + 13 * 14), 255);
    EXPECT_EQ(GUI_ColorGridHit(g, 13 + 13 * 4, 42 + 13 * 14), -1);
}

TEST_F(ColorPickTest, TappedCellIsDrawnAndReportedOnOk) {
    const Color* palette = GFX_GetPalette();
    ASSERT_NE(palette, nullptr);
    const int pick = 87;  // the cube entry 0x336699
    // Start values that no outcome of this test gives, so an output left unwritten would show.
    int16_t index = -5;
    Color color = 0x123456;
    std::string title;
    Steps steps({
        [&] {
            Form* f = TopForm();
            ASSERT_NE(f, nullptr);
            title = f->title ? f->title : "";
            // The picker is opened at depth 24 but the grid is asked for at 8. Both give the same
            // 256 cells, so the positions agree.
            ColorGrid g = GridOf(f, 8);
            EXPECT_EQ(g.cell, 13) << "a 240-pixel hot spot holds 18 cells of 13";
            TapCell(f, g, pick);
        },
        [&] {
            Form* f = TopForm();
            ColorGrid g = GridOf(f, 8);
            Control* hot = CTL_Find(f, TAG("COLR"));
            int x = g.x + (pick % 18) * 13, y = g.y + (pick / 18) * 13;
            // One pixel in from the corner lies in the margin around the centred grid, where no
            // cell covers the fill.
            EXPECT_EQ(FormPixel(f, hot->bounds.x + 1, hot->bounds.y + 1), palette[pick] & 0xFFFFFF)
                << "the hot spot is filled with the chosen colour";
            EXPECT_EQ(FormPixel(f, x + 5, y + 5), palette[pick] & 0xFFFFFF);
            EXPECT_EQ(FormPixel(f, x, y + 5), 0xFFFFFFu) << "white frame inside the cell";
            EXPECT_EQ(FormPixel(f, x - 1, y + 5), 0x000000u) << "black frame one pixel outside";
            EXPECT_EQ(FormPixel(f, x + 13 + 5, y + 5), palette[pick + 1] & 0xFFFFFF) << "the next cell";
            // Read in the row below, clear of the frame around the chosen cell. Of a 13-pixel
            // pitch only 12 are drawn, so offset 12 is the gap.
            EXPECT_EQ(FormPixel(f, x + 12, y + 5 + 13), palette[pick] & 0xFFFFFF)
                << "cells are one pixel smaller than their pitch: the gap shows the chosen colour";
            GFX_SurfaceWritePng(nullptr, ShotPath("color_picker").c_str());
            TapControl(f, TAG("OKAY"));
        },
    });
    EXPECT_EQ(GUI_PickColor(&index, &color, 24, nullptr), 0);
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(title, "System/Web Colors");
    EXPECT_EQ(index, pick);
    // The mask limits the comparison to the 24 colour bits of the palette entry.
    EXPECT_EQ(color, palette[pick] & 0xFFFFFF);
    EXPECT_EQ(color, 0x336699u);
}

TEST_F(ColorPickTest, CancelEscapeAndOutsideTapLeaveTheOutputs) {
    struct Case {
        const char* what;
        std::function<void(Form*)> close;
    } cases[] = {
        {"cancel button", [](Form* f) { TapControl(f, TAG("CANC")); }},
        {"escape", [](Form*) { PressKey(0x1B); }},
        {"tap outside", [](Form* f) { TapForm(f, -20, -20); }},
    };
    // Each way out comes after a tap on cell 100, so there is a new choice to discard. The result
    // is 0 here too, as it is after OK, so a caller sees a cancel only by its outputs being
    // unchanged.
    for (const Case& c : cases) {
        int16_t index = 3;
        Color color = 0xABCDEF;
        Steps steps({
            [&] { TapCell(TopForm(), GridOf(TopForm(), 8), 100); },
            [&] { c.close(TopForm()); },
        });
        EXPECT_EQ(GUI_PickColor(&index, &color, 8, "Line Colour"), 0) << c.what;
        EXPECT_TRUE(steps.done()) << c.what;
        EXPECT_FALSE(steps.ranOut()) << c.what;
        EXPECT_EQ(index, 3) << c.what;
        EXPECT_EQ(color, 0xABCDEFu) << c.what;
    }
}

TEST_F(ColorPickTest, CallersColourStartsChosenAndSmallDepthsShowFewColours) {
    const Color* palette = GFX_GetPalette();
    int16_t index = -1;
    // The last palette entry is outside the two colours of a 1-bit grid, so the index can only
    // come from the tap in the first step.
    Color color = palette[255] & 0xFFFFFF;  // black
    Color seenFill = 1;
    Steps steps({
        [&] {
            Form* f = TopForm();
            Control* hot = CTL_Find(f, TAG("COLR"));
            seenFill = FormPixel(f, hot->bounds.x + 1, hot->bounds.y + 1);
            // Depth 1: two cells of 120 side by side.
            ColorGrid g = GridOf(f, 1);
            EXPECT_EQ(g.columns, 2);
            EXPECT_EQ(g.cell, 120);
            TapCell(f, g, 0);
        },
        [&] { TapControl(TopForm(), TAG("OKAY")); },
    });
    // At depth 1 black is not among the two colours shown (white and the
    // palette's second entry), so nothing starts chosen.
    EXPECT_EQ(GUI_PickColor(&index, &color, 1, nullptr), 0);
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(index, 0);
    EXPECT_EQ(color, palette[0] & 0xFFFFFF);

    // The index goes in as -1 and no cell is tapped, so the 200 that comes back must have been
    // found from the colour alone.
    index = -1;
    color = palette[200] & 0xFFFFFF;
    Steps again({
        [&] {
            Form* f = TopForm();
            Control* hot = CTL_Find(f, TAG("COLR"));
            seenFill = FormPixel(f, hot->bounds.x + 1, hot->bounds.y + 1);
            TapControl(f, TAG("OKAY"));
        },
    });
    EXPECT_EQ(GUI_PickColor(&index, &color, 8, nullptr), 0);
    EXPECT_EQ(seenFill, palette[200] & 0xFFFFFF) << "the caller's colour starts chosen";
    EXPECT_EQ(index, 200);
}

TEST_F(ColorPickTest, MissingFormGivesMinusOne) {
    // Replaces the loader after the fixture has set its own, so the picker's form cannot be found.
    // -1 separates this from a cancel, and both outputs stay as they were.
    GUI_DialogSetLoader(StandInLoader);  // knows no forms
    int16_t index = 4;
    Color color = 0x010203;
    EXPECT_EQ(GUI_PickColor(&index, &color, 8, nullptr), -1);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(color, 0x010203u);
}

// A form with a hot spot whose action is the colour pick.
constexpr Rect kSwatch{40, 60, 80, 40};
void SwatchForm(Form* f) {
    f->title = CtlDup("Colours", -1);
    Control* c = AddControl(f, ctlkind::hots, TAG("SWAT"), kSwatch);
    // This tag is what makes a tap on the hot spot start the colour pick.
    c->action = TAG("CPck");
    // The low 24 bits are the colour. The top bit is separate and has to survive a change of
    // colour, which both tests below check.
    c->word = 0x80000000u | 0x808080;
    AddControl(f, ctlkind::butn, TAG("OKAY"), {150, 190, 100, 28}, {"&OK"});
}

TEST_F(ColorPickTest, ColourPickActionOpensThePickerOnColourScreens) {
    g_forms[{TAG("FORM"), 4000}] = SwatchForm;
    const Color* palette = GFX_GetPalette();
    uint32_t word = 0;
    // Four steps over two forms: tap the swatch, choose cell 30 in the picker, close the picker
    // with OK, then look at the swatch on the form below.
    Steps steps({
        [&] { TapControl(TopForm(), TAG("SWAT")); },
        [&] {
            Form* picker = TopForm();
            ASSERT_NE(picker, nullptr);
            EXPECT_STREQ(picker->title, "System/Web Colors");
            TapCell(picker, GridOf(picker, 8), 30);
        },
        [&] { TapControl(TopForm(), TAG("OKAY")); },
        [&] {
            Form* f = TopForm();
            // Copied while the form is still open, because the control is not available for
            // checking after the popup has returned.
            word = CTL_Find(f, TAG("SWAT"))->word;
            EXPECT_EQ(FormPixel(f, kSwatch.x + kSwatch.w / 2, kSwatch.y + kSwatch.h / 2), palette[30] & 0xFFFFFF)
                << "the hot spot is redrawn in its new colour";
            TapControl(f, TAG("OKAY"));
        },
    });
    EXPECT_EQ(GUI_DialogPopup(4000), TAG("OKAY"));
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(word, 0x80000000u | (palette[30] & 0xFFFFFF));
}

TEST_F(ColorPickTest, ColourPickActionTogglesBlackAndWhiteOnOneBitScreens) {
    g_forms[{TAG("FORM"), 4001}] = [](Form* f) {
        SwatchForm(f);
        // The depth recorded on the form decides between the picker and the toggle, so the test
        // needs no real 1-bit screen.
        f->screenDepth = 1;
    };
    std::vector<uint32_t> words;
    Steps steps({
        [&] { TapControl(TopForm(), TAG("SWAT")); },
        [&] {
            EXPECT_EQ(TopForm()->id, 4001) << "no picker opens";
            // The word is read after each tap and before the next, which records the colour after
            // one toggle and after two.
            words.push_back(CTL_Find(TopForm(), TAG("SWAT"))->word);
            TapControl(TopForm(), TAG("SWAT"));
        },
        [&] {
            words.push_back(CTL_Find(TopForm(), TAG("SWAT"))->word);
            TapControl(TopForm(), TAG("OKAY"));
        },
    });
    GUI_DialogPopup(4001);
    ASSERT_EQ(words.size(), 2u);
    // Grey 0x808080: (128 x 3) x 2 / 6 = 128 is not below 128, so black; black then gives white.
    EXPECT_EQ(words[0], 0x80000000u);
    // Only the colour bits are swapped: the top bit together with white 0xFFFFFF makes 0x80FFFFFF.
    EXPECT_EQ(words[1], 0x80FFFFFFu);
}

}  // namespace
