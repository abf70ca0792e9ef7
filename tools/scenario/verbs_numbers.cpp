// Script actions that check how a number is stored, digit for digit: the
// value and its representation ("175" is not "175.0000000").
#include <cstdlib>
#include <string>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/logs.h"
#include "tools/scenario/verbs.h"

namespace {

// measdigits <date> <statistic 0-15> <text>: the stored value of that day's
// measurement entry, as DEC_ToText writes it (trailing zeros kept).
std::string MeasDigits(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    uint32_t day = 0;
    if (a.size() < 3 || !ScenarioDay(a[0], &day)) return "measdigits <date> <statistic> <text>";
    int stat = std::atoi(a[1].c_str());
    if (stat < 0 || stat >= kMeasStats) return "statistic 0-15";
    DietDb db(kMeasHistoryDbName, kDietModeRead);
    if (!db) return "cannot open the measurement log";
    int16_t insert = 0;
    int16_t index = DietFindRange(db.get(), day, day, &insert, false);
    MeasEntry e{};
    if (index < 0 || MeasEntryRead(db.get(), index, &e) != 0) return "no entry for " + a[0];
    char text[32] = "";
    DEC_ToText(&e.values[stat], text, int16_t(sizeof text));
    return a[2] == text ? "" : "statistic " + a[1] + " is stored as " + text;
}

const ScenarioVerbs kVerbs{
    {"measdigits", false, MeasDigits},
};

}  // namespace
