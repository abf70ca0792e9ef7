/*
 * Draws bar, pie, line, scatter and stacked charts onto a surface from a zero-ended list of
 * options. CHT_DrawList reads the list into a Chart, then finds the data's extremes, widens them
 * into axis ranges, picks tick steps, lays out the plot rectangle and draws. The order matters:
 * the steps come from the final ranges, the layout measures labels that depend on the steps, and
 * drawing maps values through ranges and plot together. Values and ranges are handled as Decimal
 * until Scale turns them into pixels. Most elements are offered to the caller's callback first and
 * drawn here if it declines.
 */
#include "vrax/chart/chart.h"

#include <algorithm>
#include <initializer_list>

#include "vrax/chart/chart_internal.h"
#include "vrax/debug/debug.h"
#include "vrax/resources/resources.h"
#include "vrax/support/dates.h"
#include "vrax/support/strings.h"

using namespace chart_detail;

namespace {

// Sizes the series arrays and the colour table; ReadOptions refuses a 21st series on either axis.
// With at most 20 series the letters made by adding the index to 'A' end at 'T'.
constexpr int kMaxSeries = 20;
constexpr Color kDefaultColors[kMaxSeries] = {0xFF3333, 0x07B607, 0xF7C412, 0x3938F7, 0xF99696, 0x33F939, 0x363596,
                                              0xC05CC9, 0x026602, 0xA41B17, 0x716EDF, 0xF77D06, 0x029C96, 0x996633,
                                              0x888888, 0x2CAAE0, 0x434A43, 0xFA9666, 0xFF00FF, 0x7F1400};
// Fills of stacked bars on displays below 8 bits, one per series in turn.
constexpr uint8_t kPatterns[8][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}, {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF}};

// Pixel positions are kept well inside 16 bits, whatever the values.
constexpr int kPixelLimit = 16000;

// Angles in units of 1e-7 radian.
constexpr int64_t kFullTurn = 62831852;
// Exactly 15707963, with no remainder, so Sine gets quarters 0 to 3 and no fifth one.
constexpr int64_t kQuarterTurn = kFullTurn / 4;
// One fiftieth of a turn, about 7.2 degrees, between two points on a slice's rim.
constexpr int64_t kArcStep = 1256637;
// Centre, rim and end point together. A slice of the whole circle needs 51 rim steps, because 50
// steps fall 2 units short of the full turn, so it uses 53 points.
constexpr int kMaxPiePoints = 99;

// ---- Decimal helpers --------------------------------------------------------

Decimal Dec(int32_t n) {
    Decimal d;
    DEC_FromLong(&d, n);
    return d;
}
// The left operand is taken by value because DEC_Op works in place on its first argument; the
// caller's number stays as it was. Sub, Mul and Div do the same.
Decimal Add(Decimal a, const Decimal& b) {
    DEC_Op(&a, DEC_OP("+="), &b);
    return a;
}
Decimal Sub(Decimal a, const Decimal& b) {
    DEC_Op(&a, DEC_OP("-="), &b);
    return a;
}
Decimal Mul(Decimal a, const Decimal& b) {
    DEC_Op(&a, DEC_OP("*="), &b);
    return a;
}
Decimal Div(Decimal a, const Decimal& b) {
    DEC_Op(&a, DEC_OP("/="), &b);
    return a;
}
// DEC_Op answers a comparison with 1 for true; every other result counts as false here.
bool Less(Decimal a, const Decimal& b) { return DEC_Op(&a, DEC_OP("<"), &b) == 1; }
bool Greater(Decimal a, const Decimal& b) { return DEC_Op(&a, DEC_OP(">"), &b) == 1; }
bool Same(Decimal a, const Decimal& b) {
    // Zeros of either sign are the same point on an axis.
    if (a.magnitude == 0 && b.magnitude == 0) return true;
    return DEC_Op(&a, DEC_OP("=="), &b) == 1;
}
// A zero that carries a minus sign is not negative; otherwise AdjustY would give such a minimum a
// margin below zero.
bool IsNeg(const Decimal& d) { return d.negative && d.magnitude != 0; }
bool IsZero(const Decimal& d) { return d.magnitude == 0; }
// Here the answer is DEC_Op's return value, while Truncated takes it from the operand t.
int32_t Rounded(const Decimal& d) {
    Decimal t;
    return DEC_Op(&t, DEC_OP("##"), &d);
}
// The whole number below or at d (toward zero).
Decimal Truncated(const Decimal& d) {
    Decimal t;
    DEC_Op(&t, DEC_OP("#"), &d);
    return t;
}
// For the debug log, which prints the magnitude as a signed number. Magnitudes above 2147483647
// are cut to that value so that the sign cannot flip.
int32_t SignedMagnitude(const Decimal& d) {
    int32_t m = int32_t(std::min<uint32_t>(d.magnitude, 0x7FFFFFFF));
    return d.negative ? -m : m;
}

// timeOfDay is left out on purpose of the rules for days: its axis starts at multiples of its own
// step and a flat range is widened like plain numbers. The type dateNoYear does not come from an
// option but is set by AdjustX.
bool IsTimeType(int16_t t) { return t == elem::date || t == elem::dayOfMonth || t == elem::dateNoYear; }

// ---- series -----------------------------------------------------------------

struct Series {
    int16_t type = 0;
    // Zero for a series given with a negative count or a null pointer, so loops over the points
    // skip it.
    int16_t count = 0;
    // Points into the caller's array, which is not copied and must stay valid until CHT_DrawList
    // returns.
    const void* data = nullptr;
};

// The element type an option introduces.
int16_t TypeOfOption(int option) {
    // Options come in pairs, odd for x and even for y, sharing one element type: options 7 and 8
    // both give (7 - 1) / 2 = (8 - 1) / 2 = 3, decimal. The option must lie in 1 to 14, which
    // ReadOptions checks first.
    static constexpr int16_t kTypes[7] = {elem::int32, elem::date,      elem::int16,     elem::decimal,
                                          elem::text,  elem::timeOfDay, elem::dayOfMonth};
    return kTypes[(option - 1) / 2];
}

// Turns element p into the unit of the axis. There is no check of p against the count; callers
// must keep it in range.
Decimal ReadNumber(const Series& s, int p) {
    switch (s.type) {
        case elem::int32: return Dec(static_cast<const int32_t*>(s.data)[p]);
        case elem::int16: return Dec(static_cast<const int16_t*>(s.data)[p]);
        case elem::int8: return Dec(static_cast<const int8_t*>(s.data)[p]);
        case elem::decimal: {
            Decimal d = static_cast<const Decimal*>(s.data)[p];
            // A radix left at zero is read as base ten.
            if (d.radix == 0) d.radix = 10;
            if (d.radix != 10) return Dec(0);  // another radix cannot share an axis
            return d;
        }
        // A label's position is its index, so that tick values name the labels.
        case elem::text: return Dec(p);
        // Dates and times are stored as unsigned seconds. Dividing by 60 makes the largest one
        // 71582788, which fits the signed number Dec takes. All the constants for time axes below
        // are therefore in minutes.
        default:  // seconds read as minutes
            return Dec(int32_t(static_cast<const uint32_t*>(s.data)[p] / 60));
    }
}

// ---- the chart being drawn --------------------------------------------------

struct Bound {
    bool set = false;
    Decimal value;
    // The first value is taken as it is. A limit from the options has already set the bound, so
    // data can push it outward but never pull it in.
    void Widen(const Decimal& v, bool isMin) {
        if (!set || (isMin ? Less(v, value) : Greater(v, value))) value = v;
        set = true;
    }
};

// The state of one drawing, living on the stack of CHT_DrawList. The options fill the first part;
// the fields after outPlot are results that later steps read.
struct Chart {
    Surface* s = nullptr;
    Rect rect;
    Tag type = 0;
    uint32_t flags = 0;
    // Series i of y uses x series i % nX, so one x series can serve several y series.
    Series xs[kMaxSeries], ys[kMaxSeries];
    int nX = 0, nY = 0;
    Color colors[kMaxSeries];
    Color pointColor = 0, plotColor = 0xFFFFCC, areaColor = 0xAAFFFF, axisColor = 0, labelColor = 0, titleColor = 0,
          subtitleColor = 0x666666;
    uint32_t xFont = 0, yFont = 0, letterFont = 0, titleFont = 0, subtitleFont = 0;
    int fX = 0, fY = 0, fL = 0;
    char title[kMaxLabel + 1] = {}, subtitle[kMaxLabel + 1] = {};
    // These four point at the caller's strings, while the title and subtitle are copied into the
    // arrays above.
    const char* xPrefix = nullptr;
    const char* xSuffix = nullptr;
    const char* yPrefix = nullptr;
    const char* ySuffix = nullptr;
    ChartCallback callback = nullptr;
    void* context = nullptr;
    // Limits from the options are stored here before RangePass widens them with the data.
    Bound minX, maxX, minY, maxY;
    // Where the caller wants the final ranges and plot rectangle. Draw writes them after the
    // headings have taken their rows; a call that returns before drawing leaves them untouched.
    Decimal* outMinX = nullptr;
    Decimal* outMinY = nullptr;
    Decimal* outRangeX = nullptr;
    Decimal* outRangeY = nullptr;
    Rect* outPlot = nullptr;

    // Results of the range pass and the layout.
    Decimal x0, x1, y0, y1, rangeX, rangeY, stepX, stepY, total;
    // Number of points that went into total, the divisor for the average line.
    int32_t points = 0;
    int16_t xType = elem::int32, yType = elem::int32;
    // Decimals of the labels, taken from the tick step: a step of 5e-1 gives one decimal.
    int yDecimals = 0, xDecimals = 0;
    Rect plot;
    // Unit for tick lengths and for the margins and gaps between bars.
    int D = 2;
    bool colorDisplay = true;
    // Set by Layout when bar labels do not fit in one row; DrawBars then lowers every second
    // label.
    bool staggered = false;

    bool Pie() const { return type == chttype::pie; }
    bool Bar() const { return type == chttype::bar; }
    // Charts with a numeric x axis. Stacked bars belong here and not under Bar(): each stands at
    // its x value and is drawn by DrawLineType.
    bool LineType() const { return !Pie() && !Bar(); }
    bool Stacked() const { return type == chttype::stackedArea || type == chttype::stackedBar; }
    int Bottom() const { return plot.y + plot.h; }  // the base line's row
    // The first column beyond the plot, so the last usable one is Right() - 1.
    int Right() const { return plot.x + plot.w; }

    // Reports an element to the callback; true when the callback drew it.
    bool Event(int16_t event, int series, int point, std::initializer_list<intptr_t> values) {
        // Without a callback the answer is false, and the caller draws the element itself.
        if (!callback) return false;
        // The callback gets eight slots whatever the event; those not given are zero.
        intptr_t v[8] = {};
        std::copy_n(values.begin(), std::min<size_t>(values.size(), 8), v);
        return callback(s, &rect, context, &plot, event, int16_t(series), int16_t(point), s, 0, v) != 0;
    }

    void Line(int x1, int y1, int x2, int y2, Color c) {
        GFX_DrawLine(s, nullptr, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), int32_t(c));
    }
    // Horizontal or vertical line in dashes of 4 pixels on, 3 off.
    void Dashed(int x1, int y1, int x2, int y2, Color c) {
        // Equal rows mean a horizontal line; otherwise the line is taken as vertical and x2 is
        // ignored. From 0 to 10 the dashes cover 0 to 3 and 7 to 10, and the last one is cut at
        // the end point.
        if (y1 == y2) {
            if (x2 < x1) std::swap(x1, x2);
            for (int x = x1; x <= x2; x += 7) Line(x, y1, std::min(x + 3, x2), y1, c);
        } else {
            if (y2 < y1) std::swap(y1, y2);
            for (int y = y1; y <= y2; y += 7) Line(x1, y, x1, std::min(y + 3, y2), c);
        }
    }
    void Fill(int x, int y, int w, int h, Color c) {
        // Callers rely on empty or negative sizes drawing nothing, for instance bars of height
        // zero.
        if (w > 0 && h > 0) GFX_FillRect(s, nullptr, int16_t(x), int16_t(y), int16_t(w), int16_t(h), int32_t(c), 0);
    }
    int TextWidth(const char* t, uint32_t font) const {
        return t && *t ? TXT_GetWidth(nullptr, t, 0, 2, font) : 0;
    }
    // Draws one line of text whose line box starts at row top.
    void Text(const char* t, int x, int top, uint32_t font, Color fore, Color back, uint32_t textFlags) {
        if (t && *t)
            TXT_DrawText(s, nullptr, t, 0, int16_t(x), int16_t(top + FNT_TopMargin()), 2, font, 3, fore, 4, back, 6,
                         textFlags);
    }
    // A text element offered to the callback first (events 60 and 61).
    void TextEvent(int16_t event, int series, int point, const char* t, int x, int top, uint32_t font, Color fore,
                   Color back, uint32_t textFlags) {
        // One list of tag and value pairs serves both the callback and the default drawing. It
        // lives on the stack, so a callback must not keep its address.
        const intptr_t tags[] = {2, intptr_t(font), 3, intptr_t(fore), 4, intptr_t(back), 6, intptr_t(textFlags), 0, 0};
        // Drawn one top margin lower, so that the line box starts at `top`.
        int y = top + FNT_TopMargin();
        if (Event(event, series, point, {reinterpret_cast<intptr_t>(t), x, y, reinterpret_cast<intptr_t>(tags)}))
            return;
        if (t && *t) TXT_DrawTextList(s, nullptr, t, 0, int16_t(x), int16_t(y), tags);
    }

    // Pixels from the plot's left or bottom edge.
    static int Scale(const Decimal& v, const Decimal& min, const Decimal& range, int pixels) {
        // A zero range would be divided by below, and a plot of less than 2 pixels has no distance
        // to spread values over.
        if (IsZero(range) || pixels < 2) return 0;
        Decimal a = Sub(v, min);
        // Multiplying before dividing keeps the fraction. With v 30, min 10, range 40 and 101
        // pixels: 20 * 100 / 40 = 50.
        a = Mul(a, Dec(pixels - 1));
        a = Div(a, range);
        return std::clamp(Rounded(a), -kPixelLimit, kPixelLimit);
    }
    // Every value lies within its axis; where arithmetic on extreme values
    // lost digits, positions are still kept on the plot.
    int XAt(const Decimal& v) const {
        // The upper limit is raised to plot.x for a plot of zero width, because std::clamp needs
        // its limits in order.
        return std::clamp(plot.x + Scale(v, x0, rangeX, plot.w), int(plot.x), std::max(Right() - 1, int(plot.x)));
    }
    int YAt(const Decimal& v) const {
        // Rows grow downward, so the distance is taken off the base line. With plot.y 10 and
        // plot.h 100 the minimum lies on row 110 and the maximum on row 11.
        return std::clamp(Bottom() - Scale(v, y0, rangeY, plot.h), int(plot.y), Bottom());
    }

    // Charts with an x axis need both coordinates, so the shorter series decides. These charts
    // must have nX above zero, which CHT_DrawList checks before anything is counted.
    int PointCount(int i) const {
        int n = ys[i].count;
        if (LineType()) n = std::min<int>(n, xs[i % nX].count);
        return std::max(n, 0);
    }
    // Series i's value at p; stacked charts: the sum of series 0 to i.
    Decimal YValue(int i, int p) const {
        if (!Stacked()) return ReadNumber(ys[i], p);
        Decimal sum = Dec(0);
        // A series too short to reach p adds nothing. With 3, 4 and 5 at p, series 1 stands at 7
        // and series 2 at 12.
        for (int k = 0; k <= i; ++k)
            if (p < ys[k].count) sum = Add(sum, ReadNumber(ys[k], p));
        return sum;
    }

    Err ReadOptions(const intptr_t* o);
    void RangePass();
    void AdjustX();
    void AdjustY();
    void Layout();
    void Draw();
    void DrawXTicks();
    void DrawYTicks();
    void DrawBars();
    void DrawPie();
    void DrawLineType();
    void DrawLegend(const int* labelY);
    // Texts come from the first x series, whatever series a point belongs to; with other element
    // types no texts are passed.
    int16_t XLabel(char* out, const Decimal& v) const {
        return LabelText(out, v, xType, int16_t(xDecimals), xPrefix, xSuffix,
                         xs[0].type == elem::text ? static_cast<const char* const*>(xs[0].data) : nullptr,
                         xs[0].count);
    }
    int16_t YLabel(char* out, const Decimal& v) const {
        return LabelText(out, v, yType, int16_t(yDecimals), yPrefix, ySuffix,
                         ys[0].type == elem::text ? static_cast<const char* const*>(ys[0].data) : nullptr,
                         ys[0].count);
    }
};

// Each entry is a code followed by its values. On an error the reading stops, with the entries
// before it already stored.
Err Chart::ReadOptions(const intptr_t* o) {
    for (;;) {
        int option = int(*o++);
        if (option == 0) return 0;
        if (option >= 1 && option <= 14) {
            bool isX = option % 2 == 1;
            // A reference, so that the increment below counts the series on the right axis.
            int& n = isX ? nX : nY;
            if (n == kMaxSeries) return errc::chartBadOption;
            Series& sr = (isX ? xs : ys)[n++];
            sr.type = TypeOfOption(option);
            sr.count = int16_t(o[0]);
            sr.data = reinterpret_cast<const void*>(o[1]);
            // An empty series still takes its place, so the series after it keep their colours and
            // letters.
            if (sr.count < 0 || !sr.data) sr.count = 0;
            o += 2;
            continue;
        }
        intptr_t v = *o;
        // Copies the heading, cut to kMaxLabel characters; a null pointer gives an empty one.
        auto text = [&](char* dest) {
            STR_CopyN(dest, reinterpret_cast<const char*>(v) ? reinterpret_cast<const char*>(v) : "",
                      kMaxLabel + 1);
        };
        switch (option) {
            case chtopt::color:
                // The cast turns a negative index into a large one, so -1 becomes 65535 and is
                // ignored like other indexes beyond the table. Both values are stepped over either
                // way.
                if (uint16_t(o[0]) < kMaxSeries) colors[uint16_t(o[0])] = Color(o[1]) & 0xFFFFFF;
                o += 2;
                continue;
            case chtopt::pointColor: pointColor = Color(v) & 0xFFFFFF; break;
            case chtopt::plotColor: plotColor = Color(v) & 0xFFFFFF; break;
            case chtopt::labelAreaColor: areaColor = Color(v) & 0xFFFFFF; break;
            case chtopt::axisColor: axisColor = Color(v) & 0xFFFFFF; break;
            case chtopt::labelColor: labelColor = Color(v) & 0xFFFFFF; break;
            case chtopt::titleColor: titleColor = Color(v) & 0xFFFFFF; break;
            case chtopt::subtitleColor: subtitleColor = Color(v) & 0xFFFFFF; break;
            case chtopt::xFont: xFont = uint16_t(v); break;
            case chtopt::yFont: yFont = uint16_t(v); break;
            case chtopt::letterFont: letterFont = uint16_t(v); break;
            case chtopt::titleFont: titleFont = uint16_t(v); break;
            case chtopt::subtitleFont: subtitleFont = uint16_t(v); break;
            case chtopt::title: text(title); break;
            case chtopt::subtitle: text(subtitle); break;
            case chtopt::titleRes: RES_GetString(title, kMaxLabel + 1, uint32_t(v)); break;
            case chtopt::subtitleRes: RES_GetString(subtitle, kMaxLabel + 1, uint32_t(v)); break;
            case chtopt::xPrefix: xPrefix = reinterpret_cast<const char*>(v); break;
            case chtopt::yPrefix: yPrefix = reinterpret_cast<const char*>(v); break;
            case chtopt::xSuffix: xSuffix = reinterpret_cast<const char*>(v); break;
            case chtopt::ySuffix: ySuffix = reinterpret_cast<const char*>(v); break;
            case chtopt::callback: callback = reinterpret_cast<ChartCallback>(v); break;
            case chtopt::context: context = reinterpret_cast<void*>(v); break;
            // Limits are whole numbers in the unit of the axis. They are compared directly with
            // the values from ReadNumber, so on a date axis they count minutes.
            case chtopt::minX: minX.set = true; minX.value = Dec(int32_t(v)); break;
            case chtopt::minY: minY.set = true; minY.value = Dec(int32_t(v)); break;
            case chtopt::maxX: maxX.set = true; maxX.value = Dec(int32_t(v)); break;
            case chtopt::maxY: maxY.set = true; maxY.value = Dec(int32_t(v)); break;
            case chtopt::outMinX: outMinX = reinterpret_cast<Decimal*>(v); break;
            case chtopt::outMinY: outMinY = reinterpret_cast<Decimal*>(v); break;
            case chtopt::outRangeX: outRangeX = reinterpret_cast<Decimal*>(v); break;
            case chtopt::outRangeY: outRangeY = reinterpret_cast<Decimal*>(v); break;
            case chtopt::outPlot: outPlot = reinterpret_cast<Rect*>(v); break;
            case chtopt::ignored1: break;
            // This option carries two values: one is skipped here, the other after the switch.
            case chtopt::ignored2: ++o; break;
            // Reading cannot go on after an unknown code, since the number of values that follow
            // it is not known.
            default: return errc::chartBadOption;
        }
        ++o;
    }
}

// Finds the extremes of the data together with the total and the number of points. It needs at
// least one y series, since the first series of each axis sets the element type of that axis.
void Chart::RangePass() {
    xType = nX ? xs[0].type : elem::int32;
    yType = ys[0].type;
    total = Dec(0);
    points = 0;
    for (int i = 0; i < nY; ++i) {
        int j = nX ? i % nX : 0;
        int n = PointCount(i);
        for (int p = 0; p < n; ++p) {
            // Bars and pies do not widen x here; their x range is whatever the options gave.
            if (LineType()) {
                Decimal x = ReadNumber(xs[j], p);
                DBG_Print(TAG("repo"), 0, 0, 0, "chart x [%hd,%hd] = %ld e+%hd\n", int16_t(j), int16_t(p),
                          SignedMagnitude(x), x.exponent);
                minX.Widen(x, true);
                maxX.Widen(x, false);
            }
            Decimal y = YValue(i, p);
            if (Stacked())
                DBG_Print(TAG("repo"), 0, 0, 0, "chart y [%hd,%hd,%hd] = %ld e+%hd\n", int16_t(i), int16_t(p),
                          int16_t(i + 1), SignedMagnitude(y), y.exponent);
            else
                DBG_Print(TAG("repo"), 0, 0, 0, "chart y [%hd,%hd] = %ld e+%hd\n", int16_t(i), int16_t(p),
                          SignedMagnitude(y), y.exponent);
            // Zeros do not pull the minimum down. Line values 0, 50 and 60 give 50 to 60, AdjustY
            // then starts the axis at 49, and YAt puts the zero on the base line.
            if (!IsZero(y)) {
                minY.Widen(y, true);
                maxY.Widen(y, false);
            }
            // On stacked charts y is already the sum up to this series, so the total adds up stack
            // heights and not the single values.
            total = Add(total, y);
            ++points;
        }
    }
    // A bound that was never set counts as zero; with no data both ends are zero and the flat
    // range is widened later.
    x0 = minX.set ? minX.value : Dec(0);
    x1 = maxX.set ? maxX.value : Dec(0);
    y0 = minY.set ? minY.value : Dec(0);
    y1 = maxY.set ? maxY.value : Dec(0);
    // Initial bounds given the wrong way round are taken as meant.
    if (Greater(x0, x1)) std::swap(x0, x1);
    if (Greater(y0, y1)) std::swap(y0, y1);
}

// Widens a flat range: zero becomes 0..10; a single value reaches to zero.
void WidenFlat(Decimal& min, Decimal& max) {
    // Examples: 0..0 becomes 0..10, 7..7 becomes 0..7 and -3..-3 becomes -3..0. Zero has to be
    // tested first, or it would stay flat.
    if (!Same(min, max)) return;
    if (IsZero(max)) max = Dec(10);
    else if (IsNeg(max)) max = Dec(0);
    else min = Dec(0);
}

void Chart::AdjustX() {
    if (Same(x0, x1)) {
        if (IsTimeType(xType)) {
            // Half a day on each side, so a single date stands in the middle of a range of one
            // day.
            x0 = Sub(x0, Dec(720));
            x1 = Add(x1, Dec(720));
        } else {
            WidenFlat(x0, x1);
        }
    }
    // A margin of one twentieth of the range.
    Decimal d = Div(Sub(x1, x0), Dec(20));
    // A minimum closer to zero than the margin moves to zero, and the distance goes to the right
    // margin. For 2 to 102 the margin 5 grows to 7 and the axis becomes 0 to 109.
    if (!IsNeg(x0) && Less(x0, d)) {
        d = Add(d, x0);
        x0 = Dec(0);
    }
    x1 = Add(x1, d);
    // The left margin is added for negative minima and for scatter charts, whose markers would
    // otherwise sit on the edge. A scatter axis moved to zero just above thus starts below zero.
    if ((IsNeg(x0)) || type == chttype::scatter) x0 = Sub(x0, d);
    // 133920 minutes are 93 days. Beyond that the axis starts at midnight on the first of the
    // minimum's month and its labels lose the year. TickStep changes from weeks to months at the
    // same limit.
    if (IsTimeType(xType) && Greater(Sub(x1, x0), Dec(133920))) {
        // The upper limit of 71582788 minutes keeps the multiplication by 60 within 32 unsigned
        // bits.
        int32_t minutes = std::clamp(Rounded(x0), 0, int32_t(0xFFFFFFFFu / 60));
        uint16_t month = 1, year = 1904;
        TIM_SecondsToDate(uint32_t(minutes) * 60, nullptr, &month, nullptr, &year, nullptr, nullptr, nullptr);
        x0 = Dec(int32_t(TIM_DateToSeconds(month, 1, year, 0, 0, 0) / 60));
        xType = elem::dateNoYear;
    }
    // Must come last, after both ends have stopped moving.
    rangeX = Sub(x1, x0);
}

void Chart::AdjustY() {
    // Has to run before the margin is taken, which would be zero for a flat range.
    WidenFlat(y0, y1);
    Decimal d = Div(Sub(y1, y0), Dec(10));
    if (!IsNeg(y0)) {
        // Stacks and slices are built up from zero, so their axis has to start there.
        if (Stacked() || Pie()) {
            y0 = Dec(0);
        } else if (Bar()) {
            if (flags & chtflag::floatBars) {
                // Floating bars start three margins under the smallest value, so that even the
                // smallest keeps some height. For 40 to 60 the margin is 2 and the axis starts at
                // 34, but it never goes below zero.
                y0 = Sub(y0, Mul(d, Dec(3)));
                if (IsNeg(y0)) y0 = Dec(0);
            } else {
                y0 = Dec(0);
            }
        } else if ((flags & chtflag::zeroBase) || Less(y0, d)) {
            // A line over 1 to 60 has a margin of 5.9, so its axis starts at zero, while one over
            // 40 to 60 starts at 38.
            y0 = Dec(0);
        } else {
            y0 = Sub(y0, d);
        }
    } else {
        y0 = Sub(y0, d);
    }
    // The top margin is added for every type, so the largest value stays clear of the upper edge.
    y1 = Add(y1, d);
    rangeY = Sub(y1, y0);
}

// Layout of the labels and the plot rectangle.
void Chart::Layout() {
    plot = rect;
    // A pie has no axes and uses the whole rectangle.
    if (Pie()) return;
    char a[kMaxLabel + 1], b[kMaxLabel + 1];
    YLabel(a, y0);
    YLabel(b, y1);
    // The labels of the two ends stand in for all tick labels when the left column is sized.
    int wy = std::max(TextWidth(a, yFont), TextWidth(b, yFont));
    plot.x = int16_t(rect.x + wy + 4);
    int right = rect.x + rect.w - 2;
    plot.y = int16_t(rect.y + 2);
    // Leaves room under the plot for a row of x labels. With a height of 200 and both fonts 12
    // high the plot gets 200 - (3 + 6 + 12) = 179 rows.
    int h = rect.h - (3 + fY / 2 + fX);
    if (Bar()) {
        if (nX > 0 && xs[0].count > 0) {
            char t[kMaxLabel + 1];
            XLabel(t, ReadNumber(xs[0], 0));
            right -= TextWidth(t, xFont) / 2;
            int need = 0;
            int n = 0;
            // The longest y series gives the number of bar groups, as in DrawBars.
            for (int i = 0; i < nY; ++i) n = std::max<int>(n, ys[i].count);
            for (int p = 0; p < n && p < xs[0].count; ++p) {
                XLabel(t, ReadNumber(xs[0], p));
                need += TextWidth(t, xFont) + 4;
            }
            // The labels do not fit side by side, so a second row is taken from the plot's height.
            if (need > right - plot.x) {
                staggered = true;
                h -= fX;
            }
        }
    } else {
        char t[kMaxLabel + 1];
        XLabel(t, x1);
        // Leaves half a label's width at the left, as x labels are centred on their ticks.
        plot.x = int16_t(std::max<int>(plot.x, rect.x + TextWidth(t, xFont) / 2 + 4));
        // The last tick below the maximum.
        Decimal last = Mul(Truncated(Div(x1, stepX)), stepX);
        // AxisTicks stops before the maximum, so a multiple that equals it is not drawn. With step
        // 20 a maximum of 109 ends at 100, but one of 100 ends at 80.
        if (!Less(last, x1)) last = Sub(last, stepX);
        XLabel(t, last);
        // The pennants of the series take fL * 3 / 2 at the right.
        const int pennants = flags & chtflag::noLegend ? 0 : fL * 3 / 2;
        int margin = std::max({2, TextWidth(t, xFont) / 2 + 1, pennants});
        right = std::min(right, rect.x + rect.w - margin);
    }
    // A rectangle too small for its labels gives a size of zero and not a negative one; Draw
    // checks for this.
    plot.w = int16_t(std::max(right - plot.x, 0));
    plot.h = int16_t(std::max(h, 0));
}

// ---- axes -----------------------------------------------------------------

// The tick values of an axis: from the first multiple of the step at or after
// the minimum (or the day after, on date axes) while below the maximum.
int AxisTicks(Decimal* out, Decimal min, const Decimal& max, const Decimal& step, bool timeAxis, bool advance) {
    // A step that does not move forward gives no ticks.
    if (IsZero(step) || IsNeg(step)) return 0;
    Decimal t;
    if (timeAxis) {
        // Time axes begin at a midnight whatever the step, so weekly ticks count from the first
        // full day shown. A minimum of 2000 gives 1440, which lies before it, and so 2880.
        Decimal day = Dec(1440);
        t = Mul(Truncated(Div(min, day)), day);
        if (Less(t, min)) t = Add(t, day);
    } else {
        // Truncating goes toward zero: with step 2 a minimum of 7.5 gives 6 and needs one step
        // more, while -7.5 gives -6, which is already inside.
        t = Mul(Truncated(Div(min, step)), step);
        if (!advance && Less(t, min)) t = Add(t, step);
    }
    // Moves up to the minimum in at most ten steps, also where a time axis began at an earlier
    // value.
    if (advance)
        for (int k = 0; k < 10 && Less(t, min); ++k) t = Add(t, step);
    int n = 0;
    // The limit of 50 is the size of the callers' arrays. A tick equal to the maximum is not
    // included.
    while (n < 50 && Less(t, max)) {
        Decimal next = Add(t, step);
        out[n++] = t;
        if (!Greater(next, t)) break;  // the step vanished against the value
        t = next;
    }
    return n;
}

void Chart::DrawXTicks() {
    Decimal ticks[50];
    int n = AxisTicks(ticks, x0, x1, stepX, IsTimeType(xType), false);
    if (n == 0) return;
    int B = Bottom();
    int xs_[50], widest = 0, g = 0;
    char t[kMaxLabel + 1];
    for (int k = 0; k < n; ++k) {
        xs_[k] = XAt(ticks[k]);
        if (!Event(chtevent::xTick, -1, -1, {xs_[k], B, xs_[k], B + D, intptr_t(axisColor)}))
            Line(xs_[k], B, xs_[k], B + D, axisColor);
        XLabel(t, ticks[k]);
        widest = std::max(widest, TextWidth(t, xFont));
        if (k > 0) {
            // Finds the smallest distance between neighbouring ticks; ticks that share a column
            // are passed over.
            int d = std::abs(xs_[k] - xs_[k - 1]);
            if (d > 0 && (g == 0 || d < g)) g = d;
        }
    }
    if (g == 0) g = std::max<int>(plot.w, 1);
    // Rounds up the number of ticks that one and a half label widths cover. Labels 40 wide on
    // ticks 25 apart give (60 - 1 + 25) / 25 = 3, so every third tick is labelled, though each
    // keeps its mark.
    int every = std::max((widest * 3 / 2 - 1 + g) / g, 1);
    for (int k = 0; k < n; k += every) {
        XLabel(t, ticks[k]);
        TextEvent(chtevent::xLabel, -1, k, t, xs_[k], B + 3, xFont, labelColor, areaColor, txtflag::centre);
    }
}

// How good an anchor for the labels a tick is: zero first (its narrowest form
// takes the whole target exponent), then the roundest, then even magnitudes.
int RoundnessScore(const Decimal& v) {
    Decimal n = v;
    DEC_Normalize(&n, 100, false);
    // A value normalized to 2e+2 scores 8 * 2 + 1 = 17, one normalized to 25e+1 scores 8. The
    // factor 8 makes one more trailing zero outweigh an even magnitude.
    return 8 * (2 * (IsZero(v) ? 1 : 0) + n.exponent) + (n.magnitude % 2 == 0 ? 1 : 0);
}

void Chart::DrawYTicks() {
    // The axis line runs in the column just left of the plot.
    int ax = plot.x - 1;
    if (!Event(chtevent::yAxis, -1, -1, {ax, plot.y, ax, Bottom(), intptr_t(axisColor)}))
        Line(ax, plot.y, ax, Bottom(), axisColor);
    Decimal ticks[50];
    int n = AxisTicks(ticks, y0, y1, stepY, IsTimeType(yType), true);
    if (n == 0) return;
    int ys_[50];
    for (int k = 0; k < n; ++k) {
        ys_[k] = YAt(ticks[k]);
        if (!Event(chtevent::yTick, -1, -1, {ax - D, ys_[k], ax, ys_[k], intptr_t(axisColor)}))
            Line(ax - D, ys_[k], ax, ys_[k], axisColor);
    }
    int p = n > 1 ? std::abs(ys_[1] - ys_[0]) : fY;
    // The distance between labels in ticks. A font 12 high with ticks 9 pixels apart gives 12 / 8
    // + 1 = 2, so labels are 18 pixels apart.
    int every = fY / std::max(p - 1, 1) + 1;
    int anchor = 0, best = 0;
    for (int k = 0; k < n; ++k) {
        int score = RoundnessScore(ticks[k]);
        // On equal scores the later, higher tick wins.
        if (k == 0 || score >= best) {
            best = score;
            anchor = k;
        }
    }
    // Far from every possible row, so the first label is not skipped as too close.
    int last = kPixelLimit * 2;
    char t[kMaxLabel + 1];
    int top = rect.y, bottom = rect.y + rect.h - fY;
    for (int k = 0; k < n; ++k) {
        // The remainder of a negative number is negative in C++, so the step is added before the
        // second remainder. This lets ticks below the anchor count as well.
        if (((k - anchor) % every + every) % every != 0) continue;
        if (std::abs(last - ys_[k]) < fY) continue;
        YLabel(t, ticks[k]);
        // Centres the label on its tick but keeps it within the chart's rectangle.
        int row = std::clamp(ys_[k] - fY / 2, top, std::max(top, bottom));
        // Unlike the x labels, these are not offered to the callback.
        Text(t, ax - D, row, yFont, labelColor, areaColor, txtflag::right);
        last = ys_[k];
    }
}

// ---- data -------------------------------------------------------------------

void Chart::DrawBars() {
    int n = 0;
    for (int i = 0; i < nY; ++i) n = std::max<int>(n, ys[i].count);
    if (n == 0) return;
    const int margin = 10 * D, groupGap = 4 * D, barGap = 2 * D;
    // What the gaps and margins leave is shared among all bars. With D 2, a plot 200 wide, five
    // points and two series: (200 - 20 - 32 - 20) / 10 = 12.
    int w = (plot.w - barGap * n * (nY - 1) - groupGap * (n - 1) - margin) / (n * nY);
    // With this minimum width the groups can need more room than there is; the checks against
    // Right() below cut or drop the rest.
    w = std::max(w, barGap);
    // Bars grow from zero when the axis reaches below it, and from the axis minimum otherwise.
    Decimal base = IsNeg(y0) ? Dec(0) : y0;
    int baseY = YAt(base);
    int B = Bottom();
    char t[kMaxLabel + 1];
    for (int p = 0; p < n; ++p) {
        int groupLeft = plot.x + margin / 2 + (barGap * (nY - 1) + w * nY + groupGap) * p;
        if (groupLeft >= Right()) break;  // more points than the plot has room for
        for (int sIdx = 0; sIdx < nY; ++sIdx) {
            // A shorter series leaves its place in the group empty, so the other bars do not
            // shift.
            if (p >= ys[sIdx].count) continue;
            int left = groupLeft + (w + barGap) * sIdx;
            int bw = std::min(w, Right() - left);
            if (bw <= 0) break;
            Decimal v = ReadNumber(ys[sIdx], p);
            int top = YAt(v);
            // Such a bar gets no height: a zero on a floating axis, or a value below the start of
            // a non-negative axis.
            if (((flags & chtflag::floatBars) && IsZero(v)) || (!IsNeg(y0) && Less(v, base))) top = baseY;
            // Negative values hang below the base line, so the upper edge may be either row.
            int y = std::min(top, baseY), h = std::abs(baseY - top);
            // A single series gets one colour per point, several series one colour each.
            Color c = colors[(nY == 1 ? p : sIdx) % kMaxSeries];
            if (!Event(chtevent::bar, sIdx, p, {left, y, bw, h, intptr_t(c)})) Fill(left, y, bw, h, c);
            if (nY > 1) {
                // The letter is left out where the bar is no taller than a line of text.
                if (h > fL) {
                    char letter[2] = {char('a' + sIdx), 0};
                    TextEvent(chtevent::letter, sIdx, p, letter, left + bw / 2, y, letterFont, labelColor, plotColor,
                              txtflag::centre | txtflag::transparent);
                }
                if (sIdx > 0 && h > 2 &&
                    !Event(chtevent::barTopLine, sIdx, p, {left, y + 1, left + bw - 1, y + 1, intptr_t(plotColor)}))
                    Line(left, y + 1, left + bw - 1, y + 1, plotColor);
            }
        }
        int centre = groupLeft + (w * nY + barGap * (nY - 1)) / 2;
        // Without x values the points are lettered from A, starting again after 26. With them,
        // points beyond the end of the x series get neither label nor tick.
        if (nX == 0 && nY == 1) {
            char letter[2] = {char('A' + p % 26), 0};
            TextEvent(chtevent::letter, 0, p, letter, centre, B + 3, letterFont, labelColor, areaColor,
                      txtflag::centre);
        } else if (nX > 0 && p < xs[0].count) {
            XLabel(t, ReadNumber(xs[0], p));
            int row = B + 3 + (staggered && p % 2 == 1 ? fX : 0);
            TextEvent(chtevent::xLabel, 0, p, t, centre, row, xFont, labelColor, areaColor, txtflag::centre);
            if (!Event(chtevent::xTick, 0, p, {centre, B, centre, B + D, intptr_t(axisColor)}))
                Dashed(centre, B, centre, B + D, axisColor);
        }
    }
}

// Sine of an angle in 1e-7 radian, as a fraction of 1e7: the angle is folded
// into the first quarter turn and x - x^3/6 + x^5/120 taken there.
int64_t Sine(int64_t a) {
    // After this the angle lies in 0 up to a full turn, whatever its sign was.
    a %= kFullTurn;
    if (a < 0) a += kFullTurn;
    int quarter = int(a / kQuarterTurn);
    int64_t r = a % kQuarterTurn;
    // The sine runs backward in the second and fourth quarters.
    if (quarter % 2 == 1) r = kQuarterTurn - r;
    const int64_t u = 10000000;
    // Dividing after each product keeps the scale of 1e7 and the products far inside 64 bits; r *
    // r is at most about 2.5e14.
    int64_t x2 = r * r / u, x3 = x2 * r / u, x5 = x3 * x2 / u;
    // The short series gives about 1.0045 at a quarter turn, so the result is capped at 1.
    int64_t s = std::min<int64_t>(r - x3 / 6 + x5 / 120, u);
    return quarter >= 2 ? -s : s;
}
int64_t Cosine(int64_t a) { return Sine(a + kQuarterTurn); }

void Chart::DrawPie() {
    // The angles are shares of the total, which is divided by.
    if (IsZero(total)) return;
    // Leaves room around the circle for the letters. A plot of 200 by 160 with a font 12 high
    // gives 80 - 28 = 52.
    int radius = std::min(plot.w, plot.h) / 2 - (2 * fY + 4);
    if (radius < 1) return;
    int cx = plot.x + plot.w / 2, cy = plot.y + plot.h / 2;
    auto at = [&](int64_t angle, int r, int* x, int* y) {
        // Clockwise from twelve o'clock.
        *x = cx + int(Sine(angle) * r / 10000000);
        *y = cy - int(Cosine(angle) * r / 10000000);
    };
    // Each edge is computed from the running sum and not from the slice's own value, so the end of
    // one slice is exactly the start of the next and rounding leaves no gaps.
    auto angleOf = [&](const Decimal& v) {
        return int64_t(Rounded(Div(Mul(v, Dec(int32_t(kFullTurn))), total)));
    };
    Decimal sum = Dec(0);
    Rect prevLetter{};
    bool havePrev = false;
    int n = PointCount(0);
    for (int i = 0; i < n; ++i) {
        Decimal v = ReadNumber(ys[0], i);
        int64_t start = angleOf(sum);
        sum = Add(sum, v);
        int64_t end = angleOf(sum);
        if (end <= start) continue;  // empty or negative slices have no area
        GfxPoint pts[kMaxPiePoints];
        int k = 0;
        pts[k++] = {int16_t(cx), int16_t(cy)};
        // Stops one short of the array's size, keeping the last place for the exact end point
        // added below.
        for (int64_t a = start; a < end && k < kMaxPiePoints - 1; a += kArcStep) {
            int x, y;
            at(a, radius, &x, &y);
            pts[k++] = {int16_t(x), int16_t(y)};
        }
        int x, y;
        at(end, radius, &x, &y);
        pts[k++] = {int16_t(x), int16_t(y)};
        GFX_FillPolygon(s, nullptr, pts, int16_t(k), 0, 0, 0, int32_t(colors[i % kMaxSeries]));
        // The slice's letter outside the circle on its middle angle.
        char letter[2] = {char('A' + i % 26), 0};
        int lw = TextWidth(letter, letterFont) + 2;
        int64_t mid = start + (end - start) / 2;
        int r = radius + fY;
        at(mid, r, &x, &y);
        Rect box{int16_t(x - lw / 2), int16_t(y - fL / 2), int16_t(lw), int16_t(fL)};
        auto overlaps = [&](const Rect& a, const Rect& b) {
            return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
        };
        // The letter is compared with the one before it and, on a clash, moved two line heights
        // further out. This happens with several thin slices in a row.
        if (havePrev && overlaps(box, prevLetter)) {
            at(mid, r + 2 * fY, &x, &y);
            box = {int16_t(x - lw / 2), int16_t(y - fL / 2), int16_t(lw), int16_t(fL)};
        }
        TextEvent(chtevent::letter, 0, i, letter, x, y - fL / 2, letterFont, labelColor, plotColor,
                  txtflag::centre | txtflag::transparent);
        prevLetter = box;
        havePrev = true;
    }
    // The outline is drawn five times, shifted by a pixel each way, which makes it thicker. It
    // comes after the slices so that it covers their edges.
    static constexpr int kOffsets[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& o : kOffsets)
        GFX_FrameEllipse(s, nullptr, int16_t(cx - radius + o[0]), int16_t(cy - radius + o[1]), int16_t(2 * radius + 1),
                         int16_t(2 * radius + 1), int32_t(axisColor), 0);
}

void Chart::DrawLineType() {
    int B = Bottom();
    Decimal base = IsNeg(y0) ? Dec(0) : y0;
    int baseY = YAt(base);
    // Half the width of a stacked bar.
    int half = 0;
    // The width comes from the smallest distance between neighbouring points: 20 pixels apart give
    // half a width of 10, so bars touch without overlapping. Where no two differ, a bar takes two
    // thirds of the plot.
    if (type == chttype::stackedBar) {
        int gap = 0;
        for (int j = 0; j < nX; ++j)
            for (int p = 1; p < xs[j].count; ++p) {
                int d = std::abs(XAt(ReadNumber(xs[j], p)) - XAt(ReadNumber(xs[j], p - 1)));
                if (d > 0 && (gap == 0 || d < gap)) gap = d;
            }
        half = gap ? std::max(gap / 2, 2) : plot.w / 3;
    }
    int labelY[kMaxSeries];
    for (int i = 0; i < nY; ++i) {
        // A series without points keeps this large row, so DrawLegend sorts it behind the others
        // and moves it up to the plot's lower end.
        labelY[i] = 10000;
        Color c = colors[i % kMaxSeries];
        const Series& xsr = xs[i % nX];
        int n = PointCount(i);
        int px = 0, py = 0, pb = 0;
        for (int p = 0; p < n; ++p) {
            int x = XAt(ReadNumber(xsr, p));
            int y = YAt(YValue(i, p));
            // The lower edge of this band: the sum of the series before it, or the base line for
            // the first.
            int below = i > 0 && Stacked() ? YAt(YValue(i - 1, p)) : baseY;
            if (p == 0) labelY[i] = y;
            switch (type) {
                case chttype::line:
                    if (p > 0 && !Event(chtevent::segment, i, p, {px, py, x, y, intptr_t(c)})) Line(px, py, x, y, c);
                    break;
                case chttype::stackedArea:
                    if (p == 0) break;
                    if (colorDisplay) {
                        // The corners run along the upper edge from the previous point to this
                        // one, then back along the lower edge. The filled band is not offered to
                        // the callback.
                        const GfxPoint quad[4] = {{int16_t(px), int16_t(py)},
                                                  {int16_t(x), int16_t(y)},
                                                  {int16_t(x), int16_t(below)},
                                                  {int16_t(px), int16_t(pb)}};
                        GFX_FillPolygon(s, nullptr, quad, 4, 0, 0, 0, int32_t(c));
                        Line(px, py, x, y, c);
                    } else if (!Event(chtevent::segment, i, p, {px, py, x, y, intptr_t(c)})) {
                        Line(px, py, x, y, c);
                    }
                    break;
                case chttype::stackedBar: {
                    // Bars at the ends of the axis are cut at the plot's edges.
                    int top = std::min(y, below), h = std::abs(below - y);
                    int left = std::max(x - half, int(plot.x)), w = std::min(x + half, Right()) - left;
                    if (colorDisplay) {
                        if (!Event(chtevent::bar, i, p, {left, top, w, h, intptr_t(c)})) Fill(left, top, w, h, c);
                    } else {
                        const uint8_t* pat = kPatterns[i % 8];
                        // The callback is asked even when the clipped bar is empty; the size is
                        // checked only for the default drawing.
                        if (!Event(chtevent::stackPattern, i, p,
                                   {left, top, w, h, intptr_t(axisColor), intptr_t(plotColor),
                                    reinterpret_cast<intptr_t>(pat)}) &&
                            w > 0 && h > 0)
                            GFX_FillRectEx(s, nullptr, int16_t(left), int16_t(top), int16_t(w), int16_t(h),
                                           int32_t(axisColor), int32_t(plotColor), pat, 0);
                        if (!Event(chtevent::stackOutline, i, p, {left, top, w, h, intptr_t(axisColor)}) && w > 0 &&
                            h > 0)
                            GFX_FrameRect(s, nullptr, int16_t(left), int16_t(top), int16_t(w), int16_t(h),
                                          int32_t(axisColor));
                    }
                    break;
                }
                default: break;  // a scatter chart connects nothing
            }
            if ((flags & chtflag::zeroBase) && std::abs(baseY - y) > 4) {
                // Leaves the marker of 5 by 5 pixels and the base line free. With a point on row
                // 60 and the base on row 100 the line runs from 63 to 98.
                int from = y < baseY ? y + 3 : y - 3, to = y < baseY ? baseY - 2 : baseY + 2;
                if (!Event(chtevent::dropLine, i, p, {x, from, x, to, intptr_t(pointColor)}))
                    Line(x, from, x, to, pointColor);
            }
            if ((flags & chtflag::markers) || type == chttype::scatter) {
                if (!Event(chtevent::marker, i, p, {x - 2, y - 2, 5, 5, intptr_t(c)})) Fill(x - 2, y - 2, 5, 5, c);
                if (!Event(chtevent::point, i, p, {x, y, x, y, intptr_t(pointColor)})) Fill(x, y, 1, 1, pointColor);
            }
            // The next point joins up with these, so they are stored for every chart type.
            px = x;
            py = y;
            pb = below;
        }
    }
    (void)B;
    if (!(flags & chtflag::noLegend)) DrawLegend(labelY);
}

// Places one pennant per series at the right edge, next to where its line begins. Series are
// ordered by that row first, so that moving the pennants apart does not make them cross.
void Chart::DrawLegend(const int* labelY) {
    int order[kMaxSeries], pos[kMaxSeries];
    for (int i = 0; i < nY; ++i) order[i] = i;
    // Exchange sort stepping back after each swap.
    for (int k = 1; k < nY;) {
        // Stepping back can reach k = 0, hence the first test. Equal rows are not swapped, so
        // those series stay in order.
        if (k > 0 && labelY[order[k - 1]] > labelY[order[k]]) {
            std::swap(order[k - 1], order[k]);
            --k;
        } else {
            ++k;
        }
    }
    int h = fL + 1;
    int top = plot.y + h / 2, bottom = Bottom() - h / 2;
    if (nY * h <= plot.h) {
        for (int k = 0; k < nY; ++k) pos[k] = std::clamp(labelY[order[k]], top, std::max(top, bottom));
        // Pushes each pennant below the one before it: with h 13 the rows 50, 52 and 90 become 50,
        // 63 and 90.
        for (int k = 1; k < nY; ++k) pos[k] = std::max(pos[k], pos[k - 1] + h);
        // If the last one was pushed out, the pennants are moved up again from the bottom. They
        // fit because nY * h was checked first.
        if (nY > 0 && pos[nY - 1] > bottom) {
            pos[nY - 1] = bottom;
            for (int k = nY - 2; k >= 0; --k) pos[k] = std::min(pos[k], pos[k + 1] - h);
        }
    } else {
        // Too many to fit without overlap, so the rows are spread evenly: ten series on 100 rows
        // stand at 5, 15, 25 and so on.
        for (int k = 0; k < nY; ++k) pos[k] = plot.y + (2 * k + 1) * plot.h / (2 * nY);
    }
    int tip = Right();
    int end = rect.x + rect.w - 1;
    for (int k = 0; k < nY; ++k) {
        int i = order[k], y = pos[k], half = fL / 2;
        Color c = colors[i % kMaxSeries];
        // A flag whose tip touches the plot and whose body reaches the chart's right edge, in the
        // margin Layout kept free.
        const GfxPoint pennant[5] = {{int16_t(tip), int16_t(y)},
                                     {int16_t(tip + half), int16_t(y - half)},
                                     {int16_t(end), int16_t(y - half)},
                                     {int16_t(end), int16_t(y + half)},
                                     {int16_t(tip + half), int16_t(y + half)}};
        if (type == chttype::stackedBar && !colorDisplay) {
            const uint8_t* pat = kPatterns[i % 8];
            int w = end - tip - half;
            if (!Event(chtevent::legendPattern, i, -1,
                       {tip + half, y - half, w, 2 * half, intptr_t(axisColor), intptr_t(plotColor),
                        reinterpret_cast<intptr_t>(pat)}) &&
                w > 0)
                GFX_FillRectEx(s, nullptr, int16_t(tip + half), int16_t(y - half), int16_t(w), int16_t(2 * half),
                               int32_t(axisColor), int32_t(plotColor), pat, 0);
            if (!Event(chtevent::legendOutline, i, -1, {tip + half, y - half, w, 2 * half, intptr_t(axisColor)}) &&
                w > 0)
                GFX_FrameRect(s, nullptr, int16_t(tip + half), int16_t(y - half), int16_t(w), int16_t(2 * half),
                              int32_t(axisColor));
        } else {
            GFX_FillPolygon(s, nullptr, pennant, 5, 0, 0, 0, int32_t(c));
        }
        char text[4] = {' ', char('A' + i), ' ', 0};
        TextEvent(chtevent::letter, i, -1, text, (tip + half + end + 1) / 2, y - fL / 2, letterFont, labelColor, c,
                  txtflag::centre | txtflag::transparent);
    }
}

void Chart::Draw() {
    // The backgrounds and the centring of the headings use the plot as Layout left it, since each
    // heading moves the plot's top down.
    Rect area = plot;  // before the titles take their rows
    if (!Pie()) {
        Fill(rect.x, rect.y, area.x - rect.x, rect.h, areaColor);
        Fill(rect.x, area.y + area.h, rect.w, rect.y + rect.h - (area.y + area.h), areaColor);
    }
    Fill(area.x, area.y, area.w, area.h, plotColor);
    int top = rect.y;
    auto heading = [&](const char* t, uint32_t font, Color c) {
        if (!*t) return;
        int h = FNT_LineHeight(font);
        Text(t, area.x + area.w / 2, top, font, c, plotColor, txtflag::centre | txtflag::transparent);
        top += h + 1;
        // Never more than the height left, so the plot cannot become negative.
        int moved = std::min(h + 1, int(plot.h));
        plot.y = int16_t(plot.y + moved);
        plot.h = int16_t(plot.h - moved);
    };
    heading(title, titleFont, titleColor);
    heading(subtitle, subtitleFont, subtitleColor);

    if (outMinX) *outMinX = x0;
    if (outMinY) *outMinY = y0;
    if (outRangeX) *outRangeX = rangeX;
    if (outRangeY) *outRangeY = rangeY;
    if (outPlot) *outPlot = plot;
    // A plot this small shows its background and headings only; the caller's results have been
    // written by now.
    if (plot.w < 2 || plot.h < 2) return;

    if (Pie()) {
        DrawPie();
        return;
    }
    int B = Bottom(), right = Right() - 1;
    // The dashed line at zero is for axes with values on both sides of it. The lines, ticks and
    // average come before the data, which is drawn over them.
    if (IsNeg(y0) && !IsNeg(y1) && !IsZero(y1)) {
        int zy = YAt(Dec(0));
        if (!Event(chtevent::zeroLineY, -1, -1, {plot.x, zy, right, zy, intptr_t(axisColor)}))
            Dashed(plot.x, zy, right, zy, axisColor);
    }
    if (!Event(chtevent::baseLine, -1, -1, {plot.x, B, right, B, intptr_t(axisColor)})) Line(plot.x, B, right, B, axisColor);
    if (LineType()) DrawXTicks();
    if ((flags & chtflag::average) && points > 0) {
        int ay = YAt(Div(total, Dec(points)));
        if (!Event(chtevent::average, -1, -1, {plot.x, ay, right, ay, intptr_t(axisColor)}))
            Dashed(plot.x, ay, right, ay, axisColor);
    }
    if (LineType() && IsNeg(x0) && !IsNeg(x1) && !IsZero(x1)) {
        int zx = XAt(Dec(0));
        if (!Event(chtevent::zeroLineX, -1, -1, {zx, plot.y, zx, B, intptr_t(axisColor)}))
            Dashed(zx, plot.y, zx, B, axisColor);
    }
    DrawYTicks();
    if (Bar()) DrawBars();
    else DrawLineType();
}

}  // namespace

namespace chart_detail {

Decimal TickStep(const Decimal& range, int16_t elemType, bool xAxis) {
    // The sign is dropped, so the step comes out positive.
    Decimal r = range;
    r.negative = 0;
    if (DEC_Normalize(&r, 0, false) == 0) {
        uint32_t m = r.magnitude;
        int32_t step = 0;
        // In minutes. On x, up to 21 days give daily steps, up to 93 days weekly, up to 1095 days
        // steps of 31 days, then 365. On y the limits are 28, 120 and 1460 days, with 30 for the
        // month. Ranges within one day fall through to the decimal rule.
        if (IsTimeType(elemType) && m > 1440) {
            if (xAxis)
                step = m < 133921 ? (m > 30240 ? 10080 : 1440) : m < 1576801 ? 44640 : 525600;
            else
                step = m < 172801 ? (m > 40320 ? 10080 : 1440) : m < 2102401 ? 43200 : 525600;
        } else if (elemType == elem::timeOfDay && m > 1) {
            // Steps of 1 minute up to 20, 5 up to an hour, 15 up to four hours, an hour up to four
            // days, a day up to 28 days, then a week.
            step = m < 61 ? (m > 20 ? 5 : 1) : m < 241 ? 15 : m < 5761 ? 60 : m < 40321 ? 1440 : 10080;
        }
        if (step) return Dec(step);
    }
    // A quarter of the range is cut to its first digit and lowered to 1, 2 or 5, which gives about
    // 4 to 10 steps. A range of 62 gives 15.5, digit 1 and step 10; a range of 100 gives 25, digit
    // 2 and step 20.
    Decimal s = Div(r, Dec(4));
    while (s.magnitude >= 10 && s.exponent < INT16_MAX) {
        s.magnitude /= 10;
        ++s.exponent;
    }
    uint32_t m = s.magnitude;
    Decimal step;
    // A magnitude of zero also becomes 1, so the step is never zero; Layout divides by it.
    step.magnitude = m <= 1 ? 1 : m <= 4 ? 2 : 5;
    step.exponent = s.exponent;
    return step;
}

int16_t LabelText(char* out, const Decimal& value, int16_t elemType, int16_t decimals, const char* prefix,
                  const char* suffix, const char* const* texts, int16_t textCount) {
    char body[kMaxLabel + 1] = {};
    auto minutes = [&] { return uint32_t(std::clamp(Rounded(value), 0, int32_t(0xFFFFFFFFu / 60))); };
    switch (elemType) {
        case elem::date:
        case elem::dateNoYear: {
            uint16_t month = 1, day = 1, year = 1904;
            TIM_SecondsToDate(minutes() * 60, nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
            if (elemType == elem::date) {
                TIM_FormatDate(body, month, day, year, false);
                break;
            }
            // Where the year stands: the texts of two years differ only there.
            char a[16] = {}, b[16] = {};
            // The month and day are the same in both texts, and the two years differ in both of
            // their last digits, so the first difference marks the year.
            TIM_FormatDate(a, month, day, 2022, false);
            TIM_FormatDate(b, month, day, 2033, false);
            int at = 0;
            while (a[at] && a[at] == b[at]) ++at;
            int len = STR_Length(a);
            // For 3/14/22 the texts differ from position 5, the separator before it goes too, and
            // 3/14 remains. With the year in front, the separator after it is taken instead.
            if (at + 2 <= len) {
                int from = at, to = at + 2;  // the year's two digits
                if (from > 0) --from;        // and the separator before them
                else if (to < len) ++to;     // or after them
                // The size counts the closing zero, so exactly `from` characters are copied.
                STR_CopyN(body, a, int16_t(from + 1));
                STR_CatN(body, a + to, kMaxLabel + 1);
            } else {
                STR_CopyN(body, a, kMaxLabel + 1);
            }
            break;
        }
        case elem::timeOfDay: {
            // Times past midnight start again: 1500 minutes read as 60, one o'clock.
            uint32_t m = minutes() % 1440;
            TIM_FormatTime(body, uint16_t(m / 60), uint16_t(m % 60));
            break;
        }
        case elem::dayOfMonth: {
            uint16_t day = 1;
            TIM_SecondsToDate(minutes() * 60, nullptr, nullptr, &day, nullptr, nullptr, nullptr, nullptr);
            STR_Format(body, "%hd", day);
            break;
        }
        case elem::text: {
            // A tick between two labels, or outside the list, gets an empty body, though the
            // prefix and suffix are still added.
            Decimal whole = value;
            if (texts && DEC_Normalize(&whole, 0, false) == 0 && !IsNeg(whole) && whole.magnitude < uint32_t(textCount) &&
                texts[whole.magnitude])
                STR_CopyN(body, texts[whole.magnitude], kMaxLabel + 1);
            break;
        }
        default: {
            Decimal v = value;
            DEC_Normalize(&v, 0, false);
            // Every label of an axis is brought to the same number of decimals, limited to nine.
            DEC_Normalize(&v, int16_t(-std::clamp<int>(decimals, 0, 9)), true);
            DEC_ToText(&v, body, kMaxLabel + 1);
            break;
        }
    }
    // The buffer must hold kMaxLabel + 1 characters; each part is added under that same limit, so
    // a long text is cut.
    STR_CopyN(out, prefix ? prefix : "", kMaxLabel + 1);
    STR_CatN(out, body, kMaxLabel + 1);
    return STR_CatN(out, suffix ? suffix : "", kMaxLabel + 1);
}

}  // namespace chart_detail

Err CHT_DrawList(Surface* surface, const Rect* rect, Tag type, uint32_t flags, const intptr_t* options) {
    Chart c;
    std::copy_n(kDefaultColors, kMaxSeries, c.colors);
    if (!options) return errc::badParams;
    // Option errors are reported before a missing surface and before an unknown type.
    if (Err e = c.ReadOptions(options)) return e;
    if (!surface) return errc::badParams;
    // An unknown type is not an error: nothing is drawn and 0 is returned.
    if (type != chttype::bar && type != chttype::pie && type != chttype::line && type != chttype::scatter &&
        type != chttype::stackedArea && type != chttype::stackedBar)
        return 0;
    c.s = surface;
    c.type = type;
    c.flags = flags;
    // Needed by the later steps, which read ys[0] and divide by nX without asking again.
    if (c.nY == 0 || (c.LineType() && c.nX == 0)) return 0;
    if (rect) c.rect = *rect;
    else c.rect = {0, 0, surface->drawWindow.w, surface->drawWindow.h};
    c.rect.w = std::max<int16_t>(c.rect.w, 0);
    c.rect.h = std::max<int16_t>(c.rect.h, 0);
    // The line heights can be taken only now, since the options choose the fonts.
    c.fX = FNT_LineHeight(c.xFont);
    c.fY = FNT_LineHeight(c.yFont);
    c.fL = FNT_LineHeight(c.letterFont);
    // At least 1, so ticks and the gaps between bars do not vanish.
    c.D = std::max<int>(int(GFX_GetMetric(267) / 256), 1);
    c.colorDisplay = GFX_GetMetric(1) >= 8;

    c.RangePass();
    if (c.LineType()) c.AdjustX();
    c.AdjustY();
    // A range that arithmetic could not keep positive falls back to 0..10.
    if (!c.LineType()) c.rangeX = Sub(c.x1, c.x0);
    else if (IsZero(c.rangeX) || IsNeg(c.rangeX)) {
        // Both ends are reset along with the range, since Scale uses the minimum and the range
        // together.
        c.x0 = Dec(0);
        c.x1 = Dec(10);
        c.rangeX = Dec(10);
    }
    if (IsZero(c.rangeY) || IsNeg(c.rangeY)) {
        c.y0 = Dec(0);
        c.y1 = Dec(10);
        c.rangeY = Dec(10);
    }
    DBG_Print(TAG("repo"), 0, 0, 0, "CHART MINX: %ld e+%hd\n", SignedMagnitude(c.x0), c.x0.exponent);
    DBG_Print(TAG("repo"), 0, 0, 0, "CHART MINY: %ld e+%hd\n", SignedMagnitude(c.y0), c.y0.exponent);
    DBG_Print(TAG("repo"), 0, 0, 0, "CHART MAXX: %ld e+%hd\n", SignedMagnitude(c.x1), c.x1.exponent);
    DBG_Print(TAG("repo"), 0, 0, 0, "CHART MAXY: %ld e+%hd\n", SignedMagnitude(c.y1), c.y1.exponent);
    DBG_Print(TAG("repo"), 0, 0, 0, "CHART DIFFX: %ld e+%hd\n", SignedMagnitude(c.rangeX), c.rangeX.exponent);
    DBG_Print(TAG("repo"), 0, 0, 0, "CHART DIFFY: %ld e+%hd\n", SignedMagnitude(c.rangeY), c.rangeY.exponent);

    // Taken from the widened or replaced ranges, and before Layout, which measures labels with
    // these decimals.
    c.stepY = TickStep(c.rangeY, c.yType, false);
    c.yDecimals = c.stepY.exponent < 0 ? -c.stepY.exponent : 0;
    if (c.LineType()) {
        c.stepX = TickStep(c.rangeX, c.xType, true);
        c.xDecimals = c.stepX.exponent < 0 ? -c.stepX.exponent : 0;
    }
    c.Layout();
    c.Draw();
    return 0;
}
