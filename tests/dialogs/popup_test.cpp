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
        Post(HostEventKind::Close);
        EXPECT_EQ(GUI_Alert(1200), c.expected) << c.what;
        HostEvent ev;
        while (HOST_PollEvent(&ev)) {
        }
    }
    EXPECT_EQ(GUI_FormGetForm(0), nullptr) << "the alert is closed again";
}

TEST_F(DialogTest, MissingAlertGivesMinusOne) {
    EXPECT_EQ(GUI_Alert(4321), -1);
    EXPECT_EQ(GUI_AlertArgs(4321, 0, "x"), -1);
}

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
    EXPECT_EQ(GUI_AlertArgs(1200, 0, "Apple", "Lunch"), 0);
}

// Screenshots and texts of dialogs when they are first drawn.
std::string g_viewerText, g_viewerTitle;
const char* g_shot = nullptr;
void Look(Form* f) {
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
    EXPECT_EQ(GUI_ShowText(4999, nullptr), dlgerr::noText);

    g_shot = "alert";
    g_forms[{TAG("ALRT"), 1200}] = ConfirmAlert;
    Post(HostEventKind::Close);
    GUI_AlertArgs(1200, 0, "Apple", "Lunch");
    GUI_DialogSetObserver(nullptr);
}

}  // namespace
