// Script actions for the Nutrients form: the rows it shows and how they
// stand, taps on rows and arrows, the personal targets database and the
// nutrient preferences.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/globals.h"
#include "app/core/prefs.h"
#include "app/nutrients/nutrientsform.h"
#include "app/records/dbfile.h"
#include "app/records/decimal_use.h"
#include "app/records/targets.h"
#include "host/host_display.h"
#include "tools/scenario/verbs.h"
#include "vrax/forms/runtime.h"
#include "vrax/pdb/pdb.h"

namespace {

const NutrientsShownRow* Shown(const std::string& word, std::string* error) {
    NutrientsFormState* st = NutrientsGetState();
    int stat = std::atoi(word.c_str());
    if (!st || GUI_FormGetTopTag() != TAG("nutr")) {
        *error = "the Nutrients form is not on top";
        return nullptr;
    }
    for (const NutrientsShownRow& r : st->shown)
        if (r.stat == stat) return &r;
    *error = "no row for statistic " + word;
    return nullptr;
}

// nutrow <stat> "amount" "target" "percent" ["note"]: the texts of a row.
std::string NutRow(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 4) return "nutrow <stat> \"amount\" \"target\" \"percent\" [\"note\"]";
    std::string error;
    const NutrientsShownRow* r = Shown(a[0], &error);
    if (!r) return error;
    std::string have = r->amount + " | " + r->target + " | " + r->percent + (a.size() > 4 ? " | " + r->note : "");
    std::string want = a[1] + " | " + a[2] + " | " + a[3] + (a.size() > 4 ? " | " + a[4] : "");
    return have == want ? "" : "the row reads \"" + have + "\"";
}

const char* StatusWord(NutrientStatus s) {
    switch (s) {
    case NutrientStatus::below: return "below";
    case NutrientStatus::met: return "met";
    case NutrientStatus::above: return "above";
    case NutrientStatus::unknown: return "unknown";
    case NutrientStatus::noEntries: return "noentries";
    default: return "notarget";
    }
}

// nutstatus <stat> below|met|above|unknown|noentries|notarget: how a row stands (its bar's colour).
std::string NutStatus(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "nutstatus <stat> <status>";
    std::string error;
    const NutrientsShownRow* r = Shown(l.args[0], &error);
    if (!r) return error;
    return l.args[1] == StatusWord(r->status) ? "" : std::string("the row is ") + StatusWord(r->status);
}

// nuttaprow <stat>: taps a shown row.
std::string NutTapRow(const ScriptLine& l, bool* posted) {
    if (l.args.empty()) return "nuttaprow <stat>";
    int16_t x = 0, y = 0;
    if (!NutrientsRowPoint(GUI_FormGetForm(0), int16_t(std::atoi(l.args[0].c_str())), &x, &y)) return "the row is not shown";
    ScenarioTap(x, y);
    *posted = true;
    return "";
}

// nuttaparrow down|up: taps the list's scroll arrow.
std::string NutTapArrow(const ScriptLine& l, bool* posted) {
    if (l.args.empty()) return "nuttaparrow down|up";
    int16_t x = 0, y = 0;
    if (!NutrientsArrowPoint(GUI_FormGetForm(0), l.args[0] == "down", &x, &y)) return "the arrow is not shown";
    ScenarioTap(x, y);
    *posted = true;
    return "";
}

// nuttoprow <stat>: checks that the list shows that statistic's row first.
std::string NutTopRow(const ScriptLine& l, bool*) {
    if (l.args.empty()) return "nuttoprow <stat>";
    NutrientsFormState* st = NutrientsGetState();
    if (!st || GUI_FormGetTopTag() != TAG("nutr")) return "the Nutrients form is not on top";
    if (st->firstRow < 0 || size_t(st->firstRow) >= st->shown.size()) return "the list shows no rows";
    int16_t have = st->shown[size_t(st->firstRow)].stat;
    return have == std::atoi(l.args[0].c_str()) ? "" : "the first row shown is statistic " + std::to_string(have);
}

// nutbar <stat> RRGGBB|none: the colour just inside the left end of a
// row's bar (none: no bar, the list's white).
std::string NutBar(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "nutbar <stat> RRGGBB|none";
    int16_t x = 0, y = 0;
    if (!NutrientsBarPoint(GUI_FormGetForm(0), int16_t(std::atoi(l.args[0].c_str())), &x, &y)) return "the row is not shown";
    int w = 0, h = 0, stride = 0;
    const uint32_t* px = HOST_DisplayPixels(&w, &h, &stride);
    if (!px || x < 0 || y < 0 || x >= w || y >= h) return "the point lies outside the window";
    uint32_t got = px[size_t(y) * size_t(stride) + size_t(x)] & 0xFFFFFF;
    std::string want = l.args[1] == "none" ? "FFFFFF" : l.args[1];
    char have[8];
    std::snprintf(have, sizeof have, "%06X", unsigned(got));
    return want == have ? "" : std::string("the bar's colour is ") + have;
}

// nuttarget <stat> <value|none>: the personal target stored for a statistic.
std::string NutTarget(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "nuttarget <stat> <value|none>";
    NutrientTargetSet set;
    NutrientTargetsLoad(&set);
    int stat = std::atoi(l.args[0].c_str());
    if (stat < 0 || stat >= kNutrientTargetStats) return "statistic 0-34";
    std::string have = "none";
    if (set.set[stat]) {
        char t[32] = "";
        DEC_ToShortText(&set.target[stat], t, int16_t(sizeof t));
        have = t;
    }
    return have == l.args[1] ? "" : "the stored target is " + have;
}

// nuttargets <stat>=<value> ... [short] [badstat]: before start, the targets
// database with those records, then a record too short and one of a
// statistic beyond the table when asked.
std::string NutTargets(const ScriptLine& l, bool*) {
    DietDb db(kNutrientTargetsDbName, kDietModeReadWrite);
    if (!db || DietDbSetHeader(db.get(), kDietLogType) != 0) return "cannot create the targets database";
    for (const std::string& w : l.args) {
        uint8_t rec[kNutrientTargetSize] = {};
        uint32_t size = kNutrientTargetSize;
        if (w == "short") {
            size = 3;
            rec[1] = 8;
        } else if (w == "badstat") {
            NutrientTarget t{300, 0, DietDecimal(5)};
            NutrientTargetPack(t, rec, sizeof rec);
        } else {
            size_t eq = w.find('=');
            Decimal v;
            if (eq == std::string::npos || !ScenarioNumber(w.substr(eq + 1), &v)) return "nuttargets <stat>=<value> ...";
            NutrientTarget t{int16_t(std::atoi(w.substr(0, eq).c_str())), 0, v};
            NutrientTargetPack(t, rec, sizeof rec);
        }
        if (DB_InsertRecordData(db.get(), DietDbCount(db.get()), size, rec, size) != 0) return "cannot insert a record";
    }
    return "";
}

uint8_t* PrefByte(const std::string& name) {
    SavedPrefs& p = App().prefs;
    if (name == "lifeStage") return &p.lifeStage;
    if (name == "period") return &p.nutrientPeriod;
    if (name == "reportPercents") return &p.reportPercents;
    return nullptr;
}

// nutpref lifeStage|period|reportPercents <n>: before start, a saved nutrient preference.
std::string NutPref(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "nutpref <name> <n>";
    uint8_t* b = PrefByte(l.args[0]);
    if (!b) return "unknown preference " + l.args[0];
    *b = uint8_t(std::atoi(l.args[1].c_str()));
    PrefsSave(App().prefs, kPrefsVersion);
    return "";
}

// nutprefis <name> <n>: checks a nutrient preference of the running program.
std::string NutPrefIs(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "nutprefis <name> <n>";
    uint8_t* b = PrefByte(l.args[0]);
    if (!b) return "unknown preference " + l.args[0];
    return std::to_string(*b) == l.args[1] ? "" : "the preference is " + std::to_string(*b);
}

const ScenarioVerbs kNutrientVerbs{
    {"nutrow", false, NutRow},
    {"nutstatus", false, NutStatus},
    {"nutbar", false, NutBar},
    {"nuttaprow", false, NutTapRow},
    {"nuttaparrow", false, NutTapArrow},
    {"nuttoprow", false, NutTopRow},
    {"nuttarget", false, NutTarget},
    {"nuttargets", true, NutTargets},
    {"nutpref", true, NutPref},
    {"nutprefis", false, NutPrefIs},
};

}  // namespace
