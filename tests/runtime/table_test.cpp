// Tables loaded from the test resources: six button rows of which three fit,
// scrolled by page buttons and by focus navigation.
#include <string>

#include "runtime_fixture.h"
#include "vrax/forms/form_loader.h"
#include "vrax/forms/form_module.h"
#include "vrax/forms/layout.h"

namespace {

const Tag kRows[6] = {TAG("row0"), TAG("row1"), TAG("row2"), TAG("row3"), TAG("row4"), TAG("row5")};

class TableTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ASSERT_EQ(GUI_FormsStart(), 0);
        ASSERT_EQ(GUI_FormLoad(&f, TAG("tTbl"), 0, TAG("FORM")), 0);
        ASSERT_NE(f, nullptr);
        table = CTL_Find(f, TAG("tabl"));
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < 6; ++i) {
            rows[i] = CTL_Find(f, kRows[i]);
            ASSERT_NE(rows[i], nullptr);
        }
        // The layout's places of the rows.
        for (int i = 0; i < 6; ++i) laidOut[i] = rows[i]->bounds.y;
    }
    void TearDown() override {
        GUI_FormClose(&f);
        GUI_FormsStop();
        RuntimeTest::TearDown();
    }
    // The rows that show, as a string of their numbers.
    std::string Shown() const {
        std::string s;
        for (int i = 0; i < 6; ++i)
            if (CTL_IsVisible(rows[i])) s += char('0' + i);
        return s;
    }
    // Every row stands where the layout put it, less the distance of `top` rows.
    void ExpectScrolledBy(int top) const {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(rows[i]->bounds.y, laidOut[i] - (laidOut[top] - laidOut[0])) << "row " << i;
    }
    void TapObject(Tag tag) {
        Control* c = CTL_Find(f, tag);
        ASSERT_NE(c, nullptr);
        Tap(f->bounds.x + c->bounds.x + c->bounds.w / 2, f->bounds.y + c->bounds.y + c->bounds.h / 2);
    }
    int16_t Key(Tag key) { return GUI_FormHandleEvent(f, &f->result, key, true, true); }

    Form* f = nullptr;
    Control* table = nullptr;
    Control* rows[6] = {};
    int16_t laidOut[6] = {};
};

TEST_F(TableTest, LoadingShowsTheRowsThatFit) {
    EXPECT_EQ(Shown(), "012");
    EXPECT_EQ(table->word, 0u);
    // Hidden rows are still found, in the second pass.
    EXPECT_EQ(CTL_Find(f, TAG("row4")), rows[4]);
    EXPECT_TRUE(rows[4]->flags & ctlflag::layoutHidden);
    // The table holds its rows without a collision.
    EXPECT_EQ(GUI_FormCheckLayout(f, false), 0);
}

TEST_F(TableTest, PageButtonsScrollTheTableAsAUnit) {
    struct Step {
        Tag button;
        const char* shown;
        int top;
        int selects;  // event 8 for the table
    } steps[] = {
        {TAG("pgdn"), "345", 3, 1},
        {TAG("pgdn"), "345", 3, 1},  // at the end: nothing moves
        {TAG("pgup"), "012", 0, 1},
    };
    for (const Step& s : steps) {
        TapObject(s.button);
        Run(f);
        EXPECT_EQ(Shown(), s.shown) << std::hex << s.button;
        EXPECT_EQ(table->word, uint32_t(s.top));
        ExpectScrolledBy(s.top);
        int told = 0;
        for (const Seen& e : g_seen) told += e.event == formevt::select && e.a[0] == intptr_t(TAG("tabl"));
        EXPECT_EQ(told, s.selects);
        Again(f);
    }
    // The rows that scrolled out are not drawn: their old places show the table.
    GUI_FormDraw(f, true);
    Surface* win = nullptr;
    ASSERT_EQ(GFX_SurfaceOfWindow(&win), 0);
    const Rect t = table->bounds;
    EXPECT_EQ(GFX_GetPixelColor(win, f->bounds.x + t.x + t.w - 3, f->bounds.y + rows[0]->bounds.y + 3),
              f->colors[fcBackground]);
    EXPECT_NE(GFX_GetPixelColor(win, f->bounds.x + rows[0]->bounds.x + 3, f->bounds.y + rows[0]->bounds.y + 3),
              f->colors[fcBackground]);
    GFX_SurfaceDestroy(&win);
}

// A new window size lays the form out again: the table starts from its top
// row, and the rows it had scrolled do not take part in the fitting.
TEST_F(TableTest, ResizingStartsTheTableAgain) {
    ASSERT_EQ(CTL_Scroll(table, 5, 1, true), 0);
    EXPECT_EQ(Shown(), "345");
    HOST_DisplayResize(700, 440);
    GUI_FormResizeAll();
    EXPECT_EQ(Shown(), "012");
    EXPECT_EQ(table->word, 0u);
    EXPECT_EQ(GUI_FormCheckLayout(f, false), 0);
    EXPECT_GE(rows[0]->bounds.y, table->bounds.y);
    EXPECT_LE(rows[2]->bounds.y + rows[2]->bounds.h, table->bounds.y + table->bounds.h);
}

TEST_F(TableTest, FocusNavigationScrollsTheFocusedRowIntoView) {
    CTL_SetFocus(f, 0, TAG("row2"));
    struct Step {
        Tag key;
        Tag focus;
        const char* shown;
        int top;
    } steps[] = {
        {TAG("MVDN"), TAG("row3"), "123", 1},
        {TAG("MVDN"), TAG("row4"), "234", 2},
        {TAG("MVUP"), TAG("row3"), "234", 2},  // in view: no scrolling
        {TAG("MVUP"), TAG("row2"), "234", 2},
        {TAG("MVUP"), TAG("row1"), "123", 1},
        {TAG("TNXT"), TAG("row2"), "123", 1},
        {TAG("MVDN"), TAG("row3"), "123", 1},
        {TAG("MVDN"), TAG("row4"), "234", 2},
        {TAG("MVDN"), TAG("row5"), "345", 3},
        {TAG("MVDN"), TAG("row0"), "012", 0},  // wraps to the top row
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Key(s.key), 1);
        EXPECT_EQ(f->focus, s.focus) << std::hex << s.focus;
        EXPECT_EQ(Shown(), s.shown) << std::hex << s.focus;
        EXPECT_EQ(table->word, uint32_t(s.top));
        ExpectScrolledBy(s.top);
    }
}

}  // namespace

namespace {

// The wheel over one of its rows scrolls the whole table, three rows a notch.
TEST_F(TableTest, TheWheelOverARowScrollsTheTable) {
    EXPECT_EQ(GUI_FormWheelTarget(f, int16_t(rows[1]->bounds.x + 1), int16_t(rows[1]->bounds.y + 1)), table);
    EXPECT_TRUE(GUI_FormWheel(f, int16_t(rows[0]->bounds.x + 1), int16_t(rows[0]->bounds.y + 1), 1));
    EXPECT_EQ(table->word, 3u);
    EXPECT_EQ(Shown(), "345");
    ExpectScrolledBy(3);
    // At the end nothing moves and the wheel is not taken.
    EXPECT_FALSE(GUI_FormWheel(f, int16_t(rows[3]->bounds.x + 1), int16_t(rows[3]->bounds.y + 1), 1));
    EXPECT_TRUE(GUI_FormWheel(f, int16_t(rows[3]->bounds.x + 1), int16_t(rows[3]->bounds.y + 1), -1));
    EXPECT_EQ(Shown(), "012");
}

}  // namespace
