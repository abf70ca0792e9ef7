// Log entries (food, exercise, measurements) and goal records.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/records/codec.h"

constexpr int16_t kFoodEntrySize = 24;
constexpr int16_t kActiEntrySize = 92;
constexpr int16_t kMeasEntrySize = 168;
constexpr int16_t kFoodGoalSize = 34;
constexpr int16_t kActiGoalSize = 136;
constexpr int16_t kMeasGoalSize = 168;
constexpr int kActiSlots = 10;   // packed statistic values of an exercise entry
constexpr int kMeasStats = 16;
constexpr int kGoalStats = 16;
constexpr uint32_t kSecondsPerDay = 86400;
constexpr int16_t kNoIndex = -999;   // cached position unknown, nothing found

constexpr Tag kTagNone = TAG("NONE");
constexpr Tag kTagTotal = TAG("TOTL");

constexpr int16_t kMealBreakfast = 0, kMealLunch = 1, kMealDinner = 2, kMealSnack = 3;

struct FoodEntry {
    uint32_t date;       // midnight
    Tag foodId;
    int16_t itemIndex;   // cached record index of the food item, -999 unknown
    int16_t dbIndex;     // cached position in the food database list, -999 unknown
    Decimal quantity;
    int16_t unit;        // serving unit index
    int16_t meal;        // 0-3
};

struct ActiEntry {
    uint32_t date;
    Tag actiId;
    uint16_t mask;                 // the activity's statistics mask when the entry was made
    Decimal values[kActiSlots];    // packed by mask, see ActiEntrySlot
    int16_t spare;                 // -999 in new entries
};

struct MeasEntry {
    uint32_t date;
    Tag unused;                    // an entry whose field holds "NONE" is never stored
    Decimal values[kMeasStats];    // -999 when not measured
    int16_t spare[kMeasStats];     // 0 in new entries
};
using MeasGoal = MeasEntry;

struct FoodGoal {
    int16_t calories;   // whole kcal; below 1 means no goal
    Decimal fat;
    Decimal protein;
    Decimal carbs;
};

struct ActiGoal {
    Tag actiId;                 // or "TOTL" for the daily totals
    Decimal goals[kGoalStats];  // by statistic index, -999 for none
};

inline uint32_t DietMidnight(uint32_t t) { return t / kSecondsPerDay * kSecondsPerDay; }

// The slot of activity statistic `stat` in an entry with `mask`: the number of
// mask bits set below it. -1 when the statistic is not in the mask or its slot
// lies beyond the ten that an entry holds.
int ActiEntrySlot(uint16_t mask, int stat);

// Field lists (pointing into the given record).
std::array<DietField, 8> FoodEntryFields(FoodEntry& e);
std::array<DietField, 6> ActiEntryFields(ActiEntry& e);
std::array<DietField, 5> MeasEntryFields(MeasEntry& e);
std::array<DietField, 7> FoodGoalFields(FoodGoal& g);
std::array<DietField, 4> ActiGoalFields(ActiGoal& g);

// Fresh records, before the screens fill them.
void DietInitRecord(FoodEntry* e);
void DietInitRecord(ActiEntry* e);
void DietInitRecord(MeasEntry* e);
// The untyped form: kind 0 ActiEntry, 1 FoodEntry, 2 MeasEntry.
void DietInitRecord(void* record, int16_t kind);

// Byte images, as for the item records: unpack 0 or -1 (record unchanged),
// pack the number of bytes or -1. Unpacking stores the fields as they stand;
// the read operations below cut the date and repair the meal.
int16_t FoodEntryUnpack(const uint8_t* rec, size_t size, FoodEntry* e);
int32_t FoodEntryPack(const FoodEntry& e, uint8_t* out, size_t cap);
int16_t ActiEntryUnpack(const uint8_t* rec, size_t size, ActiEntry* e);
int32_t ActiEntryPack(const ActiEntry& e, uint8_t* out, size_t cap);
int16_t MeasEntryUnpack(const uint8_t* rec, size_t size, MeasEntry* e);
int32_t MeasEntryPack(const MeasEntry& e, uint8_t* out, size_t cap);
int16_t FoodGoalUnpack(const uint8_t* rec, size_t size, FoodGoal* g);
int32_t FoodGoalPack(const FoodGoal& g, uint8_t* out, size_t cap);
int16_t ActiGoalUnpack(const uint8_t* rec, size_t size, ActiGoal* g);
int32_t ActiGoalPack(const ActiGoal& g, uint8_t* out, size_t cap);

// A meal outside 0..3 is stored and read as Snack.
inline int16_t DietFixMeal(int16_t meal) { return meal >= 0 && meal <= 3 ? meal : kMealSnack; }
