/*
 * Maps food items, activity items and food categories to and from their stored bytes. One field
 * list per type gives count, size and address in stored order, and packing and unpacking both run
 * through it, so reordering a list changes the stored format. A list points into the record it was
 * given and must not outlive it.
 */
#include "app/records/items.h"

// With the name at full length this adds up to kFoodItemSize: 4 + 2 + 8 + 35 * 8 + 2 + 81 = 377.
std::array<DietField, 7> FoodItemFields(FoodItem& item) {
    return {{{1, 4, &item.id},
             {1, 2, &item.category},
             {1, 8, &item.servingSize},
             {kFoodStats, 8, item.stats},
             {1, 2, &item.servingUnit},
             {kFoodNameSize, kDietText, item.name},
             {0, 0, nullptr}}};
}

// At full length 4 + 2 + 8 + 2 + 61 = 77 bytes, kActiItemSize.
std::array<DietField, 6> ActiItemFields(ActiItem& item) {
    return {{{1, 4, &item.id},
             {1, 2, &item.unused},
             {1, 8, &item.calories},
             {1, 2, &item.mask},
             {kActiNameSize, kDietText, item.name},
             {0, 0, nullptr}}};
}

std::array<DietField, 3> FoodCategoryFields(FoodCategory& cat) {
    return {{{1, 2, &cat.code}, {kCategoryNameSize, kDietText, cat.name}, {0, 0, nullptr}}};
}

// Items read into a cleared record.
int16_t FoodItemUnpack(const uint8_t* rec, size_t size, FoodItem* item) {
    return DietUnpackRecord(rec, size, item, FoodItemFields, FoodItem{});
}
int32_t FoodItemPack(const FoodItem& item, uint8_t* out, size_t cap) {
    return DietPackRecord(item, out, cap, FoodItemFields);
}
int16_t ActiItemUnpack(const uint8_t* rec, size_t size, ActiItem* item) {
    return DietUnpackRecord(rec, size, item, ActiItemFields, ActiItem{});
}
int32_t ActiItemPack(const ActiItem& item, uint8_t* out, size_t cap) {
    return DietPackRecord(item, out, cap, ActiItemFields);
}
int16_t FoodCategoryUnpack(const uint8_t* rec, size_t size, FoodCategory* cat) {
    return DietUnpackRecord(rec, size, cat, FoodCategoryFields, FoodCategory{});
}
int32_t FoodCategoryPack(const FoodCategory& cat, uint8_t* out, size_t cap) {
    return DietPackRecord(cat, out, cap, FoodCategoryFields);
}
