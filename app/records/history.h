// A log's history: the live log database and its yearly archives, read as
// one log ordered by date. Screens ask for entries by date here and never
// name an archive.
//
// An archive holds the entries of one whole past calendar year of one log:
// "Brisquel_FoodHistory_2019.PDB" (likewise "Brisquel_ActiHistory_YYYY.PDB",
// "Brisquel_MeasHistory_YYYY.PDB"), a plain PDB with the log's records in
// its order, creator `Brsq` and type "hist". An archive that holds no
// records (left by an interrupted archiving before it committed) is ignored
// and removed by DietHistoryTidy. The years moved are kept in a record of
// their own (app/records/archiveyears.h), so that an archive gone from the
// folder is noticed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vrax/support/types.h"

struct FileRec;

// The logs, numbered as DietInitRecord's kinds.
constexpr int16_t kLogActi = 0;
constexpr int16_t kLogFood = 1;
constexpr int16_t kLogMeas = 2;

constexpr Tag kDietArchiveType = TAG("hist");
// A live log above this many entries moves its oldest years out ...
constexpr int32_t kArchiveThreshold = 30000;
// ... until it holds at most this many (or no year may move).
constexpr int32_t kArchiveTarget = 24000;

// The live log's name ("Brisquel_FoodHistory.PDB", ...).
const char* DietLogName(int16_t log);
// "Brisquel_FoodHistory_2019.PDB", ...
std::string DietArchiveName(int16_t log, int year);
// Calendar year of a date, and the midnight of 1 January of a year.
int DietYearOf(uint32_t date);
uint32_t DietYearStart(int year);

// An archive as the reader found it.
struct DietArchive {
    int year = 0;
    std::string name;
};

// What the reader could not read, for the note the main screen shows.
enum class DietHistoryProblem : uint8_t {
    unreadable,    // not a database, or of another type: its entries are not shown
    sameYear,      // a second archive of a year that another archive holds: not read
    foreignDates,  // holds entries of other years: only those of its year are shown
    missing,       // a year recorded as archived whose archive is not in the folder
    copyAlone,     // named as a copy of a year's archive ("..._2019 copy.PDB") when
                   // that year has no archive: not read
};
struct DietHistoryNote {
    std::string name;
    DietHistoryProblem problem;
    int16_t log = 0;
    int year = 0;
};

// The archives of a log in year order, and what is wrong with the others
// (with `notes`, also the years recorded as archived whose archive is gone:
// app/records/archiveyears.h).
std::vector<DietArchive> DietHistoryArchives(int16_t log, std::vector<DietHistoryNote>* notes = nullptr);
// The live log's name and those of its readable archives (year order): the
// databases a change of every entry (an item deleted, its entries
// repointed, units converted) goes through.
std::vector<std::string> DietHistoryNames(int16_t log);
// Notes over the three logs (empty when every archive reads).
std::vector<DietHistoryNote> DietHistoryCheck();

// The database that holds a day's entries: its year's archive when there is
// one, else the live log. Editing a day writes there.
std::string DietHistoryDbName(int16_t log, uint32_t day);

// Called with the open database, the record index and the entry's date
// (midnight); returning false stops the walk.
using DietHistoryFn = std::function<bool(FileRec* db, int16_t index, uint32_t date)>;
// Every entry dated from..to (midnights, inclusive), in date order over the
// archives and the live log. Entries of the live log dated in a year that
// has an archive are not delivered (DietHistoryTidy moves them there).
// False when the live log is there but cannot be read (its archives were
// walked); an absent log is an empty one.
bool DietHistoryForEach(int16_t log, uint32_t from, uint32_t to, const DietHistoryFn& fn);
// Every entry dated before `before`, newest first.
void DietHistoryForEachBack(int16_t log, uint32_t before, const DietHistoryFn& fn);
// The raw records dated from..to, in date order; false when the live log
// cannot be read (archives that cannot be read are left out).
bool DietHistoryLoad(int16_t log, uint32_t from, uint32_t to, std::vector<std::vector<uint8_t>>* records);
// Entries of the whole history that the reader delivers (those of a year
// that an archive holds count once, and an archive's entries of other years
// not at all).
int32_t DietHistoryCount(int16_t log);

// Moves every entry of `year` from the live log into its archive (merged
// with the entries the archive already holds) as one journal set: after a
// failure or a crash each entry is in the log or in the archive, never in
// both, never in neither. The number moved, or -1 (nothing changed).
int32_t DietArchiveYear(int16_t log, int year);
// When the live log holds more than kArchiveThreshold entries, archives its
// oldest whole years (never that of `today` nor the year before) until it
// holds at most kArchiveTarget. The number moved, or -1 when a move failed.
int32_t DietArchiveIfFull(int16_t log, uint32_t today);
// Archives every year before `year` of the three logs, but never that of
// `today` nor the year before. The number moved, or -1 when a move failed
// (the years moved before the failure stay moved).
int32_t DietArchiveBefore(int year, uint32_t today);
// Deletes a year's archive file, dropping the year from the record of
// archived years first (so that a failure between leaves an archive that the
// next start records again, never a record of a file that is gone). 0, or
// the error (the archive is then kept).
Err DietArchiveRemove(int16_t log, int year);
// Drops a year from the record of archived years when its archive is not in
// the folder (the user knows it is lost): its note no longer shows. 0 when
// dropped or not recorded, -1 when the archive is there or the record could
// not be written.
int16_t DietArchiveForget(int16_t log, int year);
// At start: removes empty archives (and, for one whose entries were all
// removed, its year from the record), records the years of readable
// archives missing from the record (archives put back, or made before the
// record existed), replaces a damaged record, and moves live entries of
// archived years into their archive. 0, or -1 when a move failed.
int16_t DietHistoryTidy();
