// Scenario actions for adding foods: food items with a category, serving size
// and statistics, foods of a second item database and taps on list rows.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "host/host.h"
#include "tools/scenario/verbs.h"
#include "vrax/controls/controls.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"

namespace {

uint16_t Category(const std::string& s) {
    return s.size() == 2 ? uint16_t((uint8_t(s[0]) << 8) | uint8_t(s[1])) : uint16_t(0);
}

// Files an item into an item database of the given type, in code order.
std::string FileFood(const char* dbName, Tag type, const FoodItem& item) {
    DietDb db(dbName, kDietModeReadWrite);
    if (!db) return std::string("cannot open ") + dbName;
    if (DietDbType(db.get()) != type && DietDbSetHeader(db.get(), type) != 0)
        return std::string("cannot set the type of ") + dbName;
    int16_t index = 0;
    if (DietFindIdIndex(db.get(), item.id, &index) == 0) return "food id already used";
    return FoodItemInsert(db.get(), &item, index) == 0 ? "" : "cannot insert the food item";
}

FoodItem NewFood(const std::string& id, const std::string& name, const std::string& category) {
    FoodItem item{};
    item.id = ScenarioId(id);
    item.category = Category(category);
    item.servingSize = DietDecimal(1);
    for (Decimal& s : item.stats) s = DietNoValue();
    item.servingUnit = kUnitServing;
    std::strncpy(item.name, name.c_str(), sizeof item.name - 1);
    return item;
}

// foodfull <id> "name" <category> <serving size> <unit 0-4> [<stat>=<value> ...]
std::string FoodFull(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 5 || a[2].size() != 2) return "foodfull <id> <name> <category> <serving size> <unit> [stat=value ...]";
    FoodItem item = NewFood(a[0], a[1], a[2]);
    if (!ScenarioNumber(a[3], &item.servingSize)) return "bad serving size " + a[3];
    int unit = std::atoi(a[4].c_str());
    if (unit < 0 || unit > 4) return "unit 0-4";
    item.servingUnit = int16_t(unit);
    for (size_t i = 5; i < a.size(); ++i) {
        size_t eq = a[i].find('=');
        int stat = eq == std::string::npos ? -1 : std::atoi(a[i].substr(0, eq).c_str());
        if (stat < 0 || stat >= kFoodStats || !ScenarioNumber(a[i].substr(eq + 1), &item.stats[stat]))
            return "bad statistic " + a[i];
    }
    char names[kMaxItemDbList][kItemDbNameSize];
    char user[kItemDbNameSize];
    DietListItemDatabases(kKindFood, names, user, kFoodUserDbName);
    return FileFood(kFoodUserDbName, TAG("FD99"), item);
}

// foodother <database file> <id> "name" <category>
std::string FoodOther(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 4 || a[3].size() != 2) return "foodother <database> <id> <name> <category>";
    FoodItem item = NewFood(a[1], a[2], a[3]);
    item.stats[0] = DietDecimal(100);
    return FileFood(a[0].c_str(), TAG("FD01"), item);
}

// taprow <tag> <row>: taps the middle of a shown row of a list, right of its
// check box.
std::string TapRow(const ScriptLine& l, bool* posted) {
    if (l.args.size() < 2) return "taprow <tag> <row>";
    Form* f = GUI_FormGetForm(0);
    const std::string& t = l.args[0];
    Control* c = f && t.size() == 4 ? CTL_Find(f, MakeTag(t[0], t[1], t[2], t[3])) : nullptr;
    if (!c) return "no list " + t;
    int row = std::atoi(l.args[1].c_str());
    int top = int(c->word), rows = LST_Rows(c), lh = LST_LineHeight(c);
    if (row < top || row >= top + rows || row >= CTL_GetCount(c))
        return "row " + l.args[1] + " of " + t + " is not shown";
    // An open pop-up list has window coordinates.
    const bool popped = c->flags & ctlflag::popped;
    int x = (popped ? 0 : f->bounds.x) + c->bounds.x + c->bounds.w / 2;
    int y = (popped ? 0 : f->bounds.y) + c->bounds.y + (row - top) * lh + lh / 2;
    ScenarioTap(x, y);
    *posted = true;
    return "";
}

const ScenarioVerbs kFoodAddVerbs{
    {"foodfull", true, FoodFull},
    {"foodother", true, FoodOther},
    {"taprow", false, TapRow},
};

}  // namespace
