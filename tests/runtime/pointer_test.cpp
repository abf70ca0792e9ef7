// The mouse wheel and double clicks: routed to what lies under the pointer.
#include <string>

#include "runtime_fixture.h"

namespace {

constexpr Rect kForm{0, 0, 400, 300};

TEST(WheelKeysTest, NotchesAndKeysRoundTrip) {
    const struct {
        int steps;
        const char* key;  // the key's four characters ("" for none)
    } cases[] = {
        {1, "WDN1"}, {3, "WDN3"}, {9, "WDN9"}, {12, "WDN9"}, {-1, "WUP1"}, {-9, "WUP9"}, {-40, "WUP9"}, {0, ""},
    };
    for (const auto& c : cases) {
        uint32_t key = INP_WheelKey(c.steps);
        uint32_t want = *c.key ? MakeTag(c.key[0], c.key[1], c.key[2], c.key[3]) : 0;
        EXPECT_EQ(key, want) << c.steps;
        if (want) EXPECT_EQ(INP_WheelSteps(key), c.steps > 9 ? 9 : c.steps < -9 ? -9 : c.steps) << c.key;
    }
    // Keys that only look like wheel keys.
    for (Tag other : {TAG("WDN0"), TAG("WUPA"), TAG("SCDN"), TAG("MVUP"), Tag('5'), Tag(0)})
        EXPECT_EQ(INP_WheelSteps(other), 0) << other;
}

// Two lists side by side, a long read-only text, a short one and a button
// with the focus.
class PointerTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        f = NewForm(TAG("test"), kForm, formflag::modal);
        left = Add(f, ctlkind::list, TAG("left"), {10, 30, 150, 100});
        right = Add(f, ctlkind::clst, TAG("rite"), {200, 30, 150, 100});
        for (int i = 0; i < 30; ++i) {
            std::string row = "Row " + std::to_string(i);
            CTL_SetText(left, int16_t(i), row.c_str());
            CTL_SetText(right, int16_t(i), row.c_str());
        }
        std::string longText;
        for (int i = 0; i < 40; ++i) longText += "Line " + std::to_string(i) + "\n";
        text = Add(f, ctlkind::feld, TAG("text"), {10, 140, 300, 60}, {longText.c_str()},
                   ctlflag::multiLine | ctlflag::readOnly);
        shortText = Add(f, ctlkind::feld, TAG("shrt"), {10, 210, 300, 60}, {"One line"},
                        ctlflag::multiLine | ctlflag::readOnly);
        okay = Add(f, ctlkind::butn, TAG("OKAY"), {320, 270, 60, 20}, {"OK"});
        okay->tabR = TAG("AUTO");
        Ready(f);
        f->defaultButton = TAG("OKAY");
        CTL_SetFocus(f, 0, TAG("OKAY"));
        rows = LST_Rows(left);
        ASSERT_LT(rows, 30);
    }
    static void Wheel(int x, int y, int notchesDown) {
        HostEvent e;
        e.kind = HostEventKind::MouseWheel;
        e.x = x;
        e.y = y;
        e.wheel = int16_t(-notchesDown);
        HOST_PostEvent(e);
    }
    int16_t FirstLine(Control* c) {
        int16_t starts[512];
        int16_t n = FLD_LineStarts(c, starts, 512), line = 0;
        for (int16_t i = 0; i < n; ++i)
            if (starts[i] <= c->edit->firstVisible) line = i;
        return line;
    }
    Form* f = nullptr;
    Control *left = nullptr, *right = nullptr, *text = nullptr, *shortText = nullptr, *okay = nullptr;
    int16_t rows = 0;
};

TEST_F(PointerTest, TheControlUnderThePointerIsTheTarget) {
    EXPECT_EQ(GUI_FormWheelTarget(f, 20, 40), left);
    EXPECT_EQ(GUI_FormWheelTarget(f, 349, 129), right);
    EXPECT_EQ(GUI_FormWheelTarget(f, 20, 150), text);
    EXPECT_EQ(GUI_FormWheelTarget(f, 330, 280), nullptr);  // a button does not scroll
    EXPECT_EQ(GUI_FormWheelTarget(f, 175, 40), nullptr);   // between the lists
    CTL_Hide(left);
    EXPECT_EQ(GUI_FormWheelTarget(f, 20, 40), nullptr);    // a hidden list is not there
}

TEST_F(PointerTest, WheelScrollsThreeRowsANotchWithoutTheFocus) {
    Wheel(20, 40, 2);   // left list: 6 rows down
    Wheel(220, 40, 1);  // right list: 3 rows down
    Wheel(220, 40, -5); // ... and up past its top
    Wheel(330, 280, 3); // over the button: nothing
    Wheel(20, 40, 30);  // left list: to its last page, no further
    const int16_t selected = left->value;
    Run(f);
    EXPECT_EQ(int(left->word), 30 - rows);
    EXPECT_EQ(int(right->word), 0);
    EXPECT_EQ(left->value, selected);  // the selection is not moved
    EXPECT_EQ(f->focus, TAG("OKAY"));
    // The handler heard every turn first: the control under the point, notches, point.
    ASSERT_EQ(Count(formevt::wheel), 5);
    const Seen* last = Last(formevt::wheel);
    EXPECT_EQ(last->a[0], intptr_t(TAG("left")));
    EXPECT_EQ(last->a[2], 30);
    EXPECT_EQ(last->a[3], 20);
    EXPECT_EQ(last->a[4], 40);
}

TEST_F(PointerTest, HandlerTakesTheWheelFirst) {
    g_react = [](Form*, uint32_t*, int16_t ev, EventArgs a) -> int16_t {
        return ev == formevt::wheel && Tag(a[0]) == TAG("rite") ? 1 : 0;
    };
    Wheel(220, 40, 2);
    Wheel(20, 40, 1);
    Run(f);
    EXPECT_EQ(int(right->word), 0);
    EXPECT_EQ(int(left->word), 3);
}

TEST_F(PointerTest, TextScrollsNoFurtherThanItsLastLine) {
    FLD_Init(text);
    FLD_Init(shortText);
    int16_t visible = int16_t(text->bounds.h / CtlLineHeight(text->font));
    int16_t starts[512];
    int16_t lines = FLD_LineStarts(text, starts, 512);
    ASSERT_GT(lines, visible + 6);
    Wheel(20, 150, 2);
    Run(f);
    EXPECT_EQ(FirstLine(text), 6);
    // Scrolling a text is reported as its page buttons report it.
    EXPECT_EQ(Last(formevt::select)->a[0], intptr_t(TAG("text")));
    Again(f);
    Wheel(20, 150, 9);
    Wheel(20, 150, 9);
    Wheel(20, 220, 3);  // a text that fits stays
    Run(f);
    EXPECT_EQ(FirstLine(text), lines - visible);
    EXPECT_EQ(shortText->edit->firstVisible, 0);
    Again(f);
    Wheel(20, 150, -40);
    Run(f);
    EXPECT_EQ(FirstLine(text), 0);
}

TEST_F(PointerTest, DoubleClickOnARowPressesTheDefaultButton) {
    int16_t lh = LST_LineHeight(right);
    DoubleTap(260, 30 + 2 * lh + lh / 2);  // row 2 of the check list, right of its box
    uint32_t result = Run(f);
    EXPECT_EQ(result, TAG("OKAY"));
    EXPECT_EQ(right->value, 2);
    EXPECT_EQ(CTL_GetItemCheck(right, 2), 1);  // checked, whatever the first click did
    const Seen* dbl = Last(formevt::doubleTap);
    ASSERT_NE(dbl, nullptr);
    EXPECT_EQ(dbl->a[0], intptr_t(TAG("rite")));
    EXPECT_EQ(dbl->a[2], 2);
}

// The right end of a row is the row, unless a scroll arrow is drawn there:
// the last row's while rows lie below, the first row's while rows lie above.
TEST_F(PointerTest, DoubleClickAtARowsRightEndTakesTheRowNotAnArrow) {
    const int16_t lh = LST_LineHeight(left);
    const int16_t end = int16_t(10 + 150 - lh / 2);
    DoubleTap(end, 30 + (rows - 1) * lh + lh / 2);  // the down arrow: two page turns
    EXPECT_NE(Run(f), TAG("OKAY"));
    EXPECT_EQ(Count(formevt::doubleTap), 0);
    EXPECT_GT(int(left->word), 0);
    Again(f);
    left->word = 0;
    DoubleTap(end, 30 + lh + lh / 2);  // row 1: no arrow there
    EXPECT_EQ(Run(f), TAG("OKAY"));
    EXPECT_EQ(left->value, 1);
}

TEST_F(PointerTest, DoubleClickElsewhereIsTwoTaps) {
    g_react = [](Form*, uint32_t*, int16_t ev, EventArgs a) -> int16_t {
        return ev == formevt::doubleTap && Tag(a[0]) == TAG("left") ? 1 : 0;
    };
    int16_t lh = LST_LineHeight(left);
    DoubleTap(20, 30 + lh / 2);   // the handler takes it: the form goes on
    DoubleTap(175, 40);           // on no list: nothing
    uint32_t result = Run(f);
    EXPECT_NE(result, TAG("OKAY"));
    EXPECT_EQ(left->value, 0);
    EXPECT_EQ(Count(formevt::doubleTap), 1);
}

}  // namespace
