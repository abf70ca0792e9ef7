#include "app/logs/logrange.h"

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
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
