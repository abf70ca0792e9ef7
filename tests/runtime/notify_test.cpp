// The form module's handlers of system notifications, reached by broadcasting.
#include "runtime_fixture.h"
#include "vrax/support/notify.h"

namespace {

TEST_F(RuntimeTest, DisplayNotificationTakesTheNewScreenSize) {
    FormRunGlobals* g = GUI_FormRunGlobals();
    const Rect before = g->parent;
    // The same size: nothing changes.
    EXPECT_EQ(APP_NotifyBroadcast(TAG("DISP"), 0, 0), 0);
    EXPECT_EQ(g->screenChanged, 0);
    EXPECT_EQ(g->parent, before);
    // The window changes size behind the forms' back (its messages dropped).
    HOST_DisplayResize(640, 400);
    HostEvent ev;
    while (HOST_PollEvent(&ev)) {
    }
    EXPECT_EQ(g->parent, before);
    EXPECT_EQ(APP_NotifyBroadcast(TAG("DISP"), 0, 0), 0);
    EXPECT_EQ(g->parent, (Rect{0, 0, 640, 400}));
    EXPECT_EQ(g->screenChanged, 1);
}

TEST_F(RuntimeTest, SuspendResumeAndEjectNotifications) {
    FormRunGlobals* g = GUI_FormRunGlobals();
    Form* lower = NewForm(TAG("lowr"), {0, 0, 800, 480});
    Form* upper = NewForm(TAG("uppr"), {100, 100, 200, 100});
    EXPECT_EQ(APP_NotifyBroadcast(TAG("SUSP"), 0, 0), 0);
    EXPECT_EQ(g->suspended, 1);
    EXPECT_EQ(APP_NotifyBroadcast(TAG("RSME"), 0, 0), 0);
    EXPECT_EQ(g->suspended, 0);
    EXPECT_EQ(APP_NotifyBroadcast(TAG("EJCT"), 0, 0), 0);
    EXPECT_EQ(lower->marker, 0xFF);
    EXPECT_EQ(upper->marker, 0xFF);
    EXPECT_EQ(APP_NotifyBroadcast(TAG("INSR"), 0, 0), 0);  // registered, and idle
}

TEST_F(RuntimeTest, StoppingTheFormModuleUnregistersItsHandlers) {
    const int withForms = APP_NotifyCount();
    GUI_FormStop();
    EXPECT_EQ(APP_NotifyCount(), withForms - 5);
    EXPECT_EQ(APP_NotifyBroadcast(TAG("DISP"), 0, 0), errc::notHandled);
    EXPECT_EQ(APP_NotifyBroadcast(TAG("SUSP"), 0, 0), errc::notHandled);
    ASSERT_EQ(GUI_FormStart(), 0);  // for the fixture's stop
    EXPECT_EQ(APP_NotifyCount(), withForms);
}

}  // namespace
