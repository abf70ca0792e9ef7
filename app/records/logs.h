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
// A serving unit outside 0..4 (a damaged record) reads as servings, so that
// callers may index the unit names with it.
inline int16_t DietFixUnit(int16_t unit) { return unit >= 0 && unit <= 4 ? unit : int16_t(0); }

// Operations on an open log or goal database (index: record index; 0 on
// success, -1 on failure). Readers cut the date to midnight (except
// MeasEntryReadRaw), read a meal outside 0..3 as Snack and a unit outside
// 0..4 as servings.
int16_t FoodEntryRead(FileRec* db, int16_t index, FoodEntry* e);
// Refuses an entry "NONE" and an index outside 0..count-1; a meal outside
// 0..3 is stored as Snack; the date is cut to midnight.
int16_t FoodEntryWrite(FileRec* db, int16_t index, FoodEntry* e);
// Stamps the header, refuses "NONE", inserts a 24-byte record and writes it
// (removing it again if the write fails).
int16_t FoodEntryInsert(FileRec* db, int16_t index, FoodEntry* e);
int16_t ActiEntryRead(FileRec* db, int16_t index, ActiEntry* e);
// Does nothing (0) for "NONE".
int16_t ActiEntryWrite(FileRec* db, int16_t index, ActiEntry* e);
int16_t ActiEntryInsert(FileRec* db, int16_t index, ActiEntry* e);
int16_t MeasEntryRead(FileRec* db, int16_t index, MeasEntry* e);
int16_t MeasEntryReadRaw(FileRec* db, int16_t index, MeasEntry* e);
// Does nothing (0) for "NONE" in the second field; the date is kept as it is.
int16_t MeasEntryWrite(FileRec* db, int16_t index, const MeasEntry* e);
// Refuses "NONE"; cuts the date to midnight.
int16_t MeasEntryInsert(FileRec* db, int16_t index, MeasEntry* e);
// Record 0 of the food goals; the writer inserts it first when the database is empty.
int16_t FoodGoalRead(FileRec* db, FoodGoal* g);
int16_t FoodGoalWrite(FileRec* db, const FoodGoal* g);
int16_t ActiGoalRead(FileRec* db, int16_t index, ActiGoal* g);
int16_t ActiGoalWrite(FileRec* db, int16_t index, const ActiGoal* g);
// Stores a goal record under its id: rewritten when present, else inserted
// (136 bytes) where DietFindRange puts it.
int16_t ActiGoalStore(FileRec* db, const ActiGoal* g);

// Where a new entry goes. Food: before the first entry dated later, or of
// the same date with a meal not below its own. Exercise: before the first
// entry of the same date whose activity name sorts after `name` (bytes,
// case-sensitive), or before the first entry dated later.
int16_t FoodEntryInsertIndex(FileRec* db, uint32_t date, int16_t meal);
int16_t ActiEntryInsertIndex(FileRec* db, uint32_t date, const char* name);
// Sorts a log by date (first four bytes, big-endian unsigned), keeping the
// order of records of one date.
void DietSortLogByDate(FileRec* db);
