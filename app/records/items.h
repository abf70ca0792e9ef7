// Food and activity item records and food categories.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/records/codec.h"

constexpr int kFoodStats = 35;
constexpr int kActiStats = 16;   // bits of an activity's statistics mask
constexpr int16_t kFoodItemSize = 377;
constexpr int16_t kActiItemSize = 77;
constexpr int16_t kFoodCategorySize = 82;
constexpr int kFoodNameSize = 81;      // 80 characters and the NUL
constexpr int kActiNameSize = 61;      // 60 characters and the NUL
constexpr int kCategoryNameSize = 80;  // 79 characters and the NUL

// Serving units, by index.
constexpr int16_t kUnitServing = 0, kUnitGram = 1, kUnitOunce = 2, kUnitFluidOunce = 3, kUnitDeciliter = 4;

struct FoodItem {
    Tag id;
    uint16_t category;           // two characters, the first in the high byte
    Decimal servingSize;
    Decimal stats[kFoodStats];   // per serving of servingSize, -999 when unknown
    int16_t servingUnit;
    char name[kFoodNameSize];
};

struct ActiItem {
    Tag id;
    int16_t unused;      // new items carry 0
    Decimal calories;    // per pound of body weight and hour, -999 when unknown
    uint16_t mask;       // bit i: activity statistic i applies
    char name[kActiNameSize];
};

struct FoodCategory {
    uint16_t code;
    char name[kCategoryNameSize];
};

// Field lists of the three record types (they point into the given record).
std::array<DietField, 7> FoodItemFields(FoodItem& item);
std::array<DietField, 6> ActiItemFields(ActiItem& item);
std::array<DietField, 3> FoodCategoryFields(FoodCategory& cat);

// Byte images of the records. Unpack: 0, or -1 (item unchanged) when the
// record is too short for its fixed fields. Pack: writes the packed fields
// from out[0]; returns the bytes packed, -1 when `cap` is too small.
int16_t FoodItemUnpack(const uint8_t* rec, size_t size, FoodItem* item);
int32_t FoodItemPack(const FoodItem& item, uint8_t* out, size_t cap);
int16_t ActiItemUnpack(const uint8_t* rec, size_t size, ActiItem* item);
int32_t ActiItemPack(const ActiItem& item, uint8_t* out, size_t cap);
int16_t FoodCategoryUnpack(const uint8_t* rec, size_t size, FoodCategory* cat);
int32_t FoodCategoryPack(const FoodCategory& cat, uint8_t* out, size_t cap);

// Operations on an open item database (index: record index; 0 on success).
// A serving unit outside 0..4 reads as servings.
int16_t FoodItemRead(FileRec* db, int16_t index, FoodItem* item);
// Only the given destinations are filled; the name holds up to 80 characters.
int16_t FoodItemReadSummary(FileRec* db, int16_t index, char* name, Tag* id, uint16_t* category);
// Rewrites a record in place; -1 for an index outside 0..count-1.
int16_t FoodItemWrite(FileRec* db, int16_t index, const FoodItem* item);
// Inserts a new 377-byte record at index and writes the item into it; -1
// when the insert or the write fails (nothing is left behind).
int16_t FoodItemInsert(FileRec* db, const FoodItem* item, int16_t index);
int16_t ActiItemRead(FileRec* db, int16_t index, ActiItem* item);
// The name holds up to 60 characters.
int16_t ActiItemReadSummary(FileRec* db, int16_t index, char* name, Tag* id, int16_t* unused,
                            uint16_t* mask);
int16_t ActiItemWrite(FileRec* db, int16_t index, const ActiItem* item);
int16_t ActiItemInsert(FileRec* db, const ActiItem* item, int16_t index);
int16_t FoodCategoryRead(FileRec* db, int16_t index, FoodCategory* cat);
int16_t FoodCategoryWrite(FileRec* db, int16_t index, const FoodCategory* cat);
