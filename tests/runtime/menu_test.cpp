/*
 * Drives a form's pop-up menu with queued key and pen events, runs the form, then checks the menu
 * event it recorded and the position kept in the form. The fixture class builds a form with a
 * button under the menu and samples screen pixels, so one test can compare the display before and
 * after the menu was shown. Other tests reach items by Control shortcut without opening anything,
 * or work out pen positions from the parsed menu resource. Events are posted before Run, which
 * then handles them in order.
 */
#include "runtime_fixture.h"
#include "vrax/forms/menubar.h"
#include "vrax/resources/resources.h"

namespace {

class MenuTest : public RuntimeTest {
protected:
    Form* MenuForm(Tag menu = TAG("tMnu")) {
        Form* f = NewForm(TAG("Menu"), {0, 0, 800, 480});
        f->menuTag = menu;
        Add(f, ctlkind::butn, TAG("butn"), {20, 100, 100, 30}, {"Under"});
        Ready(f);
        return f;
    }
    // A release without a press is enough: the first opens the menu, a second closes it.
    static void RightClick() { Post(HostEventKind::MouseUp, 300, 300, 2); }
    std::vector<Color> Screen() {
        Surface* win = nullptr;
        EXPECT_EQ(GFX_SurfaceOfWindow(&win), 0);
        std::vector<Color> px;
        // Samples every second pixel of the top left 400 by 200 area, 100 rows of 200 colours.
        for (int y = 0; y < 200; y += 2)
            for (int x = 0; x < 400; x += 2) px.push_back(GFX_GetPixelColor(win, x, y));
        GFX_SurfaceDestroy(&win);
        return px;
    }
};

TEST_F(MenuTest, KeysChooseAnItemAndTheMenuReopensWhereItWasLeft) {
    Form* f = MenuForm();
    RightClick();
    Key(0x28);   // MVDN: Open
    Key(0x28);   // over the separator: Quit
    Type("\r");
    Run(f);
    ASSERT_TRUE(Last(formevt::menu));
    EXPECT_EQ(Last(formevt::menu)->a[0], intptr_t(TAG("tQui")));
    EXPECT_EQ(f->menuIndex, 0);
    EXPECT_EQ(f->menuItem, 2);
    // The menu key twice opens and closes it without a choice.
    Again(f);
    RightClick();
    RightClick();
    Run(f);
    EXPECT_EQ(Count(formevt::menu), 0);
    EXPECT_EQ(f->menuItem, 2);
    // Right to the next pull-down; a shortcut letter chooses in any pull-down.
    Again(f);
    RightClick();
    Key(0x27);
    Type("o");
    Run(f);
    ASSERT_TRUE(Last(formevt::menu));
    EXPECT_EQ(Last(formevt::menu)->a[0], intptr_t(TAG("tOpn")));
    EXPECT_EQ(f->menuIndex, 1);
}

TEST_F(MenuTest, DisplayRestoresThePixelsItCovered) {
    Form* f = MenuForm();
    GUI_FormDraw(f, true);
    std::vector<Color> before = Screen();
    RightClick();
    Key(0x28);
    Key(0x1B);  // Escape: nothing chosen
    Run(f);
    EXPECT_EQ(Count(formevt::menu), 0);
    EXPECT_EQ(Screen(), before);
}

TEST_F(MenuTest, ControlShortcutsWithoutDisplay) {
    Form* f = MenuForm();
    // Control codes count from A as 1, so E, the fifth letter, arrives as 5.
    Type("\x05", HOST_ModCtrl);  // Control+E
    Run(f);
    ASSERT_TRUE(Last(formevt::menu));
    EXPECT_EQ(Last(formevt::menu)->a[0], intptr_t(TAG("tExe")));
    EXPECT_EQ(GUI_MenuDo(f, 'e', inpkey::control), 9113);
    EXPECT_EQ(GUI_MenuDo(f, 'e', 0), 0);
    f->menuTag = 0;
    EXPECT_EQ(GUI_MenuDo(f, 'E', inpkey::control), 0);
}

TEST_F(MenuTest, PenDraggedFromTheBarIntoAPullDownChoosesOnRelease) {
    Form* f = MenuForm();
    void* h = nullptr;
    const void* data = RES_Get(&h, restype::mbar, TAG("tMnu"));
    ASSERT_NE(data, nullptr);
    MenuBar bar;
    ASSERT_TRUE(MENU_Parse(static_cast<const uint8_t*>(data), RES_Size(h), &bar));
    // The size is read through the handle, so parsing has to come before the release.
    RES_Release(&h);
    int16_t sc = GUI_FormRunGlobals()->scale, L = CtlLineHeight(1), H = int16_t(L + 5);
    const MenuPullDown& edit = bar.menus[1];
    // Menu boxes are unscaled and the scale is in 256ths: at 384, a centre of 40 lands on pixel
    // 60.
    int titleX = (edit.titleBox.x + edit.titleBox.w / 2) * sc / 256;
    int boxX = edit.titleBox.x * sc / 256 + 10;
    RightClick();
    Post(HostEventKind::MouseDown, titleX, H / 2);
    // Rows start below the bar at H, so this is the middle of the second row: with L 16, H is 21
    // and y is 45, inside 37 to 52.
    Post(HostEventKind::MouseMove, boxX, H + L + L / 2);  // over "Copy"
    Post(HostEventKind::MouseMove, 700, 400);             // dragged out: Copy stays
    Post(HostEventKind::MouseUp, 700, 400);
    Run(f);
    ASSERT_TRUE(Last(formevt::menu));
    EXPECT_EQ(Last(formevt::menu)->a[0], intptr_t(TAG("tCop")));
}

}  // namespace
