// The food log (form fDay): one day's food entries by meal, the day's totals
// against the goals, copying, deleting and the food quick list.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/records/decimal_use.h"
#include "app/records/logs.h"
#include "vrax/forms/form.h"

struct FileRec;

// Runs the food log for App().logDate until the user closes it.
void FoodLogOpen();
int16_t FoodLogHandler(Tag formTag, Form* form, intptr_t userData, uint32_t* result, int16_t event,
                       EventArgs args);

// The row text of an entry whose food is called `name` (null when the food
// is gone: "ERROR"), at most `limit` characters (80: the row's text; the
// list draws the whole text, shortening the name to fit).
void FoodEntryRowTextFor(const char* name, const Decimal& quantity, int16_t unit, char* out, size_t limit = 80);
// The same for a stored entry, looking its food up in the item databases.
void FoodEntryRowText(const FoodEntry& entry, char* out, size_t limit = 80);

// Number of entries of `meal` on `date` from the first entry index on.
int16_t FoodMealCount(FileRec* foodLog, int16_t meal, uint32_t date, int16_t first);

// The day's totals of calories, protein, carbohydrates and fat from the
// first entry index on (-999: found here), with the calorie adjustment of
// the preferences subtracted from the calories. A statistic that the foods
// do not give adds nothing; a day with entries but no value of a statistic
// gets -999 for it.
void FoodLogDayTotals(uint32_t date, int16_t first, Decimal totals[4]);

// Copies the entries the user ticks from `source` to `destination`, all of
// them or none; -1 when there is nothing to copy (same day, or no entries on
// the source day), kDietFull or kDietWriteFailed when they could not be saved.
int16_t FoodCopyEntries(uint32_t destination, uint32_t source, FileRec* foodLog);

// The goal fields from a calculator result: calories C and the plan's
// percentages of protein, carbohydrates and fat (each -999 when not set).
// Writes the four texts ("" where nothing is to be filled); false when C is
// not set.
bool FoodGoalsFromPlan(int16_t calories, const int16_t percents[3], char texts[4][12]);

// The largest goals: grams in a five-character field, and calories in the
// record's 16-bit field.
constexpr int32_t kFoodGoalMost = kDietFieldMost;
constexpr int32_t kFoodCalorieGoalMost = kDietShortMost;

// One goal field's text read as a goal: 0 with the value (-999 for an empty
// field), -1 when it is not a number, -2 when it is negative or above
// kFoodGoalMost (the value is then unchanged).
int16_t FoodGoalFieldRead(const char* text, Decimal* value);
// The calorie goal of a field: the whole number, -999 for an empty field; -1
// in the result when it is not a number, -2 when it is negative or above
// kFoodCalorieGoalMost (calories unchanged).
int16_t FoodCalorieGoalRead(const char* text, int16_t* calories);

// Meal by the hour of the clock: 6-10 Breakfast, 11-14 Lunch, 17-21 Dinner,
// otherwise Snack.
int16_t FoodMealOfHour(int hour);
