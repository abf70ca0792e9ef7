// Drawing of controls that carry bitmaps, alert messages and check lists, and
// the redrawn event that follows every redraw of a form.
#include <algorithm>
#include <cstring>

#include "runtime_fixture.h"

namespace {

constexpr Rect kForm{0, 0, 400, 300};
constexpr uint32_t kImage = 9300;  // tBlk: 8 x 6 pixels of 0x33CC00
// The image's green as the window shows it (the archive keeps it at reduced
// depths, which may shift it slightly).
bool IsImageGreen(uint32_t p) {
    return ((p >> 16) & 0xFF) <= 0x50 && ((p >> 8) & 0xFF) >= 0xB0 && (p & 0xFF) <= 0x40;
}

class DrawingTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ASSERT_EQ(GFX_SurfaceOfWindow(&win), 0);
    }
    void TearDown() override {
        GFX_SurfaceDestroy(&win);
        RuntimeTest::TearDown();
    }
    uint32_t Pixel(int x, int y) { return GFX_GetPixelColor(win, x, y); }
    // The box that holds every pixel of the image's colour inside r (w = 0 when none).
    Rect Extent(const Rect& r) {
        int x0 = 32767, y0 = 32767, x1 = -1, y1 = -1;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (IsImageGreen(Pixel(x, y))) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        if (x1 < 0) return Rect{};
        return Rect{int16_t(x0), int16_t(y0), int16_t(x1 - x0 + 1), int16_t(y1 - y0 + 1)};
    }
    Surface* win = nullptr;
};

// Image buttons of every kind that can carry one show it centred at the
// framework's scale (twice its size), pressed or not.
TEST_F(DrawingTest, ControlsWithABitmapDrawItCentred) {
    Form* f = NewForm(TAG("test"), kForm);
    struct Case {
        Tag kind;
        Rect b;
    } cases[] = {{ctlkind::butn, {10, 40, 36, 28}},  {ctlkind::btns, {60, 40, 40, 30}},
                 {ctlkind::push, {110, 40, 36, 28}}, {ctlkind::hots, {160, 40, 50, 40}},
                 {ctlkind::strg, {220, 40, 60, 28}}, {ctlkind::rept, {290, 40, 36, 28}}};
    std::vector<Control*> made;
    for (const Case& k : cases) {
        Control* c = Add(f, k.kind, Tag(0x74300000u + uint32_t(made.size())), k.b);
        c->bitmap = kImage;
        made.push_back(c);
    }
    Ready(f);
    GUI_FormDraw(f, true);
    for (int pressed = 0; pressed < 2; ++pressed) {
        for (Control* c : made) {
            c->value = int16_t(pressed);
            ASSERT_EQ(CTL_Draw(c), 0);
            const Rect& b = c->bounds;
            Rect got = Extent(Rect{int16_t(b.x - 2), int16_t(b.y - 2), int16_t(b.w + 4), int16_t(b.h + 4)});
            EXPECT_EQ(got, (Rect{int16_t(b.x + b.w / 2 - 8), int16_t(b.y + b.h / 2 - 6), 16, 12}))
                << std::hex << c->kind << " pressed " << pressed;
        }
    }
}

// An image that the archive does not hold leaves a grey frame and nothing else.
TEST_F(DrawingTest, MissingBitmapGivesAGreyFrame) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* c = Add(f, ctlkind::hots, TAG("hot "), {20, 40, 40, 30});
    c->bitmap = 9399;
    c->flags |= ctlflag::noFrame;
    Ready(f);
    GUI_FormDraw(f, true);
    uint32_t back = f->colors[fcBackground];
    int framed = 0;
    for (int x = 20; x < 60; ++x) framed += Pixel(x, 40) != back;
    EXPECT_GE(framed, 10);  // the frame's dotted top line
    for (int y = 42; y < 68; ++y)
        for (int x = 22; x < 58; ++x) ASSERT_EQ(Pixel(x, y), back) << x << "," << y;
}

// The loaded main-screen arrow is drawn from its tag in the archive.
TEST_F(DrawingTest, ImageButtonByTag) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* c = Add(f, ctlkind::butn, TAG("left"), {10, 40, 36, 28});
    c->bitmap = TAG("@lef");
    Ready(f);
    GUI_FormDraw(f, true);
    // The arrow's point (its leftmost column, middle row) is dark, left of the centre.
    int dark = 0;
    for (int y = 40; y < 68; ++y)
        for (int x = 10; x < 28; ++x) {
            uint32_t p = Pixel(x, y);
            if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60) ++dark;
        }
    EXPECT_GT(dark, 20);
}

// An alert's message shows the icon of the alert's kind at its left, lower
// for a taller message.
TEST_F(DrawingTest, MessageDrawsTheAlertIcon) {
    const int16_t s = CtlScale();
    struct Case {
        uint32_t flag;
        int16_t height;
        int16_t iconY;
    } cases[] = {{formflag::alertError, int16_t(20 * s / 256), int16_t(15 * s / 256)},
                 {formflag::alertInfo, int16_t(40 * s / 256), int16_t(21 * s / 256)}};
    for (const Case& k : cases) {
        Form* f = NewForm(TAG("alrt"), kForm, formflag::modal | k.flag);
        Add(f, ctlkind::mess, TAG("mess"), {int16_t(27 * s / 256), int16_t(15 * s / 256), 200, k.height},
            {"Message"});
        Ready(f);
        GUI_FormDraw(f, true);
        uint32_t back = f->colors[fcBackground];
        int16_t x = int16_t(5 * s / 256);
        // The icon is 16 x 16 at twice its size: its round edge is coloured
        // on rows 5 and 6, and nothing is drawn above it.
        EXPECT_NE(Pixel(x + 3, k.iconY + 11), back) << std::hex << k.flag;
        EXPECT_NE(Pixel(x + 1, k.iconY + 12), back);
        EXPECT_EQ(Pixel(x + 16, k.iconY - 2), back);
        GUI_FormClose(&f);
    }
    // Without an alert kind there is no icon.
    Form* f = NewForm(TAG("form"), kForm, formflag::modal);
    Add(f, ctlkind::mess, TAG("mess"), {54, 30, 200, 40}, {"Message"});
    Ready(f);
    GUI_FormDraw(f, true);
    EXPECT_EQ(Pixel(26, 46), f->colors[fcBackground]);
}

// Check list rows start their text after the check column.
TEST_F(DrawingTest, CheckListTextStartsAfterTheCheckColumn) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* c = Add(f, ctlkind::clst, TAG("clst"), {20, 40, 200, 60}, {"Wide text"});
    c->value = -1;  // no selected row: the rows are white
    Ready(f);
    GUI_FormDraw(f, true);
    const int16_t lh = LST_LineHeight(c), column = int16_t(15 * CtlScale() / 256);
    int first = -1;
    for (int x = 20 + 4 + 13; x < 220 && first < 0; ++x)  // right of the 12-pixel box
        for (int y = 40; y < 40 + lh; ++y)
            if (Pixel(x, y) != 0xFFFFFF) {
                first = x;
                break;
            }
    ASSERT_GE(first, 0);
    EXPECT_GE(first, 20 + column);
    EXPECT_LT(first, 20 + column + 4);
    EXPECT_LT(column + 4, 2 * lh);  // the old offset would fail the check above
}

// Every redraw of a form is followed by event 3 to its handler, bottom form
// first, so that a handler's own drawing survives a dialog closing above it.
std::vector<Tag> g_drawnOrder;
int16_t MarkingHandler(Tag tag, Form* f, intptr_t, uint32_t*, int16_t event, EventArgs) {
    if (event != formevt::drawn) return 0;
    g_drawnOrder.push_back(tag);
    // The handler paints its own mark on the form.
    Surface* s = static_cast<Surface*>(f->surface);
    if (s) GFX_FillRect(s, nullptr, 2, 60, 6, 6, 0x0000FF, 0);
    return 0;
}

TEST_F(DrawingTest, RedrawAllSendsTheRedrawnEvent) {
    g_drawnOrder.clear();
    Form* main = NewForm(TAG("Main"), {0, 0, 800, 480});
    main->handler = MarkingHandler;
    Ready(main);
    Form* dialog = NewForm(TAG("dlog"), {200, 100, 300, 200}, formflag::modal);
    dialog->handler = MarkingHandler;
    Ready(dialog);
    GUI_FormRedrawAll();
    ASSERT_EQ(g_drawnOrder.size(), 2u);
    EXPECT_EQ(g_drawnOrder[0], TAG("Main"));
    EXPECT_EQ(g_drawnOrder[1], TAG("dlog"));
    EXPECT_EQ(Pixel(4, 62), 0x0000FFu);        // the main form's mark
    EXPECT_EQ(Pixel(204, 162), 0x0000FFu);     // the dialog's mark, over the main form

    // Closing the dialog redraws the main form: its handler paints again.
    g_drawnOrder.clear();
    main->handler = nullptr;
    GFX_FillRect(win, nullptr, 0, 0, 800, 480, 0xFFFFFF, 0);
    main->handler = MarkingHandler;
    GUI_FormClose(&dialog);
    ASSERT_EQ(g_drawnOrder.size(), 1u);
    EXPECT_EQ(g_drawnOrder[0], TAG("Main"));
    EXPECT_EQ(Pixel(4, 62), 0x0000FFu);
    EXPECT_EQ(Pixel(204, 162), main->colors[fcBackground]);

    // A form that covers the screen hides the ones below: they are neither
    // drawn nor told.
    g_drawnOrder.clear();
    Form* cover = NewForm(TAG("covr"), {0, 0, 800, 480});
    cover->handler = MarkingHandler;
    Ready(cover);
    GUI_FormRedrawAll();
    ASSERT_EQ(g_drawnOrder.size(), 1u);
    EXPECT_EQ(g_drawnOrder[0], TAG("covr"));
}

}  // namespace

namespace {

// Focus rings drawn outside a control (a hot spot without text, a text
// field, a pop-up trigger, a check box) are painted over with the background
// when the focus moves on; the control's own redraw covers only its bounds. A
// selector trigger's red ring gives way to its grey frame without a red dot.
TEST_F(DrawingTest, FocusRingsOutsideTheBoundsGoWithTheFocus) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* hot = Add(f, ctlkind::hots, TAG("hot "), {40, 40, 60, 40});
    hot->flags |= ctlflag::noFrame;
    Control* field = Add(f, ctlkind::feld, TAG("fld "), {40, 120, 100, 22});
    Control* popup = Add(f, ctlkind::ptrg, TAG("ptrg"), {40, 180, 100, 18}, {"Weight"});
    Control* check = Add(f, ctlkind::chek, TAG("chek"), {40, 220, 100, 18}, {"Daily"});
    Control* selector = Add(f, ctlkind::strg, TAG("strg"), {200, 180, 100, 18}, {"Monday"});
    Control* other = Add(f, ctlkind::butn, TAG("othr"), {200, 40, 60, 24}, {"Other"});
    Ready(f);
    GUI_FormDraw(f, true);
    const uint32_t back = f->colors[fcBackground];
    // Every pixel of the two-pixel band around r.
    auto band = [&](const Rect& r) {
        std::vector<uint32_t> px;
        for (int d = 1; d <= 2; ++d)
            for (int x = r.x - d; x < r.x + r.w + d; ++x) {
                px.push_back(Pixel(x, r.y - d));
                px.push_back(Pixel(x, r.y + r.h - 1 + d));
            }
        return px;
    };
    auto ringed = [&](const Rect& r) {
        auto px = band(r);
        return std::count_if(px.begin(), px.end(), [&](uint32_t p) { return p != back; });
    };
    auto reds = [&](const Rect& r) {
        auto px = band(r);
        return std::count_if(px.begin(), px.end(), [&](uint32_t p) { return (p & 0xFFFFFF) == 0xFF0000; });
    };
    struct Case {
        Control* c;
        int16_t which;
    } cases[] = {{hot, 0}, {field, 1}, {popup, 0}, {check, 0}};
    for (const Case& k : cases) {
        CTL_SetFocus(f, k.which, k.c->tag);
        EXPECT_GT(ringed(k.c->bounds), 0) << std::hex << k.c->kind << " shows no ring while focused";
        CTL_SetFocus(f, k.which, k.which == 0 ? other->tag : 0);
        EXPECT_EQ(ringed(k.c->bounds), 0) << std::hex << k.c->kind << " keeps part of its ring";
    }
    CTL_SetFocus(f, 0, selector->tag);
    EXPECT_GT(reds(selector->bounds), 0);
    CTL_SetFocus(f, 0, other->tag);
    EXPECT_EQ(reds(selector->bounds), 0) << "the selector trigger keeps red dots of its ring";
    EXPECT_GT(ringed(selector->bounds), 0) << "the selector trigger lost its grey frame";
}

}  // namespace
