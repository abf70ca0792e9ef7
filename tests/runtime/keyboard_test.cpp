#include <cstring>

#include "runtime_fixture.h"

namespace {

constexpr Rect kForm{0, 0, 400, 300};
constexpr uint16_t kUp = 0x26, kRight = 0x27, kDown = 0x28, kHome = 0x24, kEscape = 0x1B,
                   kTab = 0x09, kShift = 0x10, kDelete = 0x2E;

class FieldTest : public RuntimeTest {
protected:
    Control* MakeField(const char* text, uint32_t flags = 0, int32_t maxChars = 0) {
        f = NewForm(TAG("test"), kForm);
        fld = Add(f, ctlkind::feld, TAG("fld "), {10, 40, 300, 24}, {text}, flags);
        fld->limit = maxChars;
        Ready(f);
        CTL_SetFocus(f, 1, TAG("fld "));
        return fld;
    }
    void Caret(int16_t at) { FLD_SetSelection(fld, at, at); }
    const char* Text() { return CTL_GetItemText(fld, 0); }
    Form* f = nullptr;
    Control* fld = nullptr;
};

TEST_F(FieldTest, TypingBackspaceEscapeAndDelete) {
    MakeField("abc");
    Caret(0);
    Type("\b");        // nothing before the caret
    Key(kDelete);      // deletes 'a'
    Type("XY");
    Key(kEscape);      // Escape deletes like Backspace
    Run(f);
    EXPECT_STREQ(Text(), "Xbc");
    EXPECT_EQ(fld->edit->selStart, 1);
    Again(f);
    FLD_SetSelection(fld, 0, 2);
    Type("\b");
    Run(f);
    EXPECT_STREQ(Text(), "c");
    EXPECT_EQ(fld->edit->selStart, 0);
}

TEST_F(FieldTest, MaximumIgnoresExtraCharacterButReplacesSelection) {
    MakeField("abcde", 0, 5);
    Caret(5);
    Type("f");
    Run(f);
    EXPECT_STREQ(Text(), "abcde");
    Again(f);
    FLD_SetSelection(fld, 1, 2);
    Type("Z");
    Run(f);
    EXPECT_STREQ(Text(), "aZcde");
}

int ErrorSounds() {
    int n = 0;
    for (const std::string& s : HOST_HeadlessSounds()) n += s == "beep 2";
    return n;
}

// Alt held down around typed characters, as the keyboard delivers them.
void TypeWithAlt(const char* s) {
    HOST_PostEvent(HostEvent{HostEventKind::KeyDown, 0xA4});
    testinput::ScriptedInput::Type(s, HOST_ModAlt);
    HOST_PostEvent(HostEvent{HostEventKind::KeyUp, 0xA4});
}

// While a text field has the focus, a plain letter is text (or refused with
// the error sound), never a button press; Alt with the letter presses it.
TEST_F(FieldTest, LettersTypedIntoAFieldNeverPressButtons) {
    const struct {
        const char* name;
        uint32_t flags;
        int32_t maxChars;
        bool alt;
        const char* typed;
        const char* text;   // the field's text afterwards
        bool pressed;       // "E&xit" was pressed
        int refused;        // error sounds
    } cases[] = {
        {"number field", ctlflag::numeric, 0, false, "x-3", "12-3", false, 1},
        {"text field", 0, 0, false, "x", "12x", false, 0},
        {"full field", 0, 2, false, "x3", "12", false, 2},
        {"Alt in a number field", ctlflag::numeric, 0, true, "x", "12", true, 0},
        {"Alt in a text field", 0, 0, true, "X", "12", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drain();
        GUI_FormRunGlobals()->quit = 0;
        MakeField("12", c.flags, c.maxChars);
        Add(f, ctlkind::butn, TAG("xbut"), {10, 100, 60, 24}, {"E&xit"});
        Ready(f);
        Caret(2);
        HOST_HeadlessClearLogs();
        g_seen.clear();
        if (c.alt) TypeWithAlt(c.typed);
        else Type(c.typed);
        Run(f);
        EXPECT_STREQ(Text(), c.text);
        EXPECT_EQ(Selected().size(), c.pressed ? 1u : 0u);
        EXPECT_EQ(ErrorSounds(), c.refused);
    }
    // Without a field holding the typing the plain letter is the mnemonic.
    Drain();
    GUI_FormRunGlobals()->quit = 0;
    MakeField("12", ctlflag::numeric);
    Add(f, ctlkind::butn, TAG("xbut"), {10, 100, 60, 24}, {"E&xit"});
    Ready(f);
    CTL_SetFocus(f, 1, 0);
    g_seen.clear();
    Type("x");
    Run(f);
    EXPECT_EQ(Selected(), std::vector<intptr_t>{intptr_t(TAG("xbut"))});
}

TEST_F(FieldTest, ArrowsMoveTheCaretAndLeaveAtTheEnd) {
    MakeField("ab");
    fld->tabR = TAG("next");
    Control* next = Add(f, ctlkind::butn, TAG("next"), {320, 40, 60, 24}, {"Next"});
    next->tabL = TAG("fld ");
    f->focus = TAG("fld ");
    Caret(0);
    Key(kRight);
    Key(kRight);
    Run(f);
    EXPECT_EQ(fld->edit->selStart, 2);
    EXPECT_EQ(f->focus, TAG("fld "));
    Again(f);
    Key(kRight);  // at the end: the focus moves to the right neighbour
    Run(f);
    EXPECT_EQ(f->focus, TAG("next"));
}

TEST_F(FieldTest, ShiftArrowsSelectAndWordSteps) {
    MakeField("one two three");
    Caret(4);
    HostEvent e;
    e.kind = HostEventKind::KeyDown;
    e.key = kShift;
    HOST_PostEvent(e);
    Key(kRight);
    Key(kRight);
    e.kind = HostEventKind::KeyUp;
    HOST_PostEvent(e);
    Run(f);
    EXPECT_EQ(fld->edit->selStart, 4);
    EXPECT_EQ(fld->edit->selLen, 2);
    // Word steps directly through the key handling.
    Caret(0);
    EXPECT_TRUE(FLD_HandleKey(fld, TAG("MVRT"), inpkey::alt));
    EXPECT_EQ(fld->edit->selStart, 4);
    EXPECT_TRUE(FLD_HandleKey(fld, TAG("MVLF"), inpkey::alt));
    EXPECT_EQ(fld->edit->selStart, 0);
    EXPECT_FALSE(FLD_HandleKey(fld, TAG("MVLF"), 0));
}

TEST_F(FieldTest, PasteDropsCarriageReturnsAndSelectsThePastedText) {
    MakeField("xy");
    Caret(1);
    ASSERT_TRUE(HOST_ClipboardSetText("a\r\nb", 4));
    EXPECT_EQ(CTL_Command(nullptr, ctlcmd::paste), 0);
    EXPECT_STREQ(Text(), "xa\nby");
    EXPECT_EQ(fld->edit->selStart, 1);
    EXPECT_EQ(fld->edit->selLen, 3);
    // A clipboard text longer than the field's maximum is cut to fit.
    MakeField("12", 0, 5);
    Caret(2);
    ASSERT_TRUE(HOST_ClipboardSetText("abcdefgh", 8));
    EXPECT_EQ(CTL_Command(fld, ctlcmd::paste), 0);
    EXPECT_STREQ(Text(), "12abc");
}

TEST_F(FieldTest, CutCopyAndUndoTwice) {
    MakeField("hello world");
    FLD_SetSelection(fld, 0, 6);
    EXPECT_EQ(CTL_Command(fld, ctlcmd::cut), 0);
    EXPECT_STREQ(Text(), "world");
    char clip[32];
    EXPECT_EQ(HOST_ClipboardGetText(clip, sizeof clip), 6);
    EXPECT_STREQ(clip, "hello ");
    EXPECT_EQ(CTL_Command(fld, ctlcmd::undo), 0);
    EXPECT_STREQ(Text(), "hello world");
    EXPECT_EQ(fld->edit->selLen, 6);
    EXPECT_EQ(CTL_Command(fld, ctlcmd::undo), 0);  // a second undo redoes
    EXPECT_STREQ(Text(), "world");
    EXPECT_EQ(CTL_Command(fld, ctlcmd::undo), 0);
    EXPECT_STREQ(Text(), "hello world");
}

TEST_F(FieldTest, TypingRunIsUndoneAsOneEdit) {
    MakeField("ab");
    Caret(2);
    Type("cd");
    Run(f);
    EXPECT_STREQ(Text(), "abcd");
    FLD_Undo(f);
    EXPECT_STREQ(Text(), "ab");
    FLD_Undo(f);
    EXPECT_STREQ(Text(), "abcd");
}

TEST_F(FieldTest, MultiLineFieldsTakeReturnAndMoveByLines) {
    MakeField("", ctlflag::multiLine);
    fld->bounds.h = 200;
    Type("ab\rcd");
    Run(f);
    EXPECT_STREQ(Text(), "ab\ncd");
    EXPECT_TRUE(FLD_HandleKey(fld, TAG("MVUP"), 0));
    EXPECT_EQ(fld->edit->selStart, 2);
    EXPECT_FALSE(FLD_HandleKey(fld, TAG("MVUP"), 0));
    EXPECT_TRUE(FLD_HandleKey(fld, TAG("MVDN"), 0));
    EXPECT_EQ(fld->edit->selStart, 5);
    // A single-line field ignores return.
    MakeField("x");
    Caret(1);
    EXPECT_FALSE(FLD_HandleKey(fld, 13, 0));
}

TEST_F(RuntimeTest, AutoNeighboursWrap) {
    Form* f = NewForm(TAG("test"), kForm);
    auto button = [&](Tag t, int16_t x, int16_t y) {
        Control* c = Add(f, ctlkind::butn, t, {x, y, 60, 24}, {"B"});
        c->tabL = c->tabR = c->tabU = c->tabD = TAG("AUTO");
        return c;
    };
    Control* a = button(TAG("b1  "), 10, 40);
    Control* b = button(TAG("b2  "), 100, 40);
    Control* c = button(TAG("b3  "), 20, 100);
    Control* d = button(TAG("b4  "), 110, 100);
    Ready(f);
    EXPECT_EQ(GUI_FormNeighbour(f, TAG("TNXT"), a), b);
    EXPECT_EQ(GUI_FormNeighbour(f, TAG("TNXT"), b), c);
    EXPECT_EQ(GUI_FormNeighbour(f, TAG("TNXT"), d), a);  // wraps to the first
    EXPECT_EQ(GUI_FormNeighbour(f, TAG("TPRV"), a), d);
    EXPECT_EQ(GUI_FormNeighbour(f, TAG("MVUP"), b), d);  // wraps to the bottom row, closest x
    EXPECT_EQ(GUI_FormNeighbour(f, TAG("MVDN"), c), a);
    EXPECT_EQ(GUI_FormNeighbour(f, TAG("MVLF"), c), b);
    // Tab through the loop moves the navigation focus.
    f->focus = TAG("b4  ");
    Key(kTab, HOST_ModCtrl);
    Run(f);
    EXPECT_EQ(f->focus, TAG("b1  "));
    // Hidden objects are passed over.
    b->flags |= ctlflag::hidden;
    EXPECT_EQ(GUI_FormNeighbour(f, TAG("TNXT"), a), c);
}

// Tab from a field moves the typing to the next field in reading order (the
// one to the right, then the next row), whatever object the focus was left
// on; the field reached takes the typing with its text selected, so that what
// is typed next replaces it. Hidden fields are passed over, Shift+Tab goes
// back, a field that cannot be typed into is no stop.
TEST_F(RuntimeTest, TabMovesTheTypingToTheNextFieldInReadingOrder) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* cals = Add(f, ctlkind::feld, TAG("cals"), {100, 40, 60, 20}, {""}, ctlflag::numeric);
    Control* prot = Add(f, ctlkind::feld, TAG("prot"), {100, 70, 60, 20}, {"150"}, ctlflag::numeric);
    Add(f, ctlkind::feld, TAG("show"), {170, 70, 60, 20}, {"12"}, ctlflag::readOnly);
    Control* gone = Add(f, ctlkind::feld, TAG("gone"), {100, 100, 60, 20}, {""}, ctlflag::hidden);
    Control* carb = Add(f, ctlkind::feld, TAG("carb"), {10, 130, 60, 20}, {""});
    Control* fat = Add(f, ctlkind::feld, TAG("fat "), {100, 130, 60, 20}, {""});
    Control* okay = Add(f, ctlkind::butn, TAG("OKAY"), {10, 250, 60, 24}, {"OK"});
    okay->tabL = okay->tabR = okay->tabU = okay->tabD = TAG("AUTO");
    f->defaultButton = TAG("OKAY");
    Ready(f);
    // The handler gave the first field the typing; the focus is on OK.
    CTL_SetFocus(f, 1, TAG("cals"));
    ASSERT_EQ(f->focus, TAG("OKAY"));
    Type("2000");
    Type("\t");
    Type("120");
    Type("\t");
    Type("250");
    Type("\t");
    Type("30");
    Run(f);
    EXPECT_STREQ(CTL_GetItemText(cals, 0), "2000");
    EXPECT_STREQ(CTL_GetItemText(prot, 0), "120");  // the old text was replaced
    EXPECT_STREQ(CTL_GetItemText(carb, 0), "250");
    EXPECT_STREQ(CTL_GetItemText(fat, 0), "30");
    EXPECT_STREQ(CTL_GetItemText(gone, 0), "");
    EXPECT_EQ(f->focus, TAG("fat "));
    EXPECT_EQ(f->focusField, TAG("fat "));
    // Tab from the last field goes on to the button, which takes the focus
    // from the fields; Shift+Tab comes back, and Tab at the end wraps.
    Again(f);
    Type("\t");
    Run(f);
    EXPECT_EQ(f->focus, TAG("OKAY"));
    EXPECT_EQ(f->focusField, 0u);
    Again(f);
    Key(kTab, HOST_ModShift);
    Key(kTab, HOST_ModShift);
    Type("9");
    Run(f);
    EXPECT_EQ(f->focus, TAG("carb"));
    EXPECT_STREQ(CTL_GetItemText(carb, 0), "9");
    Again(f);
    CTL_SetFocus(f, 0, TAG("OKAY"));
    CTL_SetFocus(f, 1, 0);
    Type("\t");
    Run(f);
    EXPECT_EQ(f->focus, TAG("cals"));
    EXPECT_EQ(f->focusField, TAG("cals"));
    // A multi-line field keeps its Tab.
    Again(f);
    fat->flags |= ctlflag::multiLine;
    CTL_SetFocus(f, 0, TAG("fat "));
    CTL_SetFocus(f, 1, TAG("fat "));
    FLD_SetSelection(fat, 2, 2);
    Type("\t");
    Run(f);
    EXPECT_STREQ(CTL_GetItemText(fat, 0), "30\t");
    EXPECT_EQ(f->focusField, TAG("fat "));
}

TEST_F(RuntimeTest, HandlerVetoesAndRedirectsFocusMoves) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* a = Add(f, ctlkind::butn, TAG("aaaa"), {10, 40, 60, 24}, {"A"});
    Add(f, ctlkind::butn, TAG("bbbb"), {100, 40, 60, 24}, {"B"});
    Add(f, ctlkind::butn, TAG("cccc"), {200, 40, 60, 24}, {"C"});
    a->tabR = TAG("bbbb");
    a->tabD = TAG("none");  // names nothing
    for (Control* c = CTL_Next(a); c; c = CTL_Next(c)) c->tabL = TAG("aaaa");
    Ready(f);
    f->focus = TAG("aaaa");
    g_react = [](Form* form, uint32_t*, int16_t ev, EventArgs args) -> int16_t {
        if (ev == formevt::focusMove) return args[2] == intptr_t(TAG("bbbb")) ? 1 : 0;
        if (ev == formevt::focusNone) CTL_SetFocus(form, 0, TAG("cccc"));
        return 0;
    };
    Key(kRight);
    Run(f);
    EXPECT_EQ(f->focus, TAG("aaaa"));
    ASSERT_TRUE(Last(formevt::focusMove));
    EXPECT_EQ(Last(formevt::focusMove)->a[0], intptr_t(TAG("MVRT")));
    EXPECT_EQ(Last(formevt::focusMove)->a[1], intptr_t(TAG("aaaa")));
    Again(f);
    Key(kDown);
    Run(f);
    EXPECT_EQ(f->focus, TAG("cccc"));
    ASSERT_TRUE(Last(formevt::focusNone));
    EXPECT_EQ(Last(formevt::focusNone)->a[0], intptr_t(TAG("MVDN")));
}

TEST_F(RuntimeTest, DefaultButtonTakesSelectAndHiddenFocusFallsBack) {
    Form* f = NewForm(TAG("dlg "), {20, 20, 300, 200}, formflag::modal);
    Add(f, ctlkind::butn, TAG("OKAY"), {10, 150, 60, 24}, {"OK"});
    Control* other = Add(f, ctlkind::butn, TAG("othr"), {100, 150, 60, 24}, {"Other"});
    Add(f, ctlkind::butn, TAG("CANC"), {200, 150, 60, 24}, {"Cancel"});
    f->defaultButton = f->focus = TAG("OKAY");
    f->cancelButton = TAG("CANC");
    Ready(f);
    Key(kHome);  // SLCT
    EXPECT_EQ(Run(f), TAG("OKAY"));
    Again(f);
    Key(kEscape);
    EXPECT_EQ(Run(f), TAG("CANC"));
    // The focused object was hidden since: select only moves the focus home.
    Again(f);
    f->focus = TAG("othr");
    CTL_Hide(other);
    Key(kHome);
    EXPECT_EQ(Run(f), FORM_Stop);
    EXPECT_EQ(f->focus, TAG("OKAY"));
}

TEST_F(RuntimeTest, QuickSelectAndListKeys) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* list = Add(f, ctlkind::list, TAG("list"), {10, 40, 200, 100}, {"Apple", "banana", "Berry"},
                        ctlflag::selectAll | ctlflag::checkColumn);
    list->value = 0;
    Ready(f);
    Type("b");
    Run(f);
    EXPECT_EQ(list->value, 1);
    Again(f);
    Type("b");
    Run(f);
    EXPECT_EQ(list->value, 2);
    Again(f);
    Type("b");
    Run(f);
    EXPECT_EQ(list->value, 1);
    Again(f);
    Key(kDown);
    Key(kDown);  // stops at the last item
    Run(f);
    EXPECT_EQ(list->value, 2);
    EXPECT_EQ(Count(formevt::select), 1);
    Again(f);
    Key(kUp);
    Run(f);
    EXPECT_EQ(list->value, 1);
}

TEST_F(RuntimeTest, PopupListKeys) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* list = Add(f, ctlkind::list, TAG("pop "), {10, 40, 200, 100}, {"Apple", "Banana", "Avocado"});
    list->value = 0;
    EXPECT_EQ(LST_PopupKey(list, 'a'), 2);
    list->value = 2;
    EXPECT_EQ(LST_PopupKey(list, 'a'), 0);
    list->value = 0;
    EXPECT_EQ(LST_PopupKey(list, TAG("MVUP")), 2);
    EXPECT_EQ(LST_PopupKey(list, TAG("WDN3")), 1);
    list->value = 2;
    EXPECT_EQ(LST_PopupKey(list, TAG("MVDN")), 0);
    EXPECT_EQ(LST_PopupKey(list, 13), -2);
    EXPECT_EQ(LST_PopupKey(list, TAG("BACK")), -3);
    EXPECT_EQ(LST_PopupKey(list, 27), -3);
    list->flags |= ctlflag::noTap;
    EXPECT_EQ(LST_PopupKey(list, TAG("MVDN")), 2);
}

TEST_F(RuntimeTest, PopupTriggerTakesTheChosenItem) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* trig = Add(f, ctlkind::ptrg, TAG("trig"), {10, 40, 100, 24}, {"Apple"});
    Control* list = Add(f, ctlkind::list, TAG("pop "), {10, 40, 200, 100}, {"Apple", "Banana", "Avocado"},
                        ctlflag::hidden);
    trig->action = TAG("Lstg");
    trig->actionParam = TAG("pop ");
    list->value = 0;
    Ready(f);
    Tap(20, 50);
    // The pop-up list is open now: type a and accept.
    Type("a\r");
    Run(f);
    EXPECT_STREQ(CTL_GetItemText(trig, 0), "Avocado");
    EXPECT_EQ(list->value, 2);
    EXPECT_TRUE(list->flags & ctlflag::hidden);
}

}  // namespace

namespace {

TEST_F(FieldTest, AltAloneAsksForTheMenuAltWithArrowStepsWords) {
    MakeField("one two");
    Caret(0);
    HostEvent e;
    e.kind = HostEventKind::KeyDown;
    e.key = 0x12;
    HOST_PostEvent(e);
    Key(kRight);
    e.kind = HostEventKind::KeyUp;
    HOST_PostEvent(e);
    for (int i = 0; i < 4; ++i) GUI_FormDispatch(0);
    EXPECT_EQ(INP_QueueCount(), 1);  // the arrow only
    uint32_t key = 0;
    ASSERT_EQ(INP_GetKey(&key, nullptr, nullptr, 0, INP_NoMap), 0);
    EXPECT_EQ(key, TAG("MVRT"));
    // Alt pressed and released alone.
    e.kind = HostEventKind::KeyDown;
    HOST_PostEvent(e);
    e.kind = HostEventKind::KeyUp;
    HOST_PostEvent(e);
    GUI_FormDispatch(0);
    GUI_FormDispatch(0);
    ASSERT_EQ(INP_GetKey(&key, nullptr, nullptr, 0, INP_NoMap), 0);
    EXPECT_EQ(key, TAG("MENU"));
    // Held Alt makes the arrow a word step.
    HOST_PostEvent(HostEvent{HostEventKind::KeyDown, 0x12});
    Key(kRight);
    HOST_PostEvent(HostEvent{HostEventKind::KeyUp, 0x12});
    Run(f);
    EXPECT_EQ(fld->edit->selStart, 4);
}

}  // namespace
