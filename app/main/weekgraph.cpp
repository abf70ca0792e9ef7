// The week graph: gathering one value per day of the graph window for each
// tab, and drawing the day columns, bars, goal line, day letters and caption
// around the chart engine's bar chart.
#include <algorithm>
#include <cstring>

#include "app/core/globals.h"
#include "app/core/listdraw.h"
#include "app/main/mainscreen.h"
#include "app/records/calc.h"
#include "app/records/decimal_use.h"
#include "app/records/history.h"
#include "app/records/logs.h"
#include "vrax/chart/chart.h"
#include "vrax/controls/controls.h"
#include "vrax/graphics/graphics.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/dates.h"
#include "vrax/support/strings.h"
#include "vrax/text/text.h"

namespace {

// Dates are counts of seconds, and a day of the graph is one fixed step of this size. The gather
// routines lay out the window with FillDays and find an entry's place in it with DayIndex, so both
// have to be given the same start.
constexpr uint32_t kDay = 86400;

// The end day is included: a window from start to start + 6 * 86400 gives 7 days. The count stops
// at 32, the size of the arrays in WeekGraphData, and an end before the start gives 0. Values
// start at zero, so the callers can add to them straight away.
int16_t FillDays(uint32_t start, uint32_t end, WeekGraphData* d) {
    int16_t n = 0;
    for (uint32_t t = start; t <= end && n < 32; t += kDay, ++n) {
        d->dates[n] = t;
        DEC_FromLong(&d->values[n], 0);
        d->noEntry[n] = 0;
    }
    return n;
}

// The early test is needed because the dates are unsigned: a date before the start would wrap to a
// huge index. A time within a day falls on that day, so start + 90000 gives 1. There is no upper
// limit here; callers compare the result with their day count.
int DayIndex(uint32_t date, uint32_t start) { return date < start ? -1 : int((date - start) / kDay); }

// Looks at the magnitude alone, so the sign plays no part.
bool IsZero(const Decimal& d) { return d.magnitude == 0; }

}  // namespace

// Adds up one activity statistic per day. An actiId of 0 takes in every activity, and a negative
// stat reads as 0. A goal that cannot be read becomes DEC_NoValue, which the drawing takes as no
// goal.
int16_t AppGatherActi(uint32_t start, uint32_t end, Tag actiId, int16_t stat, WeekGraphData* data) {
    if (stat < 0) stat = 0;
    if (ActiGoalGet(&data->goal, actiId, stat) != 0) data->goal = DEC_NoValue;
    int16_t days = FillDays(start, end, data);
    // Returning true keeps the walk going, so an entry that cannot be read or does not match is
    // passed over without ending the gathering.
    DietHistoryForEach(kLogActi, start, end, [&](FileRec* db, int16_t i, uint32_t) {
        ActiEntry e{};
        if (ActiEntryRead(db, i, &e) != 0) return true;
        if (actiId != 0 && e.actiId != actiId) return true;
        // The entry's mask decides which of its values belongs to the statistic; a negative slot
        // means the entry does not hold it.
        int slot = ActiEntrySlot(e.mask, stat);
        if (slot < 0 || DietIsNoValue(e.values[slot])) return true;
        int d = DayIndex(e.date, start);
        // The upper test matters when the window is longer than 32 days: the walk still reaches
        // its end, but the arrays stop at the last filled day.
        if (d >= 0 && d < days) DEC_Op(&data->values[d], DEC_OP("+="), &e.values[slot]);
        return true;
    });
    return days;
}

// Adds up one nutrient per day; meal 4 stands for all meals. Only nutrients 0 to 3 are looked up
// for a goal, the others are drawn without one.
int16_t AppGatherFood(uint32_t start, uint32_t end, int16_t meal, int16_t nutrient, WeekGraphData* data) {
    AppGlobals& g = App();
    if (nutrient < 0) nutrient = 0;
    if (nutrient > 3 || FoodGoalGet(&data->goal, nutrient) != 0) data->goal = DEC_NoValue;
    int16_t days = FillDays(start, end, data);
    // For nutrient 0 the activity total is taken off before any food is added, whichever meal is
    // chosen. With calorieAdjust 1 each day uses the activity of the day before, with any other
    // non-zero setting that of the same day.
    if (nutrient == 0 && g.prefs.calorieAdjust != 0) {
        for (int16_t d = 0; d < days; ++d) {
            uint32_t day = data->dates[d] - (g.prefs.calorieAdjust == 1 ? kDay : 0);
            Decimal burned = DietDecimal(0);
            ActiSumStat(&burned, day, day, 0, 1);
            if (!DietIsNoValue(burned)) DEC_Op(&data->values[d], DEC_OP("-="), &burned);
        }
    }
    const Decimal kMcg = DietDecimal(3, -1);
    FoodItemDbs items;   // opened once for the whole window
    DietHistoryForEach(kLogFood, start, end, [&](FileRec* db, int16_t i, uint32_t) {
        FoodEntry e{};
        if (FoodEntryRead(db, i, &e) != 0) return true;
        if (meal != 4 && e.meal != meal) return true;
        Decimal amount = DietDecimal(0);
        bool known = false;
        // A food without a value for the statistic adds nothing, as in the food log's totals.
        if (FoodEntryNutrients(&e, &nutrient, 1, &amount, nullptr, 0, &known, &items) != 0 || !known) return true;
        // Converted entry by entry, before the amount joins the day's sum. No goal needs the same
        // conversion, since nutrients above 3 have none.
        if (nutrient == 25 && g.prefs.vitaminAUnit == 1) DEC_Op(&amount, DEC_OP("*="), &kMcg);
        int d = DayIndex(e.date, start);
        if (d >= 0 && d < days) DEC_Op(&data->values[d], DEC_OP("+="), &amount);
        return true;
    });
    // The floor at zero has to wait until all food is in. With 300 taken off and 250 eaten a day
    // stands at -50 and is shown as 0; clamping before the food was added would have shown 250.
    const Decimal zero = DietDecimal(0);
    for (int16_t d = 0; d < days; ++d)
        if (data->values[d].negative && DEC_Op(&data->values[d], DEC_OP("<"), &zero)) data->values[d] = zero;
    return days;
}

// Takes one measurement per day and fills the gaps. A value of zero counts as nothing recorded,
// and a meas out of range reads as 0.
int16_t AppGatherMeas(uint32_t start, uint32_t end, int16_t meas, WeekGraphData* data) {
    if (meas < 0 || meas >= kMeasStats) meas = 0;
    if (MeasGoalGet(&data->goal, meas) != 0) data->goal = DEC_NoValue;
    int16_t days = FillDays(start, end, data);
    // The code below uses values[0] without a further test, so an empty window has to leave here.
    if (days == 0) return 0;
    DietHistoryForEach(kLogMeas, start, end, [&](FileRec* db, int16_t i, uint32_t) {
        MeasEntry e{};
        if (MeasEntryRead(db, i, &e) != 0 || DietIsNoValue(e.values[meas])) return true;
        int d = DayIndex(e.date, start);
        // Assigned, not added: of several entries on one day the last one walked stays.
        if (d >= 0 && d < days) data->values[d] = e.values[meas];
        return true;
    });
    if (IsZero(data->values[0])) {
        // Marked even when the search below finds nothing; the first day then keeps its zero.
        data->noEntry[0] = 1;
        // The last earlier value carries over into the window's first day.
        DietHistoryForEachBack(kLogMeas, start, [&](FileRec* db, int16_t i, uint32_t) {
            MeasEntry e{};
            if (MeasEntryRead(db, i, &e) != 0) return true;
            if (!IsZero(e.values[meas]) && !DietIsNoValue(e.values[meas])) {
                data->values[0] = e.values[meas];
                // False ends the backward walk at the first usable value it meets; going on would
                // overwrite it with older ones.
                return false;
            }
            return true;
        });
    }
    // Must run from left to right, since a filled day is the source for the next one. The values
    // 70, 0, 0, 71 become 70, 70, 70, 71 with noEntry 0, 1, 1, 0.
    for (int16_t d = 1; d < days; ++d) {
        if (IsZero(data->values[d])) {
            data->noEntry[d] = 1;
            data->values[d] = data->values[d - 1];
        } else {
            data->noEntry[d] = 0;
        }
    }
    return days;
}

// ---- drawing ----

namespace {

// This table and the next are indexed by tab, so their order must follow kTabActi, kTabFood,
// kTabMeas.
constexpr uint32_t kFrame[3] = {0x660033, 0x006666, 0x006699};
constexpr uint32_t kChart[3] = {0xFFCC99, 0xCCFF99, 0xCCFFFF};
// Indexed by weekday like kLetters, with Sunday first.
constexpr uint32_t kWeekday[7] = {0xCCFF66, 0x99CC99, 0x669999, 0xCC99CC, 0x9999FF, 0xFFCC66, 0xFF9999};
constexpr uint32_t kOutline = 0x003399;
constexpr const char* kLetters[7] = {"S", "M", "T", "W", "T", "F", "S"};

// Here x is the left edge of the text, so callers centre it themselves with TextWidth. The text
// flags are put back to 0 afterwards, but the font and the fore colour stay set in the draw state.
void Text(Surface* s, DrawState* st, int16_t font, const char* text, int16_t x, int16_t y, uint32_t fore) {
    GFX_SetFontId(st, uint32_t(font));
    GFX_SetForeColor(st, fore);
    GFX_SetTextFlags(st, txtflag::transparent);
    TXT_DrawText(s, st, text, int16_t(std::strlen(text)), x, y);
    GFX_SetTextFlags(st, 0);
}

// Leaves the font selected in the draw state. Measure with the font that will be drawn, or the
// centring is off.
int16_t TextWidth(DrawState* st, int16_t font, const char* text) {
    GFX_SetFontId(st, uint32_t(font));
    return TXT_GetWidth(st, text, int16_t(std::strlen(text)));
}

// What the chart callback works with: the bar rectangles it fills, and whether
// the day numbers are too crowded to show them all (then every other one is
// left out, keeping today's).
struct WeekChartContext {
    // Points at g.barRects, which needs room for 32 entries because the callback accepts points 0
    // to 31.
    Rect* bars;
    bool crowded;
    // Which day indexes keep their number when crowded: with today at index 3 this is 1, and days
    // 1, 3, 5 and so on are labelled.
    int16_t keptParity;
};

// Called by the chart engine during CHT_DrawList. Returning 1 means the item has been dealt with
// here, and 0 leaves it to the engine. Bars are only recorded, since AppDrawWeekGraph paints them
// itself once the layout is known.
int32_t WeekChartCallback(Surface* s, const Rect*, void* context, const Rect*, int16_t event, int16_t,
                          int16_t point, Surface*, intptr_t, const intptr_t* v) {
    AppGlobals& g = App();
    const auto* chart = static_cast<const WeekChartContext*>(context);
    switch (event) {
    case chtevent::baseLine: g.baseY = int16_t(v[1]); return 0;
    case chtevent::yAxis: g.axisX = int16_t(v[0]); return 0;
    case chtevent::bar:
        if (point >= 0 && point < 32) {
            chart->bars[point] = Rect{int16_t(v[0]), int16_t(v[1]), int16_t(v[2]), int16_t(v[3])};
            return 1;
        }
        return 0;
    case chtevent::xLabel: {
        if (point < 0 || point >= 32) return 0;
        // Days other than today either keep the engine's label or, when crowded and of the wrong
        // parity, lose it by returning 1 without drawing.
        if (g.dayDates[point] != g.today) return chart->crowded && point % 2 != chart->keptParity ? 1 : 0;
        const char* text = reinterpret_cast<const char*>(v[0]);
        int16_t x = int16_t(v[1]), y = int16_t(v[2]);
        DrawState st;
        GFX_DrawStateInit(&st);
        int16_t w = TextWidth(&st, 0x81, text);
        int16_t h = FNT_LineHeight(0x81);
        // A single digit gets half its width more on each side, so its box matches that of two
        // digits. With digits 8 wide and a display pixel of 1, "5" gives 8 + 2 * 5 = 18 and "28"
        // gives 16 + 2 * 1 = 18.
        int16_t pad = std::strlen(text) == 1 ? int16_t(w / 2 + GFX_DisplayPixels(1)) : GFX_DisplayPixels(1);
        GFX_FillRect(s, &st, int16_t(x - w / 2 - pad), y, int16_t(w + 2 * pad), h, 0x000000, 0);
        Text(s, &st, 0x81, text, int16_t(x - w / 2), y, 0xFFFFFF);
        return 1;
    }
    default: return 0;
    }
}

void StatusLabels(Form* f) {
    // The status texts are set by the refresh; the zoom button of the span is on.
    AppGlobals& g = App();
    // Spans below 8 days share the first button, and any span that is not 14 or 21 falls to the
    // last one.
    Tag zoom = g.prefs.graphSpan < 8 ? TAG("Zom1") : g.prefs.graphSpan == 14 ? TAG("Zom2")
               : g.prefs.graphSpan == 21 ? TAG("Zom3") : TAG("Zom4");
    if (Control* c = CTL_Find(f, zoom)) {
        if (CTL_GetValue(c) != 1) CTL_SetValue(c, 1);
    }
    AppShowDate(f, TAG("date"), TAG("dats"), g.graphDate);
}

}  // namespace

// Lets the chart engine lay out the chart, then paints columns, goal line and bars over it from
// the rectangles the callback recorded. The status labels are brought up to date even when there
// are no days to draw. The day dates, bar rectangles and column rectangles stay in the globals
// afterwards.
void AppDrawWeekGraph(Form* f, int16_t tab, int16_t days, const WeekGraphData* data) {
    AppGlobals& g = App();
    if (!f || !data) return;
    StatusLabels(f);
    if (tab < 0 || tab > 2) tab = 0;
    if (days <= 0) return;
    if (days > 32) days = 32;

    // Value ceiling.
    int32_t ceiling = 20;
    // The saved title, not an index, selects the ceiling and later the unit, so it has to match
    // the names compared here exactly.
    const char* title = g.prefs.graphTitle[tab];
    if (tab == kTabActi) {
        if (!std::strcmp(title, "Time (min)")) ceiling = 120;
        else if (!std::strcmp(title, "Calories")) ceiling = 600;
        else if (!std::strcmp(title, "Distance")) ceiling = 60;
    } else if (tab == kTabFood) {
        for (int i = 0; i < kNutrientRows && g.nutrients[i].name[0]; ++i)
            if (!std::strcmp(g.nutrients[i].name, title)) ceiling = g.nutrients[i].goal;
    }
    bool hasGoal = !data->goal.negative;
    int32_t goal = hasGoal ? DEC_ToLongRounded(&data->goal) : 0;
    // Leaves a sixteenth of room above the goal so its line does not sit on the top edge: a goal
    // of 2000 needs a ceiling of at least 2125.
    if (hasGoal && goal * 17 / 16 > ceiling) ceiling = goal * 17 / 16;

    Control* graph = CTL_Find(f, TAG("grph"));
    if (!graph) return;
    AppDrawSurface surface(f);
    Surface* s = surface.get();
    if (!s) return;
    DrawState st;
    GFX_DrawStateInit(&st);
    Rect r = AppWindowBounds(f, graph);
    int16_t f1 = FNT_LineHeight(1), f0 = FNT_LineHeight(0);
    GFX_FillRect(s, &st, r.x, r.y, r.w, f1, 0xCCCCCC, 0);
    GFX_FillRect(s, &st, r.x, int16_t(r.y + r.h - f0), r.w, f0, 0xCCCCCC, 0);
    // One text line is kept free above for the day letters and one below for the caption: a height
    // of 200 with lines of 16 leaves 168.
    Rect chart{r.x, int16_t(r.y + f1), r.w, int16_t(r.h - 2 * f1)};

    // The callback compares these dates with today, so they must be in place before CHT_DrawList
    // runs.
    std::memcpy(g.dayDates, data->dates, sizeof(uint32_t) * size_t(days));
    // Clears what an earlier draw left, so that a width of 0 below reliably means the engine
    // reported no bar for that day.
    for (int16_t d = 0; d < days; ++d) g.barRects[d] = Rect{};
    // Two-digit day numbers need their width and some room between them.
    WeekChartContext context{g.barRects, false, 0};
    {
        DrawState probe;
        GFX_DrawStateInit(&probe);
        // Compares one day's share of the width with a two-digit number plus 8: 21 days across 300
        // get 14 each, too few if "28" is 12 wide.
        context.crowded = chart.w / days < TextWidth(&probe, 0x81, "28") + 8;
        for (int16_t d = 0; d < days; ++d)
            if (data->dates[d] == g.today) context.keptParity = int16_t(d % 2);
    }

    Decimal minimum = DietDecimal(0), range = DietDecimal(1);
    Rect plot = chart;
    // The axis starts at four fifths of the goal, so a goal of 70 asks for a minimum of 56 and
    // differences near it stay visible.
    const intptr_t goalMin = hasGoal ? goal * 4 / 5 : 0;
    // A list of option codes, each followed by its values and closed by 0. It holds addresses of
    // locals, which the engine reads and writes during the call. Without a goal ignored1 takes the
    // place of minY, so the list keeps its shape.
    intptr_t options[] = {
        chtopt::xDay, days, reinterpret_cast<intptr_t>(data->dates),
        chtopt::yDecimal, days, reinterpret_cast<intptr_t>(data->values),
        chtopt::maxY, ceiling,
        chtopt::pointColor, intptr_t(kChart[tab]), chtopt::labelAreaColor, intptr_t(kChart[tab]),
        chtopt::plotColor, 0xCCCCCC,
        chtopt::callback, reinterpret_cast<intptr_t>(&WeekChartCallback),
        chtopt::context, reinterpret_cast<intptr_t>(&context),
        chtopt::outMinY, reinterpret_cast<intptr_t>(&minimum),
        chtopt::outRangeY, reinterpret_cast<intptr_t>(&range),
        chtopt::outPlot, reinterpret_cast<intptr_t>(&plot),
        chtopt::xFont, 0x81, chtopt::yFont, 0x81,
        hasGoal ? chtopt::minY : chtopt::ignored1, goalMin,
        0};
    CHT_DrawList(s, &chart, chttype::bar, g.prefs.anchorZero ? 0 : chtflag::floatBars, options);

    int16_t goalY = -1;
    if (hasGoal) {
        int32_t minV = DEC_ToLongRounded(&minimum), rangeV = DEC_ToLongRounded(&range);
        // Keeps the division below from dividing by zero when the range rounds to 0.
        if (rangeV <= 0) rangeV = 1;
        // Scales the goal into the plot, rounded by adding half the range, and counts up from the
        // bottom. With plot.y 20, plot.h 101, minimum 0, range 200 and goal 150 the offset is
        // 15100 / 200 = 75 and the line lies at 46.
        goalY = int16_t(plot.y + plot.h - ((goal - minV) * (plot.h - 1) + rangeV / 2) / rangeV);
    }
    // The density factor the chart engine spaces its bars by (2 at 100 %).
    const int16_t D = int16_t(std::max<uint32_t>(GFX_GetMetric(267) / 256, 1));
    const int16_t weight = GFX_LineWeight();   // frames, the goal line, the shaded edge
    int16_t plotBottom = int16_t(plot.y + plot.h);
    int16_t prevRight = 0;
    for (int16_t d = 0; d < days; ++d) {
        uint16_t w = 0;
        TIM_SecondsToDate(data->dates[d], &w, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        // Keeps the weekday within the seven entries of kLetters and kWeekday.
        w %= 7;
        uint32_t column = 0xFFFFCC, labelBack = 0xCCCCCC, labelText = 0x000000;
        // The selected day is tested first, so it keeps its own colours on a weekend too.
        if (data->dates[d] == g.graphDate) column = 0x6699CC, labelBack = 0x000000, labelText = 0xFFFFCC;
        else if (w == 0 || w == 6) column = 0xFFFF99, labelBack = 0xAAAAAA;
        Rect bar = g.barRects[d];
        if (bar.w <= 0) {  // the engine reported no bar: a column of the plot's width share
            bar.w = int16_t(plot.w / days - 3 * D);
            bar.x = int16_t(plot.x + d * plot.w / days + 3 * D / 2);
            bar.y = plotBottom;
            bar.h = 0;
        }
        int16_t right = int16_t(bar.x + bar.w);
        // Moves the left edge to exactly 3 * D after the previous bar while the right edge stays,
        // so neighbouring columns meet without a gap or overlap.
        if (d > 0) {
            bar.x = int16_t(prevRight + 3 * D);
            bar.w = int16_t(right - bar.x);
        }
        if (d < days - 1 && g.barRects[d + 1].w > 0) {
            // Half of any spare room before the next bar goes to this one, the rest to the next
            // through its moved left edge. With D 2, right 60 and the next bar at 80 the gap is
            // 14, so this bar ends at 67 and the next starts at 73.
            int16_t gap = int16_t(g.barRects[d + 1].x - right - 3 * D);
            if (gap > 0) bar.w = int16_t(bar.w + gap / 2);
        }
        // Has to follow the widening, because the next bar is placed from the final right edge.
        prevRight = int16_t(bar.x + bar.w);
        // Reaches D to the left of the bar and 2 * D to its right, which is where the next column
        // begins.
        Rect col{int16_t(bar.x - D), plot.y, int16_t(bar.w + 3 * D), int16_t(plotBottom - plot.y)};
        g.dayRects[d] = col;

        // Day letter over the column.
        int16_t font = FNT_LineHeight(1) < col.w ? 1 : FNT_LineHeight(0) * 2 / 3 < col.w ? 0 : 0x81;
        GFX_FillRect(s, &st, col.x, r.y, col.w, f1, labelBack, 0);
        int16_t lw = TextWidth(&st, font, kLetters[w]);
        Text(s, &st, font, kLetters[w], int16_t(col.x + (col.w - lw) / 2), r.y, labelText);

        // Column, shaded right edge, bar.
        int16_t barTop = bar.h > 0 ? bar.y : plotBottom;
        // The column is filled in three parts around the bar: above, left and right. Without a bar
        // barTop is the plot's bottom, so the first part covers the full height and the other two
        // have none.
        GFX_FillRect(s, &st, col.x, col.y, col.w, int16_t(barTop - col.y), column, 0);
        GFX_FillRect(s, &st, col.x, barTop, int16_t(bar.x - col.x), int16_t(plotBottom - barTop), column, 0);
        GFX_FillRect(s, &st, int16_t(bar.x + bar.w), barTop, int16_t(col.x + col.w - bar.x - bar.w - weight),
                     int16_t(plotBottom - barTop), column, 0);
        static const uint8_t kShade[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        GFX_FillRectEx(s, &st, int16_t(col.x + col.w - weight), col.y, weight, col.h, 0xFFFFCC, 0xCCCC99, kShade, 0);
        // Drawn before the bar, so a bar that rises past the goal covers the line. A goal at or
        // above the top of the plot gets no line.
        if (hasGoal && goalY > plot.y)
            GFX_DrawLine(s, &st, int16_t(bar.x - weight), goalY, int16_t(bar.x + bar.w + weight - 1), goalY, int32_t(kOutline));
        if (bar.h > 0) {
            // A day with its own value gets a framed bar in its weekday colour; a value carried
            // over from an earlier day is hatched and has no frame.
            if (!data->noEntry[d]) {
                // A bar no taller than its two frame edges has no inside to fill.
                if (bar.h > 2 * weight)
                    GFX_FillRect(s, &st, int16_t(bar.x + weight), int16_t(bar.y + weight), int16_t(bar.w - 2 * weight),
                                 int16_t(bar.h - 2 * weight), kWeekday[w], 0);
                GFX_FrameRect(s, &st, bar.x, bar.y, bar.w, bar.h, int32_t(kOutline));
            } else {
                static const uint8_t kHatch[8] = {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};
                GFX_FillRectEx(s, &st, bar.x, bar.y, bar.w, bar.h, 0xAAAAAA, int32_t(column), kHatch, 0);
            }
        }
    }

    // Bottom band, corner left of the axis, value axis.
    int16_t bandY = int16_t(r.y + r.h - f1);
    // Painted after the columns, directly below the chart area, and serves as background for the
    // caption and the unit.
    GFX_FillRect(s, &st, r.x, bandY, r.w, f1, kChart[tab], 0);
    if (g.axisX > r.x) GFX_FillRect(s, &st, r.x, r.y, int16_t(g.axisX - r.x), f1, kChart[tab], 0);
    // The callback noted axisX while the chart was drawn; the axis is drawn again here because the
    // columns were painted after it.
    GFX_DrawLine(s, &st, g.axisX, plot.y, g.axisX, int16_t(plotBottom - 1), 0x000000);

    // Caption: month and year of the graph day; unit at the left.
    uint16_t month = 1, year = 2000;
    TIM_SecondsToDate(g.graphDate, nullptr, &month, nullptr, &year, nullptr, nullptr, nullptr);
    // The text sits in a shared scratch buffer, so it is measured and drawn at once.
    STR_Format(g.scratchText, "%s %hd", TIM_MonthName(month, false), int16_t(year));
    int16_t cw = TextWidth(&st, 1, g.scratchText);
    Text(s, &st, 1, g.scratchText, int16_t(r.x + (r.w - cw) / 2), bandY, 0x000000);
    const char* unit = nullptr;
    if (tab == kTabFood) {
        for (int i = 0; i < kNutrientRows && g.nutrients[i].name[0]; ++i)
            if (!std::strcmp(g.nutrients[i].name, title)) unit = g.nutrients[i].unit;
    } else if (tab == kTabMeas) {
        // Empty names are skipped and do not end the search, unlike in the nutrient rows above.
        for (int i = 0; i < 16; ++i)
            if (g.prefs.measNames[i][0] && !std::strcmp(g.prefs.measNames[i], title)) unit = g.prefs.measUnits[i];
    }
    if (unit && *unit) Text(s, &st, 0x81, unit, int16_t(r.x + GFX_DisplayPixels(4)), bandY, 0x000000);

    // Just outside the graph, as thick as a line.
    GFX_FrameRect(s, &st, int16_t(r.x - weight), int16_t(r.y - weight), int16_t(r.w + 2 * weight), int16_t(r.h + 2 * weight),
                  int32_t(kFrame[tab]));
}
