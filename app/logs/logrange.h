// Removing a range of days from a log database (Delete Day, Delete Older).
#pragma once
#include <cstdint>

// Removes every entry of the log `logName` dated from..to (midnights,
// inclusive), then sorts the log by date again. Returns the number of entries
// removed, or -1 when the log cannot be opened or changed (the log is then as
// it was before).
int32_t DietDeleteLogRange(const char* logName, uint32_t from, uint32_t to);
