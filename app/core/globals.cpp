/*
 * Holds the application's one state record and fills it from preference defaults, the preference
 * file and the constant name tables. AppGlobalsInit must load the preferences before it sets the
 * sodium and vitamin A rows and limits the graph span, because both steps read them. The graph's
 * first and last day stay zero here; AppSetGraphWindow works them out afterwards from the graph
 * date and span set here.
 */
#include "app/core/globals.h"

#include <cstring>

#include "vrax/support/program.h"
#include "vrax/support/strings.h"

#include "app/core/appstrings.h"

namespace {
AppGlobals g_app;


struct NutrientRow {
    const char* name;
    const char* unit;
    int16_t goal;
};
// Rows 0-29; rows 12 and 25 are completed from the preferences.
const NutrientRow kNutrientTable[kNutrientFilled] = {
    {"Calories", "kcal", 1500},      {"Protein", "g", 37},
    {"Carbs", "g", 225},             {"Fat", "g", 48},
    {"Cholesterol", "mg", 225},      {"Fiber", "g", 18},
    {"Water", "g", 450},             {"Calcium", "mg", 750},
    {"Iron", "mg", 13},              {"Magnesium", "mg", 300},
    {"Phosphorus", "mg", 750},       {"Potassium", "mg", 2625},
    {"Sodium", "mg", 1800},          {"Zinc", "mg", 11},
    {"Copper", "mg", 1},             {"Manganese", "mg", 1},
    {"Selenium", "mcg", 52},         {"Vitamin C", "mg", 45},
    {"Thiamin", "mg", 1},            {"Riboflavin", "mg", 1},
    {"Niacin", "mg", 15},            {"Pantothenic acid", "mg", 7},
    {"Vitamin B-6", "mg", 1},        {"Folate, total", "mcg", 300},
    {"Vitamin B-12", "mcg", 4},      {"Vitamin A", "IU", 3750},
    {"Vitamin E", "mg_ATE", 225},    {"Saturated Fat", "g", 15},
    {"Monounsaturated Fat", "g", 15}, {"Polyunsaturated Fat", "g", 15},
};

const char* const kActiStatNames[10] = {"Time (min)", "Calories", "Distance", "Level",    "Reps",
                                        "Sets",       "Weight",   "RPE (1-10)", "HR (avg)", "BP"};
const char* const kServingUnits[5] = {"serv", "g", "oz", "fl oz", "dl"};
const char* const kMealNames[5] = {"Breakfast", "Lunch", "Dinner", "Snack", "All Meals"};
}  // namespace

// Indexed like kNutrientTable, so the two must keep the same row order. Row 1 holds 500, which is
// 50.0 g of protein; row 12 holds 24000, which is 2400.0 mg of sodium.
const uint32_t kDailyValues[kNutrientRows] = {
    0,     500,  3000, 650, 3000, 250, 0,  10000, 180, 4000, 10000, 35000,
    24000, 150,  20,   20,  700,  600, 15, 17,    200, 100,  20,    4000,
    60,    50000, 3000, 200, 0,   0,   0,  0,     0,   0,    0};

AppGlobals& App() { return g_app; }

// Writes fixed goals and does not multiply the present one, so repeated calls with the same
// choices give the same row.
void AppSetElementRows(bool afterPrefsForm) {
    AppGlobals& g = g_app;
    NutrientStat& na = g.nutrients[12];
    if (g.prefs.elementNa == 1) AppString(TAG("$Nat"), "Natrium", na.name, sizeof na.name);
    else AppString(TAG("$Sod"), "Sodium", na.name, sizeof na.name);
    NutrientStat& va = g.nutrients[25];
    bool mcg = g.prefs.vitaminAUnit == 1;
    AppCopy(va.unit, mcg ? "mcg" : "IU");
    // Once the preferences form has closed the goals double until the next start.
    if (afterPrefsForm) va.goal = mcg ? 2250 : 7500;
    else va.goal = mcg ? 1125 : 3750;
}

void AppLoadMeasUnitNames() { PrefsLoadMeasUnitNames(g_app.prefs); }

void AppGlobalsInit(uint32_t now, int16_t windowWidth) {
    AppGlobals& g = g_app;
    // The reset also leaves nutrient rows 30 to 34 and activity statistic names 10 to 15 empty, as
    // the loops below stop before them.
    g = AppGlobals{};
    // Defaults come before the load because a short file overwrites just the fields it covers. A
    // file of another version returns a different code and so keeps pounds and inches.
    PrefsSetDefaults(g.prefs, now, windowWidth);
    // A missing or older file leaves the defaults; on a first start (no file)
    // the units follow the desktop's measurement system.
    if (PrefsLoad(g.prefs, kPrefsVersion) == kPrefsErrMissing && APP_DesktopIsMetric()) PrefsUseMetricUnits(g.prefs);
    for (int i = 0; i < kNutrientFilled; ++i) {
        AppCopy(g.nutrients[i].name, kNutrientTable[i].name);
        AppCopy(g.nutrients[i].unit, kNutrientTable[i].unit);
        g.nutrients[i].goal = kNutrientTable[i].goal;
    }
    // Must follow the loop, which would otherwise put the table's texts and goals back into rows
    // 12 and 25.
    AppSetElementRows(false);
    // Whole division drops the time of day: 100000 / 86400 * 86400 gives 86400.
    uint32_t today = now / 86400u * 86400u;
    g.today = g.logDate = g.graphDate = today;
    for (int i = 0; i < 5; ++i) AppCopy(g.servingUnits[i], kServingUnits[i]);
    // AppSetGraphWindow goes back offset + span - 7 days, so a span below 7 could put the first
    // day after the graph date. The stored number is signed and may be zero or negative.
    if (g.prefs.graphSpan < 7) g.prefs.graphSpan = 7;
    // The graph keeps at most 28 day columns; a larger stored span is damage.
    if (g.prefs.graphSpan > 28) g.prefs.graphSpan = 28;
    for (int i = 0; i < 5; ++i) AppCopy(g.mealNames[i], kMealNames[i]);
    g.noValue = Decimal{999, 0, 1, 10};
    for (int i = 0; i < 10; ++i) AppCopy(g.actiStatNames[i], kActiStatNames[i]);
}
