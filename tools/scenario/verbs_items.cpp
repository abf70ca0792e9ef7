// Scenario actions for the item database editors: foods with statistics and
// activities in the user or an imported database before the program starts;
// checks of stored item records and of the cached positions of food entries
// while it runs.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "tools/scenario/verbs.h"

namespace {

std::string Text(const Decimal& d) {
    char t[32] = "";
    DEC_ToText(&d, t, int16_t(sizeof t));
    return t;
}

double Value(const Decimal& d) {
    double v = d.magnitude * std::pow(10.0, d.exponent);
    return d.negative ? -v : v;
}

// A user database name stands for the one the program uses.
const char* DbName(const std::string& name, int16_t kind) {
    if (name == "user") return kind == kKindFood ? kFoodUserDbName : kActiUserDbName;
    return name.c_str();
}

std::string FileItem(const std::string& dbName, int16_t kind, Tag id, const void* item) {
    bool user = dbName == "user";
    Tag type = kind == kKindFood ? (user ? TAG("FD99") : TAG("FD01")) : (user ? TAG("AC99") : TAG("AC01"));
    DietDb db(DbName(dbName, kind), kDietModeReadWrite);
    if (!db) return "cannot open " + dbName;
    if (DietDbType(db.get()) != type && DietDbSetHeader(db.get(), type) != 0) return "cannot set the type of " + dbName;
    int16_t index = 0;
    if (DietFindIdIndex(db.get(), id, &index) == 0) return "id already used in " + dbName;
    int16_t r = kind == kKindFood ? FoodItemInsert(db.get(), static_cast<const FoodItem*>(item), index)
                                  : ActiItemInsert(db.get(), static_cast<const ActiItem*>(item), index);
    return r == 0 ? "" : "cannot insert into " + dbName;
}

// itemfood <database|user> <id> "name" <category> <serving size> <unit 0-4> [*=-999] [<stat>=<value|-999> ...]
// Statistics not given are 0, or "no value" after "*=-999".
std::string ItemFood(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 6 || a[3].size() != 2) return "itemfood <database> <id> <name> <category> <size> <unit> [stat=value ...]";
    FoodItem item{};
    item.id = ScenarioId(a[1]);
    std::strncpy(item.name, a[2].c_str(), sizeof item.name - 1);
    item.category = uint16_t((uint8_t(a[3][0]) << 8) | uint8_t(a[3][1]));
    if (!ScenarioNumber(a[4], &item.servingSize)) return "bad serving size " + a[4];
    int unit = std::atoi(a[5].c_str());
    if (unit < 0 || unit > 4) return "unit 0-4";
    item.servingUnit = int16_t(unit);
    for (Decimal& s : item.stats) s = DietDecimal(0);
    for (size_t i = 6; i < a.size(); ++i) {
        if (a[i] == "*=-999") {   // every statistic not given later is "no value"
            for (Decimal& s : item.stats) s = DietNoValue();
            continue;
        }
        size_t eq = a[i].find('=');
        int stat = eq == std::string::npos ? -1 : std::atoi(a[i].substr(0, eq).c_str());
        if (stat < 0 || stat >= kFoodStats || !ScenarioNumber(a[i].substr(eq + 1), &item.stats[stat]))
            return "bad statistic " + a[i];
        if (a[i].substr(eq + 1) == "-999") item.stats[stat] = DietNoValue();
    }
    return FileItem(a[0], kKindFood, item.id, &item);
}

// itemacti <database|user> <id> "name" <calories per lb-hr> <mask>
std::string ItemActi(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 5) return "itemacti <database> <id> <name> <calories> <mask>";
    ActiItem item{};
    item.id = ScenarioId(a[1]);
    std::strncpy(item.name, a[2].c_str(), sizeof item.name - 1);
    if (!ScenarioNumber(a[3], &item.calories)) return "bad calories " + a[3];
    item.mask = uint16_t(std::atoi(a[4].c_str()));
    return FileItem(a[0], kKindActi, item.id, &item);
}

// itemcount <food|acti> <database|user> <n>: the database holds n records.
std::string ItemCount(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 3) return "itemcount <food|acti> <database> <n>";
    int16_t kind = a[0] == "food" ? kKindFood : kKindActi;
    DietDb db(DbName(a[1], kind), kDietModeRead);
    int n = DietDbCount(db.get());
    return n == std::atoi(a[2].c_str()) ? "" : a[1] + " holds " + std::to_string(n) + " records";
}

// fooditemcheck <database|user> <id> absent
// fooditemcheck <database|user> <id> name|category|unit "text"
// fooditemcheck <database|user> <id> serving|stat<n> <value> [<within>]
std::string FoodItemCheck(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 3) return "fooditemcheck <database> <id> <field> [<value> [<within>]]";
    DietDb db(DbName(a[0], kKindFood), kDietModeRead);
    if (!db) return "cannot open " + a[0];
    int16_t index = 0;
    bool found = DietFindIdIndex(db.get(), ScenarioId(a[1]), &index) == 0;
    if (a[2] == "absent") return found ? a[1] + " is in " + a[0] : "";
    if (!found) return a[1] + " is not in " + a[0];
    FoodItem item{};
    if (FoodItemRead(db.get(), index, &item) != 0) return "cannot read " + a[1];
    if (a.size() < 4) return "a value to compare";
    const std::string& want = a[3];
    if (a[2] == "name") return want == item.name ? "" : std::string("name is \"") + item.name + "\"";
    if (a[2] == "category") {
        std::string cat{char(item.category >> 8), char(item.category & 0xFF)};
        return cat == want ? "" : "category is " + cat;
    }
    if (a[2] == "unit") return std::to_string(item.servingUnit) == want ? "" : "unit is " + std::to_string(item.servingUnit);
    const Decimal* d = nullptr;
    if (a[2] == "serving") d = &item.servingSize;
    else if (a[2].rfind("stat", 0) == 0) {
        int s = std::atoi(a[2].c_str() + 4);
        if (s < 0 || s >= kFoodStats) return "statistic 0-34";
        d = &item.stats[s];
    }
    if (!d) return "unknown field " + a[2];
    if (want == "-999") return DietIsNoValue(*d) ? "" : a[2] + " is " + Text(*d);
    double within = a.size() > 4 ? std::atof(a[4].c_str()) : 0.0;
    double expected = std::atof(want.c_str());
    if (DietIsNoValue(*d) || std::fabs(Value(*d) - expected) > within + 1e-9) return a[2] + " is " + Text(*d);
    return "";
}

// actiitemcheck <database|user> <id> absent
// actiitemcheck <database|user> <id> name "text" | mask <n> | calories <magnitude> <exponent>
std::string ActiItemCheck(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 3) return "actiitemcheck <database> <id> <field> [<value>]";
    DietDb db(DbName(a[0], kKindActi), kDietModeRead);
    if (!db) return "cannot open " + a[0];
    int16_t index = 0;
    bool found = DietFindIdIndex(db.get(), ScenarioId(a[1]), &index) == 0;
    if (a[2] == "absent") return found ? a[1] + " is in " + a[0] : "";
    if (!found) return a[1] + " is not in " + a[0];
    ActiItem item{};
    if (ActiItemRead(db.get(), index, &item) != 0) return "cannot read " + a[1];
    if (a.size() < 4) return "a value to compare";
    if (a[2] == "name") return a[3] == item.name ? "" : std::string("name is \"") + item.name + "\"";
    if (a[2] == "mask") return std::to_string(item.mask) == a[3] ? "" : "mask is " + std::to_string(item.mask);
    if (a[2] == "calories" && a.size() > 4) {
        std::string got = std::to_string(item.calories.magnitude) + " " + std::to_string(item.calories.exponent) +
                          (item.calories.negative ? " negative" : "");
        return got == a[3] + " " + a[4] ? "" : "calories are " + got;
    }
    return "unknown field " + a[2];
}

// foodentrypos <log index> <id> <record index> <database index>: the food
// log's entry holds that food and cached position.
std::string FoodEntryPos(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 4) return "foodentrypos <log index> <id> <record index> <database index>";
    DietDb db(kFoodHistoryDbName, kDietModeRead);
    FoodEntry e{};
    if (!db || FoodEntryRead(db.get(), int16_t(std::atoi(a[0].c_str())), &e) != 0) return "no entry " + a[0];
    std::string got = std::string{char(e.foodId >> 24), char(e.foodId >> 16), char(e.foodId >> 8), char(e.foodId)} +
                      " " + std::to_string(e.itemIndex) + " " + std::to_string(e.dbIndex);
    return got == a[1] + " " + a[2] + " " + a[3] ? "" : "entry is " + got;
}

// itemdbblock <food|acti>: the user item database becomes a folder of the same
// name, so that it can no longer be opened (as a file that cannot be written).
std::string ItemDbBlock(const ScriptLine& l, bool*) {
    if (l.args.empty()) return "itemdbblock <food|acti>";
    const char* name = l.args[0] == "food" ? kFoodUserDbName : kActiUserDbName;
    std::filesystem::path path = std::filesystem::path(ScenarioDataFolder()) / "Documents" / "Brisquel" / name;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::create_directory(path, ec);
    return ec ? "cannot replace " + path.string() : "";
}

const ScenarioVerbs kItemVerbs{
    {"itemdbblock", false, ItemDbBlock},
    {"itemfood", true, ItemFood},
    {"itemacti", true, ItemActi},
    {"itemcount", false, ItemCount},
    {"fooditemcheck", false, FoodItemCheck},
    {"actiitemcheck", false, ActiItemCheck},
    {"foodentrypos", false, FoodEntryPos},
};

}  // namespace
