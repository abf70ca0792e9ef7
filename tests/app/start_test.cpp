#include <gtest/gtest.h>

#include <string>

#include "app/core/notify.h"
#include "app/core/start.h"

namespace {

// A fake module table that records every start and stop.
std::string g_log;
int g_failAt = -1;

template <int N>
Err FakeStart() {
    g_log += "+" + std::to_string(N);
    return N == g_failAt ? Err(0xF700) : Err(0);
}
template <int N>
Err FakeStop() {
    g_log += "-" + std::to_string(N);
    return 0;
}

const AppModuleStep kFake[] = {
    {"a", FakeStart<0>, FakeStop<0>}, {"b", FakeStart<1>, FakeStop<1>},
    {"c", FakeStart<2>, FakeStop<2>}, {"d", FakeStart<3>, FakeStop<3>},
};
const int kFakeStop[] = {3, 1, 2, 0};  // deliberately not the reverse of the start order

TEST(AppStartSequence, StartsInOrderAndStopsInStopOrder) {
    AppSetModuleTable(kFake, 4, kFakeStop, 4);
    g_log.clear();
    g_failAt = -1;
    ASSERT_EQ(AppStart(), 0);
    AppStop();
    EXPECT_EQ(g_log, "+0+1+2+3-3-1-2-0");
    AppSetModuleTable(nullptr, 0, nullptr, 0);
}

TEST(AppStartSequence, FailureInTheMiddleStopsOnlyStartedModules) {
    AppSetModuleTable(kFake, 4, kFakeStop, 4);
    g_log.clear();
    g_failAt = 2;
    EXPECT_EQ(AppStart(), -1);
    EXPECT_EQ(g_log, "+0+1+2-1-0");
    AppSetModuleTable(nullptr, 0, nullptr, 0);
}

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

}  // namespace
