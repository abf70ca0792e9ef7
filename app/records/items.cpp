#include "app/records/items.h"

std::array<DietField, 7> FoodItemFields(FoodItem& item) {
    return {{{1, 4, &item.id},
             {1, 2, &item.category},
             {1, 8, &item.servingSize},
             {kFoodStats, 8, item.stats},
             {1, 2, &item.servingUnit},
             {kFoodNameSize, kDietText, item.name},
             {0, 0, nullptr}}};
}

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

namespace {

// Unpacks into a scratch copy so that a failed read leaves the caller's record alone.
template <class R, class F>
int16_t UnpackInto(const uint8_t* rec, size_t size, R* out, F fieldsOf) {
    R tmp{};
    auto fields = fieldsOf(tmp);
    if (DietUnpackFields(rec, size, fields.data()) != 0) return -1;
    *out = tmp;
    return 0;
}

template <class R, class F>
int32_t PackFrom(const R& rec, uint8_t* out, size_t cap, F fieldsOf) {
    R tmp = rec;
    auto fields = fieldsOf(tmp);
    return DietPackFields(out, cap, fields.data());
}

}  // namespace

int16_t FoodItemUnpack(const uint8_t* rec, size_t size, FoodItem* item) {
    return UnpackInto(rec, size, item, FoodItemFields);
}
int32_t FoodItemPack(const FoodItem& item, uint8_t* out, size_t cap) {
    return PackFrom(item, out, cap, FoodItemFields);
}
int16_t ActiItemUnpack(const uint8_t* rec, size_t size, ActiItem* item) {
    return UnpackInto(rec, size, item, ActiItemFields);
}
int32_t ActiItemPack(const ActiItem& item, uint8_t* out, size_t cap) {
    return PackFrom(item, out, cap, ActiItemFields);
}
int16_t FoodCategoryUnpack(const uint8_t* rec, size_t size, FoodCategory* cat) {
    return UnpackInto(rec, size, cat, FoodCategoryFields);
}
int32_t FoodCategoryPack(const FoodCategory& cat, uint8_t* out, size_t cap) {
    return PackFrom(cat, out, cap, FoodCategoryFields);
}
