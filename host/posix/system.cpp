/*
 * Answers clock and program-path queries on Linux. Both clock readings can switch to one shared
 * fake, which stands still until it is set or advanced.
 */
#include "host/host_system.h"

#include <time.h>
#include <unistd.h>

#include <cstring>

namespace {
struct FakeClock {
    bool enabled = false;
    int64_t unixTime = 0;
    uint32_t ticks = 0;
    uint32_t subSecondMs = 0;
};
FakeClock g_fake;
}  // namespace

uint32_t HOST_TickCount() {
    if (g_fake.enabled) return g_fake.ticks;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

int64_t HOST_UnixTime() {
    if (g_fake.enabled) return g_fake.unixTime;
    return int64_t(::time(nullptr));
}

bool HOST_GetModulePath(char* buffer, size_t size) {
    if (!buffer || size == 0) return false;
    ssize_t n = readlink("/proc/self/exe", buffer, size);
    // readlink adds no terminator and cuts silently, so a result that fills the buffer counts as
    // failure.
    if (n < 0 || size_t(n) >= size) {
        buffer[0] = 0;
        return false;
    }
    buffer[n] = 0;
    return true;
}

void HOST_SetFakeClock(bool enabled, int64_t unixTime, uint32_t ticks) {
    g_fake.enabled = enabled;
    g_fake.unixTime = unixTime;
    g_fake.ticks = ticks;
    g_fake.subSecondMs = 0;
}

void HOST_AdvanceFakeClock(uint32_t ms) {
    g_fake.ticks += ms;
    // Carries leftover milliseconds between calls: two advances of 700 make 1400, adding one
    // second and keeping 400.
    g_fake.subSecondMs += ms;
    g_fake.unixTime += g_fake.subSecondMs / 1000;
    g_fake.subSecondMs %= 1000;
}
