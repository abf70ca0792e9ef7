/*
 * Defines the stored layout of log entries and goals, the starting values of new entries, and the
 * packing of exercise statistics into slots. Each pack and unpack pair shares one field list, so
 * both directions follow the same order. Unpacking starts from the caller's record instead of a
 * cleared one, so initialize the record before the first unpack.
 */
#include "app/records/logs.h"

#include <cstring>

// Counts the mask bits below stat. With mask 0x000B (bits 0, 1 and 3), statistic 3 has slot 2 and
// statistic 2 gives -1.
int ActiEntrySlot(uint16_t mask, int stat) {
    if (stat < 0 || stat >= 16 || !(mask & (1u << stat))) return -1;
    int slot = 0;
    for (int b = 0; b < stat; ++b)
        if (mask & (1u << b)) ++slot;
    // A mask may have up to 16 bits but an entry has ten slots: with mask 0xFFFF, statistic 9 gets
    // slot 9 and statistic 10 gets -1.
    return slot < kActiSlots ? slot : -1;
}

std::array<DietField, 8> FoodEntryFields(FoodEntry& e) {
    return {{{1, 4, &e.date},
             {1, 4, &e.foodId},
             {1, 2, &e.itemIndex},
             {1, 2, &e.dbIndex},
             {1, 8, &e.quantity},
             {1, 2, &e.unit},
             {1, 2, &e.meal},
             {0, 0, nullptr}}};
}

// The ten slots are stored whatever the mask says, so the size is fixed: 4 + 4 + 2 + 10 * 8 + 2 =
// 92 bytes.
std::array<DietField, 6> ActiEntryFields(ActiEntry& e) {
    return {{{1, 4, &e.date},
             {1, 4, &e.actiId},
             {1, 2, &e.mask},
             {kActiSlots, 8, e.values},
             {1, 2, &e.spare},
             {0, 0, nullptr}}};
}

// Goals share this layout through MeasGoal: 4 + 4 + 16 * 8 + 16 * 2 = 168 bytes.
std::array<DietField, 5> MeasEntryFields(MeasEntry& e) {
    return {{{1, 4, &e.date},
             {1, 4, &e.unused},
             {kMeasStats, 8, e.values},
             {kMeasStats, 2, e.spare},
             {0, 0, nullptr}}};
}

// The two leading words of a food goal are not used: skipped on reading,
// written as zeros.
std::array<DietField, 7> FoodGoalFields(FoodGoal& g) {
    return {{{1, 4, nullptr},
             {1, 4, nullptr},
             {1, 2, &g.calories},
             {1, 8, &g.fat},
             {1, 8, &g.protein},
             {1, 8, &g.carbs},
             {0, 0, nullptr}}};
}

// The null word after the id has no member in ActiGoal but still takes its four bytes: 4 + 4 + 16
// * 8 = 136.
std::array<DietField, 4> ActiGoalFields(ActiGoal& g) {
    return {{{1, 4, &g.actiId}, {1, 4, nullptr}, {kGoalStats, 8, g.goals}, {0, 0, nullptr}}};
}

void DietInitRecord(FoodEntry* e) {
    *e = FoodEntry{};
    e->date = uint32_t(-999);
    // FoodEntryWrite and FoodEntryInsert refuse "NONE", so an entry cannot be stored until a food
    // has been chosen.
    e->foodId = kTagNone;
    e->itemIndex = kNoIndex;
    e->dbIndex = kNoIndex;
    e->quantity = DietDecimal(1);
    e->unit = 0;
    // Outside 0..3, so an entry stored without a chosen meal becomes a Snack through DietFixMeal.
    e->meal = -999;
}

void DietInitRecord(ActiEntry* e) {
    *e = ActiEntry{};
    e->date = 0;
    e->actiId = kTagNone;
    // Bits 0 to 7, which map to slots 0 to 7; replace it with the activity's own mask before
    // placing values by ActiEntrySlot.
    e->mask = 255;
    for (Decimal& v : e->values) v = DietNoValue();
    e->spare = -999;
}

// The second field stays 0 and not "NONE", so a new measurement can be stored at once.
void DietInitRecord(MeasEntry* e) {
    *e = MeasEntry{};
    for (Decimal& v : e->values) v = DietNoValue();
}

// The kind must match the real type behind the pointer, since the cast is unchecked. Another kind
// leaves the record untouched.
void DietInitRecord(void* record, int16_t kind) {
    switch (kind) {
    case 0: DietInitRecord(static_cast<ActiEntry*>(record)); break;
    case 1: DietInitRecord(static_cast<FoodEntry*>(record)); break;
    case 2: DietInitRecord(static_cast<MeasEntry*>(record)); break;
    default: break;
    }
}

// Fields a list skips keep the caller's values.
int16_t FoodEntryUnpack(const uint8_t* rec, size_t size, FoodEntry* e) {
    return DietUnpackRecord(rec, size, e, FoodEntryFields, *e);
}
int32_t FoodEntryPack(const FoodEntry& e, uint8_t* out, size_t cap) {
    return DietPackRecord(e, out, cap, FoodEntryFields);
}
int16_t ActiEntryUnpack(const uint8_t* rec, size_t size, ActiEntry* e) {
    return DietUnpackRecord(rec, size, e, ActiEntryFields, *e);
}
int32_t ActiEntryPack(const ActiEntry& e, uint8_t* out, size_t cap) {
    return DietPackRecord(e, out, cap, ActiEntryFields);
}
int16_t MeasEntryUnpack(const uint8_t* rec, size_t size, MeasEntry* e) {
    return DietUnpackRecord(rec, size, e, MeasEntryFields, *e);
}
int32_t MeasEntryPack(const MeasEntry& e, uint8_t* out, size_t cap) {
    return DietPackRecord(e, out, cap, MeasEntryFields);
}
int16_t FoodGoalUnpack(const uint8_t* rec, size_t size, FoodGoal* g) {
    return DietUnpackRecord(rec, size, g, FoodGoalFields, *g);
}
int32_t FoodGoalPack(const FoodGoal& g, uint8_t* out, size_t cap) {
    return DietPackRecord(g, out, cap, FoodGoalFields);
}
int16_t ActiGoalUnpack(const uint8_t* rec, size_t size, ActiGoal* g) {
    return DietUnpackRecord(rec, size, g, ActiGoalFields, *g);
}
int32_t ActiGoalPack(const ActiGoal& g, uint8_t* out, size_t cap) {
    return DietPackRecord(g, out, cap, ActiGoalFields);
}
