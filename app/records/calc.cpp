/*
 * Turns stored food and exercise records into figures that screens can show, and finds goals and
 * quick list rows. A food entry holds an item's cached position; the nutrient path tries that
 * first, falls back to a search by id and writes the position found back to the entry. The serving
 * count computed from the entry then scales the item's statistics. The goal lookups share one
 * failure convention: -1 with the "no value" decimal in the destination. The quick list functions
 * work on a slot array owned by the caller, who has to store it after a change.
 */
#include "app/records/calc.h"

#include <cstring>

#include "app/core/globals.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/history.h"
#include "app/records/items.h"
#include "vrax/support/strings.h"

namespace {

constexpr uint16_t kOpMul = DEC_OP("*=");
constexpr uint16_t kOpDiv = DEC_OP("/=");
constexpr uint16_t kOpAdd = DEC_OP("+=");
constexpr uint16_t kOpEq = DEC_OP("==");
constexpr uint16_t kOpLt = DEC_OP("<");

// Units per gram (or millilitre) of the serving units that are not metric.
Decimal UnitFactor(int16_t unit) {
    // Serving units not named here count as 1, so grams and millilitres share one scale. No
    // density is applied between weight and volume.
    switch (unit) {
    case kUnitOunce: return DietDecimal(352739, -7);
    case kUnitFluidOunce: return DietDecimal(338141, -7);
    case kUnitDeciliter: return DietDecimal(100000, -7);
    default: return DietDecimal(1);
    }
}

bool IsMissing(const Decimal& d) {
    // DEC_Op takes its left operand through a modifiable pointer, so the constant argument is
    // compared through a copy.
    Decimal copy = d;
    Decimal none = DietNoValue();
    return DEC_Op(&copy, kOpEq, &none) == 1;
}

bool IsNegative(const Decimal& d) {
    Decimal copy = d;
    Decimal zero = DietDecimal(0);
    return DEC_Op(&copy, kOpLt, &zero) == 1;
}

int16_t Missing(Decimal* dest) {
    if (dest) *dest = DietNoValue();
    return -1;
}

// The food database at a position of the list: from `dbs` when it keeps it
// open, otherwise opened into `own`.
FileRec* ItemDb(int16_t dbIndex, FoodItemDbs* dbs, DietDb* own) {
    // The pointer returned belongs to `dbs` or to `own`, so both must outlive its use. `dbs` gives
    // null for positions it does not keep and for a failed open, and both cases go on to `own`.
    if (dbs)
        if (FileRec* f = dbs->get(dbIndex)) return f;
    const ItemDbList& list = App().foodDbs;
    if (dbIndex < 0 || dbIndex >= list.count || dbIndex >= kMaxItemDbList) return nullptr;
    own->open(list.names[dbIndex], kDietModeRead);
    return own->get();
}

// The cached position is only a hint, since records move when others are inserted or removed. It
// counts only if the record there still has the entry's food id; otherwise the caller has to
// search.
bool ReadCachedItem(const FoodEntry& entry, FoodItem* item, FoodItemDbs* dbs) {
    const ItemDbList& list = App().foodDbs;
    if (entry.dbIndex < 0 || entry.dbIndex >= list.count || entry.dbIndex >= kMaxItemDbList ||
        entry.itemIndex < 0)
        return false;
    DietDb own;
    FileRec* db = ItemDb(entry.dbIndex, dbs, &own);
    if (!db || entry.itemIndex >= DietDbCount(db)) return false;
    return FoodItemRead(db, entry.itemIndex, item) == 0 && item->id == entry.foodId;
}

}  // namespace

// `tried_` is set before opening, so a database that fails to open is not tried again by this
// object. The name is read from the list once per position, so the list must keep its order while
// the object lives.
FileRec* FoodItemDbs::get(int16_t dbIndex) {
    const ItemDbList& list = App().foodDbs;
    if (dbIndex < 0 || dbIndex >= kKept || dbIndex >= list.count) return nullptr;
    if (!tried_[dbIndex]) {
        tried_[dbIndex] = true;
        open_[dbIndex].open(list.names[dbIndex], kDietModeRead);
    }
    return open_[dbIndex].get();
}

// For example, 2 ounces of an item with 100 g servings: 2 / 100 = 0.02, times 1 for grams, divided
// by 0.0352739 for ounces, gives about 0.567 servings. An entry already in servings needs no item
// data.
Decimal FoodEntryServings(const FoodEntry& entry, const Decimal& servingSize, int16_t servingUnit) {
    Decimal servings = entry.quantity;
    if (entry.unit == kUnitServing) return servings;
    DEC_Op(&servings, kOpDiv, &servingSize);
    if (servingUnit != entry.unit) {
        Decimal itemFactor = UnitFactor(servingUnit);
        Decimal entryFactor = UnitFactor(entry.unit);
        DEC_Op(&servings, kOpMul, &itemFactor);
        DEC_Op(&servings, kOpDiv, &entryFactor);
    }
    return servings;
}

int16_t FoodEntryNutrients(FoodEntry* entry, const int16_t* stats, int16_t n, Decimal* dest,
                           FileRec* foodLog, int16_t entryIndex, bool* known, FoodItemDbs* dbs) {
    FoodItem item{};
    // On both failure returns below, `dest`, `known` and `entry` are still untouched.
    if (!ReadCachedItem(*entry, &item, dbs)) {
        int16_t recordIndex = kNoIndex, dbIndex = kNoIndex;
        if (DietFindItem(entry->foodId, nullptr, kKindFood, nullptr, &recordIndex, &dbIndex) != 0) return -1;
        DietDb own;
        FileRec* db = ItemDb(dbIndex, dbs, &own);
        if (!db || FoodItemRead(db, recordIndex, &item) != 0) return -2;
        entry->itemIndex = recordIndex;
        entry->dbIndex = dbIndex;
        if (foodLog) {
            FoodEntry stored{};
            // The log's own copy is read again and only its position changed, so differences the
            // caller's `entry` may have in other fields are not stored. The id check keeps a wrong
            // `entryIndex` from altering another food's entry.
            if (FoodEntryRead(foodLog, entryIndex, &stored) == 0 && stored.foodId == entry->foodId) {
                stored.itemIndex = recordIndex;
                stored.dbIndex = dbIndex;
                FoodEntryWrite(foodLog, entryIndex, &stored);
            }
        }
    }
    Decimal servings = FoodEntryServings(*entry, item.servingSize, item.servingUnit);
    for (int16_t i = 0; i < n; ++i) {
        int16_t stat = stats ? stats[i] : i;
        // `known` is filled before the range check, so a skipped statistic also gets a definite
        // false.
        if (known) known[i] = stat >= 0 && stat < kFoodStats && !DietIsNoValue(item.stats[stat]);
        if (stat < 0 || stat >= kFoodStats) continue;   // -999: leave the destination alone
        dest[i] = item.stats[stat];
        DEC_Op(&dest[i], kOpMul, &servings);
    }
    return 0;
}

void ActiSumStat(Decimal* dest, uint32_t from, uint32_t to, Tag actiId, int16_t stat) {
    *dest = DietDecimal(0);
    // Each path of the callback returns true, so a record that is unreadable or belongs to another
    // activity is passed over like one that was added.
    DietHistoryForEach(kLogActi, from, to, [&](FileRec* db, int16_t i, uint32_t) {
        ActiEntry e{};
        if (ActiEntryRead(db, i, &e) != 0) return true;
        if (actiId != 0 && e.actiId != actiId) return true;
        // An entry stores only the statistics named in its mask, so the statistic number must be
        // turned into a slot; a negative slot means the entry lacks it.
        int slot = ActiEntrySlot(e.mask, stat);
        if (slot >= 0 && !IsMissing(e.values[slot])) DEC_Op(dest, kOpAdd, &e.values[slot]);
        return true;
    });
}

int16_t FoodGoalGet(Decimal* dest, int16_t index) {
    DietDb db(kFoodGoalsDbName, kDietModeRead);
    FoodGoal g{};
    if (!db || FoodGoalRead(db.get(), &g) != 0) return Missing(dest);
    Decimal value;
    switch (index) {
    case 0:
        // Calories are held as a whole number rather than a Decimal, so "no goal" is recognised by
        // a value under 1 instead of by the missing marker tested below.
        if (g.calories < 1) return Missing(dest);
        value = DietDecimal(uint32_t(g.calories));
        break;
    case 1: value = g.protein; break;
    case 2: value = g.carbs; break;
    case 3: value = g.fat; break;
    default: return Missing(dest);
    }
    if (IsMissing(value)) return Missing(dest);
    *dest = value;
    return 0;
}

int16_t ActiGoalGet(Decimal* dest, Tag actiId, int16_t stat) {
    if (stat < 0 || stat >= kGoalStats) return Missing(dest);
    DietDb db(kActiGoalsDbName, kDietModeRead);
    if (!db) return Missing(dest);
    Tag id = actiId ? actiId : kTagTotal;
    int16_t at = 0;
    // Equal bounds with whole keys make this an exact search for one id. Without the whole-key
    // flag the id would be cut to a midnight as if it were a date.
    int16_t index = DietFindRange(db.get(), id, id, &at, true);
    ActiGoal g{};
    if (index < 0 || ActiGoalRead(db.get(), index, &g) != 0) return Missing(dest);
    if (IsMissing(g.goals[stat]) || IsNegative(g.goals[stat])) return Missing(dest);
    *dest = g.goals[stat];
    return 0;
}

int16_t MeasGoalGet(Decimal* dest, int16_t stat) {
    if (stat < 0 || stat >= kMeasStats) return Missing(dest);
    DietDb db(kMeasGoalsDbName, kDietModeRead);
    MeasGoal g{};
    // Measurement goals are a single record at index 0, holding one value per statistic.
    if (!db || MeasEntryReadRaw(db.get(), 0, &g) != 0) return Missing(dest);
    if (IsMissing(g.values[stat])) return Missing(dest);
    *dest = g.values[stat];
    return 0;
}

void FoodEntryRelocate(Tag foodId, int16_t recordIndex, int16_t dbIndex) {
    DietDb db(kFoodHistoryDbName, kDietModeReadWrite);
    // If the log did not open, the record count is 0 and nothing is rewritten.
    FoodEntryRelocate(db.get(), foodId, recordIndex, dbIndex);
}

int16_t FoodEntryRelocate(FileRec* foodLog, Tag foodId, int16_t recordIndex, int16_t dbIndex) {
    int16_t n = DietDbCount(foodLog);
    for (int16_t i = 0; i < n; ++i) {
        FoodEntry e{};
        if (FoodEntryRead(foodLog, i, &e) != 0 || e.foodId != foodId) continue;
        e.itemIndex = recordIndex;
        e.dbIndex = dbIndex;
        // Entries rewritten before a failing write keep their new position here; undoing them
        // takes a change begun by the caller.
        if (FoodEntryWrite(foodLog, i, &e) != 0) return -1;
    }
    return 0;
}

int16_t DietQuickListItemRow(int16_t kind, Tag code, char* row, int16_t size) {
    char name[kFoodNameSize] = "";
    int16_t recordIndex = kNoIndex, dbIndex = kNoIndex;
    // Success also means `dbIndex` is a valid list position, which the food branch relies on when
    // it indexes the names.
    if (code == 0 || DietFindItem(code, name, kind, nullptr, &recordIndex, &dbIndex) != 0) return -1;
    int32_t kcal = 0;
    if (kind == kKindFood) {
        DietDb db(App().foodDbs.names[dbIndex], kDietModeRead);
        FoodItem item{};
        // Unknown calories show like none.
        if (db && FoodItemRead(db.get(), recordIndex, &item) == 0 && !IsMissing(item.stats[0]))
            kcal = DEC_ToLongRounded(&item.stats[0]);
    }
    // The test is on the rounded number, so a food with 0.4 kcal gets the short row too.
    if (kcal != 0)
        STR_Printf(row, int16_t(size - 1), "%s - %ld kcal\n%t", name, kcal, code);
    else
        STR_Printf(row, int16_t(size - 1), "%s\n%t", name, code);
    return 0;
}

// Free slots give no row, so a row number is not a slot number. Take the code from the row's text
// with DietQuickListRowCode instead.
std::vector<std::string> DietQuickListRows(int16_t kind, Tag* slots) {
    std::vector<std::string> rows;
    for (int i = 0; i < kQuickSlots; ++i) {
        if (slots[i] == 0) continue;
        char row[128];
        if (DietQuickListItemRow(kind, slots[i], row, int16_t(sizeof row)) != 0) {
            slots[i] = 0;   // the item no longer exists
            continue;
        }
        rows.emplace_back(row);
    }
    return rows;
}

Tag DietQuickListRowCode(const char* row) {
    const char* lf = std::strchr(row, '\n');
    // The code follows the line feed: "Apple - 95 kcal\n0042" gives the tag "0042". Fewer than
    // four characters there would make the reads below run past the text.
    if (!lf || std::strlen(lf + 1) < 4) return 0;
    return MakeTag(lf[1], lf[2], lf[3], lf[4]);
}

int16_t DietQuickListAdd(Tag* slots, Tag code) {
    int free = -1;
    // Picks the lowest free slot, so a removed item's place is filled before later ones.
    for (int i = 0; i < kQuickSlots; ++i)
        if (slots[i] == 0 && free < 0) free = i;
    if (free < 0) return -1;
    for (int i = 0; i < kQuickSlots; ++i)
        if (slots[i] == code) return 0;
    slots[free] = code;
    return 0;
}

int16_t DietQuickListRemove(Tag* slots, Tag code) {
    // Code 0 has to be excluded, because it would match a free slot and report a removal.
    for (int i = 0; i < kQuickSlots; ++i)
        if (slots[i] == code && code != 0) {
            slots[i] = 0;
            return 0;
        }
    return -1;
}
