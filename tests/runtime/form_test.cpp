/*
 * Checks how forms are run, chained, vetoed, redrawn and closed, then how a menu bar resource is
 * read and steered by keys. The form tests queue input first and run the form afterwards, so the
 * loop finds its taps and close requests waiting; the fixture's recording handler and g_react show
 * which events arrived. File-scope vectors collect what plain callbacks see, and the tests that
 * use them clear them first. The menu tests need no form: they build the resource bytes in memory,
 * parse them and feed keys to a MenuState that points at the parsed bar.
 */
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime_fixture.h"
#include "vrax/forms/form_module.h"
#include "vrax/forms/menubar.h"

namespace {

// Forms made by hand stand in for loaded resources: "frmA" has a button that
// goes to "frmB"; "frmB" has a button that returns.
Err BuildForm(Form** out, uint32_t tag) {
    // Refusing every other tag lets the test below ask for "none" and see a failed load come back
    // from GUI_FormDo as FORM_Stop.
    if (tag != TAG("frmA") && tag != TAG("frmB")) return 0xFFFF;
    Form* f = nullptr;
    if (Err e = GUI_FormNew(&f)) return e;
    f->tag = tag;
    f->bounds = {0, 0, 400, 300};
    Node* n = nullptr;
    // The node is allocated at the size of a whole Control, because the cast below treats the same
    // memory as one.
    NODE_New(&n, sizeof(Control), GUI_FormDestroyObject);
    NODE_Insert(&f->objects, n, false);
    Control* c = reinterpret_cast<Control*>(n);
    c->form = f;
    c->kind = ctlkind::butn;
    c->tag = TAG("go  ");
    c->bounds = {10, 40, 60, 24};
    c->mnemonicPos = -1;
    c->action = tag == TAG("frmA") ? TAG("Goto") : TAG("Rtrn");
    c->actionParam = tag == TAG("frmA") ? TAG("frmB") : TAG("BACK");
    GUI_FormPush(f);
    GUI_FormInitObjects(f);
    *out = f;
    return 0;
}

std::vector<std::pair<Tag, intptr_t>> g_opened;
// Returns 0 for every event, so it only watches; user carries the userData run parameter, which
// shows whether a chained form received it too.
int16_t ChainHandler(Tag formTag, Form*, intptr_t user, uint32_t*, int16_t event, EventArgs) {
    if (event == formevt::open) g_opened.push_back({formTag, user});
    return 0;
}

TEST_F(RuntimeTest, GotoRunsTheNextFormWithTheSameParameters) {
    GUI_FormRunGlobals()->load = BuildForm;
    g_opened.clear();
    // Both taps are queued before anything runs. Each form lies at 0,0 with its button at 10,40
    // sized 60 x 24, so the point 20,50 hits the button of whichever form is running.
    Tap(20, 50);  // frmA: Goto frmB
    Tap(20, 50);  // frmB: Rtrn BACK
    uint32_t r = GUI_FormDo(TAG("frmA"), {{formparam::handler, ChainHandler}, {formparam::userData, 77}});
    EXPECT_EQ(r, TAG("BACK"));
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(g_opened[0], std::make_pair(TAG("frmA"), intptr_t(77)));
    EXPECT_EQ(g_opened[1], std::make_pair(TAG("frmB"), intptr_t(77)));
    EXPECT_EQ(GUI_FormGetForm(0), nullptr);
    EXPECT_EQ(GUI_FormDo(TAG("none")), FORM_Stop);
}

TEST_F(RuntimeTest, HandlerCanKeepTheFormOpenAtClosing) {
    Form* f = NewForm(TAG("test"), {0, 0, 400, 300});
    Ready(f);
    int vetoes = 2;
    g_react = [&vetoes](Form*, uint32_t*, int16_t ev, EventArgs) -> int16_t {
        // The counter drops only on closing events. It goes 2, 1, 0 while two closings are
        // refused; the third compares 0 > 0, lets the form close and leaves -1.
        return ev == formevt::closing && vetoes-- > 0 ? 1 : 0;
    };
    Close();
    Close();
    EXPECT_EQ(Run(f), FORM_Stop);
    EXPECT_EQ(Count(formevt::closing), 3);
    EXPECT_EQ(vetoes, -1);
}

std::vector<std::pair<Tag, std::string>> g_debugLines;

TEST_F(RuntimeTest, BadRunParameterIsIgnored) {
    ASSERT_EQ(GUI_FormsStart(), 0);
    g_debugLines.clear();
    // The hook's text is copied into a std::string, so the checks after the run do not depend on
    // the caller's buffer.
    GUI_FormsGlobals()->debugHook = [](Tag channel, const char* text) { g_debugLines.push_back({channel, text}); };
    Form* f = NewForm(TAG("test"), {0, 0, 400, 300});
    Ready(f);
    // Queued ahead of the run so that the loop ends by itself, with FORM_Stop, despite the bad
    // parameter.
    Close();
    // The parameters after the bad one are ignored: the tick period stays unset.
    EXPECT_EQ(GUI_FormRun(f, {{formparam::handler, RecordingHandler}, {99, 1}, {formparam::tick, 500}}), FORM_Stop);
    EXPECT_EQ(f->tickPeriod, -1);
    ASSERT_EQ(g_debugLines.size(), 1u);
    EXPECT_EQ(g_debugLines[0].first, TAG("REPO"));
    EXPECT_EQ(g_debugLines[0].second, "GUI_FormLoad: Bad parameters (non-longword aligned tag?)");
    EXPECT_EQ(GUI_FormRun(nullptr), FORM_Error);
    GUI_FormClose(&f);
    GUI_FormsStop();
}

TEST_F(RuntimeTest, PenEventsTitleTapAndRightClick) {
    Form* f = NewForm(TAG("test"), {10, 20, 380, 260}, formflag::titled);
    Ready(f);
    Tap(200, 200);  // no object: pen down then pen up at form coordinates
    Run(f);
    ASSERT_TRUE(Last(formevt::penDown));
    // Screen position less the form's origin: 200 - 10 = 190 across and 200 - 20 = 180 down.
    EXPECT_EQ(Last(formevt::penDown)->a[0], 190);
    EXPECT_EQ(Last(formevt::penDown)->a[1], 180);
    ASSERT_TRUE(Last(formevt::penUp));
    EXPECT_EQ(Last(formevt::penUp)->a[0], 190);
    // A release in the title strip and a right click both ask for the menu.
    Again(f);
    Post(HostEventKind::MouseDown, 50, 25);
    Post(HostEventKind::MouseUp, 50, 25);
    HostEvent ev;
    while (HOST_PollEvent(&ev)) GUI_FormRunGlobals();  // drop: dispatched below instead
    Post(HostEventKind::MouseDown, 50, 25);
    Post(HostEventKind::MouseUp, 50, 25);
    Post(HostEventKind::MouseUp, 300, 200, 2);
    // One dispatch for each of the three posted events. The press adds no key, while the title
    // release and the right click add one each, which makes the two keys counted below.
    GUI_FormDispatch(0);
    GUI_FormDispatch(0);
    GUI_FormDispatch(0);
    EXPECT_EQ(INP_QueueCount(), 2);
    uint32_t key = 0;
    ASSERT_EQ(INP_GetKey(&key, nullptr, nullptr, 0, INP_NoMap), 0);
    EXPECT_EQ(key, TAG("MENU"));
    // Releases that ask for the menu are not also reported to the handler as pen up.
    EXPECT_EQ(Count(formevt::penUp), 0);
}

TEST_F(RuntimeTest, TicksAndTheTimerBarEndTheForm) {
    Form* f = NewForm(TAG("tmr "), {0, 0, 400, 300});
    f->timerInterval = 300;
    f->timerId = TAG("TIME");
    Ready(f);
    g_react = [](Form*, uint32_t*, int16_t ev, EventArgs) -> int16_t {
        // The clock moves on by a tick period after every tick and draw.
        if (ev == formevt::tick || ev == formevt::drawn) HOST_AdvanceFakeClock(100);
        return 0;
    };
    // No close request is queued here, so the timer running out is what ends the run, and its
    // timerId becomes the result.
    uint32_t r = GUI_FormRun(f, {{formparam::handler, RecordingHandler}});
    EXPECT_EQ(r, TAG("TIME"));
    EXPECT_GE(Count(formevt::tick), 3);
    EXPECT_EQ(f->timerElapsed, 300u);
}

TEST_F(RuntimeTest, ClosingADialogRestoresThePixelsItCovered) {
    Form* main = NewForm(TAG("Main"), {0, 0, 400, 300});
    Add(main, ctlkind::butn, TAG("butn"), {20, 20, 100, 40}, {"Under"});
    Ready(main);
    GUI_FormDraw(main, true);
    Surface* win = nullptr;
    ASSERT_EQ(GFX_SurfaceOfWindow(&win), 0);
    // Stored row by row, 200 pixels to a row, so pixel x,y is at y * 200 + x. The 200 x 100 area
    // contains the whole dialog and its margin.
    std::vector<Color> before;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) before.push_back(GFX_GetPixelColor(win, x, y));
    Form* dlg = NewForm(TAG("dlg "), {30, 30, 100, 50}, formflag::modal | formflag::saveBits);
    // The dialog's bounds grown by 4 pixels on each side: 30 - 4 = 26, 100 + 8 = 108 and 50 + 8 =
    // 58. Drawing reaches outside the bounds, as the check at 27,27 shows.
    Rect area{26, 26, 108, 58};
    Surface* saved = nullptr;
    // The pixels must be saved before the dialog is drawn, or its own image would be put back at
    // closing.
    ASSERT_EQ(GFX_SaveBits(&saved, &area), 0);
    dlg->savedBits = saved;
    Ready(dlg);
    GUI_FormDraw(dlg, true);
    // Proves that the dialog did change the window; otherwise the final comparison could pass
    // without anything being restored.
    EXPECT_NE(GFX_GetPixelColor(win, 27, 27), before[27 * 200 + 27]);
    GUI_FormClose(&dlg);
    EXPECT_EQ(dlg, nullptr);
    std::vector<Color> after;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) after.push_back(GFX_GetPixelColor(win, x, y));
    EXPECT_EQ(before, after);
    GFX_SurfaceDestroy(&win);
}

TEST_F(RuntimeTest, ClosingATopFormGivesTheTextFocusBack) {
    Form* a = NewForm(TAG("frmA"), {0, 0, 400, 300});
    Add(a, ctlkind::feld, TAG("fld "), {10, 40, 100, 24}, {"x"});
    Ready(a);
    Form* b = NewForm(TAG("frmB"), {0, 0, 400, 300});
    Ready(b);
    // The argument 1 selects the text focus, kept in focusField, as opposed to the navigation
    // focus.
    CTL_SetFocus(b, 1, 0);
    CTL_SetFocus(a, 1, TAG("fld "));
    Form* c = NewForm(TAG("frmC"), {0, 0, 400, 300});  // a lies two below: b gives up nothing
    Ready(c);
    GUI_FormClose(&c);
    GUI_FormClose(&b);
    EXPECT_EQ(a->focusField, TAG("fld "));
    // With two forms open, a new one takes the text focus of the top form away.
    b = NewForm(TAG("frmB"), {0, 0, 400, 300});
    Ready(b);
    Add(b, ctlkind::feld, TAG("fb  "), {10, 40, 100, 24}, {"y"});
    CTL_SetFocus(b, 1, TAG("fb  "));
    c = NewForm(TAG("frmC"), {0, 0, 400, 300});
    // Checked before Ready(c), so creating the form is already enough to take the focus away;
    // closing it hands the focus back.
    EXPECT_EQ(b->focusField, 0u);
    GUI_FormClose(&c);
    EXPECT_EQ(b->focusField, TAG("fb  "));
    GUI_FormClose(&b);
}

TEST(WindowPrefs, OnlySensiblePositionsAreUsed) {
    Rect r{};
    // The length 14 includes the trailing space, which is accepted.
    EXPECT_TRUE(GUI_ParseWindowPrefs("10 20 800 480 ", 14, &r));
    EXPECT_EQ(r, (Rect{10, 20, 800, 480}));
    // Covers empty text, a missing number, a negative position, a width too small, letters, a
    // height too large and a number beyond 32 bits.
    const char* bad[] = {"", "10 20 800", "-1 20 800 480", "10 20 50 480", "a b c d",
                         "10 20 800 99999", "10 20 800 480000000000"};
    for (const char* t : bad) EXPECT_FALSE(GUI_ParseWindowPrefs(t, int32_t(std::strlen(t)), &r)) << t;
    std::string longText(200, '9');
    EXPECT_FALSE(GUI_ParseWindowPrefs(longText.data(), int32_t(longText.size()), &r));
}

// A menu bar resource: menus "File" (Open ^O, -, Quit ^Q) and "Edit" (Undo ^Z, Copy ^c).
std::vector<uint8_t> MenuResource() {
    // Numbers are stored high byte first. The layout is a 32-byte header, two 34-byte menu
    // records, five 8-byte item records and then the texts, which start at 32 + 68 + 40 = 140.
    std::vector<uint8_t> d(32, 0);
    auto u16 = [&](std::vector<uint8_t>& v, size_t at, uint16_t x) {
        v[at] = uint8_t(x >> 8);
        v[at + 1] = uint8_t(x);
    };
    auto u32 = [&](std::vector<uint8_t>& v, size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (24 - 8 * i));
    };
    u16(d, 20, 0xFFFF);
    u16(d, 26, 2);
    // The records must exist before they are filled, since u16 and u32 write by index and never
    // grow the vector.
    d.resize(32 + 2 * 34 + 5 * 8, 0);
    size_t items = 32 + 68;
    std::string texts;
    // Returns the text's offset from the start of the resource: "Open" gets 140 and, after its
    // five bytes, "-" gets 145. The offsets hold only if the texts are appended directly after the
    // items.
    auto text = [&](const char* s) {
        uint32_t off = uint32_t(items + 5 * 8 + texts.size());
        texts += s;
        texts += '\0';
        return off;
    };
    const struct { uint16_t id; char sc; const char* t; } its[5] = {
        {101, 'O', "Open"}, {102, 0, "-"}, {103, 'Q', "Quit"}, {201, 'Z', "Undo"}, {202, 'c', "Copy"}};
    for (int i = 0; i < 5; ++i) {
        size_t at = items + size_t(i) * 8;
        u16(d, at, its[i].id);
        d[at + 2] = uint8_t(its[i].sc);
        u32(d, at + 4, text(its[i].t));
    }
    const char* titles[2] = {"File", "Edit"};
    for (int m = 0; m < 2; ++m) {
        size_t at = 32 + size_t(m) * 34;
        u16(d, at + 4, 0);
        u16(d, at + 8, 80);
        u16(d, at + 16, uint16_t(m * 40));
        u16(d, at + 20, 40);
        u32(d, at + 24, text(titles[m]));
        u16(d, at + 28, m == 0 ? 3 : 2);
        // Offset of the menu's first item: 100 for "File", and 100 + 3 * 8 = 124 for "Edit", whose
        // items follow the three of "File".
        u32(d, at + 30, uint32_t(items + (m == 0 ? 0 : 3) * 8));
    }
    d.insert(d.end(), texts.begin(), texts.end());
    return d;
}

TEST(MenuBarResource, ParsesAndFindsShortcuts) {
    std::vector<uint8_t> res = MenuResource();
    MenuBar bar;
    ASSERT_TRUE(MENU_Parse(res.data(), uint32_t(res.size()), &bar));
    ASSERT_EQ(bar.menus.size(), 2u);
    EXPECT_EQ(bar.menus[0].title, "File");
    EXPECT_EQ(bar.menus[1].titleBox.x, 40);
    ASSERT_EQ(bar.menus[0].items.size(), 3u);
    EXPECT_TRUE(bar.menus[0].items[1].separator());
    // Letter case is ignored both ways: 'q' finds 'Q' and 'C' finds 'c'. A letter that is no
    // item's shortcut gives 0.
    EXPECT_EQ(MENU_FindShortcut(bar, 'q'), 103);
    EXPECT_EQ(MENU_FindShortcut(bar, 'C'), 202);
    EXPECT_EQ(MENU_FindShortcut(bar, 'E'), 0);
    // Every truncation of the resource is refused or read within its bytes.
    for (size_t n = 0; n < res.size(); ++n) {
        // Each shortened copy has to be refused, even the longest, which lacks only the zero byte
        // that ends "Edit".
        MenuBar part;
        if (MENU_Parse(res.data(), uint32_t(n), &part)) ADD_FAILURE() << "accepted " << n << " bytes";
    }
}

TEST(MenuBarResource, KeysMoveTheHighlight) {
    std::vector<uint8_t> res = MenuResource();
    MenuBar bar;
    ASSERT_TRUE(MENU_Parse(res.data(), uint32_t(res.size()), &bar));
    // One state is carried through the whole sequence, so each expectation depends on the keys
    // before it.
    MenuState st;
    st.bar = &bar;
    st.Key(TAG("MVDN"));
    EXPECT_EQ(st.item, 0);
    st.Key(TAG("MVDN"));  // over the separator
    EXPECT_EQ(st.item, 2);
    st.Key(TAG("SCDN"));  // at the last item: stays
    EXPECT_EQ(st.item, 2);
    st.Key(TAG("MVDN"));  // wraps
    EXPECT_EQ(st.item, 0);
    st.Key(TAG("MVUP"));  // to none
    EXPECT_EQ(st.item, -1);
    st.Key(TAG("SCUP"));  // with none: the next pull-down
    EXPECT_EQ(st.menu, 1);
    st.Key(TAG("MVRT"));  // after the last, the first
    EXPECT_EQ(st.menu, 0);
    st.Key(TAG("MVUP"));  // with none: the last item
    EXPECT_EQ(st.item, 2);
    EXPECT_FALSE(st.done);
    st.Key('z');  // a shortcut of any pull-down chooses
    EXPECT_TRUE(st.done);
    EXPECT_EQ(st.chosen, 201);
    MenuState esc;
    esc.bar = &bar;
    esc.item = 0;
    EXPECT_TRUE(esc.Key(27));
    EXPECT_TRUE(esc.done);
    EXPECT_EQ(esc.chosen, 0);
    MenuState sel;
    sel.bar = &bar;
    // The index counts the separator, so item 2 of "File" is "Quit" with id 103.
    sel.item = 2;
    sel.Key(TAG("SLCT"));
    EXPECT_EQ(sel.chosen, 103);
}

}  // namespace
