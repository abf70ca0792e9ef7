// The main window opens at the place and size it had when the program last
// ended, and ending through the window's close saves that place and the
// preferences.
#include <filesystem>
#include <string>

#include "app/core/globals.h"
#include "app/core/prefs.h"
#include "app/core/start.h"
#include "host/headless/headless.h"
#include "tests/app/app_fixture.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/form.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"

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
    HOST_DisplayPlace(120, 60, 700, 440);
    while (HOST_PollEvent(&ev)) {
    }
    AppStop();
    EXPECT_EQ(testfs::ReadHostText(folders_.Prog("Window_Preferences_Brsq")), "120 60 700 440 ");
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

// The desktop asks for 200 % for the length of one test.
class DesktopAt200 {
public:
    DesktopAt200() { setenv("BRISQUEL_SCALE", "2", 1); }
    ~DesktopAt200() { unsetenv("BRISQUEL_SCALE"); }
};

TEST_F(AppWindow, TheSavedSizeMeansTheSameAtAnotherScale) {
    DesktopAt200 desktop;
    std::filesystem::create_directories(folders_.Prog());
    testfs::WriteHostFile(folders_.Prog("Window_Preferences_Brsq"), {'4', '0', ' ', '3', '0', ' ', '7', '6', '0',
                                                                     ' ', '4', '5', '0', ' '});
    ASSERT_EQ(AppStart(), 0);
    EXPECT_EQ(GFX_DisplayScale(), 200);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(HOST_DisplayGetPlace(&x, &y, &w, &h));
    EXPECT_EQ(x, 40);  // a place is in screen pixels
    EXPECT_EQ(y, 30);
    EXPECT_EQ(w, 1520);
    EXPECT_EQ(h, 900);
    EXPECT_EQ(GUI_FormRunGlobals()->parent, (Rect{0, 0, 1520, 900}));
    HostEvent ev;
    HOST_DisplayInvalidate();
    HOST_PollEvent(&ev);
    // Made smaller than the forms allow: the window stops at 640 x 440 times the scale.
    HOST_DisplayPlace(120, 60, 700, 420);
    while (HOST_PollEvent(&ev)) {
    }
    ASSERT_TRUE(HOST_DisplayGetPlace(&x, &y, &w, &h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 880);
    HOST_DisplayPlace(120, 60, 1401, 1001);
    while (HOST_PollEvent(&ev)) {
    }
    AppStop();
    // Stored at 100 %, rounded to the nearest pixel.
    EXPECT_EQ(testfs::ReadHostText(folders_.Prog("Window_Preferences_Brsq")), "120 60 701 501 ");
}

// A desktop at 200 % on a display too small for the smallest window at that
// scale (1280 x 880): Automatic takes the largest quarter that fits; a size
// the user chose is kept.
TEST_F(AppWindow, AutomaticScaleFitsTheSmallestWindowOnTheDisplay) {
    DesktopAt200 desktop;
    const struct {
        int usableW, usableH;
        int16_t percent;
    } cases[] = {
        {1366, 768, 150},   // 175 % needs 1120 x 770
        {1366, 740, 150},   // 150 % needs 960 x 660
        {1920, 1053, 200},  // fits as asked
        {1024, 600, 125},   // 800 x 550
        {800, 500, 100},    // never below 100 %
        {0, 0, 200},        // the display unknown: as asked
    };
    for (const auto& c : cases) {
        HOST_HeadlessSetUsableSize(c.usableW, c.usableH);
        ASSERT_EQ(AppStart(), 0);
        EXPECT_EQ(GFX_DisplayScale(), c.percent) << c.usableW << " x " << c.usableH;
        AppStop();
    }
    HOST_HeadlessSetUsableSize(1366, 768);
    ASSERT_EQ(AppStart(), 0);
    GUI_SetDisplayScale(200);
    EXPECT_EQ(GFX_DisplayScale(), 200);
    AppStop();
    HOST_HeadlessSetUsableSize(0, 0);
}

TEST_F(AppWindow, OpensAtTheDefaultSizeTimesTheScale) {
    DesktopAt200 desktop;
    ASSERT_EQ(AppStart(), 0);
    int w = 0, h = 0;
    ASSERT_TRUE(HOST_DisplayGetSize(&w, &h));
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 960);
    AppStop();
}

TEST_F(AppWindow, AtTheDesignSizeTheWindowStopsAtItsMinimum) {
    ASSERT_EQ(AppStart(), 0);
    HOST_DisplayResize(500, 300);
    int w = 0, h = 0;
    ASSERT_TRUE(HOST_DisplayGetSize(&w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 440);
    AppStop();
}

TEST_F(AppWindow, TheDisplaySizeChoiceLaysTheOpenFormsOutAgain) {
    ASSERT_EQ(AppStart(), 0);
    Form* f = nullptr;
    ASSERT_EQ(GUI_DialogLoad(&f, TAG("prfs"), TAG("FORM")), 0);
    ASSERT_NE(f, nullptr);
    const Rect before = f->bounds;
    const struct {
        uint8_t choice;
        int16_t percent;
    } steps[] = {{4, 200}, {3, 150}, {9, 100}, {5, 300}, {0, 100}};
    for (const auto& step : steps) {
        App().prefs.displaySize = step.choice;
        AppApplyDisplaySize();
        const int p = step.percent;
        EXPECT_EQ(GFX_DisplayScale(), p) << int(step.choice);
        EXPECT_EQ(GUI_FormRunGlobals()->scale, 512 * p / 100);
        int w = 0, h = 0;
        ASSERT_TRUE(HOST_DisplayGetSize(&w, &h));
        EXPECT_EQ(w, 800 * p / 100) << "the window keeps its proportion";
        EXPECT_EQ(h, 480 * p / 100);
        EXPECT_EQ(GUI_FormRunGlobals()->parent, (Rect{0, 0, int16_t(w), int16_t(h)}));
        // The open dialog was laid out again at once, in proportion (within
        // 5 %: text sizes do not grow exactly with the scale).
        EXPECT_NEAR(f->bounds.w, before.w * p / 100, before.w * p / 2000 + 2) << p;
        EXPECT_NEAR(f->bounds.h, before.h * p / 100, before.h * p / 2000 + 2) << p;
    }
    GUI_FormClose(&f);
    AppStop();
}

}  // namespace
