/*
 * Runs the screen that charts one logged statistic over a chosen range, with its trend, averages
 * and an estimated energy balance, and saves the chart as a picture or the averages as a table.
 * The choices live in the preferences; a change there leads to Refresh, which has MakeView build a
 * complete view from cached log tables and then shows the figures and the chart. The table form,
 * the picture and the CSV file work from that same view, so they agree with the screen. The shared
 * state is a module record that must be registered before the form runs and is released after it
 * closes. Reading gives way to waiting input, and the idle tick picks the work up again.
 */
#include "app/trends/trendsform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/core/globals.h"
#include "app/core/listdraw.h"
#include "app/interchange/commands.h"
#include "app/interchange/csvexport.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "vrax/chart/chart.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/dialogs/getfile.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/runtime.h"
#include "vrax/input/input.h"
#include "vrax/support/dates.h"
#include "vrax/support/modules.h"
#include "vrax/support/strings.h"
#include "vrax/text/text.h"

namespace {

constexpr uint32_t kDay = kSecondsPerDay;
constexpr uint16_t kTrendsModuleId = 0x0290;   // the screen's working records
constexpr int16_t kWeightStat = 0, kCaloriesStat = 0;
// Lengths count both end days. The fourth range, everything, has no length here, so code that
// indexes this array must first check for a range below 3.
constexpr int32_t kRangeDays[3] = {91, 182, 365};
constexpr Tag kRangeTags[kTrendsRanges] = {TAG("rg3m"), TAG("rg6m"), TAG("rg1y"), TAG("rgAl")};
constexpr uint32_t kPointColor = 0x3366CC, kTrendColor = 0xCC3300, kGoalColor = 0x009933;
constexpr uint32_t kPlotColor = 0xFFFFFF, kAreaColor = 0xE8EEF2;

// The tables read last, one per log kind, kept while the screen is open so
// that choosing another statistic of the same log, or a shorter range, reads
// nothing again.
struct TrendsCache {
    TrendsTable tables[3];
    // These are the bounds asked for, not the table's own first day: a from of 0 marks a table of
    // the whole log, which can serve a shorter range with the same end.
    uint32_t from[3] = {}, to[3] = {};
    bool loaded[3] = {};
};

// The record exists only between MOD_Register and MOD_Unregister in TrendsOpen; the handlers fetch
// it through State() and do nothing when it is null.
struct TrendsScreen {
    TrendsCache cache;
    TrendsView view;
    std::vector<int16_t> statOfRow;   // the statistic index of each row of stal
    bool pending = false;             // the choice changed while input was waiting; shown at the next idle tick
};

TrendsScreen* State() { return MOD_Get<TrendsScreen>(kTrendsModuleId); }

// The table of a kind covering from..to (from 0: everything), read once;
// null when `stop` ended the reading (nothing is kept then).
const TrendsTable* Table(TrendsCache* cache, TrendsCache* local, int16_t kind, uint32_t from, uint32_t to,
                         const TrendsStop& stop) {
    // Without a screen cache the caller's local one is filled, so the pointer returned lives only
    // as long as that cache. Reading another kind goes to another slot and leaves this table in
    // place.
    TrendsCache& c = cache ? *cache : *local;
    const int k = std::clamp<int>(kind, 0, 2);
    // A kept table serves when it ends on the same day and starts no later: a year's table answers
    // a three-month request, but not the reverse. After midnight the end day differs, so the log
    // is read again.
    bool hit = c.loaded[k] && c.to[k] == to && (from == 0 ? c.from[k] == 0 : c.from[k] == 0 || c.from[k] <= from);
    if (!hit) {
        TrendsTable t;
        bool ok = kind == kTrendsFood ? TrendsReadFoodDays(from, to, &t, stop)
                  : kind == kTrendsActi ? TrendsReadActiDays(from, to, &t, stop)
                                        : TrendsReadMeasDays(from, to, &t, stop);
        // Leave before anything is stored: an incomplete table marked as loaded would later be
        // taken for the whole range.
        if (t.stopped) return nullptr;
        // A log that cannot be read is kept as a table of no days. Its first day is still set,
        // because MakeView takes it as the start of the range when everything was asked for.
        if (!ok) {
            t = TrendsTable{};
            t.kind = kind;
            t.first = from ? from : to;
        }
        c.tables[k] = std::move(t);
        c.from[k] = from;
        c.to[k] = to;
        c.loaded[k] = true;
    }
    return &c.tables[k];
}

// The days from..to of one statistic of a table (gaps outside the table).
TrendsDays Slice(const TrendsTable& t, int16_t stat, uint32_t from, uint32_t to) {
    TrendsDays all = t.Column(stat);
    TrendsDays out;
    out.first = from;
    if (to < from) return out;
    // Both end days count, so from equal to to gives one value.
    out.values.resize(size_t((to - from) / kDay) + 1);
    for (size_t i = 0; i < out.values.size(); ++i) {
        uint32_t day = from + uint32_t(i) * kDay;
        // The table may start later than the slice. Without this test the unsigned subtraction
        // below would wrap round to a huge index.
        if (day < all.first) continue;
        size_t at = (day - all.first) / kDay;
        if (at < all.values.size()) out.values[i] = all.values[at];
    }
    return out;
}

// strnlen stops at the end of the field, so a name that fills its array without a terminating zero
// is still read within bounds.
std::string Bounded(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Fills two parallel lists, leaving out statistics without a name. A row number is therefore not a
// statistic number: if statistics 0, 1 and 3 are named, row 2 stands for statistic 3. Callers must
// go through `stats` to translate.
void StatNames(int16_t kind, std::vector<std::string>* names, std::vector<int16_t>* stats) {
    const AppGlobals& g = App();
    names->clear();
    stats->clear();
    if (kind == kTrendsMeas) {
        for (int16_t s = 0; s < kMeasStats; ++s)
            if (g.prefs.measNames[s][0]) {
                names->push_back(Bounded(g.prefs.measNames[s], sizeof g.prefs.measNames[s]));
                stats->push_back(s);
            }
    } else if (kind == kTrendsFood) {
        for (int16_t s = 0; s < kNutrientRows && s < kFoodStats; ++s)
            if (g.nutrients[s].name[0]) {
                names->push_back(Bounded(g.nutrients[s].name, sizeof g.nutrients[s].name));
                stats->push_back(s);
            }
    } else {
        for (int16_t s = 0; s < kActiStats; ++s)
            if (g.actiStatNames[s][0]) {
                names->push_back(Bounded(g.actiStatNames[s], sizeof g.actiStatNames[s]));
                stats->push_back(s);
            }
    }
}

std::string UnitOf(int16_t kind, int16_t stat) {
    const AppGlobals& g = App();
    if (kind == kTrendsMeas && stat >= 0 && stat < kMeasStats)
        return Bounded(g.prefs.measUnits[stat], sizeof g.prefs.measUnits[stat]);
    if (kind == kTrendsFood && stat >= 0 && stat < kNutrientRows)
        return Bounded(g.nutrients[stat].unit, sizeof g.nutrients[stat].unit);
    if (kind == kTrendsActi && stat >= 0 && stat < kActiStats) {
        // Exercise statistics are looked up by name: first for a unit in brackets at the end, then
        // for a nutrient of exactly the same name, whose unit is borrowed.
        const std::string name = Bounded(g.actiStatNames[stat], sizeof g.actiStatNames[stat]);
        if (std::string unit = TrendsUnitInName(name); !unit.empty()) return unit;
        // A statistic the food log also counts ("Calories") has its unit.
        for (int16_t n = 0; n < kNutrientRows; ++n)
            if (name == Bounded(g.nutrients[n].name, sizeof g.nutrients[n].name))
                return Bounded(g.nutrients[n].unit, sizeof g.nutrients[n].unit);
    }
    return "";
}

// The statistic's name with its unit, unless the name carries it already.
std::string Title(const TrendsView& v) {
    // "Weight" with unit "kg" becomes "Weight (kg)", while "Time (min)" with unit "min" stays as
    // it is.
    if (v.unit.empty() || TrendsUnitInName(v.name) == v.unit) return v.name;
    return v.name + " (" + v.unit + ")";
}

std::string NameOf(int16_t kind, int16_t stat) {
    std::vector<std::string> names;
    std::vector<int16_t> stats;
    StatNames(kind, &names, &stats);
    for (size_t i = 0; i < stats.size(); ++i)
        if (stats[i] == stat) return names[i];
    return "";
}

// Decimals a figure of this statistic shows.
int Decimals(const TrendsView& v, double x) {
    // Measurements keep one decimal at any size; totals drop it from 100 upwards, so 99.5 keeps
    // its decimal and 1850.4 shows as 1850.
    if (v.kind == kTrendsMeas) return 1;
    return std::fabs(x) >= 100 ? 0 : 1;
}

std::string DateText(uint32_t day) {
    uint16_t month = 1, d = 1, year = 1904;
    TIM_SecondsToDate(day, nullptr, &month, &d, &year, nullptr, nullptr, nullptr);
    char text[24] = "";
    TIM_FormatDate(text, month, d, year, false);
    return text;
}

}  // namespace

// Takes the text between the last opening bracket and a closing bracket that ends the name: in
// "Time (min)" the bracket is at 5 and the length is 10, so 10 - 5 - 2 = 3 characters, "min".
// Empty brackets and text containing a digit do not count as a unit.
std::string TrendsUnitInName(const std::string& name) {
    if (name.size() < 3 || name.back() != ')') return "";
    const size_t open = name.rfind('(');
    if (open == std::string::npos) return "";
    std::string unit = name.substr(open + 1, name.size() - open - 2);
    if (unit.empty() || unit.find_first_of("0123456789") != std::string::npos) return "";
    // Words that say which value of the exercise it is ("HR (avg)"), not what
    // it is counted in ("Time (min)").
    for (const char* which : {"avg", "average", "mean", "max", "maximum", "peak", "total"})
        if (unit == which) return "";
    return unit;
}

std::string TrendsNumberText(double v, int decimals, const std::string& unit) {
    char text[64];
    // A value that is not finite prints as zero, and the clamp keeps the longest number (a sign,
    // 13 digits, a point and 4 decimals) well inside the buffer.
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, -1e12, 1e12);
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 4), v);
    // Rounding can leave a minus sign on a zero: -0.04 with one decimal prints as "-0.0". The move
    // copies the rest of the text and its terminator one place left.
    if (std::strcmp(text, "-0") == 0 || std::strcmp(text, "-0.0") == 0 || std::strcmp(text, "-0.00") == 0)
        std::memmove(text, text + 1, std::strlen(text));
    std::string s = text;
    if (!unit.empty()) s += " " + unit;
    return s;
}

void TrendsRangeDays(int16_t range, uint32_t today, uint32_t* from, uint32_t* to) {
    *to = DietMidnight(today);
    // One day less than the length, since today counts too: 91 days reach back 90. The range
    // without a length gives 0, which the log readers take as "from the first entry".
    const uint32_t back = range >= 0 && range < 3 ? uint32_t(kRangeDays[range] - 1) * kDay : 0;
    // The first days of the calendar cannot reach back a whole range: they show everything.
    *from = back && *to > back ? *to - back : 0;
}

namespace {

// False when `stop` ended a reading; *view is then unchanged.
bool MakeView(TrendsCache* cache, int16_t kind, int16_t stat, int16_t range, uint32_t today, TrendsView* view,
              const TrendsStop& stop) {
    // Stands in when no screen cache is given. Both table requests below share it, so measurements
    // already read for another body statistic are not read twice for the weight.
    TrendsCache local;
    // The view is built aside and moved into place at the end, so an interrupted reading leaves
    // the old one whole. A table finished before the interruption stays in the screen's cache, and
    // the next attempt starts from there.
    TrendsView made;
    TrendsView& v = made;
    v.kind = std::clamp<int16_t>(kind, 0, 2);
    v.stat = stat;
    v.range = std::clamp<int16_t>(range, 0, kTrendsRanges - 1);
    TrendsRangeDays(v.range, today, &v.from, &v.to);
    const TrendsTable* table = Table(cache, &local, v.kind, v.from, v.to, stop);
    if (!table) return false;
    const TrendsTable& t = *table;
    // Replace the "everything" mark by the table's real first day; otherwise the slice, the title
    // and the time axis would start in 1904.
    if (v.from == 0) v.from = t.first;
    v.damaged = t.damaged;
    v.values = Slice(t, stat, v.from, v.to);
    v.name = NameOf(v.kind, stat);
    v.unit = UnitOf(v.kind, stat);
    if (v.kind == kTrendsMeas) {
        // Only measurements are screened. The indexes are worked out before the first value is
        // cleared, and clearing must come before the smoothing, or one mistyped weight would pull
        // the trend for many days.
        for (int i : TrendsOutliers(v.values.values)) {
            if (v.leftOut++ == 0) {
                v.firstLeftOut = *v.values.values[size_t(i)];
                v.firstLeftOutDay = v.values.first + uint32_t(i) * kDay;
            }
            v.values.values[size_t(i)].reset();
        }
        v.trend = TrendsSmoothed(v.values.values);
    } else {
        v.trend = TrendsMovingAverage(v.values.values);
    }
    const int n = int(v.values.values.size());
    // The last day with a value, not the last day with a trend: both kinds of trend can run on
    // through later gaps, and the latest figure should belong to a logged day.
    const int last = TrendsLastIndex(v.values.values);
    if (last >= 0) {
        v.latest = v.trend[size_t(last)];
        v.rate = TrendsRatePerWeek(v.trend, last);
    }
    // These windows end on the last day of the range, not on the last logged day, so after a week
    // without entries the 7-day mean is empty. Ranges shorter than the window are clamped by
    // TrendsMean.
    v.mean7 = TrendsMean(v.values.values, n - 7, n - 1);
    v.mean30 = TrendsMean(v.values.values, n - 30, n - 1);
    // Counts the days with a value in the same two windows, so the number shown beside a mean is
    // the number it was divided by. With n = 91, indexes 61 to 90 count for 30 days and 84 to 90
    // for 7.
    for (int i = std::max(n - 30, 0); i < n; ++i)
        if (v.values.values[size_t(i)]) {
            ++v.days30;
            if (i >= n - 7) ++v.days7;
        }
    v.goal = TrendsGoal(v.kind, stat);

    // Energy balance: the weight trend's rate over its last four weeks, and
    // the calories eaten on the logged days of those weeks.
    TrendsDays weight;
    std::vector<TrendsValue> weightTrend;
    // When the weight itself is shown, its cleaned values and trend are reused; otherwise the
    // weight goes through the same clearing and smoothing, so the balance does not depend on how
    // the weight was reached.
    if (v.kind == kTrendsMeas && stat == kWeightStat) {
        weight = v.values;
        weightTrend = v.trend;
    } else {
        const TrendsTable* meas = Table(cache, &local, kTrendsMeas, v.from, v.to, stop);
        if (!meas) return false;
        weight = Slice(*meas, kWeightStat, v.from, v.to);
        for (int i : TrendsOutliers(weight.values)) weight.values[size_t(i)].reset();
        weightTrend = TrendsSmoothed(weight.values);
    }
    const int lastWeight = TrendsLastIndex(weight.values);
    // Without a weight in the range the index is -1, which gives no rate, and the balance stays
    // empty.
    TrendsValue weightRate = TrendsRatePerWeek(weightTrend, lastWeight);
    if (weightRate) {
        // The calorie window is tied to the last weighing, not to today: it ends that day and
        // starts 27 days before, 28 days in all, so intake and weight change describe the same
        // weeks.
        const uint32_t end = weight.first + uint32_t(lastWeight) * kDay;
        const uint32_t start = end - uint32_t(kTrendsRateDays - 1) * kDay;
        TrendsDays calories;
        if (v.kind == kTrendsFood && stat == kCaloriesStat) {
            calories = Slice(t, kCaloriesStat, start, end);
        } else {
            TrendsTable food;
            // A cached food table is used only if it covers the whole window. Otherwise just these
            // 28 days are read, and they are not put in the cache, where they could displace a
            // longer table.
            if (cache && cache->loaded[kTrendsFood] && cache->tables[kTrendsFood].first <= start &&
                cache->to[kTrendsFood] >= end)
                calories = Slice(cache->tables[kTrendsFood], kCaloriesStat, start, end);
            else if (TrendsReadFoodDays(start, end, &food, stop))
                calories = Slice(food, kCaloriesStat, start, end);
            // Still false when no reading took place, so this only catches a calorie reading cut
            // short by input.
            if (food.stopped) return false;
        }
        v.intake = TrendsMean(calories.values, 0, int(calories.values.size()) - 1);
        // Without logged calories there is no balance either, even if the weight has a rate. As an
        // example, -0.5 kilograms a week gives -0.5 * 7700 / 7 = -550 kcal a day.
        if (v.intake) {
            const double perUnit = App().prefs.weightUnit ? kTrendsKcalPerKilogram : kTrendsKcalPerPound;
            v.balance = TrendsDailyBalance(*weightRate, perUnit);
        }
    }
    *view = std::move(made);
    return true;
}

// ---- drawing ----

struct ChartContext {
    // Lets the callback turn a point number into its day, since gap days are not handed to the
    // engine. It points at a local of TrendsDrawChart and must stay unchanged until drawing ends.
    const std::vector<uint32_t>* trendDates;
};

// Pixels of the design (at 100 %) at the display scale.
int16_t Px(int n) { return GFX_DisplayPixels(n); }

// A segment of a series as thick as the display scale's line weight (the
// engine draws slanted segments one pixel wide): copies one below the other.
void ThickSegment(Surface* s, const intptr_t* v) {
    const int16_t lw = GFX_LineWeight();
    const int16_t x1 = int16_t(v[0]), y1 = int16_t(v[1]), x2 = int16_t(v[2]), y2 = int16_t(v[3]);
    if (x1 == x2 || y1 == y2) {
        GFX_DrawLine(s, nullptr, x1, y1, x2, y2, int32_t(v[4]));   // already as thick as a line
        return;
    }
    // The copies are centred on the line: a weight of 3 gives offsets -1, 0 and 1.
    for (int16_t k = 0; k < lw; ++k)
        GFX_DrawLine(s, nullptr, x1, int16_t(y1 + k - lw / 2), x2, int16_t(y2 + k - lw / 2), int32_t(v[4]));
}

// Series 0 is the daily values, 1 the trend and 2 the goal, in the order TrendsDrawChart lists
// them. Returning 1 means the callback has dealt with the element, by drawing it or by leaving it
// out; 0 leaves it to the engine.
int32_t TrendsChartCallback(Surface* s, const Rect*, void* context, const Rect*, int16_t event, int16_t series,
                      int16_t point, Surface*, intptr_t, const intptr_t* v) {
    const auto* c = static_cast<const ChartContext*>(context);
    switch (event) {
    case chtevent::segment:
        if (series == 0) return 1;   // the daily values are points only
        // The 7-day average has gaps where a week holds no value.
        if (series == 1 && point > 0 && size_t(point) < c->trendDates->size() &&
            (*c->trendDates)[size_t(point)] - (*c->trendDates)[size_t(point) - 1] > kDay)
            return 1;
        if (GFX_LineWeight() > 1) {
            ThickSegment(s, v);
            return 1;
        }
        return 0;
    case chtevent::marker:
        if (series == 0) {
            // A dot of 3 design pixels in the middle of the engine's marker box.
            const int16_t side = Px(3);
            GFX_FillRect(s, nullptr, int16_t(v[0] + v[2] / 2 - side / 2), int16_t(v[1] + v[3] / 2 - side / 2), side,
                         side, int32_t(kPointColor), 0);
            return 1;
        }
        // The trend and the goal are lines without markers.
        return 1;
    case chtevent::point: return 1;
    case chtevent::xTick:
    case chtevent::xLabel: return 1;   // the time axis is labelled afterwards (TimeAxis)
    default: return 0;
    }
}

// Sets its own font and colour, so callers need not prepare the state. The text flags are put back
// to 0 because the same state is used for later drawing.
void Text(Surface* s, DrawState* st, int16_t font, const std::string& text, int16_t x, int16_t y, uint32_t color) {
    GFX_SetFontId(st, uint32_t(font));
    GFX_SetForeColor(st, color);
    GFX_SetTextFlags(st, txtflag::transparent);
    TXT_DrawText(s, st, text.c_str(), int16_t(text.size()), x, y);
    GFX_SetTextFlags(st, 0);
}

// Leaves the measured font set in the state, so code that measures directly afterwards works with
// this font.
int16_t Width(DrawState* st, int16_t font, const std::string& text) {
    GFX_SetFontId(st, uint32_t(font));
    return TXT_GetWidth(st, text.c_str(), int16_t(text.size()));
}

// Ticks of the time axis: every day for up to three weeks, the first day of
// each week for a range of up to four months, of each month up to two years, of each year beyond.
struct AxisTick {
    uint32_t day;
    std::string label;
};

std::vector<AxisTick> AxisTicks(uint32_t from, uint32_t to, int firstDayOfWeek) {
    std::vector<AxisTick> ticks;
    const uint32_t span = (to - from) / kDay;
    // Goes through the range day by day and keeps the days that deserve a tick. The 91-day range
    // has a span of 90 and gets weekly ticks, while the 182- and 365-day ranges get monthly ones.
    // The limit bounds the list.
    for (uint32_t day = from; day <= to && ticks.size() < 2000; day += kDay) {
        uint16_t month = 1, d = 1, year = 1904;
        TIM_SecondsToDate(day, nullptr, &month, &d, &year, nullptr, nullptr, nullptr);
        const char* name = TIM_MonthName(month, true);
        if (span <= 21) {
            ticks.push_back({day, std::string(name) + " " + std::to_string(d)});
        } else if (span <= 122) {
            // The double remainder brings the preference into 0 to 6 even if it is negative.
            if (TrendsWeekday(day) == ((firstDayOfWeek % 7) + 7) % 7)
                ticks.push_back({day, std::string(name) + " " + std::to_string(d)});
        } else if (span <= 731) {
            // January carries the year in place of its name, which TimeAxis relies on to find the
            // labels that name a year.
            if (d == 1) ticks.push_back({day, month == 1 ? std::to_string(year) : std::string(name)});
        } else if (d == 1 && month == 1) {
            ticks.push_back({day, std::to_string(year)});
        }
    }
    return ticks;
}

// Ticks and labels of weeks, months or years under the plot, in place of the
// engine's date labels (which leave out the year; the callback takes them).
void TimeAxis(Surface* s, const Rect& chart, const Rect& plot, const Decimal& minX, const Decimal& rangeX,
              uint32_t from, uint32_t to) {
    DrawState st;
    GFX_DrawStateInit(&st);
    const int16_t bottom = int16_t(plot.y + plot.h);
    const double x0 = DietToDouble(minX), range = DietToDouble(rangeX);
    // The range divides the tick positions below, and a plot one pixel wide has no room for ticks.
    if (range <= 0 || plot.w <= 1) return;
    std::vector<AxisTick> ticks = AxisTicks(from, to, App().prefs.firstDayOfWeek);
    std::vector<int> xs;
    int widest = 1, gap = plot.w;
    GFX_SetFontId(&st, 0);
    for (size_t i = 0; i < ticks.size(); ++i) {
        // The axis runs in minutes while days are in seconds, hence the division by 60. The result
        // maps the engine's axis range onto the plot's first to last pixel column.
        xs.push_back(plot.x + int(std::lround((ticks[i].day / 60.0 - x0) * (plot.w - 1) / range)));
        widest = std::max<int>(widest, TXT_GetWidth(&st, ticks[i].label.c_str(), int16_t(ticks[i].label.size())));
        // The smallest distance between neighbouring ticks decides how many labels fit; at least
        // 1, because it is a divisor below.
        if (i > 0) gap = std::min(gap, std::max(xs[i] - xs[i - 1], 1));
    }
    // Rounds up to the number of ticks one label needs: a widest label of 30, a space of 8 and a
    // gap of 14 give (30 + 8 + 13) / 14 = 3, so every third tick is labelled.
    const size_t every = size_t(std::max((widest + Px(8) + gap - 1) / gap, 1));
    // When labels are left out, the ones that name a year are kept.
    size_t offset = 0;
    // Year labels are recognised by their leading digit; month names start with a letter. If the
    // first year is tick 4 and every third is labelled, the offset is 1 and ticks 1, 4 and 7 get
    // labels.
    for (size_t i = 0; i < ticks.size(); ++i)
        if (ticks[i].label[0] >= '0' && ticks[i].label[0] <= '9') {
            offset = i % every;
            break;
        }
    for (size_t i = 0; i < ticks.size(); ++i) {
        // The axis may start or end inside the range, so a tick can fall outside the plot.
        if (xs[i] < plot.x || xs[i] >= plot.x + plot.w) continue;
        const bool labelled = i % every == offset;
        GFX_DrawLine(s, &st, int16_t(xs[i]), bottom, int16_t(xs[i]), int16_t(bottom + (labelled ? Px(3) : Px(1))),
                     0x000000);
        if (!labelled) continue;
        int16_t w = TXT_GetWidth(&st, ticks[i].label.c_str(), int16_t(ticks[i].label.size()));
        // Centred under the tick, but pushed inwards at the chart's edges so that the first and
        // last labels are not cut.
        int16_t x = int16_t(std::clamp<int>(xs[i] - w / 2, chart.x + Px(1), chart.x + chart.w - w - Px(1)));
        Text(s, &st, 0, ticks[i].label, x, int16_t(bottom + Px(3)), 0x000000);
    }
}

Decimal ToDecimal(double v) {
    Decimal d;
    d.negative = v < 0 ? 1 : 0;
    double a = std::fabs(v);
    if (!std::isfinite(a)) a = 0;
    // Below 20 million the value keeps two decimals (86.18 becomes 8618 with exponent -2). Larger
    // values are stored as whole numbers, so that the magnitude fits its 32 bits.
    if (a * 100 < 2e9) {
        d.magnitude = uint32_t(std::llround(a * 100));
        d.exponent = -2;
    } else {
        d.magnitude = uint32_t(std::min(std::llround(a), 2000000000LL));
        d.exponent = 0;
    }
    // A tiny negative value can round to nothing, and a zero must not keep the sign.
    if (d.magnitude == 0) d.negative = 0;
    return d;
}

}  // namespace

// The pointer leads into the screen's own record: it is null while the screen is closed and must
// not be kept beyond its closing.
const TrendsView* TrendsShownView() {
    TrendsScreen* screen = State();
    return screen ? &screen->view : nullptr;
}

// Paints into the given rectangle of any surface, which is why the window and the saved picture
// can share it. The key takes the bottom line, the chart what is left above, and the frame comes
// last so that nothing covers it.
void TrendsDrawChart(Surface* s, const Rect& r, const TrendsView& view) {
    DrawState st;
    GFX_DrawStateInit(&st);
    GFX_FillRect(s, &st, r.x, r.y, r.w, r.h, int32_t(kAreaColor), 0);
    const int16_t f0 = FNT_LineHeight(0);
    // The key: what the marks are.
    int16_t keyY = int16_t(r.y + r.h - f0 - Px(2));
    int16_t x = int16_t(r.x + Px(6));
    GFX_FillRect(s, &st, x, int16_t(keyY + f0 / 2 - Px(1)), Px(3), Px(3), int32_t(kPointColor), 0);
    x = int16_t(x + Px(6));
    const std::string dayText = view.kind == kTrendsMeas ? "Daily values" : "Daily totals";
    Text(s, &st, 0, dayText, x, keyY, 0x000000);
    x = int16_t(x + Width(&st, 0, dayText) + Px(12));
    GFX_FillRect(s, &st, x, int16_t(keyY + f0 / 2), Px(12), Px(2), int32_t(kTrendColor), 0);
    x = int16_t(x + Px(16));
    const std::string trendText = view.kind == kTrendsMeas ? "Trend (smoothed)" : "7-day average";
    Text(s, &st, 0, trendText, x, keyY, 0x000000);
    x = int16_t(x + Width(&st, 0, trendText) + Px(12));
    if (view.goal) {
        GFX_FillRect(s, &st, x, int16_t(keyY + f0 / 2), Px(12), GFX_LineWeight(), int32_t(kGoalColor), 0);
        Text(s, &st, 0, "Goal", int16_t(x + Px(16)), keyY, 0x000000);
    }
    // The height kept back for the key, one text line and 4 design pixels, must match the room the
    // key was given above.
    Rect chart{r.x, r.y, r.w, int16_t(r.h - f0 - Px(4))};

    std::vector<uint32_t> pointDates, trendDates;
    std::vector<Decimal> points, trend;
    // Days without a value are left out of the lists altogether, so dates and values stay in step
    // by position but a position no longer tells the day. The callback therefore compares dates to
    // find gaps.
    for (size_t i = 0; i < view.values.values.size(); ++i) {
        const uint32_t day = view.values.first + uint32_t(i) * kDay;
        if (view.values.values[i]) {
            pointDates.push_back(day);
            points.push_back(ToDecimal(*view.values.values[i]));
        }
        if (i < view.trend.size() && view.trend[i]) {
            trendDates.push_back(day);
            trend.push_back(ToDecimal(*view.trend[i]));
        }
    }
    // With no points the engine is not called; an empty plot with a message is drawn instead,
    // framed like a chart.
    if (points.empty()) {
        const int16_t lw = GFX_LineWeight();
        GFX_FillRect(s, &st, int16_t(chart.x + lw), int16_t(chart.y + lw), int16_t(chart.w - 2 * lw),
                     int16_t(chart.h - 2 * lw), int32_t(kPlotColor), 0);
        std::string message = "No " + (view.name.empty() ? std::string("values") : view.name + " values") +
                              " in this range";
        int16_t w = Width(&st, 1, message);
        Text(s, &st, 1, message, int16_t(chart.x + (chart.w - w) / 2), int16_t(chart.y + (chart.h - f0) / 2),
             0x333333);
        GFX_FrameRect(s, &st, r.x, r.y, r.w, r.h, 0x90A4B0);
        return;
    }
    const size_t most = 30000;   // the engine counts points in 16 bits
    if (points.size() > most) points.resize(most), pointDates.resize(most);
    if (trend.size() > most) trend.resize(most), trendDates.resize(most);
    // The goal is drawn as a series of two equal points, at the first and the last day, which
    // makes a level line across the range.
    const uint32_t goalDates[2] = {view.from, view.to};
    const Decimal goals[2] = {ToDecimal(view.goal.value_or(0)), ToDecimal(view.goal.value_or(0))};
    ChartContext context{&trendDates};
    // Filled in by the engine through the output options below and needed afterwards to place the
    // time axis.
    Decimal minX = DEC_NoValue, rangeX = DEC_NoValue;
    Rect plot = chart;
    // A flat list in which an option is followed by its arguments. It holds raw pointers into the
    // vectors and locals above, so none of them may grow or go out of scope before CHT_DrawList
    // returns. The lower bound lies half a day before the first day, which keeps the first dot off
    // the plot's edge.
    std::vector<intptr_t> options = {
        chtopt::xDate, intptr_t(pointDates.size()), reinterpret_cast<intptr_t>(pointDates.data()),
        chtopt::yDecimal, intptr_t(points.size()), reinterpret_cast<intptr_t>(points.data()),
        chtopt::xDate, intptr_t(trendDates.size()), reinterpret_cast<intptr_t>(trendDates.data()),
        chtopt::yDecimal, intptr_t(trend.size()), reinterpret_cast<intptr_t>(trend.data()),
        chtopt::color, 0, intptr_t(kPointColor),
        chtopt::color, 1, intptr_t(kTrendColor),
        chtopt::color, 2, intptr_t(kGoalColor),
        chtopt::plotColor, intptr_t(kPlotColor), chtopt::labelAreaColor, intptr_t(kAreaColor),
        chtopt::minX, intptr_t((view.from - std::min<uint32_t>(view.from, kDay / 2)) / 60), chtopt::maxX, intptr_t(view.to / 60),
        chtopt::callback, reinterpret_cast<intptr_t>(&TrendsChartCallback),
        chtopt::context, reinterpret_cast<intptr_t>(&context),
        chtopt::xFont, 0, chtopt::yFont, 0,
        chtopt::ySuffix, reinterpret_cast<intptr_t>(" "),
        chtopt::outMinX, reinterpret_cast<intptr_t>(&minX), chtopt::outRangeX, reinterpret_cast<intptr_t>(&rangeX),
        chtopt::outPlot, reinterpret_cast<intptr_t>(&plot),
    };
    if (view.goal) {
        const intptr_t goal[] = {chtopt::xDate, 2, reinterpret_cast<intptr_t>(goalDates),
                                 chtopt::yDecimal, 2, reinterpret_cast<intptr_t>(goals)};
        // Position 12 is just behind the first two series: four options of three entries each.
        // That makes the goal series 2, matching its colour option; a change to the entries before
        // it must change this number too.
        options.insert(options.begin() + 12, std::begin(goal), std::end(goal));
    }
    // The 0 ends the list, so it has to be added after the goal's options.
    options.push_back(0);
    // The axis is placed from values the engine hands back, so it is drawn only when the chart
    // succeeded.
    if (CHT_DrawList(s, &chart, chttype::line, chtflag::markers | chtflag::noLegend, options.data()) == 0)
        TimeAxis(s, chart, plot, minX, rangeX, view.from, view.to);
    GFX_FrameRect(s, &st, r.x, r.y, r.w, r.h, 0x90A4B0);
}

Err TrendsPicturePng(const TrendsView& view, std::vector<uint8_t>* png) {
    Surface* s = nullptr;
    // If the surface cannot be made, the error is returned and `png` is untouched.
    if (Err e = GFX_SurfaceCreate(&s, int16_t(kTrendsPictureWidth), int16_t(kTrendsPictureHeight), 32, 256, false, 0))
        return e;
    DrawState st;
    GFX_DrawStateInit(&st);
    GFX_FillRect(s, &st, 0, 0, int16_t(kTrendsPictureWidth), int16_t(kTrendsPictureHeight), 0xFFFFFF, 0);
    const int16_t f1 = FNT_LineHeight(1);
    std::string title = Title(view) + ", " + DateText(view.from) + " - " + DateText(view.to);
    Text(s, &st, 1, title, 8, 6, 0x000000);
    // The chart starts below the title line and leaves 8 pixels free at the other three sides: 12
    // + f1 + (height - 20 - f1) = height - 8.
    Rect r{8, int16_t(12 + f1), int16_t(kTrendsPictureWidth - 16), int16_t(kTrendsPictureHeight - 20 - f1)};
    TrendsDrawChart(s, r, view);
    // The result is held back so that the surface is released whether or not the encoding worked.
    Err e = GFX_SurfaceEncodePng(s, nullptr, png);
    GFX_SurfaceDestroy(&s);
    return e;
}

// ---- the form ----

namespace {

void SetText(Form* f, Tag tag, const std::string& text) {
    Control* c = CTL_Find(f, tag);
    // An empty text is stored as a single blank, and the comparison below uses that blank too, so
    // an unchanged empty line is not set again.
    const char* t = text.empty() ? " " : text.c_str();
    // Setting a text can draw the control, so texts that have not changed are left alone.
    if (c && std::strcmp(CTL_GetItemText(c, 0), t) != 0) CTL_SetText(c, 0, t);
}

void FillList(Control* list, const std::vector<std::string>& items) {
    if (!list) return;
    // Rows that differ are rewritten or added first; then surplus rows are removed from the end,
    // by setting a null text, so the numbers of the remaining rows do not shift. A list of 5
    // becoming 3 loses row 4, then row 3.
    for (size_t i = 0; i < items.size(); ++i)
        if (int16_t(i) >= CTL_GetCount(list) || items[i] != CTL_GetItemText(list, int16_t(i)))
            CTL_SetText(list, int16_t(i), items[i].c_str());
    while (CTL_GetCount(list) > int16_t(items.size())) CTL_SetText(list, int16_t(CTL_GetCount(list) - 1), nullptr);
}

// The trigger shows row `row` of its list, which opens under it.
void Choose(Form* f, Tag trigger, Tag listTag, int16_t row) {
    Control* list = CTL_Find(f, listTag);
    Control* trig = CTL_Find(f, trigger);
    // A row outside the list changes nothing, so the list must be filled before a row is chosen.
    if (!list || !trig || row < 0 || row >= CTL_GetCount(list)) return;
    list->value = row;
    list->bounds.x = trig->bounds.x;
    list->bounds.y = int16_t(trig->bounds.y + trig->bounds.h);
    SetText(f, trigger, CTL_GetItemText(list, row));
}

void ShowFigures(Form* f, const TrendsView& v) {
    // The latest value sets the decimals for the means as well, so that the figures line up in
    // precision: with a latest of 1850 a mean of 98.6 shows as 99.
    const int dec = Decimals(v, v.latest.value_or(0));
    // A measurement's weekly change is small, so it gets two decimals where the value itself has
    // one.
    SetText(f, TAG("vRat"), v.rate ? TrendsNumberText(*v.rate, v.kind == kTrendsMeas ? 2 : dec, v.unit) + " a week"
                                   : std::string("not enough values"));
    SetText(f, TAG("vLat"), v.latest ? TrendsNumberText(*v.latest, dec, v.unit) : std::string("none"));
    auto mean = [&](const TrendsValue& m, int32_t days) {
        if (!m) return std::string("no values");
        return TrendsNumberText(*m, dec, v.unit) + " (" + std::to_string(days) + (days == 1 ? " day)" : " days)");
    };
    SetText(f, TAG("vA07"), mean(v.mean7, v.days7));
    SetText(f, TAG("vA30"), mean(v.mean30, v.days30));
    // Energy used is intake minus balance: eating 2000 kcal with a balance of -550 means using
    // about 2550.
    if (v.balance && v.intake) {
        SetText(f, TAG("vBal"), TrendsNumberText(*v.balance, 0, "kcal a day"));
        SetText(f, TAG("vUse"), "using about " + TrendsNumberText(*v.intake - *v.balance, 0, "kcal a day"));
    } else {
        SetText(f, TAG("vBal"), "needs weight and calories");
        SetText(f, TAG("vUse"), "logged in the same weeks");
    }
    // Up to three sentences are strung together: no values, values left out, damaged entries. A
    // blank is put in front only when something already stands there. Setting the text even when
    // it is empty clears the note of an earlier view.
    std::string note;
    if (TrendsLastIndex(v.values.values) < 0)
        note = "No " + (v.name.empty() ? std::string("values") : v.name + " values") + " in this range.";
    if (v.leftOut > 0)
        note += (note.empty() ? "" : " ") + std::to_string(v.leftOut) + (v.leftOut == 1 ? " implausible value left out: " : " implausible values left out, the first ") +
               TrendsNumberText(v.firstLeftOut, 1, "") + " on " + DateText(v.firstLeftOutDay) + ".";
    if (v.damaged > 0)
        note += (note.empty() ? "" : " ") + std::to_string(v.damaged) +
                (v.damaged == 1 ? " damaged entry left out." : " damaged entries left out.");
    SetText(f, TAG("note"), note);
}

void DrawChart(Form* f, const TrendsView& v) {
    Control* c = CTL_Find(f, TAG("chrt"));
    if (!c || !CTL_IsVisible(c)) return;
    AppDrawSurface surface(f);
    Surface* s = surface.get();
    if (!s) return;
    Rect r = AppWindowBounds(f, c);
    TrendsDrawChart(s, r, v);
}

// A long statistic name must not run under the range buttons beside its
// trigger: the trigger ends a little before them and its label then ends in
// "...". The text set grows the trigger to the whole name, and the layout
// does so again when the window changes size.
void FitStatTrigger(Form* f) {
    Control* trig = CTL_Find(f, TAG("stat"));
    Control* first = CTL_Find(f, kRangeTags[0]);
    if (!trig || !first) return;
    const Rect& a = trig->bounds;
    const Rect& b = first->bounds;
    if (a.y >= b.y + b.h || b.y >= a.y + a.h || b.x <= a.x) return;   // not on the same row, or not after it
    // The room ends 8 design pixels before the first range button: at a scale of 150, with the
    // button at 200 and the trigger at 40, it is 200 - 12 - 40 = 148. It never drops below 1.
    const int16_t room = int16_t(std::max(b.x - 8 * GFX_DisplayScale() / 100 - a.x, 1));
    if (a.w <= room) return;
    // The text set drew the whole name over the buttons: they are drawn again.
    const bool shown = CTL_IsVisible(trig) && trig->drawn;
    // Erase while the bounds still have the full width; after narrowing, the overhanging part of
    // the name would stay on the screen.
    if (shown) CTL_Erase(trig);
    trig->bounds.w = room;
    // A trigger not yet drawn only needs its new width.
    if (!shown) return;
    CTL_Draw(trig);
    for (Tag tag : kRangeTags)
        if (Control* c = CTL_Find(f, tag); c && CTL_IsVisible(c)) CTL_Draw(c);
}

void FillStats(Form* f, TrendsScreen* t) {
    SavedPrefs& p = App().prefs;
    std::vector<std::string> names;
    StatNames(p.trendsKind, &names, &t->statOfRow);
    FillList(CTL_Find(f, TAG("stal")), names);
    // If the remembered statistic is no longer in the list, for instance because its name was
    // cleared, the first row is taken and written back to the preferences. An empty list leaves
    // the preference as it is.
    int16_t row = 0;
    for (size_t i = 0; i < t->statOfRow.size(); ++i)
        if (t->statOfRow[i] == p.trendsStat) row = int16_t(i);
    if (!t->statOfRow.empty()) p.trendsStat = uint8_t(t->statOfRow[size_t(row)]);
    // Choosing sets the trigger's text, which can widen it again, so the fitting has to follow.
    Choose(f, TAG("stat"), TAG("stal"), row);
    FitStatTrigger(f);
}

// Works out and shows the chosen view. Unless forced, the work waits while
// input is waiting, and a reading is dropped as soon as input arrives, so a
// change of range or statistic never holds up the next key or tap; the
// screen catches up at the next tick without input (pending).
void Refresh(Form* f, TrendsScreen* t, bool draw, bool force) {
    const SavedPrefs& p = App().prefs;
    const TrendsStop stop = force ? TrendsStop{} : TrendsStop([] { return INP_InputWaiting(false); });
    // Input is checked once before any work and then during the readings. MakeView fails only when
    // `stop` ended a reading, so a forced refresh always completes. When the work is put off, the
    // previous view and its figures stay on the screen.
    if ((stop && stop()) || !MakeView(&t->cache, p.trendsKind, p.trendsStat, p.trendsRange, TIM_Now(), &t->view, stop)) {
        t->pending = true;
        return;
    }
    t->pending = false;
    ShowFigures(f, t->view);
    if (draw) DrawChart(f, t->view);
}

void Open(Form* f, TrendsScreen* t) {
    SavedPrefs& p = App().prefs;
    // Stored choices outside their range fall back to the first one before they are used to index
    // the range tags or to pick a log.
    if (p.trendsKind > 2) p.trendsKind = 0;
    if (p.trendsRange >= kTrendsRanges) p.trendsRange = 0;
    if (p.trendsTable > 1) p.trendsTable = 0;
    Choose(f, TAG("kind"), TAG("kinl"), p.trendsKind);
    FillStats(f, t);
    if (Control* c = CTL_Find(f, kRangeTags[p.trendsRange])) CTL_SetValue(c, 1);
    // Forced, so that the form starts with a finished view, and without drawing, because the chart
    // is painted when the form reports that it has been drawn.
    Refresh(f, t, false, true);
}

// ---- saving the chart and the averages ----

void SavePicture(const TrendsView& v) {
    char folder[FIO_PathSize] = {};
    char name[FIO_DirNameSize];
    int16_t volume = 0;
    // Giving up the file dialog ends here, before a picture is made.
    if (!XchChooseFile(TAG("iSav"), "Brisquel_Trends.png", &volume, folder, name)) return;
    std::vector<uint8_t> png;
    Err e = TrendsPicturePng(v, &png);
    // Nothing is written when the encoding failed; that error and a failed write lead to the same
    // message.
    if (e == 0) e = FIO_ReplaceFile(volume, folder, name, png.data(), int32_t(png.size()));
    if (e != 0) GUI_AlertArgs(TAG("tPnF"), 0, name);
    else GUI_AlertArgs(TAG("tPng"), 0, name);
}

// Averages the daily values, not the trend. For measurements the implausible ones are already gaps
// in the view, so they do not count here either. The table and the CSV file both take their rows
// from here.
std::vector<TrendsPeriod> Periods(const TrendsView& v, bool months) {
    return months ? TrendsMonthlyAverages(v.values) : TrendsWeeklyAverages(v.values, App().prefs.firstDayOfWeek);
}

void SaveAverages(const TrendsView& v, bool months) {
    char folder[FIO_PathSize] = {};
    char name[FIO_DirNameSize];
    int16_t volume = 0;
    const char* file = months ? "Brisquel_MonthlyAverages.csv" : "Brisquel_WeeklyAverages.csv";
    if (!XchChooseFile(TAG("iSav"), file, &volume, folder, name)) return;
    const std::vector<TrendsPeriod> rows = Periods(v, months);
    // When the title equals the name, the unit is either missing or already part of the name, as
    // in "Time (min)", so none is passed on.
    const std::string text = XchCsvAveragesText(v.name, Title(v) == v.name ? "" : v.unit, rows);
    Err e = FIO_ReplaceFile(volume, folder, name, text.data(), int32_t(text.size()));
    if (e != 0) GUI_AlertArgs(TAG("tCsF"), 0, name);
    else GUI_AlertArgs(TAG("tCsv"), 0, name, int32_t(rows.size()));
}

// ---- the table form ----

std::string MonthText(uint32_t day) {
    uint16_t month = 1, year = 1904;
    TIM_SecondsToDate(day, nullptr, &month, nullptr, &year, nullptr, nullptr, nullptr);
    return std::string(TIM_MonthName(month, false)) + " " + std::to_string(year);
}

void FillTable(Form* f, TrendsScreen* t) {
    const TrendsView& v = t->view;
    const bool months = App().prefs.trendsTable == 1;
    std::vector<std::string> rows;
    const std::vector<TrendsPeriod> periods = Periods(v, months);
    // The table lists the newest period first, while the CSV file gets the same periods in date
    // order.
    for (auto it = periods.rbegin(); it != periods.rend(); ++it) {
        std::string when = months ? MonthText(it->start) : "Week of " + DateText(it->start);
        rows.push_back(when + ":  " + TrendsNumberText(it->average, Decimals(v, it->average), v.unit) + "  (" +
                       std::to_string(it->days) + (it->days == 1 ? " day)" : " days)"));
    }
    // Added after the loop, so the list is never empty; this line belongs to the screen only and
    // does not reach the CSV file.
    if (rows.empty()) rows.push_back("No values in this range");
    FillList(CTL_Find(f, TAG("rows")), rows);
    if (Control* list = CTL_Find(f, TAG("rows"))) {
        // No row is selected, since a row number from the earlier table would point at another
        // period.
        list->value = -1;
        CTL_Draw(list);
    }
    SetText(f, TAG("what"), Title(v) + ", " + DateText(v.from) + " - " + DateText(v.to));
    if (Control* c = CTL_Find(f, months ? TAG("mnth") : TAG("week"))) CTL_SetValue(c, 1);
}

int16_t TableHandler(Tag, Form* f, intptr_t, uint32_t* result, int16_t event, EventArgs a) {
    // This form has no record of its own: it reads the view of the screen beneath it and so can
    // only work while that screen is registered.
    TrendsScreen* t = State();
    if (!t) return 0;
    switch (event) {
    case formevt::open: FillTable(f, t); return 0;
    case formevt::select:
        switch (Tag(a[0])) {
        case TAG("week"): case TAG("mnth"):
            // The choice is stored first, because FillTable and the CSV export take it from the
            // preferences.
            App().prefs.trendsTable = Tag(a[0]) == TAG("mnth") ? 1 : 0;
            FillTable(f, t);
            return 1;
        case TAG("xcsv"): SaveAverages(t->view, App().prefs.trendsTable == 1); return 1;
        case TAG("rows"): return 1;
        case TAG("DONE"): *result = TAG("DONE"); return 1;
        default: return 0;
        }
    default: return 0;
    }
}

void OpenTable() {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, TAG("TrTb"), TAG("FORM")) != 0 || !f) return;
    GUI_DialogRun(f, TableHandler, 0, -1, 0);
    GUI_FormClose(&f);
}

}  // namespace

int16_t TrendsHandler(Tag, Form* f, intptr_t, uint32_t* result, int16_t event, EventArgs a) {
    // Without the registered record there is nothing to show, so events pass unhandled.
    TrendsScreen* t = State();
    if (!t) return 0;
    SavedPrefs& p = App().prefs;
    switch (event) {
    case formevt::open: Open(f, t); return 0;
    // A new layout gives the trigger its full width again, so it must be cut back each time.
    case formevt::relaid: FitStatTrigger(f); return 0;
    case formevt::drawn: DrawChart(f, t->view); return 0;
    case formevt::tick:
        // Not forced: if input is waiting again the work is put off once more, and a later tick
        // tries anew.
        if (t->pending) Refresh(f, t, true, false);
        return 0;
    case formevt::select:
        switch (Tag(a[0])) {
        case TAG("kinl"):
            if (Control* list = CTL_Find(f, TAG("kinl"))) {
                int16_t kind = std::clamp<int16_t>(CTL_GetValue(list), 0, 2);
                // Statistic numbers mean different things in different logs, so a new log starts
                // at statistic 0. Picking the same log again keeps the statistic.
                if (kind != p.trendsKind) {
                    p.trendsKind = uint8_t(kind);
                    p.trendsStat = 0;
                }
                Choose(f, TAG("kind"), TAG("kinl"), kind);
                // Must come before the refresh: it rebuilds the row table and may replace a
                // statistic that has no name, and the refresh reads that preference.
                FillStats(f, t);
                Refresh(f, t, true, false);
            }
            return 1;
        case TAG("stal"):
            if (Control* list = CTL_Find(f, TAG("stal"))) {
                int16_t row = CTL_GetValue(list);
                // The row is translated through statOfRow, because unnamed statistics have no row.
                if (row >= 0 && size_t(row) < t->statOfRow.size()) p.trendsStat = uint8_t(t->statOfRow[size_t(row)]);
                Choose(f, TAG("stat"), TAG("stal"), row);
                FitStatTrigger(f);
                Refresh(f, t, true, false);
            }
            return 1;
        case TAG("rg3m"): case TAG("rg6m"): case TAG("rg1y"): case TAG("rgAl"):
            for (int16_t i = 0; i < kTrendsRanges; ++i)
                if (kRangeTags[i] == Tag(a[0])) p.trendsRange = uint8_t(i);
            Refresh(f, t, true, false);
            return 1;
        case TAG("tabl"):
            // Work still put off is finished first, uninterrupted; otherwise the table would open
            // with the previous choice's values.
            if (t->pending) Refresh(f, t, true, true);
            OpenTable();
            return 1;
        case TAG("xpng"):
            // Likewise, the saved picture must show the current choice and not the one drawn
            // before it.
            if (t->pending) Refresh(f, t, true, true);
            SavePicture(t->view);
            return 1;
        case TAG("chrt"): return 1;
        case TAG("DONE"): *result = TAG("DONE"); return 1;
        default: return 0;
        }
    default: return 0;
    }
}

void TrendsOpen() {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, TAG("Trnd"), TAG("FORM")) != 0 || !f) return;
    TrendsScreen* t = nullptr;
    // The record has to exist before the form runs, since the handler ignores events without it.
    // If it cannot be had, the loaded form is closed again.
    if (MOD_Register(&t, kTrendsModuleId) != 0 || !t) {
        GUI_FormClose(&f);
        return;
    }
    GUI_DialogRun(f, TrendsHandler, 0, -1, 0);
    GUI_FormClose(&f);
    // Released only after the form has closed, so that events sent during closing still find the
    // record.
    MOD_Unregister(kTrendsModuleId);
}
