// The main window opens at the place and size it had when the program last
// ended, and ending through the window's close saves that place and the
// preferences.
#include <filesystem>
#include <string>

#include "app/core/prefs.h"
#include "app/core/start.h"
#include "host/headless/headless.h"
#include "tests/app/app_fixture.h"
#include "vrax/forms/runtime.h"

namespace {

using AppWindow = AppFolderTest;

TEST_F(AppWindow, OpensAtTheSavedPlaceWithoutLayingOutTwice) {
    std::filesystem::create_directories(folders_.Prog());
    testfs::WriteHostFile(folders_.Prog("Window_Preferences_Brsq"), {'4', '0', ' ', '3', '0', ' ', '7', '6', '0',
                                                                     ' ', '4', '5', '0', ' '});
    ASSERT_EQ(AppStart(), 0);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(HOST_DisplayGetPlace(&x, &y, &w, &h));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(w, 760);
    EXPECT_EQ(h, 450);
    // Nothing has been shown, and the forms are laid out for the saved size
    // from the start: no size change is waiting to lay them out again.
    EXPECT_FALSE(HOST_DisplayIsShown());
    EXPECT_EQ(GUI_FormRunGlobals()->parent, (Rect{0, 0, 760, 450}));
    HostEvent ev;
    while (HOST_PollEvent(&ev)) EXPECT_NE(ev.kind, HostEventKind::Size);
    // The user moves and resizes the shown window.
    HOST_DisplayInvalidate();
    HOST_PollEvent(&ev);
    ASSERT_TRUE(HOST_DisplayIsShown());
    HOST_DisplayPlace(120, 60, 700, 420);
    while (HOST_PollEvent(&ev)) {
    }
    AppStop();
    EXPECT_EQ(testfs::ReadHostText(folders_.Prog("Window_Preferences_Brsq")), "120 60 700 420 ");
}

TEST_F(AppWindow, ClosingTheWindowSavesPlaceAndPreferences) {
    HOST_SetFakeClock(true, 0, 0);
    // Once the main screen waits for input, the user drags the window to a
    // new place and size, then closes it.
    HOST_HeadlessSetIdleHook([](uint32_t) {
        if (!HOST_DisplayIsShown()) return;
        int x = 0, y = 0, w = 0, h = 0;
        HOST_DisplayGetPlace(&x, &y, &w, &h);
        HostEvent e;
        if (w != 720) {
            HOST_DisplayPlace(60, 70, 720, 440);
            return;
        }
        e.kind = HostEventKind::Close;
        HOST_PostEvent(e);
    });
    AppMain(TAG("NORM"), 0, 0);
    HOST_HeadlessSetIdleHook(nullptr);
    EXPECT_EQ(testfs::ReadHostText(folders_.Prog("Window_Preferences_Brsq")), "60 70 720 440 ");
    EXPECT_EQ(testfs::ReadHostFile(PrefsPath()).size(), size_t(kPrefsHeaderSize + kPrefsBlockSize));
}

}  // namespace
