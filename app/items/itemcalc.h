// Calculations of the item editors: serving unit conversion and the
// recalculation of a food's statistics, percent daily values, combo sums and
// the activity calories shown per pound or per kilogram.
#pragma once
#include <cstdint>

#include "app/records/decimal_use.h"
#include "app/records/items.h"

constexpr int16_t kEditedStats = 30;    // statistics the editor shows and recalculates
constexpr int16_t kStatVitaminA = 25;

// dest = how many of `to` one `from` makes (grams 1, ounces 0.0352739, fluid
// ounces 0.0338141, deciliters 0.01 per gram). 0, or -1 when a unit is not 1..4
// (dest unchanged).
int16_t FoodUnitRatio(Decimal* dest, int16_t from, int16_t to);

// Scales statistics 0..29 of the item (those not -999) from an earlier
// serving (size s0 in unit u0) to the item's current serving. 0 (also when
// nothing changed), or -1 when a unit is not 1..4 or s0 is not a positive
// number (the item is unchanged).
int16_t FoodRecalcServing(FoodItem* item, const Decimal& s0, int16_t u0);

// The amount of a statistic that `percentText` percent of its daily value
// makes, cut to one decimal without trailing zeros, in the unit its row
// shows (Vitamin A in mcg when `vitaminAMcg`). 0 with the text in out; -1
// when the statistic has no daily value; -2 when the text is not a number.
int16_t FoodPercentDaily(const char* percentText, int16_t stat, bool vitaminAMcg, char* out, int16_t size);

// A Vitamin A amount typed in mcg, as the IU the record keeps.
Decimal FoodVitaminAFromMcg(const Decimal& mcg);

// A combo's accumulator: serving size 0 g, every statistic 0.
void FoodComboClear(FoodItem* acc);
// Adds one ingredient: every statistic (a statistic unknown in any
// ingredient stays unknown, -999) and its serving converted to grams
// (nothing when its unit is not 1..4).
void FoodComboAdd(FoodItem* acc, const FoodItem& part);
// The combo's serving size cut to whole grams.
Decimal FoodComboServing(const FoodItem& acc);

// The text of a Decimal without trailing zeros after the decimal point;
// "" for -999.
void DietDecimalText(const Decimal& d, char* out, int16_t size);

// An activity's calories as the editor shows them: per lb-hr as stored, or
// per kg-hr (x 2.2046226, cut to 4 decimals). "" for -999.
void ActiCaloriesText(const Decimal& stored, bool kilograms, char* out, int16_t size);
// The stored value (per lb-hr) of a typed text: -999 for an empty text; per
// kg-hr x 0.4535923 cut to 4 decimals. 0, or -1 when the text is not a
// number (dest unchanged).
int16_t ActiCaloriesRead(const char* text, bool kilograms, Decimal* dest);
