// Calculations shared by the screens: the nutrients of a food entry, sums of
// exercise statistics, goal lookups, cached item positions and quick lists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/records/dbfile.h"
#include "app/records/decimal_use.h"
#include "app/records/logs.h"

struct FileRec;

// Food item databases kept open while many entries are looked up (a week
// graph, a day's totals): the first two of the list, each opened on its
// first use and closed with this object; the others are opened per lookup.
class FoodItemDbs {
public:
    // The open database at this position of the food database list, or null.
    FileRec* get(int16_t dbIndex);
private:
    static constexpr int kKept = 2;   // few, so that callers keep room among the open files
    DietDb open_[kKept];
    bool tried_[kKept] = {};
};

// The amount of each requested nutrient in the entry. `stats` null means
// statistics 0..n-1; an element of -999 leaves its destination alone. When
// `foodLog` is given and the entry's cached item position was stale, the
// entry (at `entryIndex` in that log) is rewritten with the position found,
// and `entry` is updated too. 0; -1 when the food exists in no food
// database; -2 when its database cannot be read.
// `known`, when given, gets for each requested statistic whether the item
// has a value for it (false where the item holds -999). `dbs`, when given,
// supplies the food databases already open.
int16_t FoodEntryNutrients(FoodEntry* entry, const int16_t* stats, int16_t n, Decimal* dest,
                           FileRec* foodLog, int16_t entryIndex, bool* known = nullptr, FoodItemDbs* dbs = nullptr);
// The number of servings that an entry's quantity stands for, given the
// item's serving size and unit.
Decimal FoodEntryServings(const FoodEntry& entry, const Decimal& servingSize, int16_t servingUnit);

// Sum of statistic `stat` over the exercise entries dated from..to (as
// midnights) of one activity (0 for all). Missing values add nothing.
void ActiSumStat(Decimal* dest, uint32_t from, uint32_t to, Tag actiId, int16_t stat);

// Goals: 0 when the goal exists, else -1 with *dest = -999.
// Food: 0 calories (only when >= 1), 1 protein, 2 carbohydrates, 3 fat.
int16_t FoodGoalGet(Decimal* dest, int16_t index);
// Activity 0 means the daily totals ("TOTL"); a negative goal counts as missing.
int16_t ActiGoalGet(Decimal* dest, Tag actiId, int16_t stat);
int16_t MeasGoalGet(Decimal* dest, int16_t stat);

// Rewrites the cached item position of every food entry of one food; the
// second form works on an open food log and stops at the first write that
// fails (-1).
void FoodEntryRelocate(Tag foodId, int16_t recordIndex, int16_t dbIndex);
int16_t FoodEntryRelocate(FileRec* foodLog, Tag foodId, int16_t recordIndex, int16_t dbIndex);

// Quick lists: 12 id codes, 0 marks a free slot.
constexpr int kQuickSlots = 12;
constexpr Tag kQuickHeader = TAG("QNil");
constexpr Tag kQuickAdd = TAG("QAdd");
constexpr Tag kQuickRemove = TAG("QRem");
// The row text of one item: "name - 250 kcal\n0042" for a food with
// calories, "name\n0042" otherwise. -1 when the item exists nowhere.
int16_t DietQuickListItemRow(int16_t kind, Tag code, char* row, int16_t size);
// The item rows in slot order; slots whose item no longer exists are freed.
std::vector<std::string> DietQuickListRows(int16_t kind, Tag* slots);
// The four characters after a row's first line feed; 0 when there are none.
Tag DietQuickListRowCode(const char* row);
// Adds a code: 0 when added or already present, -1 when no slot is free
// (the list counts as full even for a code it already holds).
int16_t DietQuickListAdd(Tag* slots, Tag code);
// Frees the slot holding the code; -1 when none does.
int16_t DietQuickListRemove(Tag* slots, Tag code);
