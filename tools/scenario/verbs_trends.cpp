// Scenario actions of the Trends screen: the daily values and the trend it
// shows for a day, the saved choice in the preference file's bytes, a
// picture file's PNG header, and two controls that must not overlap.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/prefs.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/trends/trendsform.h"
#include "tools/scenario/verbs.h"
#include "vrax/controls/controls.h"
#include "vrax/forms/runtime.h"

namespace {

constexpr uint32_t kDay = 86400;

std::string Shown(const TrendsValue& v) {
    if (!v) return "none";
    char t[40];
    std::snprintf(t, sizeof t, "%.6g", *v);
    return t;
}

// trendvalue|trendline <date> <value|none> [<within>]: the daily value or the
// trend the open Trends screen has for a day of its range.
std::string DayCheck(const ScriptLine& l, bool trend) {
    const char* usage = trend ? "trendline <date> <value|none> [<within>]" : "trendvalue <date> <value|none> [<within>]";
    if (l.args.size() < 2) return usage;
    const TrendsView* v = TrendsShownView();
    if (!v) return "the Trends screen is not open";
    uint32_t day = 0;
    if (!ScenarioDay(l.args[0], &day)) return usage;
    TrendsValue got;
    if (day >= v->values.first) {
        size_t i = (day - v->values.first) / kDay;
        const std::vector<TrendsValue>& series = trend ? v->trend : v->values.values;
        if (i < series.size()) got = series[i];
        else return l.args[0] + " lies after the range shown";
    } else {
        return l.args[0] + " lies before the range shown";
    }
    if (l.args[1] == "none") return got ? "the day has " + Shown(got) + ", expected none" : "";
    char* end = nullptr;
    double want = std::strtod(l.args[1].c_str(), &end);
    if (*end) return usage;
    double within = l.args.size() > 2 ? std::strtod(l.args[2].c_str(), nullptr) : 1e-9;
    if (!got || std::fabs(*got - want) > within) return "the day has " + Shown(got) + ", expected " + l.args[1];
    return "";
}

std::string TrendValue(const ScriptLine& l, bool*) { return DayCheck(l, false); }
std::string TrendLine(const ScriptLine& l, bool*) { return DayCheck(l, true); }

// trendprefs <kind> <statistic> <range> <table>: the four bytes at offset
// 1856 of the preference block, as the preference file holds them.
std::string TrendPrefs(const ScriptLine& l, bool*) {
    if (l.args.size() != 4) return "trendprefs <kind> <statistic> <range> <table>";
    std::vector<uint8_t> file;
    if (!ScenarioReadFile(ScenarioDataFolder() + "/Documents/Brisquel/Saved_Preferences_Brsq", &file))
        return "there is no preference file";
    const size_t at = kPrefsHeaderSize + 1856;
    if (file.size() < at + 8) return "the preference file is too short";
    std::string got, want;
    for (int i = 0; i < 4; ++i) {
        got += std::to_string(file[at + size_t(i)]) + " ";
        want += l.args[size_t(i)] + " ";
    }
    for (int i = 4; i < 8; ++i)
        if (file[at + size_t(i)] != 0) return "reserved byte " + std::to_string(1856 + i) + " is not 0";
    return got == want ? "" : "the bytes are " + got + "expected " + want;
}

// pngfile docs|desk|prog <name> <width> <height>: a PNG file (its signature,
// then the IHDR chunk with that width and height, 8-bit RGB).
std::string PngFile(const ScriptLine& l, bool*) {
    const char* usage = "pngfile docs|desk|prog <name> <width> <height>";
    std::string folder;
    if (l.args.size() != 4 || !ScenarioPlace(l.args[0], &folder)) return usage;
    std::vector<uint8_t> b;
    if (!ScenarioReadFile(folder + "/" + l.args[1], &b)) return "there is no file " + l.args[1];
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() < 33) return "the file is too short for a PNG";
    for (int i = 0; i < 8; ++i)
        if (b[size_t(i)] != kSignature[i]) return "the file does not start with the PNG signature";
    auto be32 = [&](size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
    };
    if (be32(8) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return "no IHDR chunk first";
    uint32_t w = be32(16), h = be32(20);
    if (std::to_string(w) != l.args[2] || std::to_string(h) != l.args[3])
        return "the picture is " + std::to_string(w) + " x " + std::to_string(h);
    if (b[24] != 8 || b[25] != 2) return "the picture is not 8-bit RGB";
    if (b.size() < 12 || b[b.size() - 8] != 'I' || b[b.size() - 7] != 'E' || b[b.size() - 6] != 'N' ||
        b[b.size() - 5] != 'D')
        return "the file does not end with IEND";
    return "";
}

// foodbad <date>: before start, a damaged food log record of that day (six
// bytes, holding only the date) after the day's other entries.
std::string FoodBad(const ScriptLine& l, bool*) {
    uint32_t day = 0;
    if (l.args.empty() || !ScenarioDay(l.args[0], &day)) return "foodbad <date>";
    return ScenarioDamagedLogRecord(kFoodHistoryDbName, "food log", day);
}

// apart <tag> <tag>: two controls of the top form show and do not overlap.
std::string Apart(const ScriptLine& l, bool*) {
    if (l.args.size() != 2) return "apart <tag> <tag>";
    Form* top = GUI_FormGetForm(0);
    if (!top) return "no form is open";
    Control* c[2] = {};
    for (int i = 0; i < 2; ++i) {
        std::string w = l.args[size_t(i)];
        w.resize(4, ' ');
        c[i] = CTL_Find(top, MakeTag(w[0], w[1], w[2], w[3]));
        if (!c[i] || !CTL_IsVisible(c[i])) return l.args[size_t(i)] + " does not show";
    }
    const Rect &a = c[0]->bounds, &b = c[1]->bounds;
    if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
        return l.args[0] + " (" + std::to_string(a.x) + " to " + std::to_string(a.x + a.w) + ") overlaps " +
               l.args[1] + " (" + std::to_string(b.x) + " to " + std::to_string(b.x + b.w) + ")";
    return "";
}

const ScenarioVerbs kTrendsVerbs{
    {"apart", false, Apart},
    {"foodbad", true, FoodBad},
    {"trendvalue", false, TrendValue},
    {"trendline", false, TrendLine},
    {"trendprefs", false, TrendPrefs},
    {"pngfile", false, PngFile},
};

}  // namespace
