/*
 * Checks the notification list: callbacks registered under a tag run in order of registration when
 * that tag is broadcast, and a broadcast that finds none returns errc::notHandled. The list
 * outlives a test, so both tests empty it with APP_NotifyFree before and after their work.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vrax/support/notify.h"

namespace {

int g_calls;
uint32_t g_lastUser;
void CountCall(Tag, uint32_t, uint32_t user, uint32_t) { ++g_calls; g_lastUser = user; }
void OtherCall(Tag, uint32_t, uint32_t, uint32_t) { g_calls += 100; }

TEST(AppNotify, RegisterBroadcastUnregister) {
    APP_NotifyFree();
    EXPECT_EQ(APP_NotifyBroadcast(TAG("TIMR"), 1, 2), errc::notHandled);
    APP_NotifyRegister(TAG("TIMR"), CountCall, 7);
    APP_NotifyRegister(TAG("DISP"), OtherCall, 0);
    APP_NotifyRegister(TAG("TIMR"), OtherCall, 0);
    g_calls = 0;
    EXPECT_EQ(APP_NotifyBroadcast(TAG("TIMR"), 1, 2), 0);
    // CountCall adds 1 and OtherCall adds 100, so 101 means that each ran once for TIMR. A call of
    // the DISP entry would have made it 201.
    EXPECT_EQ(g_calls, 101);
    EXPECT_EQ(g_lastUser, 7u);
    // Unregistering the last entry, then the first.
    APP_NotifyUnregister(TAG("TIMR"), OtherCall);
    EXPECT_EQ(APP_NotifyCount(), 2);
    APP_NotifyUnregister(TAG("TIMR"), CountCall);
    EXPECT_EQ(APP_NotifyCount(), 1);
    EXPECT_EQ(APP_NotifyBroadcast(TAG("TIMR"), 0, 0), errc::notHandled);
    APP_NotifyUnregister(TAG("DISP"), OtherCall);
    EXPECT_EQ(APP_NotifyCount(), 0);
    APP_NotifyFree();
}

// A callback that unregisters itself (the last entry) during a broadcast: the
// walk goes on safely with what is left.
std::vector<int> g_order;
void First(Tag, uint32_t, uint32_t, uint32_t) { g_order.push_back(1); }
void Leaving(Tag code, uint32_t, uint32_t, uint32_t) {
    g_order.push_back(2);
    APP_NotifyUnregister(code, Leaving);
    // First sits before the entry now running, so the list also shrinks behind the position of the
    // walk.
    APP_NotifyUnregister(code, First);
}

TEST(AppNotify, CallbackMayUnregisterDuringABroadcast) {
    APP_NotifyFree();
    g_order.clear();
    APP_NotifyRegister(TAG("EJCT"), First, 0);
    APP_NotifyRegister(TAG("EJCT"), Leaving, 0);
    EXPECT_EQ(APP_NotifyBroadcast(TAG("EJCT"), 0, 0), 0);
    EXPECT_EQ(g_order, (std::vector<int>{1, 2}));
    EXPECT_EQ(APP_NotifyCount(), 0);
    EXPECT_EQ(APP_NotifyBroadcast(TAG("EJCT"), 0, 0), errc::notHandled);
    APP_NotifyFree();
}

}  // namespace
