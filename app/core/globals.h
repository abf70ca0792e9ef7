// The one global application state record and the nutrient statistics table.
#pragma once
#include <array>

#include "app/core/prefs.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "vrax/support/types.h"

constexpr int kNutrientRows = 35;
constexpr int kNutrientFilled = 30;
constexpr int kGraphDays = 32;
constexpr int kMaxItemDbs = 15;

// One row of the nutrient statistics table; the row index is the statistic index.
struct NutrientStat {
    char name[60];
    char unit[50];
    int16_t goal;
};

// A list of item databases of one kind (foods or activities).
struct ItemDbList {
    int16_t count;
    char userName[30];
    char names[kMaxItemDbs][30];
};
using FoodDbList = ItemDbList;
using ActiDbList = ItemDbList;

struct FoodCat {
    uint16_t code;  // two characters, the first in the high byte
    char name[80];
};
struct FoodCatTable {
    int16_t counts[32];
    FoodCat cats[32];
};

struct AppGlobals {
    Decimal noValue;
    uint32_t today;
    uint32_t logDate;
    int16_t logSelected;
    int16_t logFirst;
    uint32_t graphStart;
    uint32_t graphEnd;
    uint32_t graphDate;
    uint16_t graphBarCount;
    Rect dayRects[kGraphDays];
    Rect barRects[kGraphDays];
    uint32_t dayDates[kGraphDays];
    int16_t axisX;
    int16_t baseY;
    ActiDbList actiDbs;
    char actiStatNames[16][20];
    FoodDbList foodDbs;
    char servingUnits[5][20];
    char mealNames[5][40];
    FoodCatTable foodCats;
    NutrientStat nutrients[kNutrientRows];
    FoodItem editFood;            // the food item being edited
    FoodEntry editFoodEntry;      // the food entry being added or edited
    char scratchText[150];
    SavedPrefs prefs;
};

// The application's global state (valid between AppStart and AppStop).
AppGlobals& App();

// Reference daily values in tenths of each row's unit (0: none).
extern const uint32_t kDailyValues[kNutrientRows];

// Fills AppGlobals at start: zero, preference defaults, the saved preferences,
// the name tables and today's date. `now` is the current time (1904 seconds).
void AppGlobalsInit(uint32_t now, int16_t windowWidth);
// Rows 12 and 25 from the Element Na and Vitamin A choices; `afterPrefsForm`
// selects the goal used once the preferences form has closed.
void AppSetElementRows(bool afterPrefsForm);
// Measurement unit names 0, 1, 3 and 4 from the weight and height switches.
void AppLoadMeasUnitNames();
