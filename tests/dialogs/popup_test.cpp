/*
 * Checks which number an alert returns, how its messages take arguments, what the text viewer
 * shows and when the page buttons are visible. Builders stored in g_forms under a tag and a number
 * supply the forms, so each test decides which dialogs exist. For dialogs that run, input is
 * queued first and the result is read after the call; the formatting and page button tests work on
 * a form directly, without running it. Look records the viewer's text and title while the form
 * still exists.
 */
#include <cstring>
#include <vector>

#include "dialogs_fixture.h"
#include "vrax/support/decimal.h"

namespace {

constexpr Rect kFirst{60, 180, 100, 28}, kSecond{240, 180, 100, 28};

// "Confirmation": "Delete %s from %s?" with "&Delete" and "&Cancel", default
// and escape both the second button (stored as position + 1).
void ConfirmAlert(Form* f) {
    f->flags |= formflag::alertConf;
    f->defaultButton = 2;
    f->cancelButton = 2;
    f->title = CtlDup("Confirmation", -1);
    AddControl(f, ctlkind::mess, 0, {10, 30, 380, 60}, {"Delete %s from %s?"});
    AddControl(f, ctlkind::btns, 1, kFirst, {"&Delete"});
    AddControl(f, ctlkind::btns, 2, kSecond, {"&Cancel"});
}

// Stored button numbers count from one and results from zero, so defaultButton 2 comes back as 1.
// Escape and a tap outside both give the cancel button's result.
TEST_F(DialogTest, AlertResultsCountButtonsFromZero) {
    g_forms[{TAG("ALRT"), 1200}] = ConfirmAlert;
    struct Case {
        const char* what;
        std::function<void()> input;
        int32_t expected;
    } cases[] = {
        {"first button", [] { TapAt(kFirst); }, 0},
        {"second button", [] { TapAt(kSecond); }, 1},
        {"escape", [] { Key(0x1B); }, 1},
        {"enter takes the default", [] { Type("\r"); }, 1},
        {"tap outside", [] { Tap(5, 5); }, 1},
    };
    for (const Case& c : cases) {
        c.input();
        // A way out if the input does not end the alert; otherwise it stays queued, and the loop
        // below removes it before the next case.
        Post(HostEventKind::Close);
        EXPECT_EQ(GUI_Alert(1200), c.expected) << c.what;
        HostEvent ev;
        while (HOST_PollEvent(&ev)) {
        }
    }
    EXPECT_EQ(GUI_FormGetForm(0), nullptr) << "the alert is closed again";
}

// Results of real buttons start at 0, so -1 cannot be mistaken for one of them.
TEST_F(DialogTest, MissingAlertGivesMinusOne) {
    EXPECT_EQ(GUI_Alert(4321), -1);
    EXPECT_EQ(GUI_AlertArgs(4321, 0, "x"), -1);
}

// Each message starts again at the first argument: both begin with Apple, and the second goes on
// to use the 7. The label keeps its %s because its kind is not a message.
TEST_F(DialogTest, AlertArgumentsFillEveryMessage) {
    Form* f = nullptr;
    ASSERT_EQ(GUI_FormNew(&f), 0);
    GUI_FormPush(f);
    Control* first = AddControl(f, ctlkind::mess, 0, {0, 0, 10, 10}, {"Delete %s from %s?"});
    Control* second = AddControl(f, ctlkind::mess, 0, {0, 0, 10, 10}, {"%s, %s and %hd"});
    Control* label = AddControl(f, ctlkind::labl, 0, {0, 0, 10, 10}, {"%s stays"});
    const StrArg args[] = {"Apple", "Lunch", 7};
    GUI_AlertFormatMessages(f, args);
    EXPECT_STREQ(CTL_GetItemText(first, 0), "Delete Apple from Lunch?");
    EXPECT_STREQ(CTL_GetItemText(second, 0), "Apple, Lunch and 7");
    EXPECT_STREQ(CTL_GetItemText(label, 0), "%s stays");
    EXPECT_TRUE(f->flags & formflag::formatted);
    GUI_FormClose(&f);

    g_forms[{TAG("ALRT"), 1200}] = ConfirmAlert;
    TapAt(kFirst);
    // The same filling on the way through a whole alert; the result is still the button's
    // position, here 0 for the first.
    EXPECT_EQ(GUI_AlertArgs(1200, 0, "Apple", "Lunch"), 0);
}

// Screenshots and texts of dialogs when they are first drawn.
std::string g_viewerText, g_viewerTitle;
const char* g_shot = nullptr;
void Look(Form* f) {
    // A form without a TEXT control leaves the text of the last viewer in place, while the title
    // is replaced for any form and is empty when there is none.
    if (Control* t = CTL_Find(f, TAG("TEXT"))) g_viewerText = FLD_Text(t);
    g_viewerTitle = f->title ? f->title : "";
    if (g_shot) GFX_SurfaceWritePng(nullptr, (std::string(BRISQUEL_BINARY_DIR) + "/dialog_" + g_shot + ".png").c_str());
}

TEST_F(DialogTest, TextViewerShowsAStringResource) {
    g_forms[{TAG("FORM"), dlgform::textViewer}] = [](Form* f) {
        AddControl(f, ctlkind::feld, TAG("TEXT"), {8, 30, 360, 150}, {""}, ctlflag::multiLine | ctlflag::readOnly);
        AddControl(f, ctlkind::butn, TAG("OKAY"), {150, 190, 100, 28}, {"&OK"});
    };
    GUI_DialogSetObserver(Look);
    g_shot = "text_viewer";
    Post(HostEventKind::Close);
    EXPECT_EQ(GUI_ShowText(10002, "About"), 0);  // the program's name
    EXPECT_EQ(g_viewerText, "Brisquel");
    EXPECT_EQ(g_viewerTitle, "About");
    // A number without a text gives an error code instead of an empty viewer.
    EXPECT_EQ(GUI_ShowText(4999, nullptr), dlgerr::noText);

    g_shot = "alert";
    g_forms[{TAG("ALRT"), 1200}] = ConfirmAlert;
    Post(HostEventKind::Close);
    GUI_AlertArgs(1200, 0, "Apple", "Lunch");
    // g_shot is still set, so an observer left in place would write the next dialog over the alert
    // picture.
    GUI_DialogSetObserver(nullptr);
}

// The viewer's page buttons follow the text: down only while lines remain
// below, up only once the text has moved.
TEST_F(DialogTest, TextPageButtonsShowOnlyWhereTheTextCanGo) {
    g_forms[{TAG("FORM"), 4100}] = [](Form* f) {
        AddControl(f, ctlkind::feld, TAG("TEXT"), {8, 30, 300, 100}, {""}, ctlflag::multiLine | ctlflag::readOnly);
        Control* up = AddControl(f, ctlkind::butn, TAG("SCUP"), {320, 30, 24, 24}, {"\x01"});
        // The action tag differs from the button's own tag in its letter case; actionParam names
        // the field that the button scrolls.
        up->action = TAG("Scup");
        up->actionParam = TAG("TEXT");
        // Ends level with the text field: 106 + 24 and 30 + 100 are both 130.
        Control* down = AddControl(f, ctlkind::butn, TAG("SCDN"), {320, 106, 24, 24}, {"\x02"});
        down->action = TAG("Scdn");
        down->actionParam = TAG("TEXT");
    };
    Form* f = nullptr;
    ASSERT_EQ(GUI_DialogLoad(&f, 4100, TAG("FORM")), 0);
    Control* text = CTL_Find(f, TAG("TEXT"));
    auto shown = [f](Tag t) { return CTL_IsVisible(CTL_Find(f, t)); };
    struct Case {
        const char* what;
        std::string text;
        int scrollPages;
        bool up, down;
    } cases[] = {
        {"a short text", "Brisquel", 0, false, false},
        {"a long text at its start", "first line" + std::string(60, '\n'), 0, false, true},
        {"a long text one page down", std::string(60, '\n'), 1, true, true},
        {"a long text at its end", std::string(60, '\n'), 30, true, false},
    };
    for (const Case& c : cases) {
        CTL_SetText(text, 0, c.text.c_str());
        for (int i = 0; i < c.scrollPages; ++i) CTL_Scroll(text, 1, 1, true);
        // The form is loaded but not run, so the buttons are brought up to date by hand after the
        // text and its position have changed.
        GUI_TextScrollButtons(f);
        EXPECT_EQ(shown(TAG("SCUP")), c.up) << c.what;
        EXPECT_EQ(shown(TAG("SCDN")), c.down) << c.what;
    }
    GUI_FormClose(&f);
}

}  // namespace
