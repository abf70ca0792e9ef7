// Drawing, the callback protocol, labels, failures and damaged input.
#include <cstring>
#include <filesystem>
#include <string>

#include "chart_fixture.h"
#include "vrax/chart/chart_internal.h"
#include "vrax/debug/debug.h"
#include "vrax/resources/resources.h"
#include "vrax/support/dates.h"

namespace {

// The engine's default colours for the plot and for the label area around it. Pixel tests compare
// against these to tell "nothing drawn here" from ink.
constexpr Color kPlot = 0xFFFFCC, kArea = 0xAAFFFF;
// The colour of each series when a chart has several. They are the same as the first four of
// kWeek.
constexpr Color kSeries[4] = {0xFF3333, 0x07B607, 0xF7C412, 0x3938F7};
// A single series colours each bar by its point.
constexpr Color kWeek[7] = {0xFF3333, 0x07B607, 0xF7C412, 0x3938F7, 0xF99696, 0x33F939, 0x363596};

// Short form for decimal constants in the tests. It reports no error, so it is meant for
// well-formed text only.
Decimal D(const char* text) {
    Decimal d;
    DEC_FromText(&d, text);
    return d;
}

// Row of value v in the plot: the base row less its scaled height.
int RowOf(int32_t v, const Decimal& min, const Decimal& range, const Rect& plot) {
    Decimal a;
    DEC_FromLong(&a, v);
    // Works in three steps: distance from the minimum, times the pixel height, over the range.
    // Multiplying before dividing leaves the rounding to the very end, as the engine's own rows
    // need an exact match.
    DEC_Op(&a, DEC_OP("-="), &min);
    Decimal px;
    // The scale is the height less one. With a plot 201 high, minimum 0 and range 50, the value 40
    // gives 40 x 200 / 50 = 160 rows above the base. The maximum lands on the second row of the
    // plot, and the minimum on the row just below the plot.
    DEC_FromLong(&px, plot.h - 1);
    DEC_Op(&a, DEC_OP("*="), &px);
    DEC_Op(&a, DEC_OP("/="), &range);
    return plot.y + plot.h - DEC_ToLongRounded(&a);
}

// ---- bars -----------------------------------------------------------------

class BarTest : public ChartTest {
protected:
    // A week of days 3 to 9 June 2024.
    void SetUp() override {
        ChartTest::SetUp();
        // Midnights one day apart. TIM_DateToSeconds takes the month first, so 6, 3 is 3 June.
        for (int i = 0; i < 7; ++i) days[i] = TIM_DateToSeconds(6, 3, 2024, 0, 0, 0) + uint32_t(i) * 86400;
    }
    uint32_t days[7];
    const int32_t values[7] = {40, 10, 0, 25, 35, 5, 20};
};

TEST_F(BarTest, BarsStandAtTheirColumnsAndHeights) {
    EventLog log;
    // The engine picks the axis itself and hands it back through the out options. The tests
    // compute their expected rows from these results, so they hold whatever minimum and range it
    // chooses.
    Decimal min{}, range{};
    Rect plot{};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, 0, chtopt::xDay, 7, days, chtopt::yLong, 7, values,
                       chtopt::callback, RecordEvent, chtopt::context, &log, chtopt::outMinY, &min, chtopt::outRangeY,
                       &range, chtopt::outPlot, &plot),
              0);
    // Margin 20, group gap 8 and bar gap 4 at density 2.
    const int w = (plot.w - 8 * 6 - 20) / 7;
    auto bars = log.Of(chtevent::bar);
    // Later lines index bars by point, so a wrong count must end the test here. With one series
    // the events come in point order.
    ASSERT_EQ(bars.size(), 7u);
    for (int p = 0; p < 7; ++p) {
        SCOPED_TRACE(p);
        const SeenEvent& b = bars[size_t(p)];
        EXPECT_EQ(b.series, 0);
        EXPECT_EQ(b.point, p);
        // The values of a bar event are left, top, width, height and colour. Half the margin of 20
        // lies before the first bar; with w = 42 the bars start 10, 60 and 110 pixels into the
        // plot. What the division by 7 leaves over stays at the right.
        EXPECT_EQ(b.v[0], plot.x + 10 + (w + 8) * p);
        EXPECT_EQ(b.v[2], w);
        EXPECT_EQ(b.v[1], RowOf(values[p], min, range, plot));
        EXPECT_EQ(b.v[1] + b.v[3], plot.y + plot.h);  // standing on the base line
        EXPECT_EQ(Color(b.v[4]), kWeek[p]);
        // Every bar's pixels: one series, so the colour of its point.
        if (b.v[3] > 0) {
            // Probes the middle of the bar. A bar without height has no pixel of its own, which is
            // why the check above leaves it out.
            EXPECT_EQ(At(int(b.v[0] + w / 2), int(b.v[1] + b.v[3] / 2)), Color(b.v[4]));
            EXPECT_EQ(At(int(b.v[0] + w / 2), int(b.v[1] - 1)), kPlot);  // just above its top
        }
        // Column w + 3 falls inside the 8 pixel gap, or inside the right margin after the last
        // bar. The row is close to the base, so a bar drawn too wide would show here even if it is
        // low.
        EXPECT_EQ(At(int(b.v[0] + w + 3), plot.y + plot.h - 2), kPlot);  // the gap after it
    }
    // The base line under the plot, the value axis at its left.
    auto base = log.Of(chtevent::baseLine);
    ASSERT_EQ(base.size(), 1u);
    // The base line takes the first row below the plot and the value axis the first column left of
    // it, so neither covers a pixel of the bars.
    EXPECT_EQ(base[0].v[1], plot.y + plot.h);
    EXPECT_EQ(At(plot.x + 5, plot.y + plot.h), 0u);
    auto axis = log.Of(chtevent::yAxis);
    ASSERT_EQ(axis.size(), 1u);
    EXPECT_EQ(axis[0].v[0], plot.x - 1);
    EXPECT_EQ(At(plot.x - 1, plot.y + 5), 0u);
    // Label area left of the plot and under it.
    EXPECT_EQ(At(1, 1), kArea);
    EXPECT_EQ(At(200, kH - 2), kArea);
    // The X labels: the day of the month, centred under series 0's bars.
    auto labels = log.Of(chtevent::xLabel);
    ASSERT_EQ(labels.size(), 7u);
    for (int p = 0; p < 7; ++p) {
        // The label is cut down to the day number, so the seven dates read "3" to "9".
        EXPECT_EQ(labels[size_t(p)].text, std::to_string(3 + p));
        EXPECT_EQ(labels[size_t(p)].v[1], bars[size_t(p)].v[0] + w / 2);
    }
}

TEST_F(BarTest, HandledBarsAreMeasuredButNotDrawn) {
    EventLog drawn, measured;
    // RecordEvent returns 1 for the events listed here, which tells the engine that the callback
    // has drawn the bar itself.
    measured.handled = {chtevent::bar};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, 0, chtopt::xDay, 7, days, chtopt::yLong, 7, values,
                       chtopt::callback, RecordEvent, chtopt::context, &drawn),
              0);
    // Wipes the first chart. Otherwise its bars could still be on the surface and the pixel check
    // below would prove nothing.
    Clear();
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, 0, chtopt::xDay, 7, days, chtopt::yLong, 7, values,
                       chtopt::callback, RecordEvent, chtopt::context, &measured),
              0);
    auto a = drawn.Of(chtevent::bar), b = measured.Of(chtevent::bar);
    ASSERT_EQ(a.size(), b.size());
    for (size_t p = 0; p < a.size(); ++p) {
        // Taking over the drawing must not change the geometry: left, top, width, height and
        // colour are the same in both runs.
        for (int k = 0; k < 5; ++k) EXPECT_EQ(a[p].v[k], b[p].v[k]);
        if (b[p].v[3] > 0) {
            EXPECT_EQ(At(int(b[p].v[0] + b[p].v[2] / 2), int(b[p].v[1] + b[p].v[3] / 2)), kPlot);
        }
    }
}

TEST_F(BarTest, FloatingBarsGiveZeroNoHeight) {
    const int32_t v[3] = {120, 0, 150};
    EventLog log;
    Rect plot{};
    // Floating bars let the axis start near the data instead of at zero. A value of 0 then lies
    // far below the axis and is treated as a day without a value.
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, chtflag::floatBars, chtopt::yLong, 3, v, chtopt::callback,
                       RecordEvent, chtopt::context, &log, chtopt::outPlot, &plot),
              0);
    auto bars = log.Of(chtevent::bar);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_GT(bars[0].v[3], 0);
    // The event is still sent, so the events keep one entry per point, but its top lies on the
    // base line and the height is 0.
    EXPECT_EQ(bars[1].v[3], 0);
    EXPECT_EQ(bars[1].v[1], plot.y + plot.h);
    // One series without X labels: letters A, B, C under the bars.
    auto letters = log.Of(chtevent::letter);
    ASSERT_EQ(letters.size(), 3u);
    EXPECT_EQ(letters[0].text, "A");
    EXPECT_EQ(letters[2].text, "C");
    EXPECT_EQ(letters[2].point, 2);
    EXPECT_GT(letters[0].v[2], plot.y + plot.h);
}

TEST_F(BarTest, SeveralSeriesGetLettersAndTopLines) {
    // Chosen so that each series has one value too low for a letter: 2 in the first and 0 in the
    // second.
    const int32_t a[3] = {50, 60, 2}, b[3] = {40, 0, 55};
    EventLog log;
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, 0, chtopt::yLong, 3, a, chtopt::yLong, 3, b, chtopt::callback,
                       RecordEvent, chtopt::context, &log),
              0);
    auto bars = log.Of(chtevent::bar);
    // Three groups of two. The bars come group by group, series 0 before series 1, so the bar of a
    // point and series is number point x 2 + series.
    ASSERT_EQ(bars.size(), 6u);
    // Series 0 and 1 alternate inside each group, a bar gap apart, each in its series colour.
    EXPECT_EQ(bars[1].v[0], bars[0].v[0] + bars[0].v[2] + 4);
    EXPECT_EQ(Color(bars[0].v[4]), kSeries[0]);
    EXPECT_EQ(Color(bars[1].v[4]), kSeries[1]);
    EXPECT_EQ(Color(bars[3].v[4]), kSeries[1]);
    // Letters only on bars taller than the letter font's line.
    for (const SeenEvent& l : log.Of(chtevent::letter)) {
        // For example, the letter of point 2 in series 1 belongs to bars[5], the bar of 55.
        const SeenEvent& bar = bars[size_t(l.point * 2 + l.series)];
        EXPECT_GT(bar.v[3], FNT_LineHeight(0));
        // Several series get small letters inside their bars; a single series without X labels
        // gets capitals under them.
        EXPECT_EQ(l.text, std::string(1, char('a' + l.series)));
    }
    EXPECT_EQ(log.Count(chtevent::letter), 4);  // 50, 60, 40, 55
    for (const SeenEvent& t : log.Of(chtevent::barTopLine)) {
        // The line is reported for the second series only, in the plot's colour, and never for the
        // first.
        EXPECT_EQ(t.series, 1);
        EXPECT_EQ(Color(t.v[4]), kPlot);
    }
    EXPECT_EQ(log.Count(chtevent::barTopLine), 2);  // 40 and 55; the zero has no top
}

TEST_F(BarTest, GoalStyleLineMeetsTheBarOfTheGoalValue) {
    // The week graph draws its goal line at the row the engine gives the value:
    // plot top + plot height - round((goal - min) x (plot height - 1) / range).
    const Decimal y[4] = {D("1800"), D("2000"), D("1650.5"), D("2100")};
    Decimal min{}, range{};
    Rect plot{};
    EventLog log;
    // The largest and smallest Y are asked for here, but the row below is still computed from the
    // minimum and range the engine returns, as the week graph has to do it.
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, chtflag::floatBars, chtopt::yDecimal, 4, y, chtopt::maxY, 2125,
                       chtopt::minY, 1600, chtopt::outMinY, &min, chtopt::outRangeY, &range, chtopt::outPlot, &plot,
                       chtopt::callback, RecordEvent, chtopt::context, &log),
              0);
    // A bar that reaches the goal exactly must have its top on the goal line's own row, neither
    // one above nor one below. RowOf repeats the formula so that any change of rounding in the
    // engine shows.
    int goalRow = RowOf(2000, min, range, plot);
    auto bars = log.Of(chtevent::bar);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[1].v[1], goalRow);
    EXPECT_EQ(At(int(bars[1].v[0] + 3), goalRow), kSeries[1]);
    // The row above the top still has the plot's colour, so the bar does not overshoot the line.
    EXPECT_EQ(At(int(bars[1].v[0] + 3), goalRow - 1), kPlot);
}

TEST_F(BarTest, StaggeredLabelsWhenTheyDoNotFit) {
    const char* names[7] = {"Breakfast", "Lunch", "Dinner", "Snacks", "Exercise", "Measurements", "Totals"};
    const int32_t v[7] = {1, 2, 3, 4, 5, 6, 7};
    // The same names are used on both charts: three fit side by side in 400 pixels, but seven do
    // not in 260.
    const Rect narrow{0, 0, 260, 200}, wide{0, 0, 400, 300};
    Rect p1{}, p2{};
    EventLog a, b;
    ASSERT_EQ(CHT_Draw(surf, &wide, chttype::bar, 0, chtopt::xText, 3, names, chtopt::yLong, 3, v, chtopt::callback,
                       RecordEvent, chtopt::context, &a, chtopt::outPlot, &p1),
              0);
    ASSERT_EQ(CHT_Draw(surf, &narrow, chttype::bar, 0, chtopt::xText, 7, names, chtopt::yLong, 7, v, chtopt::callback,
                       RecordEvent, chtopt::context, &b, chtopt::outPlot, &p2),
              0);
    // Both label fonts are the default font 0. They are kept apart to show which height comes from
    // the X labels and which from the Y labels.
    const int fX = FNT_LineHeight(0), fY = FNT_LineHeight(0);
    EXPECT_EQ(p1.h, 300 - (3 + fY / 2 + fX));
    // Staggering costs one more row of X labels. With a line height of 12, the wide chart keeps
    // 300 - 21 = 279 rows and the narrow one 200 - 21 - 12 = 167.
    EXPECT_EQ(p2.h, 200 - (3 + fY / 2 + fX) - fX);
    auto la = a.Of(chtevent::xLabel), lb = b.Of(chtevent::xLabel);
    ASSERT_EQ(la.size(), 3u);
    ASSERT_EQ(lb.size(), 7u);
    EXPECT_EQ(la[0].v[2], la[1].v[2]);
    EXPECT_EQ(lb[1].v[2], lb[0].v[2] + fX);  // odd points one row lower
    // Point 2 is back on the upper row: the rows alternate and do not keep going down.
    EXPECT_EQ(lb[2].v[2], lb[0].v[2]);
    EXPECT_EQ(lb[5].text, "Measurements");
}

// ---- line-type charts -------------------------------------------------------

TEST_F(ChartTest, LineChartXLabelsGoThroughTheCallback) {
    const int32_t x[3] = {0, 50, 100}, y[3] = {1, 2, 3};
    EventLog shown, taken;
    // The second chart claims the X labels as drawn by the callback, so the engine must leave
    // their places empty.
    taken.handled = {chtevent::xLabel};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xLong, 3, x, chtopt::yLong, 3, y, chtopt::callback,
                       RecordEvent, chtopt::context, &shown),
              0);
    auto labels = shown.Of(chtevent::xLabel);
    ASSERT_FALSE(labels.empty());
    for (size_t k = 0; k < labels.size(); ++k) {
        // These labels belong to the axis and not to a series, so the series is reported as -1,
        // while the point still counts from 0.
        EXPECT_EQ(labels[k].series, -1);
        EXPECT_GE(labels[k].point, 0);
    }
    EXPECT_EQ(labels[0].text, "0");
    // Under the first label's centre the engine drew text; with the event
    // handled the label area stays empty there.
    const int lx = int(labels[0].v[1]), ly = int(labels[0].v[2]);
    // One pixel that differs from the label area in a box of 7 x 10 is enough, so the check does
    // not depend on the shape of the digit.
    bool inked = false;
    for (int dy = 0; dy < 10; ++dy)
        for (int dx = -3; dx <= 3; ++dx) inked |= At(lx + dx, ly + dy) != kArea;
    EXPECT_TRUE(inked);
    Clear();
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xLong, 3, x, chtopt::yLong, 3, y, chtopt::callback,
                       RecordEvent, chtopt::context, &taken),
              0);
    // Handled labels are still reported, one event for each label as before. The ASSERT also
    // covers the case of no events at all.
    ASSERT_EQ(taken.Of(chtevent::xLabel).size(), labels.size());
    for (int dy = 0; dy < 10; ++dy)
        for (int dx = -3; dx <= 3; ++dx) EXPECT_EQ(At(lx + dx, ly + dy), kArea) << dx << "," << dy;
}

TEST_F(ChartTest, LineChartReportsPointsSegmentsMarkersAndDropLines) {
    const int32_t x[4] = {1, 2, 3, 4};
    // Two series that never cross, so no line or marker of one hides the spots probed for the
    // other.
    const int32_t a[4] = {10, 30, 20, 40}, b[4] = {5, 6, 7, 8};
    EventLog log;
    Decimal minX{}, rangeX{}, minY{}, rangeY{};
    Rect plot{};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, chtflag::zeroBase | chtflag::markers, chtopt::xLong, 4, x,
                       chtopt::yLong, 4, a, chtopt::yLong, 4, b, chtopt::callback, RecordEvent, chtopt::context, &log,
                       chtopt::outMinX, &minX, chtopt::outRangeX, &rangeX, chtopt::outMinY, &minY, chtopt::outRangeY,
                       &rangeY, chtopt::outPlot, &plot),
              0);
    auto points = log.Of(chtevent::point);
    auto segments = log.Of(chtevent::segment);
    auto markers = log.Of(chtevent::marker);
    // Two series of four points. Here the events come series by series, so a point is number
    // series x 4 + point, unlike the bars of a grouped chart.
    ASSERT_EQ(points.size(), 8u);
    // The first point of a series has no line leading to it, so each series gives 3 segments and
    // not 4.
    ASSERT_EQ(segments.size(), 6u);
    ASSERT_EQ(markers.size(), 8u);
    for (size_t k = 0; k < points.size(); ++k) {
        const SeenEvent& p = points[k];
        EXPECT_EQ(p.v[1], RowOf(p.series == 0 ? a[p.point] : b[p.point], minY, rangeY, plot));
        // A marker is a square of 5 pixels with the point in its centre, so its left edge lies 2
        // pixels before the point.
        EXPECT_EQ(markers[k].v[0], p.v[0] - 2);
        EXPECT_EQ(markers[k].v[2], 5);
        EXPECT_EQ(Color(markers[k].v[4]), kSeries[p.series]);
        if (p.point == 3) {
            EXPECT_EQ(At(int(p.v[0]), int(p.v[1])), 0u);  // the last point over its marker
        }
        // Two right and two down is the marker's corner, still inside the square, and must show
        // the colour of the series.
        EXPECT_EQ(At(int(p.v[0] + 2), int(p.v[1] + 2)), kSeries[p.series]);
    }
    EXPECT_EQ(points[0].v[0], plot.x);  // x = 1 is the X minimum
    for (const SeenEvent& s : segments) {
        // From the previous point of the same series to this one.
        const SeenEvent& from = points[size_t(s.series * 4 + s.point - 1)];
        const SeenEvent& to = points[size_t(s.series * 4 + s.point)];
        EXPECT_EQ(s.v[0], from.v[0]);
        EXPECT_EQ(s.v[1], from.v[1]);
        EXPECT_EQ(s.v[2], to.v[0]);
        EXPECT_EQ(s.v[3], to.v[1]);
        EXPECT_EQ(Color(s.v[4]), kSeries[s.series]);
    }
    // Drop lines from 3 pixels below the point to 2 above the base.
    auto drops = log.Of(chtevent::dropLine);
    EXPECT_EQ(drops.size(), 8u);
    for (const SeenEvent& d : drops) {
        const SeenEvent& p = points[size_t(d.series * 4 + d.point)];
        // The marker reaches 2 pixels below the point, so the drop line starts directly under it
        // without touching it.
        EXPECT_EQ(d.v[1], p.v[1] + 3);
        EXPECT_EQ(d.v[3], plot.y + plot.h - 2);
    }
    // The legend: " A " and " B " at the right edge.
    int legends = 0;
    for (const SeenEvent& l : log.Of(chtevent::letter)) {
        // A legend letter belongs to a whole series, so its point is -1. This tells it apart from
        // the letters of bar charts, which name a point.
        EXPECT_EQ(l.point, -1);
        EXPECT_EQ(l.text, std::string(" ") + char('A' + l.series) + " ");
        EXPECT_GT(l.v[1], plot.x + plot.w);
        ++legends;
    }
    EXPECT_EQ(legends, 2);
}

// Without the legend a line chart draws no pennants, and the plot takes
// their room: it reaches further right, all else the same.
TEST_F(ChartTest, LineChartWithoutLegendHasNoPennants) {
    const int32_t x[4] = {1, 2, 3, 4};
    // Two series, so that the default chart has two pennants, and the same data in both runs so
    // that only the flag can change the layout.
    const int32_t a[4] = {10, 30, 20, 40}, b[4] = {5, 6, 7, 8};
    Rect withPlot{}, withoutPlot{};
    EventLog with, without;
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xLong, 4, x, chtopt::yLong, 4, a, chtopt::yLong, 4, b,
                       chtopt::callback, RecordEvent, chtopt::context, &with, chtopt::outPlot, &withPlot),
              0);
    // The pennants are filled with the series colours right of the plot.
    auto inRight = [&](Color c, int from) {
        // Searches every row from the given column to the right edge. The start is the first
        // column after the plot, so lines and markers inside the plot are not taken for a pennant.
        for (int y = 0; y < kH; ++y)
            for (int px = from; px < kW; ++px)
                if (At(px, y) == c) return true;
        return false;
    };
    EXPECT_TRUE(inRight(kSeries[0], withPlot.x + withPlot.w));
    EXPECT_TRUE(inRight(kSeries[1], withPlot.x + withPlot.w));
    Clear();
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, chtflag::noLegend, chtopt::xLong, 4, x, chtopt::yLong, 4, a,
                       chtopt::yLong, 4, b, chtopt::callback, RecordEvent, chtopt::context, &without, chtopt::outPlot,
                       &withoutPlot),
              0);
    EXPECT_EQ(without.Count(chtevent::letter), 0);
    EXPECT_EQ(with.Count(chtevent::letter), 2);
    EXPECT_FALSE(inRight(kSeries[0], withoutPlot.x + withoutPlot.w));
    EXPECT_FALSE(inRight(kSeries[1], withoutPlot.x + withoutPlot.w));
    EXPECT_EQ(withoutPlot.x, withPlot.x);
    EXPECT_EQ(withoutPlot.y, withPlot.y);
    EXPECT_EQ(withoutPlot.h, withPlot.h);
    // Only the width may change. Left, top and height are compared as equal above, so the room
    // gained must come from the right side.
    EXPECT_GT(withoutPlot.w, withPlot.w);
    EXPECT_EQ(without.Count(chtevent::point), with.Count(chtevent::point));
}

TEST_F(ChartTest, ZeroAndAverageLines) {
    // Both axes run from below zero to above it, so that both zero lines lie inside the plot.
    // Three points give a middle one at x = 0.
    const int32_t x[3] = {-3, 0, 3};
    const int32_t y[3] = {-5, 2, 6};
    EventLog log;
    Decimal minX{}, rangeX{}, minY{}, rangeY{};
    Rect plot{};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::scatter, chtflag::average, chtopt::xLong, 3, x, chtopt::yLong, 3, y,
                       chtopt::callback, RecordEvent, chtopt::context, &log, chtopt::outMinX, &minX,
                       chtopt::outRangeX, &rangeX, chtopt::outMinY, &minY, chtopt::outRangeY, &rangeY,
                       chtopt::outPlot, &plot),
              0);
    auto zy = log.Of(chtevent::zeroLineY), zx = log.Of(chtevent::zeroLineX), avg = log.Of(chtevent::average);
    ASSERT_EQ(zy.size(), 1u);
    ASSERT_EQ(zx.size(), 1u);
    ASSERT_EQ(avg.size(), 1u);
    // zeroLineY is the level line at y = 0 and gives a row; zeroLineX is the upright one at x = 0
    // and gives a column.
    EXPECT_EQ(zy[0].v[1], RowOf(0, minY, rangeY, plot));
    EXPECT_EQ(avg[0].v[1], RowOf(1, minY, rangeY, plot));  // (-5 + 2 + 6) / 3
    // x = 0 is the middle point.
    EXPECT_EQ(zx[0].v[0], log.Of(chtevent::point)[1].v[0]);
    // Dashed: a run of axis colour and then a gap of plot colour along the line.
    int row = int(zy[0].v[1]), x0 = int(zy[0].v[0]);
    EXPECT_EQ(At(x0, row), 0u);
    // Pixel 0 lies in the first dash and pixel 5 in the gap after it. A solid line would be black
    // at both.
    EXPECT_EQ(At(x0 + 5, row), kPlot);
    // Without the flag no average line.
    EventLog none;
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::scatter, 0, chtopt::xLong, 3, x, chtopt::yLong, 3, y, chtopt::callback,
                       RecordEvent, chtopt::context, &none),
              0);
    EXPECT_EQ(none.Count(chtevent::average), 0);
    // The flags are 0 here, so these markers come from the chart type and not from
    // chtflag::markers.
    EXPECT_EQ(none.Count(chtevent::marker), 3);  // scatter charts always mark
    EXPECT_EQ(none.Count(chtevent::segment), 0);
}

TEST_F(ChartTest, StackedBarsStackAndShareAWidth) {
    // The distances are uneven, 10 and then 20, so the width must come from the smaller one or the
    // first two bars would overlap.
    const int32_t x[3] = {10, 20, 40};
    const int32_t a[3] = {5, 10, 15}, b[3] = {5, 5, 5};
    EventLog log;
    Decimal minY{}, rangeY{};
    Rect plot{};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::stackedBar, 0, chtopt::xLong, 3, x, chtopt::yLong, 3, a, chtopt::yLong,
                       3, b, chtopt::callback, RecordEvent, chtopt::context, &log, chtopt::outMinY, &minY,
                       chtopt::outRangeY, &rangeY, chtopt::outPlot, &plot),
              0);
    auto bars = log.Of(chtevent::bar);
    ASSERT_EQ(bars.size(), 6u);
    for (int p = 0; p < 3; ++p) {
        // Events come series by series: 0 to 2 are the bars of series a and 3 to 5 those of series
        // b above them.
        const SeenEvent& lower = bars[size_t(p)];
        const SeenEvent& upper = bars[size_t(3 + p)];
        EXPECT_EQ(lower.v[1] + lower.v[3], plot.y + plot.h);  // on the base
        // The upper bar must end on exactly the row where the lower one starts, so no gap or
        // overlap can come from rounding the two heights apart.
        EXPECT_EQ(upper.v[1] + upper.v[3], lower.v[1]);         // on the series below
        // The top is computed from the sum of both values: 5 + 5 = 10, 10 + 5 = 15 and 15 + 5 =
        // 20.
        EXPECT_EQ(upper.v[1], RowOf(a[p] + b[p], minY, rangeY, plot));
        EXPECT_EQ(upper.v[2], lower.v[2]);
    }
    // Half the smallest X distance (10 -> 20) on either side.
    EXPECT_EQ(bars[0].v[2], 2 * ((bars[1].v[0] - bars[0].v[0]) / 2));
}

TEST_F(ChartTest, StackedAreaFillsBetweenTheSeries) {
    const int32_t x[2] = {0, 10};
    // Level series keep the borders between the areas flat at 10 and 20, so any column inside the
    // plot could be probed.
    const int32_t a[2] = {10, 10}, b[2] = {10, 10};
    Decimal minY{}, rangeY{};
    Rect plot{};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::stackedArea, 0, chtopt::xLong, 2, x, chtopt::yLong, 2, a, chtopt::yLong,
                       2, b, chtopt::outMinY, &minY, chtopt::outRangeY, &rangeY, chtopt::outPlot, &plot),
              0);
    int mid = plot.x + plot.w / 4;
    // Halfway between the rows of 0 and 10 lies the first series, and halfway between 10 and 20
    // the second, which is stacked on it.
    EXPECT_EQ(At(mid, (RowOf(0, minY, rangeY, plot) + RowOf(10, minY, rangeY, plot)) / 2), kSeries[0]);
    EXPECT_EQ(At(mid, (RowOf(10, minY, rangeY, plot) + RowOf(20, minY, rangeY, plot)) / 2), kSeries[1]);
    EXPECT_EQ(At(mid, RowOf(20, minY, rangeY, plot) - 4), kPlot);
}

TEST_F(ChartTest, PieSlicesFollowTheirShares) {
    // Shares of 1 and 3 out of 4 make slices of 90 and 270 degrees, so each quarter of the circle
    // has one colour.
    const int32_t v[2] = {1, 3};
    Rect plot{};
    EventLog log;
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::pie, 0, chtopt::yLong, 2, v, chtopt::outPlot, &plot, chtopt::callback,
                       RecordEvent, chtopt::context, &log),
              0);
    int cx = plot.x + plot.w / 2, cy = plot.y + plot.h / 2;
    // The radius leaves room for two lines of the letter font and 4 pixels more on each side. It
    // must follow the engine's own layout, because the outline is probed at exactly this distance.
    int r = std::min(plot.w, plot.h) / 2 - (2 * FNT_LineHeight(0) + 4);
    // A quarter turn clockwise from twelve o'clock for A, the rest for B.
    EXPECT_EQ(At(cx + r / 2, cy - r / 2), kSeries[0]);
    // Screen rows grow downwards, so plus r / 2 is below the centre. Half a radius both ways is
    // about 0.7 r from the centre, well inside the circle. The three quarters after the first all
    // belong to B; two of them are probed.
    EXPECT_EQ(At(cx - r / 2, cy + r / 2), kSeries[1]);
    EXPECT_EQ(At(cx - r / 2, cy - r / 2), kSeries[1]);
    EXPECT_EQ(At(cx, cy - r), 0u);  // the outline
    EXPECT_EQ(log.Count(chtevent::yAxis), 0);
    auto letters = log.Of(chtevent::letter);
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_EQ(letters[0].text, "A");
    EXPECT_GT(letters[0].v[1], cx);  // A sits right of the centre
    // A pie of zeros draws only its background.
    Clear();
    const int32_t zero[2] = {0, 0};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::pie, 0, chtopt::yLong, 2, zero), 0);
    // The surface was cleared to white before, so finding the plot's colour all over shows that
    // the background was drawn and nothing else: no outline, no letters and no label area.
    EXPECT_TRUE(Untouched(kPlot));
}

TEST_F(ChartTest, TitlesTakeRowsFromThePlot) {
    const int32_t x[3] = {1, 2, 3}, y[3] = {4, 5, 6};
    Rect bare{}, titled{};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xLong, 3, x, chtopt::yLong, 3, y, chtopt::outPlot,
                       &bare),
              0);
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xLong, 3, x, chtopt::yLong, 3, y, chtopt::outPlot,
                       &titled, chtopt::title, "Weight", chtopt::titleFont, 1, chtopt::subtitle, "kg",
                       chtopt::subtitleFont, 129),
              0);
    // Each title takes its font's line height and one pixel more. With heights of 14 and 10 the
    // plot moves down by 15 + 11 = 26.
    const int moved = FNT_LineHeight(1) + 1 + FNT_LineHeight(129) + 1;
    EXPECT_EQ(titled.y, bare.y + moved);
    // The plot loses as many rows as it moves, so its lower edge stays where it was.
    EXPECT_EQ(titled.h, bare.h - moved);
    EXPECT_EQ(titled.x, bare.x);
    // The title is drawn centred over the plot at the top.
    bool ink = false;
    // Looks for black in the rows of the title font only, at any column, so the check does not
    // depend on the width of the text.
    for (int x0 = 0; x0 < kW; ++x0)
        for (int y0 = 0; y0 < FNT_LineHeight(1); ++y0) ink |= At(x0, y0) == 0;
    EXPECT_TRUE(ink);
}

TEST_F(ChartTest, TitleFromAStringResource) {
    // A title given by tag is looked up in the resources, so they must be open while the second
    // chart is drawn.
    ASSERT_EQ(RES_Open(), 0);
    const int32_t v[3] = {4, 5, 6};
    Rect byText{}, byTag{};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, 0, chtopt::yLong, 3, v, chtopt::title, "Brisquel",
                       chtopt::outPlot, &byText),
              0);
    // Keeps the top 30 rows of the first chart, row by row. The comparison below walks in the same
    // order, with k as the running index.
    std::vector<Color> first;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < kW; ++x) first.push_back(At(x, y));
    Clear();
    // Draws the same chart with the title named by tag. Equal pixels show that the resource holds
    // the same text as the literal.
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, 0, chtopt::yLong, 3, v, chtopt::titleRes, TAG("NAME"),
                       chtopt::outPlot, &byTag),
              0);
    RES_Close();
    EXPECT_EQ(byTag, byText);
    size_t k = 0, differ = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < kW; ++x) differ += At(x, y) != first[k++];
    // Counts the differing pixels and checks the sum once, so a mismatch gives one message and not
    // thousands.
    EXPECT_EQ(differ, 0u);
}

TEST_F(ChartTest, ColoursFontsAndIgnoredOptions) {
    const int32_t v[2] = {5, 10};
    EventLog log;
    Rect plot{};
    // The ignored options take one argument and two arguments. The engine must step over exactly
    // that many, or the callback and the out option behind them would be misread. Colour 25
    // matches no bar here and must be stepped over too.
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, 0, chtopt::yLong, 2, v, chtopt::color, 1, 0x123456,
                       chtopt::color, 25, 0x654321, chtopt::plotColor, 0xEEEEEE, chtopt::labelAreaColor, 0x112233,
                       chtopt::axisColor, 0x00FF00, chtopt::ignored1, 77, chtopt::ignored2, 1, 2, chtopt::callback,
                       RecordEvent, chtopt::context, &log, chtopt::outPlot, &plot),
              0);
    auto bars = log.Of(chtevent::bar);
    ASSERT_EQ(bars.size(), 2u);
    // With a single series the colour goes by point, so colour 1 is that of the second bar.
    EXPECT_EQ(Color(bars[1].v[4]), 0x123456u);
    EXPECT_EQ(At(int(bars[1].v[0] + 2), int(bars[1].v[1] + 2)), 0x123456u);
    EXPECT_EQ(At(1, 1), 0x112233u);
    // Three pixels in from the plot's corner lies in the margin before the first bar, so only the
    // background can be there.
    EXPECT_EQ(At(plot.x + 3, plot.y + 3), 0xEEEEEEu);
    EXPECT_EQ(At(plot.x - 1, plot.y + 3), 0x00FF00u);
    // Label fonts change the layout: a small X font leaves a taller plot.
    Rect small{};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, 0, chtopt::yLong, 2, v, chtopt::xFont, 129, chtopt::yFont, 129,
                       chtopt::outPlot, &small),
              0);
    // The plot gains the difference of the X label lines and of half the Y label lines. With
    // heights of 12 and 10 that is 2 + (6 - 5) = 3 rows. The halves are taken one by one, because
    // each is cut to a whole number.
    EXPECT_EQ(small.h - plot.h, (FNT_LineHeight(0) - FNT_LineHeight(129)) + (FNT_LineHeight(0) / 2 - FNT_LineHeight(129) / 2));
}

// ---- labels -------------------------------------------------------------------

TEST(ChartLabels, TextsByElementType) {
    namespace el = chart_detail::elem;
    // One more than the longest label, for the closing zero.
    char out[chart_detail::kMaxLabel + 1];
    struct Case {
        const char* value;
        int16_t type, decimals;
        const char* prefix;
        const char* suffix;
        const char* text;
    };
    // The decimals asked for are both filled up and cut: 0.1 with two becomes "0.10", and 2.50
    // with one becomes "2.5". A zero stays "0" even when three are asked for, and prefix and
    // suffix are joined on as they are.
    const Case cases[] = {
        {"0.1", el::decimal, 2, nullptr, nullptr, "0.10"},
        {"1200", el::int32, 0, nullptr, nullptr, "1200"},
        {"2.50", el::decimal, 1, nullptr, nullptr, "2.5"},
        {"-5", el::int32, 0, nullptr, nullptr, "-5"},
        {"0", el::int32, 3, nullptr, nullptr, "0"},
        {"12.345", el::decimal, 0, nullptr, nullptr, "12"},
        {"75", el::int16, 0, "$", " kg", "$75 kg"},
    };
    for (const Case& c : cases) {
        Decimal v;
        DEC_FromText(&v, c.value);
        // The same number as 12 x 10^2, the form a computed step can take. The label must write
        // the zeros out. The comparison goes through std::string because two char pointers would
        // compare by address.
        if (c.value == std::string("1200")) v = Decimal{12, 2, 0, 10};
        chart_detail::LabelText(out, v, c.type, c.decimals, c.prefix, c.suffix, nullptr, 0);
        EXPECT_STREQ(out, c.text) << c.value;
    }
    // Dates, times and days from minutes since 1904.
    const uint32_t when = TIM_DateToSeconds(12, 22, 2022, 13, 5, 0);
    Decimal m;
    // Seconds of this date are above the int32_t limit, but divided by 60 they fit easily.
    DEC_FromLong(&m, int32_t(when / 60));
    char expect[32];
    // The expected text comes from the date module and is not fixed here, because the order of
    // day, month and year can differ.
    TIM_FormatDate(expect, 12, 22, 2022, false);
    chart_detail::LabelText(out, m, el::date, 0, nullptr, nullptr, nullptr, 0);
    EXPECT_STREQ(out, expect);
    chart_detail::LabelText(out, m, el::dateNoYear, 0, nullptr, nullptr, nullptr, 0);
    // Day and year are both 22 on purpose: dropping the wrong "22" from another order of parts
    // would be hard to see, so the exact text is checked only for month, day, year.
    if (std::string(expect) == "12/22/22") {
        EXPECT_STREQ(out, "12/22");  // the day 22 stays
    }
    // Whatever the order, leaving out the year takes away its two digits and one separator.
    EXPECT_EQ(std::strlen(out), std::strlen(expect) - 3);
    TIM_FormatTime(expect, 13, 5);
    chart_detail::LabelText(out, m, el::timeOfDay, 0, nullptr, nullptr, nullptr, 0);
    EXPECT_STREQ(out, expect);
    chart_detail::LabelText(out, m, el::dayOfMonth, 0, nullptr, nullptr, nullptr, 0);
    EXPECT_STREQ(out, "22");
    // Texts by index; a value between labels or beyond them has none.
    const char* names[3] = {"Mon", "Tue", nullptr};
    struct TextCase {
        const char* value;
        const char* text;
    };
    // Index 1 is a name. 1.5 falls between two names, 2 is an entry that is null, 9 is past the
    // count of 3 and -1 is before the start; all of these must give an empty label.
    for (const TextCase& c : {TextCase{"1", "Tue"}, TextCase{"1.5", ""}, TextCase{"2", ""}, TextCase{"9", ""},
                              TextCase{"-1", ""}}) {
        Decimal v;
        DEC_FromText(&v, c.value);
        chart_detail::LabelText(out, v, el::text, 0, nullptr, nullptr, names, 3);
        EXPECT_STREQ(out, c.text) << c.value;
    }
    // At most 50 characters.
    const std::string longText(80, 'x');
    const char* longNames[1] = {longText.c_str()};
    Decimal zero{};
    // The returned length counts prefix and suffix too: "<<", 80 letters and ">>" would make 84,
    // and the label is cut to 50 to fit the buffer.
    EXPECT_EQ(chart_detail::LabelText(out, zero, el::text, 0, "<<", ">>", longNames, 1), 50);
    EXPECT_EQ(std::strlen(out), 50u);
}

TEST_F(ChartTest, YLabelsCarryTheDecimalsOfTheStep) {
    // 0.1..0.3 on a line chart: step 0.05, so labels such as 0.10 appear; the
    // widest of the minimum and maximum labels sets the plot's left edge.
    const Decimal y[2] = {D("0.1"), D("0.3")};
    const int32_t x[2] = {1, 2};
    Rect plot{};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xLong, 2, x, chtopt::yDecimal, 2, y,
                       chtopt::outPlot, &plot),
              0);
    // A fresh draw state measures the texts in the default font without touching the surface.
    DrawState st;
    GFX_DrawStateInit(&st);
    int w = std::max(TXT_GetWidth(&st, "0.09", 0), TXT_GetWidth(&st, "0.33", 0));  // 0.08..0.32 cut to 2 places
    // The left edge needs room for the widest Y label, or for the half of an X label that hangs
    // out left when it is centred on the edge, whichever is more. Both get 4 pixels on top.
    EXPECT_EQ(plot.x, std::max(w + 4, TXT_GetWidth(&st, "2.05", 0) / 2 + 4));
}

TEST_F(ChartTest, CrowdedYLabelsKeepZeroAndEveryKthTick) {
    // 0..1100 by 200 on a plot 66 pixels high: ticks 12 pixels apart, so every
    // third tick is labelled, counted from the zero.
    const int32_t v[2] = {0, 1000};
    // The height of 102 is picked to give the plot the 66 rows on which the tick distance rests;
    // the ASSERT below guards that.
    const Rect r{0, 0, 300, 102};
    EventLog log;
    Rect plot{};
    ASSERT_EQ(CHT_Draw(surf, &r, chttype::bar, 0, chtopt::yLong, 2, v, chtopt::callback, RecordEvent,
                       chtopt::context, &log, chtopt::outPlot, &plot),
              0);
    ASSERT_EQ(plot.h, 66);
    auto ticks = log.Of(chtevent::yTick);
    // 0, 200, 400, 600, 800 and 1000. Every tick is reported, even if it gets no label. One step
    // is 65 x 200 / 1100, or about 12 rows.
    ASSERT_EQ(ticks.size(), 6u);
    // Looks for label ink in five rows around a tick, left of the tick marks. The band is narrow
    // enough not to reach the label of a neighbour 12 rows away.
    auto ink = [&](int row) {
        for (int y = row - 2; y <= row + 2; ++y)
            for (int x = 0; x < plot.x - 4; ++x)
                if (At(x, y) != kArea) return true;
        return false;
    };
    // Counting every third tick from zero gives the numbers 0 and 3.
    const bool labelled[6] = {true, false, false, true, false, false};  // 0 and 600
    for (size_t k = 0; k < ticks.size(); ++k) EXPECT_EQ(ink(int(ticks[k].v[1])), labelled[k]) << k * 200;
}

TEST_F(ChartTest, ValuesAndRangesGoToTheDebugOutput) {
    const int32_t x[2] = {1, 2}, y[2] = {3, 4};
    testing::internal::CaptureStderr();
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xLong, 2, x, chtopt::yLong, 2, y), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // only while the debug level is raised
    // The level is global, so it is set back to 0 below; otherwise later tests would write to the
    // debug output as well.
    DBG_SetLevel(0x10000);
    testing::internal::CaptureStderr();
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xLong, 2, x, chtopt::yLong, 2, y), 0);
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::stackedArea, 0, chtopt::xLong, 2, x, chtopt::yLong, 2, y), 0);
    std::string out = testing::internal::GetCapturedStderr();
    DBG_SetLevel(0);
    // Numbers are printed as magnitude and power of ten: "41 e+-1" is 4.1 and "12 e+-1" is 1.2.
    // The lines are searched for one by one, so their order and any other output do not matter.
    for (const char* line : {"chart x [0,1] = 2 e+0\n", "chart y [0,0] = 3 e+0\n", "chart y [0,1,1] = 4 e+0\n",
                             "CHART MINX: 1 e+0\n", "CHART MAXY: 41 e+-1\n", "CHART DIFFY: 12 e+-1\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
}

// ---- failures and damaged input ---------------------------------------------

TEST_F(ChartTest, RefusedCallsDrawNothing) {
    const int32_t x[3] = {1, 2, 3}, y[3] = {4, 5, 6};
    // A marker value. None of the calls that refuse or draw nothing may write to their out option,
    // which is checked at the end.
    Decimal min = D("12345");
    // An unknown option, and a 21st series.
    EXPECT_EQ(CHT_Draw(surf, nullptr, chttype::bar, 0, chtopt::yLong, 3, y, 0x99, 1, chtopt::outMinY, &min),
              errc::chartBadOption);
    // Here the out option comes before the unknown one, so the engine must read the whole list
    // before it writes any result.
    EXPECT_EQ(CHT_Draw(surf, nullptr, chttype::bar, 0, chtopt::outMinY, &min, chtopt::yLong, 3, y, 0x30, 1),
              errc::chartBadOption);
    // CHT_DrawList takes the options as a flat list of option, count and data address, closed by a
    // 0. This form lets a loop build more series than one would write out by hand.
    std::vector<intptr_t> many;
    for (int i = 0; i < 21; ++i) many.insert(many.end(), {chtopt::yLong, 3, reinterpret_cast<intptr_t>(y)});
    many.push_back(0);
    EXPECT_EQ(CHT_DrawList(surf, nullptr, chttype::bar, 0, many.data()), errc::chartBadOption);
    many.clear();
    // The limit holds for X series as well, even with a single Y series behind them.
    for (int i = 0; i < 21; ++i) many.insert(many.end(), {chtopt::xLong, 3, reinterpret_cast<intptr_t>(x)});
    many.insert(many.end(), {chtopt::yLong, 3, reinterpret_cast<intptr_t>(y), 0});
    EXPECT_EQ(CHT_DrawList(surf, nullptr, chttype::line, 0, many.data()), errc::chartBadOption);
    // Twenty are fine.
    many.clear();
    for (int i = 0; i < 20; ++i) many.insert(many.end(), {chtopt::yLong, 3, reinterpret_cast<intptr_t>(y)});
    many.push_back(0);
    EXPECT_EQ(CHT_DrawList(surf, nullptr, chttype::bar, 0, many.data()), 0);
    // The chart with twenty series was really drawn, so the surface must be white again before the
    // checks for "nothing drawn".
    Clear();
    // An unknown type, no Y series, a line-type chart without X series.
    EXPECT_EQ(CHT_Draw(surf, nullptr, TAG("PLOT"), 0, chtopt::xLong, 3, x, chtopt::yLong, 3, y), 0);
    // Missing series and unknown types are not errors: the call returns 0 and leaves surface and
    // out values alone. Only bad options and a missing surface give an error code.
    EXPECT_EQ(CHT_Draw(surf, nullptr, chttype::bar, 0, chtopt::xLong, 3, x), 0);
    EXPECT_EQ(CHT_Draw(surf, nullptr, chttype::scatter, 0, chtopt::yLong, 3, y), 0);
    EXPECT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::outMinY, &min), 0);
    EXPECT_TRUE(Untouched());
    // Still the marker set at the top, so no call in between has stored a minimum.
    EXPECT_EQ(min, D("12345"));
    EXPECT_EQ(CHT_Draw(nullptr, nullptr, chttype::bar, 0, chtopt::yLong, 3, y), errc::badParams);
}

TEST_F(ChartTest, ChartStaysInsideItsRectangle) {
    const int32_t x[4] = {1, 2, 3, 4}, y[4] = {-10, 30, 20, 40};
    // Leaves a border on all four sides of the surface, so drawing past any edge can be seen.
    const Rect r{50, 40, 240, 160};
    for (Tag type : {chttype::bar, chttype::line, chttype::scatter, chttype::stackedArea, chttype::stackedBar,
                     chttype::pie}) {
        Clear();
        // The flags, the title, a negative value and a second series bring in as many parts as
        // possible, since each of them could reach over the edge.
        ASSERT_EQ(CHT_Draw(surf, &r, type, chtflag::markers | chtflag::zeroBase | chtflag::average, chtopt::xLong, 4, x,
                           chtopt::yLong, 4, y, chtopt::yLong, 4, x, chtopt::title, "Title"),
                  0);
        for (int yy = 0; yy < kH; ++yy)
            for (int xx = 0; xx < kW; ++xx)
                if (xx < r.x || yy < r.y || xx >= r.x + r.w || yy >= r.y + r.h) {
                    // Stops at the first stray pixel; with EXPECT a chart drawn in the wrong place
                    // could report up to 81,600 of them.
                    ASSERT_EQ(At(xx, yy), 0xFFFFFFu) << "type " << type << " at " << xx << "," << yy;
                }
    }
}

TEST_F(ChartTest, DamagedInputNeverBreaksTheEngine) {
    // Values at the limits of the type: the "no value" mark, the largest and smallest exponents,
    // full magnitudes, bases of 0 and 7, and a zero with its negative flag set.
    const Decimal odd[] = {
        DEC_NoValue, DEC_NoValue, Decimal{5, 32767, 0, 10}, Decimal{7, -32768, 1, 10}, Decimal{0x7FFFFFFF, 100, 0, 10},
        Decimal{0xFFFFFFFF, -5, 0, 0}, Decimal{3, 2, 0, 7}, Decimal{0, 0, 1, 10}, Decimal{1, 0, 0, 10},
    };
    const int16_t nOdd = int16_t(std::size(odd));
    // The distance from the smallest to the largest value does not fit in 32 bits, so the range
    // must not be computed in int32_t.
    const int32_t longs[] = {INT32_MIN, INT32_MAX, 0, -1};
    const uint32_t dates[] = {0, 0xFFFFFFFF, 86400, 0xFFFFFFFF};
    const char* texts[] = {"a", nullptr, "", "d"};
    // A whole surface, one too small for any label, two reaching over the edges and one with a
    // negative width.
    const Rect rects[] = {{0, 0, 400, 300}, {0, 0, 3, 3}, {390, 290, 200, 200}, {-50, -50, 100, 100}, {10, 10, -5, 40}};
    const Tag types[] = {chttype::bar, chttype::line, chttype::scatter, chttype::stackedArea, chttype::stackedBar,
                         chttype::pie};
    struct Input {
        int xOption;
        int16_t xCount;
        const void* xData;
        int yOption;
        int16_t yCount;
        const void* yData;
    };
    // Besides odd values this covers counts of zero, negative counts and a null address with a
    // count of 4. The last two rows give a single distinct value, where the plain difference of
    // maximum and minimum would be 0.
    const Input inputs[] = {
        {chtopt::xDecimal, nOdd, odd, chtopt::yDecimal, nOdd, odd},
        {chtopt::xLong, 4, longs, chtopt::yLong, 4, longs},
        {chtopt::xDate, 4, dates, chtopt::yDate, 4, dates},
        {chtopt::xTime, 4, dates, chtopt::yDay, 4, dates},
        {chtopt::xText, 4, texts, chtopt::yText, 4, texts},
        {chtopt::xLong, 0, longs, chtopt::yLong, 0, longs},
        {chtopt::xLong, -3, longs, chtopt::yLong, -7, longs},
        {chtopt::xLong, 4, nullptr, chtopt::yLong, 4, nullptr},
        {chtopt::xDecimal, 2, odd, chtopt::yDecimal, 2, odd},  // -999 twice
        {chtopt::xDecimal, 1, odd + 2, chtopt::yDecimal, 1, odd + 2},
    };
    for (Tag type : types)
        for (const Input& in : inputs)
            for (const Rect& r : rects) {
                Decimal minY{}, rangeY{}, rangeX{};
                Rect plot{};
                EventLog log;
                // All four low flags are set, and the Y series is passed twice so that the stacked
                // types add extreme values. The suffix "%s" must be printed as it stands; used as
                // a format it would read an argument that is not there.
                ASSERT_EQ(CHT_Draw(surf, &r, type, 0xF, in.xOption, in.xCount, in.xData, in.yOption, in.yCount,
                                   in.yData, in.yOption, in.yCount, in.yData, chtopt::outMinY, &minY, chtopt::outRangeY,
                                   &rangeY, chtopt::outRangeX, &rangeX, chtopt::outPlot, &plot, chtopt::callback,
                                   RecordEvent, chtopt::context, &log, chtopt::title, "T", chtopt::xSuffix, "%s"),
                          0);
                // Rows are found by dividing by the range, so it must be above zero even when
                // there is no usable data or all values are the same.
                EXPECT_NE(rangeY.magnitude, 0u);
                EXPECT_FALSE(rangeY.negative);
                // When the labels need more room than the rectangle has, the plot may shrink to
                // nothing but must not get a negative size.
                EXPECT_GE(plot.w, 0);
                EXPECT_GE(plot.h, 0);
            }
}

// ---- the sample sheet ---------------------------------------------------------

TEST(ChartSheet, EveryChartTypeWrittenAsPng) {
    // Starts the same modules in the same order as the chart fixture, but by hand, because the
    // sheet needs a larger surface than the fixture's.
    ASSERT_EQ(MEM_Start(), 0);
    ASSERT_EQ(TICK_Start(), 0);
    ASSERT_EQ(GFX_WindowStart(), 0);
    ASSERT_EQ(GFX_GraphicsStart(), 0);
    Surface* s = nullptr;
    ASSERT_EQ(GFX_SurfaceCreate(&s, 960, 640, 32, 256, false, 0), 0);
    GFX_FillRect(s, nullptr, 0, 0, 960, 640, 0xFFFFFF, 0);

    uint32_t days[7];
    for (int i = 0; i < 7; ++i) days[i] = TIM_DateToSeconds(6, 2, 2024, 0, 0, 0) + uint32_t(i) * 86400;
    // The fourth day is 0 and shows as a gap among the floating bars. 2210.5 and 2400 lie above
    // the maximum of 2125 asked for below.
    const Decimal kcal[7] = {D("1850"), D("2210.5"), D("1975"), D("0"), D("2400"), D("1620"), D("2080")};
    const int32_t x[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int32_t a[8] = {12, 18, 15, 22, 30, 26, 34, 31}, b[8] = {8, 6, 9, 12, 10, 14, 11, 16},
                  c[8] = {3, 5, 4, 6, 8, 7, 9, 6};
    const Decimal weight[8] = {D("82.4"), D("82.1"), D("81.7"), D("81.9"), D("81.2"), D("80.8"), D("80.9"), D("80.3")};
    uint32_t wdays[8];
    // Eight dates 9 days apart, from 1 May to 3 July, so the date axis crosses month ends.
    for (int i = 0; i < 8; ++i) wdays[i] = TIM_DateToSeconds(5, 1, 2024, 0, 0, 0) + uint32_t(i) * 86400 * 9;
    const char* meals[4] = {"Breakfast", "Lunch", "Dinner", "Snacks"};
    const int32_t share[4] = {420, 650, 880, 230};

    // Three columns and two rows of 300 pixel squares, with a border of 10 and gaps of 20: 650 +
    // 300 + 10 = 960 across and 330 + 300 + 10 = 640 down, the size of the surface.
    const Rect cell[6] = {{10, 10, 300, 300}, {330, 10, 300, 300}, {650, 10, 300, 300},
                          {10, 330, 300, 300}, {330, 330, 300, 300}, {650, 330, 300, 300}};
    EXPECT_EQ(CHT_Draw(s, &cell[0], chttype::bar, chtflag::floatBars | chtflag::average, chtopt::xDay, 7, days,
                       chtopt::yDecimal, 7, kcal, chtopt::title, "Calories", chtopt::titleFont, 1, chtopt::maxY, 2125,
                       chtopt::minY, 1600, chtopt::xFont, 129, chtopt::yFont, 129),
              0);
    EXPECT_EQ(CHT_Draw(s, &cell[1], chttype::line, chtflag::markers, chtopt::xDate, 8, wdays, chtopt::yDecimal, 8,
                       weight, chtopt::title, "Weight", chtopt::titleFont, 1, chtopt::subtitle, "kg, every 9 days",
                       chtopt::subtitleFont, 129, chtopt::xFont, 129, chtopt::yFont, 129),
              0);
    EXPECT_EQ(CHT_Draw(s, &cell[2], chttype::scatter, chtflag::zeroBase, chtopt::xLong, 8, x, chtopt::yLong, 8, a,
                       chtopt::yLong, 8, b, chtopt::title, "Scatter", chtopt::titleFont, 1, chtopt::xFont, 129,
                       chtopt::yFont, 129),
              0);
    // The smallest series comes first and so lies at the bottom. The first column stacks to 3 + 8
    // + 12 = 23 and the last to 6 + 16 + 31 = 53.
    EXPECT_EQ(CHT_Draw(s, &cell[3], chttype::stackedArea, 0, chtopt::xLong, 8, x, chtopt::yLong, 8, c, chtopt::yLong,
                       8, b, chtopt::yLong, 8, a, chtopt::title, "Stacked area", chtopt::titleFont, 1, chtopt::xFont,
                       129, chtopt::yFont, 129),
              0);
    EXPECT_EQ(CHT_Draw(s, &cell[4], chttype::stackedBar, 0, chtopt::xLong, 8, x, chtopt::yLong, 8, c, chtopt::yLong, 8,
                       b, chtopt::title, "Stacked bars", chtopt::titleFont, 1, chtopt::xFont, 129, chtopt::yFont, 129),
              0);
    // The names go with the shares by index. Lunch, for instance, is 650 of 2180, or nearly 30 %
    // of the circle.
    EXPECT_EQ(CHT_Draw(s, &cell[5], chttype::pie, 0, chtopt::xText, 4, meals, chtopt::yLong, 4, share, chtopt::title,
                       "Meals", chtopt::titleFont, 1),
              0);
    std::string path = (std::filesystem::current_path() / "chart_sheet.png").string();
    // The ASSERT is needed because file_size throws when the file does not exist.
    ASSERT_EQ(GFX_SurfaceWritePng(s, path.c_str()), 0);
    // A rough lower bound that catches an empty or nearly blank picture. The drawings themselves
    // are not compared.
    EXPECT_GT(std::filesystem::file_size(path), 5000u);
    // The surface goes first, while the graphics module is still running; then the modules stop in
    // the reverse order of their start.
    GFX_SurfaceDestroy(&s);
    GFX_GraphicsStop();
    GFX_WindowStop();
    TICK_Stop();
    MEM_Stop();
}

}  // namespace
