/*
 * Passes lists of binding codes to a popup dialog and checks both directions: variables shown in
 * the controls when the form opens, and controls written back when it ends with OK. Most tests put
 * their checks and changes in g_atOpen, which OpenHandler runs at the open event before it ends
 * the form with g_end, so no input events are needed. The variables are compared after the popup
 * returns. The tip test instead queues taps for a form of its own.
 */
#include <cstring>
#include <array>
#include <functional>

#include "dialogs_fixture.h"
#include "vrax/support/decimal.h"

namespace {

// A form with one control of each kind the bindings work on. A handler given
// by binding code 60 looks at the controls when the form opens, changes them
// and ends the form with the result the test asks for.
constexpr Tag kNum = TAG("num "), kChk = TAG("chk "), kFld = TAG("fld "), kLst = TAG("lst "),
              kTrg = TAG("trg "), kCls = TAG("cls "), kPb0 = TAG("pb0 "), kPb1 = TAG("pb1 "),
              kPb2 = TAG("pb2 "), kDat = TAG("dat "), kHid = TAG("hid "), kDec = TAG("dec ");

// The hidden list and the trigger share a place, as the pair bound by code 6. The field's limit of
// 10 matches the 11-byte buffers of the tests, which leaves one byte for the terminator.
void BindForm(Form* f) {
    AddControl(f, ctlkind::chek, kNum, {10, 30, 100, 20}, {"Number"});
    AddControl(f, ctlkind::chek, kChk, {10, 55, 100, 20}, {"Check"});
    Control* fld = AddControl(f, ctlkind::feld, kFld, {120, 30, 150, 20}, {""});
    fld->limit = 10;
    AddControl(f, ctlkind::feld, kDec, {120, 55, 150, 20}, {""});
    AddControl(f, ctlkind::list, kLst, {120, 80, 100, 60}, {"Apple", "Banana", "Cherry"}, ctlflag::hidden);
    AddControl(f, ctlkind::ptrg, kTrg, {120, 80, 100, 20}, {"?"});
    AddControl(f, ctlkind::clst, kCls, {10, 150, 150, 60}, {"a", "b", "c", "d"});
    AddControl(f, ctlkind::push, kPb0, {200, 150, 30, 20}, {"0"});
    AddControl(f, ctlkind::push, kPb1, {235, 150, 30, 20}, {"1"});
    AddControl(f, ctlkind::push, kPb2, {270, 150, 30, 20}, {"2"});
    AddControl(f, ctlkind::butn, kDat, {300, 30, 80, 20}, {"date"});
    AddControl(f, ctlkind::butn, kHid, {300, 60, 80, 20}, {"hid"});
    AddControl(f, ctlkind::butn, TAG("OKAY"), {300, 200, 80, 24}, {"OK"});
}

// The lambdas hold references to a test's locals, so one must not run after its test has ended;
// SetUp empties this for the next test.
std::function<void(Form*)> g_atOpen;
uint32_t g_end = TAG("OKAY");
// Ends the form at once by setting the result and returning 1. Other events return 0 and are left
// alone.
int16_t OpenHandler(Tag, Form* f, intptr_t, uint32_t* result, int16_t event, EventArgs) {
    if (event != formevt::open) return 0;
    if (g_atOpen) g_atOpen(f);
    *result = g_end;
    return 1;
}

class BindingTest : public DialogTest {
protected:
    // The base SetUp runs first, then the form is registered under the tag that Popup asks for.
    void SetUp() override {
        DialogTest::SetUp();
        g_forms[{TAG("FORM"), TAG("bind")}] = BindForm;
        g_end = TAG("OKAY");
        g_atOpen = nullptr;
    }
    Control* C(Form* f, Tag t) { return CTL_Find(f, t); }
    // Puts code 60 and the handler ahead of the test's own bindings. The handler still sees the
    // controls already filled in, as the checks inside the lambdas show.
    template <class... A>
    uint32_t Popup(const A&... a) {
        return GUI_DialogPopup(TAG("bind"), 60, OpenHandler, a...);
    }
};

TEST_F(BindingTest, ValuesGoInAndComeBackAfterOk) {
    // Codes 1, 2 and 3 bind 32, 16 and 8-bit variables. The 16-bit one is signed, so -2 stays -2;
    // the 8-bit one is unsigned, so 200 does not turn into -56.
    int32_t v32 = 3;
    int16_t v16 = -2;
    uint8_t v8 = 200;
    g_atOpen = [&](Form* f) {
        EXPECT_EQ(CTL_GetValue(C(f, kNum)), 3);
        EXPECT_EQ(CTL_GetValue(C(f, kChk)), -2);
        EXPECT_EQ(CTL_GetValue(C(f, kPb0)), 200);
        CTL_SetValue(C(f, kNum), 9);
        CTL_SetValue(C(f, kChk), 1);
        CTL_SetValue(C(f, kPb0), 7);
    };
    // Code 4 is given the value 5 itself rather than an address, so there is nothing to write back
    // for it.
    EXPECT_EQ(Popup(1, kNum, &v32, 2, kChk, &v16, 3, kPb0, &v8, 4, kPb1, 5), TAG("OKAY"));
    EXPECT_EQ(v32, 9);
    EXPECT_EQ(v16, 1);
    EXPECT_EQ(v8, 7);
}

TEST_F(BindingTest, CancelLeavesEveryVariable) {
    int32_t v32 = 3;
    uint8_t flags = 0x0F;
    char text[11] = "hello";
    int16_t number = 12;
    // Any changes to the controls are dropped with this result. The list covers a number, a flag
    // bit, a text and a number held as text.
    g_end = TAG("CANC");
    g_atOpen = [&](Form* f) {
        CTL_SetValue(C(f, kNum), 9);
        CTL_SetValue(C(f, kChk), 0);
        CTL_SetText(C(f, kFld), 0, "changed");
        CTL_SetText(C(f, kDec), 0, "99");
    };
    EXPECT_EQ(Popup(1, kNum, &v32, 23, kChk, &flags, 0x01, 51, kFld, text, 54, kDec, &number), TAG("CANC"));
    EXPECT_EQ(v32, 3);
    EXPECT_EQ(flags, 0x0F);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(number, 12);
}

TEST_F(BindingTest, Code13MakesARadioGroup) {
    // The three buttons share one variable and each has its own number. From start 2 the lambda
    // turns on button (2 + 1) % 3 = 0, and choice comes back as 0.
    for (uint8_t start : {0, 1, 2}) {
        uint8_t choice = start;
        g_atOpen = [&](Form* f) {
            EXPECT_EQ(CTL_GetValue(C(f, kPb0)), start == 0);
            EXPECT_EQ(CTL_GetValue(C(f, kPb1)), start == 1);
            EXPECT_EQ(CTL_GetValue(C(f, kPb2)), start == 2);
            // The user turns on the button after the current one.
            for (Tag t : {kPb0, kPb1, kPb2}) CTL_SetValue(C(f, t), 0);
            // The others were turned off first, so exactly one button is on when the form ends and
            // the result is unambiguous.
            CTL_SetValue(C(f, std::array<Tag, 3>{kPb0, kPb1, kPb2}[(start + 1) % 3]), 1);
        };
        Popup(13, kPb0, &choice, 0, 13, kPb1, &choice, 1, 13, kPb2, &choice, 2);
        EXPECT_EQ(choice, (start + 1) % 3);
    }
}

TEST_F(BindingTest, MaskAndBitFieldCodesTouchOnlyTheirBits) {
    struct Case {
        const char* what;
        int32_t code;
        uint32_t start, mask;
        // expectIn is what the check box shows at open, and userSets is what it is left at. Code
        // 31 is the inverse of 21: the box is on while the bit is clear.
        int16_t expectIn, userSets;
        uint32_t expectOut;
    } cases[] = {
        {"21 set bit shows on; off clears it", 21, 0xF0, 0x10, 1, 0, 0xE0},
        {"21 clear bit shows off; on sets it", 21, 0x00, 0x10, 0, 1, 0x10},
        {"31 clear bit shows on; off sets it", 31, 0x00, 0x10, 1, 0, 0x10},
        {"31 set bit shows off; on clears it", 31, 0xFF, 0x10, 0, 1, 0xEF},
    };
    for (const Case& c : cases) {
        uint32_t var = c.start;
        g_atOpen = [&](Form* f) {
            EXPECT_EQ(CTL_GetValue(C(f, kChk)), c.expectIn) << c.what;
            CTL_SetValue(C(f, kChk), c.userSets);
        };
        // The neighbouring bits must survive: clearing 0x10 in 0xFF leaves 0xEF.
        Popup(c.code, kChk, &var, c.mask);
        EXPECT_EQ(var, c.expectOut) << c.what;
    }

    // Code 41: bits 4-6 of 0x1A5 hold 0b010; writing 7 sets exactly those bits.
    uint32_t word = 0x1A5;
    g_atOpen = [&](Form* f) {
        EXPECT_EQ(CTL_GetValue(C(f, kNum)), 2);
        CTL_SetValue(C(f, kNum), 0x1F);  // more bits than the field holds
    };
    // The last two numbers are the lowest bit and the width. 0x1F is cut to three bits, 7, and
    // placed at bit 4 as 0x70, so 0x1A5 becomes 0x185 | 0x70 = 0x1F5.
    Popup(41, kNum, &word, 4, 3);
    EXPECT_EQ(word, 0x1F5u);
    uint8_t byte = 0xFF;
    g_atOpen = [&](Form* f) { CTL_SetValue(C(f, kNum), 0); };
    // Code 43 does the same on a single byte: 0xFF without 0x70 is 0x8F.
    Popup(43, kNum, &byte, 4, 3);
    EXPECT_EQ(byte, 0x8F);
}

TEST_F(BindingTest, TextsNumbersAndDecimals) {
    char text[11] = "Oats";
    int32_t n32 = -1234;
    Decimal d{};
    DEC_FromText(&d, "2.5");
    g_atOpen = [&](Form* f) {
        EXPECT_STREQ(FLD_Text(C(f, kFld)), "Oats");
        EXPECT_STREQ(FLD_Text(C(f, kDec)), "2.5");
        // On a button the number appears as its item text, not as its value.
        EXPECT_STREQ(CTL_GetItemText(C(f, kHid), 0), "-1234");
        EXPECT_STREQ(CTL_GetItemText(C(f, kDat), 0), "77");
        // A field text longer than the caller's buffer is cut at the field's maximum.
        CTL_SetText(C(f, kFld), 0, "Porridge oats, rolled");
        // A comma is accepted as the decimal sign and the letters after the number are ignored,
        // giving -0.75.
        CTL_SetText(C(f, kDec), 0, "-0,75kg");
        CTL_SetText(C(f, kHid), 0, "42");
    };
    Popup(51, kFld, text, 57, kDec, &d, 53, kHid, &n32, 56, kDat, 77);
    // Ten characters and the terminator fill the 11-byte buffer exactly.
    EXPECT_STREQ(text, "Porridge o");
    EXPECT_EQ(n32, 42);
    char back[24];
    ASSERT_EQ(DEC_ToText(&d, back, sizeof back), 0);
    EXPECT_STREQ(back, "-0.75");
}

TEST_F(BindingTest, ListsCheckListsPickersAndVisibility) {
    int16_t sel = 2;
    // Bit k stands for item k, so 0b0101 checks items 0 and 2. Checking item 3 and clearing item 0
    // gives 0b1100.
    uint8_t bits = 0b0101;
    uint16_t checks[4] = {0, 1, 1, 0};
    int32_t date = 2000000000, hidden = 0;
    g_atOpen = [&](Form* f) {
        EXPECT_EQ(CTL_GetValue(C(f, kLst)), 2);
        EXPECT_STREQ(CTL_GetItemText(C(f, kTrg), 0), "Cherry");
        EXPECT_EQ(CTL_GetItemCheck(C(f, kCls), 0), 1);
        EXPECT_EQ(CTL_GetItemCheck(C(f, kCls), 1), 0);
        EXPECT_EQ(CTL_GetItemCheck(C(f, kCls), 2), 1);
        EXPECT_EQ(CTL_Command(C(f, kDat), ctlcmd::getDate), 2000000000);
        EXPECT_TRUE(CTL_GetFlags(C(f, kHid)) & ctlflag::hidden);
        CTL_SetValue(C(f, kLst), 0);
        CTL_SetItemCheck(C(f, kCls), 3, 1);
        CTL_SetItemCheck(C(f, kCls), 0, 0);
        CTL_Command(C(f, kDat), ctlcmd::setDate, 12345);
    };
    // Code 6 takes both the list and its trigger, and the trigger shows the text of the selected
    // item. Code 200 takes a plain value, and 0 hides the control.
    Popup(6, kLst, kTrg, &sel, 70, kCls, &bits, 75, kDat, &date, 200, kHid, hidden);
    EXPECT_EQ(sel, 0);
    EXPECT_EQ(bits, 0b1100);
    EXPECT_EQ(date, 12345);

    // The array form: one 16-bit flag per item.
    g_atOpen = [&](Form* f) {
        for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(CTL_GetItemCheck(C(f, kCls), i), checks[i]) << i;
        CTL_SetItemCheck(C(f, kCls), 3, 1);
        CTL_SetItemCheck(C(f, kCls), 1, 0);
    };
    Popup(72, kCls, checks);
    const uint16_t expected[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(checks[i], expected[i]) << i;
}

TEST_F(BindingTest, UnknownCodeRunsTheDialogButWritesNothing) {
    int32_t before = 5, after = 5;
    bool opened = false;
    g_atOpen = [&](Form* f) {
        opened = true;
        EXPECT_EQ(CTL_GetValue(C(f, kNum)), 5) << "entries before the unknown code are set up";
        CTL_SetValue(C(f, kNum), 1);
        CTL_SetValue(C(f, kChk), 1);
    };
    // Even the valid entry before code 99 is not written back: the control was set to 1 and the
    // form ended with OK, yet before stays 5.
    EXPECT_EQ(Popup(1, kNum, &before, 99, kChk, &after), TAG("OKAY"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(before, 5);
    EXPECT_EQ(after, 5);
}

TEST_F(BindingTest, NullVariablesAndMissingControlsAreSkipped) {
    int32_t v = 4;
    g_atOpen = [&](Form* f) { CTL_SetValue(C(f, kNum), 8); };
    // Each entry has a different gap: a null variable, a control the form lacks, and a null
    // variable with a mask behind it. The result is still that of the handler.
    EXPECT_EQ(Popup(1, kNum, (int32_t*)nullptr, 1, TAG("none"), &v, 21, kNum, (uint32_t*)nullptr, 1), TAG("OKAY"));
    EXPECT_EQ(v, 4);
    // A form that is not registered ends with FORM_Stop instead of a button's tag.
    EXPECT_EQ(GUI_DialogPopup(TAG("nope")), FORM_Stop);
}

TEST_F(BindingTest, TipHidesBehindItsFlagAndTheBoxSetsIt) {
    g_forms[{TAG("FORM"), 1300}] = [](Form* f) {
        AddControl(f, ctlkind::mess, 0, {10, 30, 380, 60}, {"A tip."});
        AddControl(f, ctlkind::chek, TAG("HIDE"), {10, 120, 300, 20}, {"Don't show this message again"});
        AddControl(f, ctlkind::butn, TAG("OKAY"), {150, 180, 100, 28}, {"&OK"});
    };
    uint32_t flags = 0x4;
    EXPECT_EQ(GUI_Tip(1300, &flags, 0x4), 0u) << "a set bit keeps the tip hidden";
    EXPECT_EQ(GUI_FormGetForm(0), nullptr);

    // Starts with another bit set, to show that ticking the box adds 0x4 and keeps the rest: 0x1
    // becomes 0x5.
    flags = 0x1;
    TapAt({10, 120, 300, 20});   // the check box
    TapAt({150, 180, 100, 28});  // OK
    // Queued behind the OK tap, so the dialog would still end if that tap missed.
    Post(HostEventKind::Close);
    EXPECT_EQ(GUI_Tip(1300, &flags, 0x4), TAG("OKAY"));
    EXPECT_EQ(flags, 0x5u);

    HostEvent ev;
    // OK ended the tip first, so the Close event may still be queued. It must be taken out, or it
    // would close the next tip before its taps arrive.
    while (HOST_PollEvent(&ev)) {
    }
    // Closed without ticking: the bit stays clear; a null flags word is allowed.
    flags = 0;
    TapAt({150, 180, 100, 28});
    Post(HostEventKind::Close);
    EXPECT_EQ(GUI_Tip(1300, &flags, 0x4), TAG("OKAY"));
    EXPECT_EQ(flags, 0u);
    while (HOST_PollEvent(&ev)) {
    }
    TapAt({150, 180, 100, 28});
    Post(HostEventKind::Close);
    EXPECT_EQ(GUI_Tip(1300, nullptr, 0x4), TAG("OKAY"));
    // A missing form gives HIDE, which a caller can tell from the 0 of a tip that is already
    // hidden.
    EXPECT_EQ(GUI_Tip(1301, &flags, 0x4), TAG("HIDE")) << "a missing tip form";
}

}  // namespace
