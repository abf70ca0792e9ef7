// Process-level host services: clock, program path.
#pragma once
#include <cstddef>
#include <cstdint>

// Milliseconds from a monotonic clock (wraps like a 32-bit tick count).
uint32_t HOST_TickCount();
// Seconds since 1970-01-01 UTC.
int64_t HOST_UnixTime();
// Full path of the running program; false when it cannot be found or does not fit.
bool HOST_GetModulePath(char* buffer, size_t size);

// Test clock: when set, HOST_TickCount and HOST_UnixTime return these values
// instead of the real clocks (the headless host and tests drive them).
void HOST_SetFakeClock(bool enabled, int64_t unixTime, uint32_t ticks);
void HOST_AdvanceFakeClock(uint32_t ms);
