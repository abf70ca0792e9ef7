// Script actions for the food log: food item statistics, entries in other
// units and in bulk, goals, the calorie adjustment and the quick list before
// the program starts; checks of the food log and the goal record while it
// runs.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/core/globals.h"
#include "app/core/prefs.h"
#include "app/logs/foodlog_internal.h"
#include "app/main/mainscreen.h"
#include "app/records/calc.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/history.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "host/host.h"
#include "host/host_display.h"
#include "tools/scenario/verbs.h"
#include "vrax/support/dates.h"

namespace {

std::string Text(const Decimal& d) {
    if (DietIsNoValue(d)) return "-999";
    char t[32] = "";
    DEC_ToText(&d, t, int16_t(sizeof t));
    return t;
}

// The food user database holds the seeded items.
void ListFoodDbs() {
    char names[kMaxItemDbList][kItemDbNameSize];
    char user[kItemDbNameSize];
    DietListItemDatabases(kKindFood, names, user, kFoodUserDbName);
}

// foodstat <id> <statistic 0-34> <value>: one statistic of a seeded food.
std::string FoodStat(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    Decimal v;
    if (a.size() < 3 || !ScenarioNumber(a[2], &v)) return "foodstat <id> <statistic> <value>";
    int stat = std::atoi(a[1].c_str());
    if (stat < 0 || stat >= kFoodStats) return "statistic 0-34";
    ListFoodDbs();
    DietDb db(kFoodUserDbName, kDietModeReadWrite);
    int16_t index = 0;
    FoodItem item{};
    if (!db || DietFindIdIndex(db.get(), ScenarioId(a[0]), &index) != 0 || FoodItemRead(db.get(), index, &item) != 0)
        return "no such food";
    item.stats[stat] = v;
    return FoodItemWrite(db.get(), index, &item) == 0 ? "" : "cannot write the food";
}

// foodentry <date> <meal> <id> <quantity> <unit 0-4>: a food log entry in any unit.
std::string FoodEntryVerb(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    uint32_t date = 0;
    FoodEntry e{};
    if (a.size() < 5 || !ScenarioDay(a[0], &date) || !ScenarioNumber(a[3], &e.quantity))
        return "foodentry <date> <meal> <id> <quantity> <unit>";
    DietDb db(kFoodHistoryDbName, kDietModeReadWrite);
    if (!db) return "cannot open the food log";
    e.date = date;
    e.meal = int16_t(std::atoi(a[1].c_str()));
    e.foodId = ScenarioId(a[2]);
    e.itemIndex = e.dbIndex = kNoIndex;
    e.unit = int16_t(std::atoi(a[4].c_str()));
    return FoodEntryInsert(db.get(), FoodEntryInsertIndex(db.get(), date, e.meal), &e) == 0
               ? "" : "cannot insert the food entry";
}

// foodbulk <first date> <days> <per day> <id>: `per day` snack entries of one
// serving on each of `days` days, written in one go.
std::string FoodBulk(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    uint32_t first = 0;
    if (a.size() < 4 || !ScenarioDay(a[0], &first)) return "foodbulk <first date> <days> <per day> <id>";
    long days = std::atol(a[1].c_str()), perDay = std::atol(a[2].c_str());
    if (days < 1 || perDay < 1 || days * perDay > 30000) return "1 to 30000 entries";
    DietDb db(kFoodHistoryDbName, kDietModeReadWrite);
    if (!db) return "cannot open the food log";
    int16_t insert = 0;
    int16_t found = DietFindRange(db.get(), first, 0xFFFFFFFFu, &insert, false);
    int16_t at = found >= 0 ? found : insert;
    int16_t count = int16_t(days * perDay);
    if (DietDbInsert(db.get(), at, kFoodEntrySize, count) != 0) return "cannot insert the entries";
    for (int16_t i = 0; i < count; ++i) {
        FoodEntry e{};
        e.date = first + uint32_t(i / perDay) * kSecondsPerDay;
        e.foodId = ScenarioId(a[3]);
        e.itemIndex = e.dbIndex = kNoIndex;
        e.quantity = DietDecimal(1);
        e.unit = kUnitServing;
        e.meal = kMealSnack;
        if (FoodEntryWrite(db.get(), int16_t(at + i), &e) != 0) return "cannot write the entries";
    }
    return "";
}

// foodgoal <kcal> <protein> <carbs> <fat>: the food goal record (-999: none).
std::string FoodGoalVerb(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    FoodGoal g{};
    if (a.size() < 4 || !ScenarioNumber(a[1], &g.protein) || !ScenarioNumber(a[2], &g.carbs) || !ScenarioNumber(a[3], &g.fat))
        return "foodgoal <kcal> <protein> <carbs> <fat>";
    g.calories = int16_t(std::atoi(a[0].c_str()));
    DietDb db(kFoodGoalsDbName, kDietModeReadWrite);
    if (!db) return "cannot open the food goals";
    return FoodGoalWrite(db.get(), &g) == 0 ? "" : "cannot write the food goals";
}

// calorieadjust <0-2>: the calorie adjustment preference.
std::string CalorieAdjust(const ScriptLine& l, bool*) {
    if (l.args.empty()) return "calorieadjust <0|1|2>";
    App().prefs.calorieAdjust = uint16_t(std::atoi(l.args[0].c_str()));
    PrefsSave(App().prefs, kPrefsVersion);
    return "";
}

// quickfood <id> [<id> ...]: the food quick list's slots from the first on.
std::string QuickFoods(const ScriptLine& l, bool*) {
    if (l.args.size() > size_t(kQuickSlots)) return "at most 12 foods";
    for (int i = 0; i < kQuickSlots; ++i)
        App().prefs.foodQuickList[i] = size_t(i) < l.args.size() ? ScenarioId(l.args[size_t(i)]) : 0;
    PrefsSave(App().prefs, kPrefsVersion);
    return "";
}

// foodlogblocked: a folder stands where the food log should be, so that it
// cannot be opened.
std::string FoodLogBlocked(const ScriptLine&, bool*) {
    std::filesystem::path log = std::filesystem::path(ScenarioDataFolder()) / "Documents" / "Brisquel" / kFoodHistoryDbName;
    std::error_code ec;
    std::filesystem::remove(log, ec);
    std::filesystem::create_directories(log / "blocked", ec);
    return ec ? "cannot block the food log" : "";
}

// foodlogcount <n>: the food log holds n entries.
std::string FoodLogCount(const ScriptLine& l, bool*) {
    if (l.args.empty()) return "foodlogcount <n>";
    DietDb db(kFoodHistoryDbName, kDietModeRead);
    int n = DietDbCount(db.get());
    return n == std::atoi(l.args[0].c_str()) ? "" : "the food log holds " + std::to_string(n) + " entries";
}

// foodday <date> <n> [<meal> <id> <quantity> <unit> ...]: the day holds n
// entries, the first ones as listed, in log order.
std::string FoodDay(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    uint32_t date = 0;
    if (a.size() < 2 || !ScenarioDay(a[0], &date) || (a.size() - 2) % 4 != 0)
        return "foodday <date> <n> [<meal> <id> <quantity> <unit> ...]";
    DietDb db(DietHistoryDbName(kLogFood, date).c_str(), kDietModeRead);
    if (!db) return "cannot open the food log";
    std::string found;
    int n = 0;
    for (int16_t i = 0, count = DietDbCount(db.get()); i < count; ++i) {
        FoodEntry e{};
        if (FoodEntryRead(db.get(), i, &e) != 0 || e.date != date) continue;
        size_t k = 2 + 4 * size_t(n);
        std::string entry = std::to_string(e.meal) + " " + std::string{char(e.foodId >> 24), char(e.foodId >> 16),
                                                                           char(e.foodId >> 8), char(e.foodId)} +
                            " " + Text(e.quantity) + " " + std::to_string(e.unit);
        if (k + 3 < a.size() && entry != a[k] + " " + a[k + 1] + " " + a[k + 2] + " " + a[k + 3])
            return "entry " + std::to_string(n + 1) + " of the day is " + entry;
        ++n;
    }
    return n == std::atoi(a[1].c_str()) ? "" : "the day holds " + std::to_string(n) + " entries";
}

// goalcheck <kcal> <protein> <carbs> <fat>: the stored food goals (-999: none).
std::string GoalCheck(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 4) return "goalcheck <kcal> <protein> <carbs> <fat>";
    FoodGoal g{};
    DietDb db(kFoodGoalsDbName, kDietModeRead);
    if (!db || FoodGoalRead(db.get(), &g) != 0) return "no food goal record";
    std::string have = std::to_string(g.calories) + " " + Text(g.protein) + " " + Text(g.carbs) + " " + Text(g.fat);
    std::string want = a[0] + " " + a[1] + " " + a[2] + " " + a[3];
    return have == want ? "" : "the goals are " + have;
}

// quickcheck [<id> ...]: the food quick list's used slots, in slot order.
std::string QuickCheck(const ScriptLine& l, bool*) {
    std::string have, want;
    for (uint32_t code : App().prefs.foodQuickList)
        if (code) have += (have.empty() ? "" : " ") + std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    for (const std::string& s : l.args) want += (want.empty() ? "" : " ") + s;
    return have == want ? "" : "the quick list holds \"" + have + "\"";
}

// foodrow <i> "text": visible row i of the food log's list reads the text.
std::string FoodRow(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "foodrow <row> <text>";
    FoodLogState* st = FoodLogGetState();
    if (!st) return "no food log list";
    int row = std::atoi(l.args[0].c_str());
    if (row < 0 || row >= st->visibleRows) return "the list shows " + std::to_string(st->visibleRows) + " rows";
    char text[96] = "";
    DietDb db(DietHistoryDbName(kLogFood, st->listDate).c_str(), kDietModeRead);
    FoodLogRowText(db.get(), st, int16_t(st->firstRow + row), text);
    return l.args[1] == text ? "" : "row " + l.args[0] + " reads \"" + std::string(text) + "\"";
}

// foodselected <i>: visible row i of the list is selected (-1: none).
std::string FoodSelected(const ScriptLine& l, bool*) {
    if (l.args.empty()) return "foodselected <row>";
    FoodLogState* st = FoodLogGetState();
    if (!st) return "no food log list";
    int have = st->selRow < 0 ? -1 : st->selRow - st->firstRow;
    return have == std::atoi(l.args[0].c_str()) ? "" : "the selected row is " + std::to_string(have);
}

// tapgraphday <i>: taps day column i of the main screen's week graph.
std::string TapGraphDay(const ScriptLine& l, bool* posted) {
    if (l.args.empty()) return "tapgraphday <day>";
    int i = std::atoi(l.args[0].c_str());
    if (i < 0 || i >= kGraphDays || App().dayRects[i].w <= 0) return "no such day column";
    const Rect& r = App().dayRects[i];
    ScenarioTap(r.x + r.w / 2, r.y + r.h / 2);
    *posted = true;
    return "";
}

// graphvalue <date> <n>: the week graph's gathering (all meals, calories)
// gives the day the value n, rounded.
std::string GraphValue(const ScriptLine& l, bool*) {
    uint32_t date = 0;
    if (l.args.size() < 2 || !ScenarioDay(l.args[0], &date)) return "graphvalue <date> <n>";
    if (!DietDbExists(kFoodHistoryDbName)) return "cannot open the food log";
    WeekGraphData data{};
    int16_t days = AppGatherFood(date, date, 4, 0, &data);
    if (days < 1) return "no graph day";
    int32_t have = DEC_ToLongRounded(&data.values[0]);
    return have == std::atol(l.args[1].c_str()) ? "" : "the graph's value is " + std::to_string(have);
}

const ScenarioVerbs kFoodVerbs{
    {"graphvalue", false, GraphValue},
    {"foodrow", false, FoodRow},
    {"foodselected", false, FoodSelected},
    {"tapgraphday", false, TapGraphDay},
    {"foodstat", true, FoodStat},
    {"foodentry", true, FoodEntryVerb},
    {"foodbulk", true, FoodBulk},
    {"foodgoal", true, FoodGoalVerb},
    {"calorieadjust", true, CalorieAdjust},
    {"quickfood", true, QuickFoods},
    {"foodlogblocked", true, FoodLogBlocked},
    {"foodlogcount", false, FoodLogCount},
    {"foodday", false, FoodDay},
    {"goalcheck", false, GoalCheck},
    {"quickcheck", false, QuickCheck},
};

}  // namespace
