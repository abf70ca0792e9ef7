// The record of the years archived: which years of which log have been moved
// into a yearly archive, kept apart from the archives themselves so that an
// archive file gone from the folder can be told from a year never archived.
//
// "Brisquel_ArchiveYears.PDB", creator `Brsq`, type "hyrs": one 4-byte record
// per archived year, the log (kLogActi 0, kLogFood 1, kLogMeas 2) and the
// year, each a big-endian 16-bit number, in ascending order of log then year
// (docs/architecture.md gives the bytes). A year joins the record in the
// journal set that moves it, so after a crash the record never names a year
// whose entries did not reach its archive.
#pragma once
#include <cstdint>
#include <vector>

#include "vrax/support/types.h"

extern const char kArchiveYearsDbName[];   // "Brisquel_ArchiveYears.PDB"
constexpr Tag kArchiveYearsType = TAG("hyrs");
constexpr int32_t kArchiveYearsRecordSize = 4;

// The years recorded as archived for a log, ascending. Records of another
// size, log or a year outside 1904..2040 are passed over; a missing, empty
// or damaged file holds no years.
std::vector<int> DietArchivedYears(int16_t log);
// Adds (archived) or drops a year; 0 when it was so already. Inside a
// journal set the change joins the set; a missing file is created.
Err DietArchivedYearsSet(int16_t log, int year, bool archived);
// Deletes the record file when it is damaged (it tells nothing; the next
// start records the archives in the folder again) or names no year (an
// empty file left by a rolled-back creation). 0, or the deletion's error.
Err DietArchivedYearsTidy();
