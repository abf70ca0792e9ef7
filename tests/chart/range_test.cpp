// Value ranges and tick steps.
#include <string>
#include <vector>

#include "chart_fixture.h"
#include "vrax/chart/chart_internal.h"
#include "vrax/support/dates.h"

namespace {

// The tests draw charts from known values and read the chosen minimum and range back through the
// output options, or call TickStep directly. Expected numbers are written as text: D turns text
// into a Decimal and T turns results back, so comparisons are exact and involve no binary
// fractions. Tick tests also pass an EventLog as the callback context and check the recorded
// events against the returned range and plot rectangle.
Decimal D(const char* text) {
    Decimal d;
    DEC_FromText(&d, text);
    return d;
}

// The text of a Decimal without trailing fractional zeros.
std::string T(Decimal d) {
    // The argument is a copy, so normalizing it leaves the caller's value as it was.
    DEC_Normalize(&d, 0, false);
    char b[64];
    DEC_ToText(&d, b, sizeof b);
    return b;
}

std::vector<Decimal> Values(std::initializer_list<const char*> texts) {
    std::vector<Decimal> v;
    for (const char* t : texts) v.push_back(D(t));
    return v;
}

// The last field is the length of the axis, not its top: a minimum of 70 with a range of 140 ends
// at 210.
struct YCase {
    const char* name;
    Tag type;
    uint32_t flags;
    std::vector<Decimal> y;
    const char* min;
    const char* range;
};

class RangeTest : public ChartTest {};

TEST_F(RangeTest, YRangeByChartTypeAndFlags) {
    // The margin in these numbers is a tenth of the spread. It goes on top, while the minimum
    // drops by one margin for lines and scatters and by three for floating bars, but not below
    // zero when the data is positive. So 100 to 200 gives 90 to 210 as a line and 70 to 210 as
    // floating bars. Equal values are measured from zero: 7 ends at 7.7, and -999 runs from
    // -1098.9 to 99.9.
    const YCase cases[] = {
        {"all zero bars", chttype::bar, 0, Values({"0", "0", "0"}), "0", "11"},
        {"bars 100-200 floating", chttype::bar, chtflag::floatBars, Values({"100", "150", "200"}), "70", "140"},
        {"bars 100-200", chttype::bar, 0, Values({"100", "150", "200"}), "0", "210"},
        {"zero does not count", chttype::bar, 0, Values({"0", "1000"}), "0", "1100"},
        {"floating bars near zero", chttype::bar, chtflag::floatBars, Values({"10", "100"}), "0", "109"},
        {"line keeps its floor", chttype::line, 0, Values({"100", "200"}), "90", "120"},
        {"line floor below a tenth", chttype::line, 0, Values({"5", "200"}), "0", "219.5"},
        {"line from zero", chttype::line, chtflag::zeroBase, Values({"100", "200"}), "0", "210"},
        {"line across zero", chttype::line, 0, Values({"-50", "50"}), "-60", "120"},
        {"scatter of fractions", chttype::scatter, 0, Values({"0.1", "0.3"}), "0.08", "0.24"},
        {"all equal positive", chttype::line, 0, Values({"7", "7"}), "0", "7.7"},
        {"all equal negative", chttype::bar, 0, Values({"-999", "-999"}), "-1098.9", "1198.8"},
        {"pie starts at zero", chttype::pie, 0, Values({"30", "40"}), "0", "41"},
    };
    for (const YCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight X values are enough for every case, since the longest has three Y values.
        int32_t xs[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        Decimal min{}, range{};
        Err e = CHT_Draw(surf, nullptr, c.type, c.flags, chtopt::xLong, int16_t(c.y.size()), xs, chtopt::yDecimal,
                         int16_t(c.y.size()), c.y.data(), chtopt::outMinY, &min, chtopt::outRangeY, &range);
        ASSERT_EQ(e, 0);
        EXPECT_EQ(T(min), c.min);
        EXPECT_EQ(T(range), c.range);
    }
}

// The running sums are 10 and 15 at the first X and 20 and 25 at the second, so the lowest is 10
// and the highest 25.
TEST_F(RangeTest, StackedSeriesRangeOverTheirSums) {
    const int32_t x[2] = {1, 2};
    const int32_t a[2] = {10, 20}, b[2] = {5, 5};
    for (Tag type : {chttype::stackedArea, chttype::stackedBar}) {
        Decimal min{}, range{};
        ASSERT_EQ(CHT_Draw(surf, nullptr, type, 0, chtopt::xLong, 2, x, chtopt::yLong, 2, a, chtopt::yLong, 2, b,
                           chtopt::outMinY, &min, chtopt::outRangeY, &range),
                  0);
        // Sums 10..25: the minimum goes to zero, a tenth of 15 on top.
        EXPECT_EQ(T(min), "0");
        EXPECT_EQ(T(range), "26.5");
    }
}

TEST_F(RangeTest, InitialBoundsOnlyWiden) {
    // The week graph's call: a ceiling and four fifths of a 2000 goal.
    const Decimal y[3] = {D("1800"), D("1900"), D("2000")};
    Decimal min{}, range{};
    // The data lies inside the bounds, so the spread is 2125 - 1600 = 525 and the margin 52.5.
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, chtflag::floatBars, chtopt::yDecimal, 3, y, chtopt::maxY, 2125,
                       chtopt::minY, 1600, chtopt::outMinY, &min, chtopt::outRangeY, &range),
              0);
    EXPECT_EQ(T(min), "1442.5");   // 1600 - 3 x 52.5
    EXPECT_EQ(T(range), "735");    // up to 2177.5
    // Data beyond the bounds widens them.
    const Decimal big[2] = {D("10"), D("3000")};
    // Here the data passes both bounds, so the spread is 2990 and the margin 299, which puts the
    // top at 3299.
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, chtflag::floatBars, chtopt::yDecimal, 2, big, chtopt::maxY, 2125,
                       chtopt::minY, 1600, chtopt::outMinY, &min, chtopt::outRangeY, &range),
              0);
    EXPECT_EQ(T(min), "0");  // 10 - 3 x 299 is negative
    EXPECT_EQ(T(range), "3299");
    // Bounds given the wrong way round are taken as meant.
    const int32_t x[2] = {1, 2}, zero[2] = {0, 0};
    // The bounds become -500 to 500, a spread of 1000, and a margin of 100 at each end gives -600
    // to 600. The zero data lies inside and changes nothing.
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xLong, 2, x, chtopt::yLong, 2, zero, chtopt::minY,
                       500, chtopt::maxY, -500, chtopt::outMinY, &min, chtopt::outRangeY, &range),
              0);
    EXPECT_EQ(T(min), "-600");
    EXPECT_EQ(T(range), "1200");
}

struct XCase {
    const char* name;
    Tag type;
    std::vector<int32_t> x;
    const char* min;
    const char* range;
};

TEST_F(RangeTest, XRangeOfLineTypeCharts) {
    // The X margin is a twentieth of the spread. A line chart keeps a minimum that is not negative
    // and adds the margin on top only: 1 to 10 gives 1 to 10.45. A scatter also moves the minimum,
    // to 0.55. A negative minimum moves down on the other charts too, so -10 to 10 becomes -11 to
    // 11. A single value is measured from zero, as on the Y axis.
    const XCase cases[] = {
        {"one to ten", chttype::line, {1, 10}, "1", "9.45"},
        {"scatter widens the minimum too", chttype::scatter, {1, 10}, "0.55", "9.9"},
        {"minimum below the margin", chttype::line, {0, 20}, "0", "21"},
        {"single value", chttype::line, {5, 5}, "0", "5.25"},
        {"all zero", chttype::line, {0, 0}, "0", "10.5"},
        {"negative single value", chttype::line, {-8, -8}, "-8.4", "8.8"},
        {"across zero", chttype::stackedArea, {-10, 10}, "-11", "22"},
    };
    for (const XCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Two Y values match the two X values that each case lists.
        const int32_t y[2] = {3, 4};
        Decimal min{}, range{};
        ASSERT_EQ(CHT_Draw(surf, nullptr, c.type, 0, chtopt::xLong, int16_t(c.x.size()), c.x.data(), chtopt::yLong, 2,
                           y, chtopt::outMinX, &min, chtopt::outRangeX, &range),
                  0);
        EXPECT_EQ(T(min), c.min);
        EXPECT_EQ(T(range), c.range);
    }
}

TEST_F(RangeTest, DateAxisOfAHundredDaysStartsOnTheFirstOfTheMonth) {
    const uint32_t first = TIM_DateToSeconds(3, 10, 2024, 0, 0, 0);
    const uint32_t x[2] = {first, first + 100 * 86400};
    const int32_t y[2] = {1, 2};
    Decimal min{}, range{};
    // The dates go in as seconds, but the axis counts minutes. A hundred days are 144000 minutes
    // and the twentieth adds 7200, which is five days.
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xDate, 2, x, chtopt::yLong, 2, y, chtopt::outMinX,
                       &min, chtopt::outRangeX, &range),
              0);
    const int32_t march1 = int32_t(TIM_DateToSeconds(3, 1, 2024, 0, 0, 0) / 60);
    EXPECT_EQ(DEC_ToLongRounded(&min), march1);
    // 105 days from 10 March, plus the nine days back to the first.
    EXPECT_EQ(DEC_ToLongRounded(&range), 151200 + 9 * 1440);
    EXPECT_EQ(DEC_ToLongRounded(&range) % 60, 0);
    // A single day gets half a day either side, then a twentieth.
    const uint32_t one[1] = {first};
    // Half a day on either side makes 1440 minutes, and a twentieth of that is 72, hence 1512. The
    // extra 72 goes on top only, so the minimum stays 720 minutes before the date.
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xDate, 1, one, chtopt::yLong, 1, y, chtopt::outMinX,
                       &min, chtopt::outRangeX, &range),
              0);
    EXPECT_EQ(DEC_ToLongRounded(&min), int32_t(first / 60) - 720);
    EXPECT_EQ(T(range), "1512");
}

// For the date and time types, range and step are in minutes. The axis matters as well, because X
// and Y change step at different ranges.
struct StepCase {
    const char* range;
    int16_t type;
    bool xAxis;
    const char* step;
};

TEST(TickStep, OneTwoOrFiveTimesAPowerOfTen) {
    namespace el = chart_detail::elem;
    // The number rule takes a quarter of the range and cuts its leading digit down to 1, 2 or 5:
    // 0.24 / 4 = 0.06 gives 0.05, and 123456789 / 4 is about 30.9 million and gives 20 million.
    // Date steps are a day (1440), a week (10080), a month or a year (525600), with a month of 31
    // days on X and 30 on Y. Several rows sit on either side of a limit, such as 1576800 and
    // 1576801, so that an off-by-one comparison shows.
    const StepCase cases[] = {
        {"1100", el::int32, false, "200"},   // 275 -> digit 2
        {"11", el::int32, false, "2"},
        {"10", el::int32, false, "2"},
        {"4", el::int32, false, "1"},
        {"20", el::int32, false, "5"},
        {"100", el::int32, false, "20"},
        {"210", el::int32, false, "50"},
        {"40", el::int32, false, "10"},
        {"0.24", el::decimal, false, "0.05"},
        {"1", el::decimal, false, "0.2"},
        {"1198.8", el::decimal, false, "200"},
        {"0.0003", el::decimal, false, "0.00005"},
        {"7.99", el::decimal, true, "1"},      // 1.9975 -> digit 1
        {"123456789", el::int32, false, "20000000"},
        // Date axes, X.
        {"151200", el::dateNoYear, true, "44640"},
        {"43200", el::date, true, "10080"},
        {"30240", el::date, true, "1440"},
        {"1584", el::dayOfMonth, true, "1440"},
        {"1576800", el::date, true, "44640"},
        {"1576801", el::date, true, "525600"},
        {"1440", el::date, true, "200"},       // a day or less: the number rule
        // Date axes, Y.
        {"172800", el::date, false, "10080"},
        {"40320", el::date, false, "1440"},
        {"172801", el::date, false, "43200"},
        {"2102401", el::date, false, "525600"},
        // Time of day.
        {"45", el::timeOfDay, true, "5"},
        {"20", el::timeOfDay, true, "1"},
        {"60", el::timeOfDay, true, "5"},
        {"240", el::timeOfDay, true, "15"},
        {"5760", el::timeOfDay, true, "60"},
        {"40320", el::timeOfDay, true, "1440"},
        {"40321", el::timeOfDay, true, "10080"},
        {"1", el::timeOfDay, true, "0.2"},
        // A fractional range on a date axis takes the number rule.
        {"1500.5", el::date, true, "200"},
    };
    for (const StepCase& c : cases) {
        Decimal step = chart_detail::TickStep(D(c.range), c.type, c.xAxis);
        // There is no trace in this loop, so the message has to say which row failed.
        EXPECT_EQ(T(step), c.step) << c.range << " type " << c.type;
    }
}

TEST_F(RangeTest, YTicksFollowTheStepAndStopBelowTheMaximum) {
    struct Case {
        std::vector<int32_t> y;
        uint32_t flags;
        std::vector<int> ticks;
    };
    // Ticks fall on multiples of the step and are not counted from the minimum: an axis from 70
    // with step 20 has its first tick at 80.
    const Case cases[] = {
        {{0, 0}, 0, {0, 2, 4, 6, 8, 10}},                  // 0..11 by 2
        {{0, 1000}, 0, {0, 200, 400, 600, 800, 1000}},     // 0..1100 by 200
        {{100, 200}, chtflag::floatBars, {80, 100, 120, 140, 160, 180, 200}},  // 70..210 by 20 (140/4 = 35)
        {{0, 10}, 0, {0, 2, 4, 6, 8, 10}},                 // 0..11: 10 drawn, 11 is the maximum
    };
    for (const Case& c : cases) {
        // A fresh log for each case keeps the ticks of earlier charts out of the count.
        EventLog log;
        Decimal min{}, range{};
        Rect plot{};
        ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::bar, c.flags, chtopt::yLong, int16_t(c.y.size()), c.y.data(),
                           chtopt::callback, RecordEvent, chtopt::context, &log, chtopt::outMinY, &min,
                           chtopt::outRangeY, &range, chtopt::outPlot, &plot),
                  0);
        auto ticks = log.Of(chtevent::yTick);
        // The sizes have to agree before the loop, which indexes both lists with k.
        ASSERT_EQ(ticks.size(), c.ticks.size());
        for (size_t k = 0; k < ticks.size(); ++k) {
            // The tick sits where its value scales to.
            Decimal v;
            DEC_FromLong(&v, c.ticks[k]);
            DEC_Op(&v, DEC_OP("-="), &min);
            // The scale uses the height less one, so the minimum lands on plot.y + plot.h and the
            // maximum would land on plot.y + 1. With a height of 101, the value 140 on an axis of
            // 70 to 210 gives 70 x 100 / 140 = 50, which is plot.y + 51. Multiplying before
            // dividing leaves the inexact step to the end.
            Decimal px;
            DEC_FromLong(&px, plot.h - 1);
            DEC_Op(&v, DEC_OP("*="), &px);
            DEC_Op(&v, DEC_OP("/="), &range);
            EXPECT_EQ(ticks[k].v[1], plot.y + plot.h - DEC_ToLongRounded(&v)) << k;
            // Equal second and fourth values make the mark horizontal, and it begins three pixels
            // left of the plot.
            EXPECT_EQ(ticks[k].v[3], ticks[k].v[1]);
            EXPECT_EQ(ticks[k].v[0], plot.x - 3);
            // A tick belongs to no data element, so series and point are both -1.
            EXPECT_EQ(ticks[k].series, -1);
            EXPECT_EQ(ticks[k].point, -1);
        }
    }
}

TEST_F(RangeTest, XTicksOfADateAxisStepByDays) {
    const uint32_t first = TIM_DateToSeconds(6, 3, 2024, 0, 0, 0);
    uint32_t x[7];
    int32_t y[7];
    for (int i = 0; i < 7; ++i) {
        // Each value is at one in the morning, so the midnight of 3 June lies before the axis
        // begins and gets no tick. The axis ends 6.3 days later, on the morning of 9 June, before
        // the next midnight.
        x[i] = first + uint32_t(i) * 86400 + 3600;
        y[i] = i * 3 + 1;
    }
    EventLog log;
    Decimal min{};
    ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xDate, 7, x, chtopt::yLong, 7, y, chtopt::callback,
                       RecordEvent, chtopt::context, &log, chtopt::outMinX, &min),
              0);
    auto ticks = log.Of(chtevent::xTick);
    // Range 6 days + 1/20: under 30240 minutes, so one tick a day at the
    // midnights from 4 to 9 June.
    ASSERT_EQ(ticks.size(), 6u);
    for (size_t k = 1; k < ticks.size(); ++k) EXPECT_GT(ticks[k].v[0], ticks[k - 1].v[0]);
    // The mark of an X tick runs two pixels downwards.
    EXPECT_EQ(ticks[0].v[3], ticks[0].v[1] + 2);
}

TEST_F(RangeTest, TimeOfDayAxisTicksInMinutes) {
    const uint32_t base = TIM_DateToSeconds(1, 2, 2025, 8, 0, 0);
    const int32_t y[2] = {1, 2};
    struct Case {
        int span;
        const char* range;
        int ticks;
    };
    // Five-minute ticks below an hour. Minutes since 1904 keep no fraction
    // beside their eight digits, so the twentieth added is cut to whole minutes.
    const Case cases[] = {{40, "42", 9}, {43, "45", 9}, {50, "52", 11}};
    // The start, eight o'clock, is itself a multiple of five minutes and gets a tick. A span of 40
    // therefore has ticks at 0 to 40, nine in all. A span of 43 ends at exactly 45 and still has
    // nine, because a tick on the maximum is not drawn. A span of 50 ends at 52 and has eleven.
    for (const Case& c : cases) {
        const uint32_t x[2] = {base, base + uint32_t(c.span) * 60};
        EventLog log;
        Decimal range{};
        ASSERT_EQ(CHT_Draw(surf, nullptr, chttype::line, 0, chtopt::xTime, 2, x, chtopt::yLong, 2, y,
                           chtopt::callback, RecordEvent, chtopt::context, &log, chtopt::outRangeX, &range),
                  0);
        EXPECT_EQ(T(range), c.range);
        EXPECT_EQ(log.Count(chtevent::xTick), c.ticks) << c.span;
    }
}

}  // namespace
