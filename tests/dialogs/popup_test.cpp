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

}  // namespace
