/*
 * Runs the start and stop sequence on a table of four fake modules that append to one shared log,
 * so the order of calls reads as a string. Each test clears the log and picks the failing module
 * before starting, and removes the table at the end.
 */
#include <gtest/gtest.h>

#include <string>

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
    // Module 2 failed, so it is not stopped; of the stop order 3, 1, 2, 0 only 1 and 0 remain.
    EXPECT_EQ(g_log, "+0+1+2-1-0");
    AppSetModuleTable(nullptr, 0, nullptr, 0);
}

}  // namespace
