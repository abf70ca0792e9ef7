// Feeds arbitrary bytes to every diet record reader: none may read beyond the
// record, and every Decimal that comes out is one the arithmetic accepts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/records/items.h"
#include "app/records/logs.h"

namespace {

void CheckDecimal(const Decimal& d) {
    bool sane = (d.radix == 0 || d.radix == 10) && d.negative <= 1 && d.exponent >= -kDietExponentLimit &&
                d.exponent <= kDietExponentLimit;
    if (!sane) std::abort();
}

void CheckText(const char* s, size_t cap) {
    if (std::memchr(s, 0, cap) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size heap copy lets the address sanitizer see any read past the end.
    std::vector<uint8_t> rec(data, data + size);
    const uint8_t* p = rec.empty() ? nullptr : rec.data();
    static const uint8_t empty[1] = {0};
    if (!p) p = empty;

    FoodItem food;
    std::memset(&food, 0x5A, sizeof food);
    if (FoodItemUnpack(p, size, &food) == 0) {
        CheckDecimal(food.servingSize);
        for (const Decimal& d : food.stats) CheckDecimal(d);
        CheckText(food.name, sizeof food.name);
    }
    ActiItem acti;
    std::memset(&acti, 0x5A, sizeof acti);
    if (ActiItemUnpack(p, size, &acti) == 0) {
        CheckDecimal(acti.calories);
        CheckText(acti.name, sizeof acti.name);
    }
    FoodCategory cat;
    std::memset(&cat, 0x5A, sizeof cat);
    if (FoodCategoryUnpack(p, size, &cat) == 0) CheckText(cat.name, sizeof cat.name);

    FoodEntry fe{};
    if (FoodEntryUnpack(p, size, &fe) == 0) CheckDecimal(fe.quantity);
    ActiEntry ae{};
    if (ActiEntryUnpack(p, size, &ae) == 0) {
        for (int s = 0; s < 16; ++s) {
            int slot = ActiEntrySlot(ae.mask, s);
            if (slot >= kActiSlots) std::abort();
            if (slot >= 0) CheckDecimal(ae.values[slot]);
        }
    }
    MeasEntry me{};
    if (MeasEntryUnpack(p, size, &me) == 0)
        for (const Decimal& d : me.values) CheckDecimal(d);
    FoodGoal fg{};
    if (FoodGoalUnpack(p, size, &fg) == 0) CheckDecimal(fg.carbs);
    ActiGoal ag{};
    if (ActiGoalUnpack(p, size, &ag) == 0)
        for (const Decimal& d : ag.goals) CheckDecimal(d);

    // Whatever was read packs back into a record of its type's length.
    uint8_t out[kFoodItemSize];
    if (FoodItemUnpack(p, size, &food) == 0 && FoodItemPack(food, out, sizeof out) < 0) std::abort();
    if (ActiItemUnpack(p, size, &acti) == 0 && ActiItemPack(acti, out, kActiItemSize) < 0) std::abort();
    return 0;
}
