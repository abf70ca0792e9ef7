#include "app/logs/logrange.h"

#include <algorithm>
#include <vector>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/history.h"
#include "app/records/logs.h"
#include "vrax/pdb/pdb.h"

namespace {

// Removes the runs of entries in from..to that the binary search finds; the
// number removed, or -1 when a removal fails.
int32_t RemoveRuns(FileRec* db, uint32_t from, uint32_t to) {
    int32_t removed = 0;
    for (;;) {
        int16_t insert = 0;
        int16_t first = DietFindRange(db, from, to, &insert, false);
        if (first < 0) return removed;
        // Entries of one range lie together in a sorted log: remove the whole
        // run at once instead of one record (and one file rewrite) at a time.
        int16_t count = DietDbCount(db);
        int16_t run = 1;
        uint32_t key = 0;
        while (first + run < count && DietDbKey(db, int16_t(first + run), &key) && DietMidnight(key) >= from &&
               DietMidnight(key) <= to)
            ++run;
        if (DB_RemoveRecords(db, first, run, nullptr) != 0) return -1;
        removed += run;
    }
}

}  // namespace

int32_t DietDeleteLogRange(const char* logName, uint32_t from, uint32_t to) {
    DietDb db(logName, kDietModeReadWrite);
    if (!db) return -1;
    from = DietMidnight(from);
    to = DietMidnight(to);
    // Removals and sorts are one change: a failure leaves the log as it was.
    DietDbChange change;
    if (change.begin(db.get()) != 0) return -1;
    int32_t removed = RemoveRuns(db.get(), from, to);
    if (removed < 0) return -1;
    DietSortLogByDate(db.get());
    // A log that was out of date order may hide entries of the range from the
    // binary search; once sorted, a second pass finds them.
    int32_t more = RemoveRuns(db.get(), from, to);
    if (more < 0) return -1;
    if (more > 0) DietSortLogByDate(db.get());
    if (change.commit() != 0) return -1;
    return removed + more;
}

int32_t DietHistoryDeleteRange(int16_t log, uint32_t from, uint32_t to) {
    from = DietMidnight(from);
    to = DietMidnight(to);
    int32_t removed = DietDeleteLogRange(DietLogName(log), from, to);
    bool failed = removed < 0;
    removed = std::max(removed, 0);
    std::vector<DietHistoryNote> notes;
    const std::vector<DietArchive> archives = DietHistoryArchives(log, &notes);
    for (const DietArchive& a : archives) {
        const uint32_t low = DietYearStart(a.year), high = DietYearStart(a.year + 1) - kSecondsPerDay;
        if (high < from || low > to) continue;
        const bool mixed = std::any_of(notes.begin(), notes.end(), [&](const DietHistoryNote& n) {
            return n.name == a.name && n.problem == DietHistoryProblem::foreignDates;
        });
        int16_t count = 0;
        {
            DietDb db(a.name.c_str(), kDietModeRead);
            count = DietDbCount(db.get());
        }
        if (!mixed && from <= low && high <= to) {
            // The whole year goes: the archive with it.
            if (DietArchiveRemove(log, a.year) != 0) failed = true;
            else removed += count;
            continue;
        }
        int32_t n = DietDeleteLogRange(a.name.c_str(), from, to);
        if (n < 0) {
            failed = true;
            continue;
        }
        removed += n;
        if (n == count) DietArchiveRemove(log, a.year);
    }
    return failed ? -1 : removed;
}
