#include "app/items/itemdelete.h"

#include "app/core/globals.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/logs.h"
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

}  // namespace

bool DietRemoveItemRecord(const char* dbName, int16_t index) {
    DietDb db(dbName, kDietModeReadWrite);
    return db && index >= 0 && index < DietDbCount(db.get()) && DietDbRemove(db.get(), index) == 0;
}

int16_t DietDeleteLogEntries(int16_t kind, Tag code) {
    DietDb db(kind == kKindFood ? kFoodHistoryDbName : kActiHistoryDbName, kDietModeReadWrite);
    if (!db) return 0;
    int16_t removed = 0;
    for (int16_t i = int16_t(DietDbCount(db.get()) - 1); i >= 0; --i) {
        Tag id = 0;
        if (kind == kKindFood) {
            FoodEntry e{};
            if (FoodEntryRead(db.get(), i, &e) != 0) continue;
            id = e.foodId;
        } else {
            ActiEntry e{};
            if (ActiEntryRead(db.get(), i, &e) != 0) continue;
            id = e.actiId;
        }
        if (id == code && DietDbRemove(db.get(), i) == 0) ++removed;
    }
    return removed;
}

int16_t FoodItemDeleteEverywhere(Tag code, char* keptName, int16_t size, DietRecordRemover remover) {
    if (RemoveEverywhere(kKindFood, code, true, keptName, size, remover) != 0) return -1;
    DietDeleteLogEntries(kKindFood, code);
    return 0;
}

int16_t ActiItemDeleteEverywhere(Tag code, char* keptName, int16_t size, DietRecordRemover remover) {
    int16_t r = RemoveEverywhere(kKindActi, code, false, keptName, size, remover);
    DietDeleteLogEntries(kKindActi, code);
    return r;
}
