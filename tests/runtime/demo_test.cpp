// A demonstration form with every control kind, driven by scripted pen and
// key input; the test writes its screenshot as demo_form.png in the build
// folder's tests/.
#include <cstdio>

#include "runtime_fixture.h"

namespace {

class DemoTest : public RuntimeTest {
protected:
    void Build() {
        f = NewForm(TAG("Demo"), {0, 0, 800, 480}, formflag::titled);
        f->titleHeight = 30;
        char* title = CtlDup("Controls", -1);
        f->title = title;
        label = Add(f, ctlkind::labl, TAG("labl"), {10, 40, 200, 24}, {"A label"});
        button = Add(f, ctlkind::butn, TAG("butn"), {10, 80, 120, 30}, {"&Button"});
        strip1 = Add(f, ctlkind::btns, 1, {10, 420, 100, 30}, {"&OK"});
        strip2 = Add(f, ctlkind::btns, 2, {120, 420, 100, 30}, {"&Cancel"});
        push1 = Add(f, ctlkind::push, TAG("psh1"), {150, 80, 60, 30}, {"Day"});
        push2 = Add(f, ctlkind::push, TAG("psh2"), {212, 80, 60, 30}, {"Week"});
        push1->limit = push2->limit = 1;
        push1->value = 1;
        check = Add(f, ctlkind::chek, TAG("chek"), {10, 130, 160, 26}, {"Check box"});
        trigger = Add(f, ctlkind::ptrg, TAG("ptrg"), {10, 170, 160, 26}, {"Apple"});
        popup = Add(f, ctlkind::list, TAG("plst"), {10, 170, 160, 66}, {"Apple", "Banana", "Avocado"},
                    ctlflag::hidden);
        popup->value = 0;
        trigger->action = TAG("Lstg");
        trigger->actionParam = TAG("plst");
        selector = Add(f, ctlkind::strg, TAG("strg"), {10, 210, 160, 26}, {"Mon 1/2/2026"});
        hot = Add(f, ctlkind::hots, TAG("hots"), {10, 250, 60, 40});
        hot->word = 0x80000000u | 0x3366CC;
        field = Add(f, ctlkind::feld, TAG("feld"), {300, 40, 220, 26}, {"Text"});
        multi = Add(f, ctlkind::feld, TAG("mlin"), {300, 80, 220, 70}, {"Two lines\nof text"},
                    ctlflag::multiLine);
        list = Add(f, ctlkind::list, TAG("list"), {300, 170, 220, 88},
                   {"Breakfast", "Lunch", "Dinner", "Snack", "Water", "Coffee"});
        list->value = 1;
        clst = Add(f, ctlkind::clst, TAG("clst"), {300, 280, 220, 66}, {"Eggs", "Toast", "Jam"});
        vdrag = Add(f, ctlkind::vdrg, TAG("vdrg"), {540, 40, 20, 200});
        vdrag->limit = 100;
        vdrag->pageSize = 20;
        vdrag->value = 40;
        hdrag = Add(f, ctlkind::hdrg, TAG("hdrg"), {580, 40, 200, 20});
        hdrag->limit = 10;
        hdrag->pageSize = 2;
        back = Add(f, ctlkind::back, TAG("back"), {580, 80, 200, 60});
        back->word = 0x80000000u | 0xDDEEFF;
        bitmap = Add(f, ctlkind::fbmp, TAG("fbmp"), {580, 160, 40, 40});
        bitmap->bitmap = 9999;  // missing: a grey frame
        Add(f, ctlkind::mess, TAG("mess"), {580, 220, 200, 40}, {"A message text"});
        f->defaultButton = 1;
        f->cancelButton = 2;
        Ready(f);
    }
    Form* f = nullptr;
    Control *label, *button, *strip1, *strip2, *push1, *push2, *check, *trigger, *popup, *selector, *hot,
        *field, *multi, *list, *clst, *vdrag, *hdrag, *back, *bitmap;
};

TEST_F(DemoTest, EveryKindReactsAndIsDrawn) {
    Build();
    Tap(20, 140);                       // check box on
    Tap(230, 90);                       // Week
    Tap(20, 180);                       // pop-up trigger opens its list
    Type("b\r");                        // ... Banana, accepted
    Tap(400, 170 + 2 * LST_LineHeight(list) + 2);  // list row 2
    Tap(305, 280 + LST_LineHeight(clst) + 2);      // check list: toggle Toast
    Tap(550, 220);                      // drag bar: a page down
    Tap(301, 50);                       // field takes the focus, caret at the start
    Key(0x23);                          // End: the caret to the end of the text
    Type("!");
    Key(0x09, HOST_ModCtrl);            // TNXT: on to the field below
    Key(0x09, HOST_ModShift);           // TPRV: back again
    Run(f);

    EXPECT_EQ(check->value, 1);
    EXPECT_EQ(push1->value, 0);
    EXPECT_EQ(push2->value, 1);
    EXPECT_STREQ(CTL_GetItemText(trigger, 0), "Banana");
    EXPECT_EQ(list->value, 2);
    EXPECT_EQ(CTL_GetItemCheck(clst, 1), 1);
    EXPECT_EQ(vdrag->value, 60);
    EXPECT_EQ(f->focusField, TAG("feld"));
    EXPECT_STREQ(CTL_GetItemText(field, 0), "Text!");

    GUI_FormDraw(f, true);
    Surface* win = nullptr;
    ASSERT_EQ(GFX_SurfaceOfWindow(&win), 0);
    // The focused field's red ring, the checked box's mark, the hot spot's colour,
    // the selected list row and the check list's mark.
    EXPECT_EQ(GFX_GetPixelColor(win, 298, 50), 0xFFA0A0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 40, 60) , f->colors[fcBackground]);
    EXPECT_EQ(GFX_GetPixelColor(win, 40, 270), 0x3366CCu);
    EXPECT_EQ(GFX_GetPixelColor(win, 450, 170 + 2 * LST_LineHeight(list) + 1), f->colors[fcSelFill]);
    EXPECT_EQ(GFX_GetPixelColor(win, 600, 100), 0xDDEEFFu);
    EXPECT_NE(GFX_GetPixelColor(win, 100, 5), f->colors[fcBackground]);  // the title bar
    EXPECT_EQ(GFX_SurfaceWritePng(nullptr, BRISQUEL_TEST_OUTPUT_DIR "/demo_form.png"), 0);
    GFX_SurfaceDestroy(&win);
}

}  // namespace

#include "vrax/forms/form_module.h"

namespace {

// The same kinds from the demonstration form resource, laid out by the loader.
class DemoResourceTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ASSERT_EQ(GUI_FormsStart(), 0);
    }
    void TearDown() override {
        GUI_FormsStop();
        RuntimeTest::TearDown();
    }
};

// Taps the middle of an object of the form (window coordinates).
void TapObject(Form* f, Tag tag, int dx = -1) {
    Control* c = CTL_Find(f, tag);
    ASSERT_NE(c, nullptr) << tag;
    int x = f->bounds.x + c->bounds.x + (dx >= 0 ? dx : c->bounds.w / 2);
    int y = f->bounds.y + c->bounds.y + c->bounds.h / 2;
    RuntimeTest::Tap(x, y);
}

TEST_F(DemoResourceTest, LoadedDemoFormRunsWithScriptedInput) {
    g_react = [](Form* f, uint32_t* result, int16_t ev, EventArgs args) -> int16_t {
        if (ev == formevt::select && args[0] == 1) *result = 1;  // OK ends the form
        if (ev == formevt::open) {
            EXPECT_EQ(f->focus, 1u);  // the default button
            TapObject(f, TAG("chek"));
            TapObject(f, TAG("psh2"));
            TapObject(f, TAG("ptrg"));
            Type("b\r");
            TapObject(f, TAG("feld"), 1);
            Type("!");
            Key(0x28);  // in a single-line field: the list keys go on
            TapObject(f, TAG("clst"), 4);
            Key(0x29);  // Select (SLCT): the default button (tag 1) ends the form
            Close();    // in case it does not
        }
        if (ev == formevt::closing) {
            GUI_FormDraw(f, true);
            EXPECT_EQ(GFX_SurfaceWritePng(nullptr, BRISQUEL_TEST_OUTPUT_DIR "/demo_resource_form.png"), 0);
        }
        return 0;
    };
    uint32_t r = GUI_FormDo(TAG("Demo"), {{formparam::handler, RecordingHandler}});
    EXPECT_EQ(r, 1u);
    std::vector<intptr_t> sel = Selected();
    ASSERT_GE(sel.size(), 5u);
    EXPECT_EQ(sel[0], intptr_t(TAG("chek")));
    EXPECT_EQ(sel[1], intptr_t(TAG("psh2")));
    EXPECT_EQ(sel.back(), intptr_t(1));
}

}  // namespace

namespace {

TEST_F(DemoResourceTest, ResizingTheWindowLaysTheFormOutAgain) {
    Form* f = nullptr;
    g_react = [&f](Form* form, uint32_t*, int16_t ev, EventArgs) -> int16_t {
        if (ev == formevt::open) {
            f = form;
            HOST_DisplayResize(640, 400);  // queues Size and Paint
            Close();
        }
        return 0;
    };
    GUI_FormDo(TAG("Demo"), {{formparam::handler, RecordingHandler}});
    EXPECT_EQ(Count(formevt::relaid), 1);
    EXPECT_EQ(GUI_FormRunGlobals()->parent, (Rect{0, 0, 640, 400}));
}

}  // namespace
