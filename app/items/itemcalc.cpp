/*
 * Does the decimal arithmetic behind the food and activity fields: rescaling to a new serving,
 * percentages of daily values, combination totals and number texts. The no-value marker is itself
 * a number, so it is tested before arithmetic that would turn it into a false figure. Combination
 * totals start from FoodComboClear and grow with each FoodComboAdd.
 */
#include "app/items/itemcalc.h"

#include <cstring>

#include "app/core/globals.h"
#include "vrax/support/strings.h"

namespace {

// Units of each serving unit in one gram, by unit index 1..4.
const Decimal kPerGram[5] = {
    DietDecimal(0), DietDecimal(1), DietDecimal(352739, -7), DietDecimal(338141, -7), DietDecimal(1, -2)};

// Truncates d to `decimals` places (no change when it has fewer).
void Cut(Decimal* d, int16_t decimals) {
    // With 4 places, an exponent of -5 becomes -4: 1.23456 turns into 1.2345.
    if (d->exponent < -decimals) DEC_Normalize(d, int16_t(-decimals), true);
}

void Mul(Decimal* a, const Decimal& b) { DEC_Op(a, DEC_OP("*="), &b); }
void Add(Decimal* a, const Decimal& b) { DEC_Op(a, DEC_OP("+="), &b); }

}  // namespace

// From unit 2 to unit 1 the ratio is 1 / 0.0352739, about 28.35. Index 0 is refused, as its entry
// would be a zero divisor.
int16_t FoodUnitRatio(Decimal* dest, int16_t from, int16_t to) {
    if (!dest || from < 1 || from > 4 || to < 1 || to > 4) return -1;
    Decimal r = kPerGram[to];
    if (DEC_Op(&r, DEC_OP("/="), &kPerGram[from]) != 0) return -1;
    *dest = r;
    return 0;
}

// The item already holds the new serving; s0 and u0 are the old one. Going from 100 of unit 1 to 2
// of unit 4 gives 100 * 2 / 100 = 2, so known statistics double. The factor is complete before any
// statistic changes, so a failure leaves the item as it was.
int16_t FoodRecalcServing(FoodItem* item, const Decimal& s0, int16_t u0) {
    if (!item) return -1;
    Decimal s0c = s0;
    if (item->servingUnit == u0 && DEC_Op(&s0c, DEC_OP("=="), &item->servingSize) == 1) return 0;
    Decimal r;
    if (FoodUnitRatio(&r, item->servingUnit, u0) != 0) return -1;
    Decimal zero = DietDecimal(0);
    s0c = s0;
    if (DietIsNoValue(s0) || DietIsNoValue(item->servingSize) || DEC_Op(&s0c, DEC_OP("<="), &zero) == 1)
        return -1;
    Mul(&r, item->servingSize);
    if (DEC_Op(&r, DEC_OP("/="), &s0) != 0) return -1;
    for (int i = 0; i < kEditedStats; ++i)
        if (!DietIsNoValue(item->stats[i])) Mul(&item->stats[i], r);
    return 0;
}

// 300 becomes 300.5 / 0.3, about 1001.67; times 0.3 and cut to a whole number, that is 300 again.
Decimal FoodVitaminAFromMcg(const Decimal& mcg) {
    Decimal v = mcg;
    Add(&v, DietDecimal(5, -1));
    Decimal factor = DietDecimal(3, -1);
    DEC_Op(&v, DEC_OP("/="), &factor);
    return v;
}

int16_t FoodPercentDaily(const char* percentText, int16_t stat, bool vitaminAMcg, char* out, int16_t size) {
    if (stat < 0 || stat >= kNutrientRows || kDailyValues[stat] == 0) return -1;
    Decimal p;
    if (!percentText || DEC_ReadField(percentText, &p) != 0) return -2;
    Mul(&p, DietDecimal(kDailyValues[stat]));
    // IU to mcg: the inverse of the conversion that reading the field applies.
    if (stat == kStatVitaminA && vitaminAMcg) Mul(&p, DietDecimal(3, -1));
    // 100 for the percentage and 10 because the table counts tenths: 25 percent of an entry of 650
    // is 16.25, cut to 16.2.
    Decimal thousand = DietDecimal(1000);
    DEC_Op(&p, DEC_OP("/="), &thousand);
    Cut(&p, 1);
    DietDecimalText(p, out, size);
    return 0;
}

void FoodComboClear(FoodItem* acc) {
    acc->servingSize = DietDecimal(0);
    for (Decimal& s : acc->stats) s = DietDecimal(0);
    acc->servingUnit = kUnitGram;
}

void FoodComboAdd(FoodItem* acc, const FoodItem& part) {
    // A total with an unknown part is unknown: adding -999 as a number would
    // give a figure that means nothing.
    for (int i = 0; i < kFoodStats; ++i) {
        if (DietIsNoValue(acc->stats[i])) continue;
        if (DietIsNoValue(part.stats[i])) acc->stats[i] = DietNoValue();
        else Add(&acc->stats[i], part.stats[i]);
    }
    // A part without a usable serving size has added its statistics by now but adds no weight.
    Decimal grams;
    if (DietIsNoValue(part.servingSize) || FoodUnitRatio(&grams, part.servingUnit, kUnitGram) != 0) return;
    Mul(&grams, part.servingSize);
    Add(&acc->servingSize, grams);
}

Decimal FoodComboServing(const FoodItem& acc) {
    Decimal whole;
    DEC_Op(&whole, DEC_OP("#"), &acc.servingSize);
    return whole;
}

void DietDecimalText(const Decimal& d, char* out, int16_t size) {
    if (!out || size <= 0) return;
    out[0] = 0;
    if (DietIsNoValue(d)) return;
    if (DEC_ToText(&d, out, size) != 0) return;
    // Without a point the zeros count: 100 must not become 1, while 12.500 becomes 12.5.
    if (!std::strchr(out, '.')) return;
    size_t n = std::strlen(out);
    while (n > 0 && out[n - 1] == '0') out[--n] = 0;
    if (n > 0 && out[n - 1] == '.') out[--n] = 0;
    if (!std::strcmp(out, "-0") || n == 0) STR_CopyN(out, "0", size);
}

void ActiCaloriesText(const Decimal& stored, bool kilograms, char* out, int16_t size) {
    if (DietIsNoValue(stored) || !kilograms) {
        DietDecimalText(stored, out, size);
        return;
    }
    Decimal v = stored;
    Mul(&v, DietDecimal(22046226, -7));
    // Half of the fourth place, added before the cut, rounds positive values: 1.5 gives 3.3069339,
    // then 3.3069, which ActiCaloriesRead turns back into 1.5.
    Add(&v, DietDecimal(5, -5));
    Cut(&v, 4);
    DietDecimalText(v, out, size);
}

int16_t ActiCaloriesRead(const char* text, bool kilograms, Decimal* dest) {
    Decimal v;
    int16_t r = DEC_ReadField(text ? text : "", &v);
    if (r == -1) return -1;
    // An empty text is accepted as no value; without kilograms the number is kept unrounded.
    if (r == -2 || !kilograms) {
        *dest = r == -2 ? DietNoValue() : v;
        return 0;
    }
    Mul(&v, DietDecimal(4535923, -7));
    Add(&v, DietDecimal(5, -5));
    Cut(&v, 4);
    *dest = v;
    return 0;
}
