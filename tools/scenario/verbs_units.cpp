// Scenario actions for switching the weight and length units: seeding a
// measurement entry with several values and the measurement goals, the data
// that a unit switch converts, and a disk that fills up.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/logs.h"
#include "host/host_files.h"
#include "tools/scenario/verbs.h"

namespace {

// Reads "<statistic>=<value>" words into the record's values; "" or what is wrong.
std::string ReadValues(const std::vector<std::string>& words, size_t from, MeasEntry* e) {
    for (size_t i = from; i < words.size(); ++i) {
        const std::string& w = words[i];
        size_t eq = w.find('=');
        if (eq == std::string::npos || eq == 0) return "expected <statistic>=<value>, not " + w;
        char* end = nullptr;
        long stat = std::strtol(w.c_str(), &end, 10);
        if (end != w.c_str() + eq || stat < 0 || stat >= kMeasStats) return "statistic 0-15 in " + w;
        Decimal v{};
        if (!ScenarioNumber(w.substr(eq + 1), &v)) return "not a number in " + w;
        e->values[stat] = v;
    }
    return "";
}

// measentry <date> <statistic>=<value> ...: before start, one measurement
// entry of that day holding the values given (the others empty), in date order.
std::string MeasEntrySeed(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    uint32_t day = 0;
    if (a.empty() || !ScenarioDay(a[0], &day)) return "measentry <date> <statistic>=<value> ...";
    MeasEntry e{};
    DietInitRecord(&e);
    e.date = day;
    e.unused = 0;
    if (std::string bad = ReadValues(a, 1, &e); !bad.empty()) return bad;
    DietDb db(kMeasHistoryDbName, kDietModeReadWrite);
    if (!db) return "cannot open the measurement log";
    int16_t insert = 0;
    int16_t found = DietFindRange(db.get(), day + kSecondsPerDay, 0xFFFFFFFFu, &insert, false);
    int16_t index = found >= 0 ? found : insert;
    return MeasEntryInsert(db.get(), index, &e) == 0 ? "" : "cannot insert the measurement";
}

// measgoals <statistic>=<value> ...: before start, the measurement goal
// record holding the goals given (the others empty).
std::string MeasGoalsSeed(const ScriptLine& l, bool*) {
    MeasGoal g{};
    DietInitRecord(&g);
    g.unused = 0;
    if (std::string bad = ReadValues(l.args, 0, &g); !bad.empty()) return bad;
    DietDb db(kMeasGoalsDbName, kDietModeReadWrite);
    if (!db) return "cannot open the measurement goals";
    if (DietDbCount(db.get()) == 0 && DietDbInsert(db.get(), 0, kMeasGoalSize) != 0) return "cannot insert the goals";
    return MeasEntryWrite(db.get(), 0, &g) == 0 ? "" : "cannot write the goals";
}

// diskfull on|off: from the next write on, every write, flush, rename and
// removal fails as on a full disk (ENOSPC), until "diskfull off".
std::string DiskFull(const ScriptLine& l, bool*) {
    if (l.args.size() != 1 || (l.args[0] != "on" && l.args[0] != "off")) return "diskfull on|off";
    if (l.args[0] == "on") HOST_FaultSet(hostfault::all, 1, ENOSPC, true, false);
    else HOST_FaultClear();
    return "";
}

const ScenarioVerbs kUnitVerbs{
    {"measentry", true, MeasEntrySeed},
    {"measgoals", true, MeasGoalsSeed},
    {"diskfull", false, DiskFull},
};

}  // namespace
