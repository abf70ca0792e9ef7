// Removing a range of days from a log database (Delete Day, Delete Older).
#pragma once
#include <cstdint>

// Removes every entry of the log `logName` dated from..to (midnights,
// inclusive), then sorts the log by date again. Returns the number of entries
// removed, or -1 when the log cannot be opened or changed (the log is then as
// it was before).
int32_t DietDeleteLogRange(const char* logName, uint32_t from, uint32_t to);

// The same over a log's whole history (kLogFood, kLogActi, kLogMeas): the
// live log and its yearly archives; an archive whose whole year lies in the
// range is deleted. Each database changes as one step; the number removed,
// or -1 when one of them could not be changed (the others keep their change).
int32_t DietHistoryDeleteRange(int16_t log, uint32_t from, uint32_t to);
