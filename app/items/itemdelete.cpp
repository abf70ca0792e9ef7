#include "app/items/itemdelete.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/globals.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/history.h"
#include "app/records/logs.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/strings.h"

namespace {

// Runs the bounded search-and-remove rounds. 0 when the code is found
// nowhere at the end; -1 with the keeping database's name otherwise.
int16_t RemoveEverywhere(int16_t kind, Tag code, bool stopOnFailure, char* keptName, int16_t size,
                         DietRecordRemover remover) {
    const ItemDbList& list = DietItemDbList(kind);
    int16_t kept = -1;
    for (int16_t round = 0; round < kDeleteRounds; ++round) {
        int16_t rec = kNoIndex, dbi = kNoIndex;
        if (DietFindItem(code, nullptr, kind, nullptr, &rec, &dbi) != 0) {
            kept = -1;
            break;
        }
        if (dbi < 0 || dbi >= list.count) break;
        kept = dbi;
        if (!remover(list.names[dbi], rec)) {
            if (stopOnFailure) break;
            continue;
        }
        kept = -1;
    }
    if (kept < 0) {
        // Gone from every database, unless the last round still removed one.
        int16_t rec = kNoIndex, dbi = kNoIndex;
        if (DietFindItem(code, nullptr, kind, nullptr, &rec, &dbi) != 0) return 0;
        kept = dbi;
    }
    if (keptName && size > 0) STR_CopyN(keptName, kept >= 0 && kept < list.count ? list.names[kept] : "", size);
    return -1;
}

// Removes the code's entries from an open log, last record first; the number
// removed, or -1 when a removal fails.
int16_t RemoveEntries(FileRec* db, int16_t kind, Tag code) {
    int16_t removed = 0;
    for (int16_t i = int16_t(DietDbCount(db) - 1); i >= 0; --i) {
        Tag id = 0;
        if (kind == kKindFood) {
            FoodEntry e{};
            if (FoodEntryRead(db, i, &e) != 0) continue;
            id = e.foodId;
        } else {
            ActiEntry e{};
            if (ActiEntryRead(db, i, &e) != 0) continue;
            id = e.actiId;
        }
        if (id != code) continue;
        if (DietDbRemove(db, i) != 0) return -1;
        ++removed;
    }
    return removed;
}

// The item's records and its log entries, all changed or none (one change
// set over the item databases and the log). A food that a database keeps
// keeps its entries, which still find it; an activity's entries go in any case.
int16_t DeleteEverywhere(int16_t kind, Tag code, bool stopOnFailure, char* keptName, int16_t size,
                         DietRecordRemover remover) {
    DietDbChangeSet set;
    if (set.begin() != 0) return kItemNotDeleted;
    int16_t r = RemoveEverywhere(kind, code, stopOnFailure, keptName, size, remover);
    if (r == 0 || kind != kKindFood) {
        // The entries of the whole history: the live log and its yearly archives.
        for (const std::string& name : DietHistoryNames(kind == kKindFood ? kLogFood : kLogActi)) {
            DietDb log(name.c_str(), kDietModeReadWrite);
            if (log && RemoveEntries(log.get(), kind, code) < 0) return kItemNotDeleted;
        }
    }
    if (set.commit() != 0) return kItemNotDeleted;
    return r;
}

}  // namespace

bool DietRemoveItemRecord(const char* dbName, int16_t index) {
    DietDb db(dbName, kDietModeReadWrite);
    return db && index >= 0 && index < DietDbCount(db.get()) && DietDbRemove(db.get(), index) == 0;
}

int16_t DietDeleteLogEntries(int16_t kind, Tag code) {
    const std::vector<std::string> names = DietHistoryNames(kind == kKindFood ? kLogFood : kLogActi);
    if (!DietDbExists(names.front().c_str())) return 0;
    // The log and its yearly archives change together.
    DietDbChangeSet set;
    if (set.begin() != 0) return -1;
    int32_t removed = 0;
    for (const std::string& name : names) {
        DietDb db(name.c_str(), kDietModeReadWrite);
        // The live log is there (checked above): one that cannot be opened
        // is a failure, like an archive that cannot be.
        if (!db) return -1;
        int16_t n = RemoveEntries(db.get(), kind, code);
        if (n < 0) return -1;
        removed += n;
    }
    if (set.commit() != 0) return -1;
    return int16_t(std::min<int32_t>(removed, 32767));
}

int16_t FoodItemDeleteEverywhere(Tag code, char* keptName, int16_t size, DietRecordRemover remover) {
    return DeleteEverywhere(kKindFood, code, true, keptName, size, remover);
}

int16_t ActiItemDeleteEverywhere(Tag code, char* keptName, int16_t size, DietRecordRemover remover) {
    return DeleteEverywhere(kKindActi, code, false, keptName, size, remover);
}
