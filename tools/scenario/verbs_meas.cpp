// Scenario actions of the measurement log and the calorie goal calculators:
// seeding preferences, and checking the preferences, measurement records
// and the week graph's measurement data.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/globals.h"
#include "app/core/prefs.h"
#include "app/main/mainscreen.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/history.h"
#include "app/records/logs.h"
#include "tools/scenario/verbs.h"
#include "vrax/support/dates.h"

namespace {

// Succeeds when strtol uses up the whole text as a base 10 number; on failure *out keeps what the
// caller put there. A sign is accepted, so callers that index an array with the result test its
// range themselves.
bool Whole(const std::string& text, int32_t* out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // Both tests are needed: "12x" stops at the x, so *end is not the terminator, while an empty
    // text leaves end on the terminator and would otherwise pass as 0.
    if (text.empty() || *end) return false;
    *out = int32_t(v);
    return true;
}

// Gives the word "empty" for a missing value, the same word SameNumber accepts, so a failure
// message shows the value in the form a script writes it.
std::string DecText(const Decimal& d) {
    if (DietIsNoValue(d)) return "empty";
    char t[24];
    DEC_ToText(&d, t, int16_t(sizeof t));
    return t;
}

// The number a script writes, compared by value ("22.80" equals "22.8").
bool SameNumber(const Decimal& d, const std::string& expected) {
    if (expected == "empty") return DietIsNoValue(d);
    // A missing value equals no number, not even 0; "empty" was dealt with above.
    if (DietIsNoValue(d)) return false;
    Decimal want = DietDecimal(0);
    // The result must match the length of the text, so a word that is a number just in part counts
    // as a mismatch. The caller then reports the stored value, not a script error.
    if (DEC_FromText(&want, expected.c_str()) != int16_t(expected.size())) return false;
    // DEC_Op is handed a pointer to its left operand, and d is const, so a copy goes in and the
    // caller's record stays untouched.
    Decimal have = d;
    return DEC_Op(&have, DEC_OP("=="), &want) == 1;
}

// setpref <name> <value> [...]: before start, a preference saved for the run.
std::string SetPref(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 2) return "setpref <name> <value>";
    SavedPrefs& p = App().prefs;
    int32_t n = 0;
    const std::string& name = a[0];
    if (name == "measName") {
        // The order of the tests matters: the size check guards a[1], and Whole must fill n before
        // its range is tested, because n indexes both arrays below.
        if (a.size() < 4 || !Whole(a[1], &n) || n < 0 || n >= kMeasStats) return "setpref measName <0-15> \"name\" \"unit\"";
        // snprintf cuts a name or unit that is too long to the size of its field and still ends it
        // with a null.
        std::snprintf(p.measNames[n], sizeof p.measNames[n], "%s", a[2].c_str());
        std::snprintf(p.measUnits[n], sizeof p.measUnits[n], "%s", a[3].c_str());
    } else if (name == "birthDate") {
        uint32_t day = 0;
        if (!ScenarioDay(a[1], &day)) return "setpref birthDate YYYY-MM-DD";
        p.birthDate = day;
    } else if (name == "bodyWeight") {
        Decimal d = DietDecimal(0);
        if (DEC_FromText(&d, a[1].c_str()) != int16_t(a[1].size())) return "setpref bodyWeight <number>";
        p.bodyWeight = d;
    } else {
        // The remaining names share this parse, so a value that is not a whole number is reported
        // before an unknown name is.
        if (!Whole(a[1], &n)) return "setpref " + name + " <whole number>";
        if (name == "weightUnit") p.weightUnit = uint8_t(n);
        else if (name == "heightUnit") p.heightUnit = uint8_t(n);
        else if (name == "gender") p.gender = uint8_t(n);
        else if (name == "height") p.height = int16_t(n);
        else if (name == "activityLevel") p.activityLevel = int16_t(n);
        else if (name == "calorieGoal") p.calorieGoal = int16_t(n);
        else if (name == "tipFlags") p.tipFlags = uint32_t(n);
        else if (name == "displaySize") p.displaySize = uint8_t(n);
        else return "unknown preference " + name;
    }
    // The unit names of weight and length follow the unit switches.
    PrefsLoadMeasUnitNames(p);
    // Failed branches have returned by now, so a bad line saves nothing; the save follows the unit
    // name update so that it includes it.
    PrefsSave(p, kPrefsVersion);
    return "";
}

// pref <name> <expected>: checks a preference of the running program.
std::string Pref(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 2) return "pref <name> <expected>";
    const SavedPrefs& p = App().prefs;
    const std::string& name = a[0];
    std::string have;
    if (name == "bodyWeight") {
        // Compared by value here; the text in have serves the failure message, since "70.0" and
        // "70" are the same weight but different texts.
        if (SameNumber(p.bodyWeight, a[1])) return "";
        have = DecText(p.bodyWeight);
    } else if (name == "planAmounts") {
        if (a.size() < 4) return "pref planAmounts <p> <k> <f>";
        have = std::to_string(p.planAmounts[0]) + " " + std::to_string(p.planAmounts[1]) + " " +
               std::to_string(p.planAmounts[2]);
        // The three amounts are compared as one joined text, for example "30 40 30", so the script
        // must write them without leading zeros.
        if (have == a[1] + " " + a[2] + " " + a[3]) return "";
        return "planAmounts are " + have;
    } else if (name == "foodPlan") {
        // Unpacks the four bytes from the highest down: 0x41424344 reads "ABCD". The fifth element
        // ends the string.
        char t[5] = {char(p.foodPlan >> 24), char(p.foodPlan >> 16), char(p.foodPlan >> 8), char(p.foodPlan), 0};
        have = t;
    } else if (name == "birthDate") {
        uint32_t day = 0;
        if (!ScenarioDay(a[1], &day)) return "pref birthDate YYYY-MM-DD";
        // The stored date is reduced to its midnight first, so a time of day in it does not
        // matter; the message shows the raw stored number.
        if (DietMidnight(p.birthDate) == day) return "";
        have = std::to_string(p.birthDate);
    } else if (name == "calorieGoal") have = std::to_string(p.calorieGoal);
    else if (name == "height") have = std::to_string(p.height);
    else if (name == "gender") have = std::to_string(p.gender);
    else if (name == "activityLevel") have = std::to_string(p.activityLevel);
    else if (name == "displaySize") have = std::to_string(p.displaySize);
    else if (name == "weightUnit") have = std::to_string(p.weightUnit);
    else if (name == "heightUnit") have = std::to_string(p.heightUnit);
    else return "unknown preference " + name;
    // Branches that have not returned end in this exact text comparison, so "07" does not match a
    // stored 7.
    return have == a[1] ? "" : name + " is " + have;
}

// The first entry of a day in the measurement log; -1 none, -2 no log.
int16_t EntryOf(uint32_t day, MeasEntry* e) {
    // The day's database: the log, or the archive of the day's year.
    DietDb db(DietHistoryDbName(kLogMeas, day).c_str(), kDietModeRead);
    if (!db) return -2;
    int16_t insert = 0;
    // Both ends of the range are the day itself. The insert position is a required output that
    // this lookup does not use.
    int16_t index = DietFindRange(db.get(), day, day, &insert, false);
    if (index < 0) return -1;
    // An entry that cannot be read gives the same answer as a day without one.
    return MeasEntryRead(db.get(), index, e) == 0 ? index : int16_t(-1);
}

// measrec <date> <statistic 0-15> <value|empty> / measrec <date> none /
// measrec <date> count <n>: the measurement log's entries of a day.
std::string MeasRec(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    uint32_t day = 0;
    if (a.size() < 2 || !ScenarioDay(a[0], &day)) return "measrec <date> <statistic> <value> | none | count <n>";
    if (a[1] == "count") {
        int32_t want = 0;
        if (a.size() < 3 || !Whole(a[2], &want)) return "measrec <date> count <n>";
        DietDb db(DietHistoryDbName(kLogMeas, day).c_str(), kDietModeRead);
        if (!db) return "no measurement log";
        int32_t n = 0;
        for (int16_t i = 0; i < DietDbCount(db.get()); ++i) {
            uint32_t key = 0;
            // Keys are reduced to midnight, so entries at different times of one day are all
            // counted: 08:00 and 20:00 make 2. A record whose key cannot be read is skipped.
            if (DietDbKey(db.get(), i, &key) && DietMidnight(key) == day) ++n;
        }
        return n == want ? "" : a[0] + " has " + std::to_string(n) + " entries";
    }
    MeasEntry e{};
    int16_t found = EntryOf(day, &e);
    // Tested before "none", so a log that cannot be opened fails that check too instead of passing
    // as a day without entries.
    if (found == -2) return "no measurement log";
    if (a[1] == "none") return found < 0 ? "" : "an entry exists for " + a[0];
    int32_t stat = 0;
    if (a.size() < 3 || !Whole(a[1], &stat) || stat < 0 || stat >= kMeasStats) return "measrec <date> <0-15> <value>";
    if (found < 0) return "no entry for " + a[0];
    return SameNumber(e.values[stat], a[2]) ? "" : "statistic " + a[1] + " is " + DecText(e.values[stat]);
}

// measgoal <statistic 0-15> <value|empty>: record 0 of the measurement goals.
std::string MeasGoalCheck(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    int32_t stat = 0;
    if (a.size() < 2 || !Whole(a[0], &stat) || stat < 0 || stat >= kMeasStats) return "measgoal <0-15> <value>";
    DietDb db(kMeasGoalsDbName, kDietModeRead);
    MeasGoal g;
    // Sets the starting state the check falls back on: with no goals database, or one without
    // records, the comparison below runs against this record.
    DietInitRecord(&g);
    // Short-circuiting keeps a database that did not open from being used; a failed read of an
    // existing record is the one case reported as an error here.
    if (db && DietDbCount(db.get()) > 0 && MeasEntryReadRaw(db.get(), 0, &g) != 0) return "goal record unreadable";
    return SameNumber(g.values[stat], a[1]) ? "" : "goal " + a[0] + " is " + DecText(g.values[stat]);
}

// measgraph <date> <statistic 0-15> <value|none>: what the week graph
// gathers for a day of its window from the measurement log.
std::string MeasGraph(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    uint32_t day = 0;
    int32_t stat = 0;
    if (a.size() < 3 || !ScenarioDay(a[0], &day) || !Whole(a[1], &stat) || stat < 0 || stat >= kMeasStats)
        return "measgraph <date> <0-15> <value>";
    const AppGlobals& g = App();
    if (!DietDbExists(kMeasHistoryDbName)) return "no measurement log";
    WeekGraphData data{};
    // The window comes from the running program's graph, not from the date asked for, so the
    // script must have brought that day into view.
    int16_t days = AppGatherMeas(g.graphStart, g.graphEnd, int16_t(stat), &data);
    for (int16_t i = 0; i < days && i < 32; ++i) {
        if (DietMidnight(data.dates[i]) != day) continue;
        // "none" tests the flag for a day without an entry, while "empty" goes on to SameNumber
        // and tests the value itself.
        if (a[2] == "none") return data.noEntry[i] ? "" : "the graph has " + DecText(data.values[i]);
        if (data.noEntry[i]) return "the graph shows no entry for " + a[0];
        return SameNumber(data.values[i], a[2]) ? "" : "the graph has " + DecText(data.values[i]);
    }
    return "the graph window does not hold " + a[0];
}

// measbad <date>: before start, a damaged measurement entry of that day (a
// 6-byte record holding only the date), in date order.
std::string MeasBad(const ScriptLine& l, bool*) {
    uint32_t day = 0;
    if (l.args.empty() || !ScenarioDay(l.args[0], &day)) return "measbad <date>";
    return ScenarioDamagedLogRecord(kMeasHistoryDbName, "measurement log", day);
}

// The flag is true for the two verbs that prepare saved data before the program starts, and false
// for the checks made while it runs.
const ScenarioVerbs kMeasVerbs{
    {"setpref", true, SetPref},
    {"measbad", true, MeasBad},
    {"pref", false, Pref},
    {"measrec", false, MeasRec},
    {"measgoal", false, MeasGoalCheck},
    {"measgraph", false, MeasGraph},
};

}  // namespace
