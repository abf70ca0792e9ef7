// The logs read for the item picker: counts of logged items and the foods
// eaten lately. Both logs are kept in date order, so only their tail from
// the first day of the window on is read.
#include "app/logs/itemhistory.h"

#include <unordered_set>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/logs.h"

namespace {

// The first record dated on or after `low` (a binary search over the keys;
// an unreadable key reads as 0, so such a record never hides later days).
int16_t FirstOnOrAfter(FileRec* db, uint32_t low) {
    int32_t lo = 0, hi = DietDbCount(db);
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        uint32_t key = 0;
        DietDbKey(db, int16_t(mid), &key);
        if (DietMidnight(key) < low) lo = mid + 1;
        else hi = mid;
    }
    return int16_t(lo);
}

// The window's first day: `days` days ending with today's.
uint32_t WindowStart(uint32_t today, int days) {
    const uint32_t span = uint32_t(days > 1 ? days - 1 : 0) * kSecondsPerDay;
    const uint32_t last = DietMidnight(today);
    return last > span ? last - span : 0;
}

// Reads entry `index` of a log: its date and item; false when unreadable.
bool ReadEntry(FileRec* db, int16_t kind, int16_t index, uint32_t* date, Tag* id) {
    if (kind == kKindFood) {
        FoodEntry e{};
        if (FoodEntryRead(db, index, &e) != 0) return false;
        *date = e.date;
        *id = e.foodId;
        return true;
    }
    ActiEntry e{};
    if (ActiEntryRead(db, index, &e) != 0) return false;
    *date = e.date;
    *id = e.actiId;
    return true;
}

}  // namespace

ItemUses DietItemUses(int16_t kind, uint32_t today, int days) {
    ItemUses uses;
    DietDb log(kind == kKindFood ? kFoodHistoryDbName : kActiHistoryDbName, kDietModeRead);
    if (!log || days <= 0) return uses;
    const uint32_t low = WindowStart(today, days), high = DietMidnight(today);
    const int16_t count = DietDbCount(log.get());
    for (int16_t i = FirstOnOrAfter(log.get(), low); i < count; ++i) {
        uint32_t date = 0;
        Tag id = 0;
        if (!ReadEntry(log.get(), kind, i, &date, &id)) continue;
        if (date < low || date > high || id == kTagNone) continue;
        uint16_t& n = uses[id];
        if (n < UINT16_MAX) ++n;
    }
    return uses;
}

std::vector<LoggedItem> FoodRecentItems(uint32_t today, int days) {
    std::vector<LoggedItem> items;
    DietDb log(kFoodHistoryDbName, kDietModeRead);
    if (!log || days <= 0) return items;
    const uint32_t low = WindowStart(today, days), high = DietMidnight(today);
    const int16_t first = FirstOnOrAfter(log.get(), low);
    std::unordered_set<Tag> seen;
    for (int16_t i = int16_t(DietDbCount(log.get()) - 1); i >= first; --i) {
        FoodEntry e{};
        if (FoodEntryRead(log.get(), i, &e) != 0) continue;
        if (e.date < low || e.date > high || e.foodId == kTagNone) continue;
        if (seen.insert(e.foodId).second) items.push_back({e.foodId, e.itemIndex, e.dbIndex});
    }
    return items;
}
