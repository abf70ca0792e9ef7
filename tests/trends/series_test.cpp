// The Trends series maths on small arrays whose results are worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "app/trends/series.h"
#include "vrax/support/dates.h"

namespace {

// Runs the Trends calculations on short arrays with one entry per day and compares them with
// results worked out by hand. A day without a value is an empty optional, so the checks compare
// whether a value is present before they compare numbers. Most tests walk a table of named cases,
// and the name is printed when a case fails. The period tests also use dates, which are counted in
// seconds, so whole days are added as multiples of 86400.
constexpr uint32_t kDay = 86400;
const TrendsValue _;   // a gap

// Lets plain numbers and gaps mix in one list, since each element converts to TrendsValue. The
// call's parentheses also keep the list's commas from splitting a macro argument.
std::vector<TrendsValue> V(std::initializer_list<TrendsValue> v) { return v; }

// The size check comes first because the loop indexes both vectors by the length of `want`.
// Presence is compared before the values because an empty optional must not be dereferenced. The
// tolerance is there because results such as 199.2 have no exact binary form.
void ExpectSeries(const std::vector<TrendsValue>& got, const std::vector<TrendsValue>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].has_value(), want[i].has_value()) << what << " day " << i;
        if (want[i]) {
            EXPECT_NEAR(*got[i], *want[i], 1e-9) << what << " day " << i;
        }
    }
}

// One input and its expected result, which has the same length because each day gets its own
// entry, gap or not.
struct SmoothCase {
    const char* what;
    std::vector<TrendsValue> values, trend;
};

// The first value seeds the trend and the days before it stay gaps. Each later value moves the
// trend by a tenth of the difference, and a gap repeats the previous day's trend.
TEST(TrendsSeries, SmoothedTrendCarriesAcrossGaps) {
    const SmoothCase cases[] = {
        {"empty", {}, {}},
        {"only gaps", V({_, _}), V({_, _})},
        {"one value starts the trend", V({_, 180, _}), V({_, 180, 180})},
        // 200; 200; 200; 200 + 0.1 (190 - 200) = 199; 199; 199 + 0.1 (201 - 199) = 199.2
        {"gaps keep the trend", V({200, _, _, 190, _, 201}), V({200, 200, 200, 199, 199, 199.2})},
        // 80; 80 + 0.1 (90 - 80) = 81; 81 + 0.1 (70 - 81) = 79.9
        {"every day", V({80, 90, 70}), V({80, 81, 79.9})},
    };
    for (const SmoothCase& c : cases) ExpectSeries(TrendsSmoothed(c.values), c.trend, c.what);
}

// Each window is the day itself and the six before it, cut short at the start of the array. The
// sum is divided by the number of values present, not by seven: 100, gap, 300 gives 400 / 2 = 200.
TEST(TrendsSeries, MovingAverageLeavesGapsOut) {
    const SmoothCase cases[] = {
        {"only gaps", V({_, _, _}), V({_, _, _})},
        // windows: {100} {100} {100,300} ... {100,300} until day 7 drops 100: {300}; day 8 {300,500}
        {"sparse", V({100, _, 300, _, _, _, _, _, 500}), V({100, 100, 200, 200, 200, 200, 200, 300, 400})},
        // day 7's window (days 1-7) holds no value: a gap, never a zero
        {"a week without values", V({70, _, _, _, _, _, _, _, 10}), V({70, 70, 70, 70, 70, 70, 70, _, 10})},
        // 1..8: day 6 (1+..+7)/7 = 4, day 7 (2+..+8)/7 = 5
        {"full weeks", V({1, 2, 3, 4, 5, 6, 7, 8}), V({1, 1.5, 2, 2.5, 3, 3.5, 4, 5})},
    };
    for (const SmoothCase& c : cases) ExpectSeries(TrendsMovingAverage(c.values), c.trend, c.what);
}

// The rate is the change between two trend days scaled to seven days. No rate is expected with
// fewer than two values, when the last day is a gap, or when the index lies past the end.
TEST(TrendsSeries, RateOverTheLastFourWeeks) {
    struct Case {
        const char* what;
        std::vector<TrendsValue> trend;
        int last;
        TrendsValue rate;
    };
    std::vector<TrendsValue> long_(40);
    // A steady fall of 0.1 a day, which is 0.7 a week.
    for (int i = 0; i < 40; ++i) long_[size_t(i)] = 100.0 - 0.1 * i;
    const Case cases[] = {
        // (199.2 - 200) x 7 / 5 days
        {"shorter than four weeks", V({200, 200, 200, 199, 199, 199.2}), 5, -1.12},
        // from day 39 - 28 = 11 (98.9) to day 39 (96.1): -2.8 x 7 / 28 = -0.7
        {"four weeks of a longer trend", long_, 39, -0.7},
        {"a single value", V({_, 180}), 1, {}},
        {"the last day has no trend", V({180, _}), 1, {}},
        {"out of range", V({180}), 3, {}},
    };
    for (const Case& c : cases) {
        TrendsValue r = TrendsRatePerWeek(c.trend, c.last);
        ASSERT_EQ(r.has_value(), c.rate.has_value()) << c.what;
        if (c.rate) {
            EXPECT_NEAR(*r, *c.rate, 1e-9) << c.what;
        }
    }
}

// Both ends of the range given to TrendsMean are inclusive, and gaps do not count in the divisor:
// 1 and 3 over indexes 0 to 3 give 2.
TEST(TrendsSeries, MeansLastIndexAndBalance) {
    auto v = V({1, _, 3, _});
    EXPECT_NEAR(*TrendsMean(v, 0, 3), 2.0, 1e-12);
    EXPECT_NEAR(*TrendsMean(v, -5, 0), 1.0, 1e-12);   // clamped
    EXPECT_FALSE(TrendsMean(v, 3, 10).has_value());     // only a gap
    EXPECT_EQ(TrendsLastIndex(v), 2);
    EXPECT_EQ(TrendsLastIndex(V({_, _})), -1);
    // -1.12 lbs a week x 3,500 / 7 = -560 kcal a day; 0.5 kg x 7,700 / 7 = 550
    EXPECT_NEAR(TrendsDailyBalance(-1.12, kTrendsKcalPerPound), -560.0, 1e-9);
    EXPECT_NEAR(TrendsDailyBalance(0.5, kTrendsKcalPerKilogram), 550.0, 1e-9);
}

// The expected lists hold indexes into the input, not values. For the ordinary spread the upper
// middle is 250, so the limits are about 83.3 and 750 and nothing is reported.
TEST(TrendsSeries, OutliersAgainstTheMedian) {
    struct Case {
        const char* what;
        std::vector<TrendsValue> values;
        std::vector<int> out;
    };
    const Case cases[] = {
        // median of 179, 180, 181, 99999 (the upper middle) is 181; 99999 > 3 x 181
        {"one absurd value", V({180, 99999, _, 181, 179}), {1}},
        {"too few values", V({180, 99999}), {}},
        // median 180; 2 < 180 / 3
        {"one too small", V({180, 2, 181, 179}), {1}},
        {"ordinary spread", V({150, 200, 250, 300}), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TrendsOutliers(c.values), c.out) << c.what;
}

TEST(TrendsSeries, WeeklyAndMonthlyAverages) {
    const uint32_t jan1 = TIM_DateToSeconds(1, 1, 2026, 0, 0, 0);   // a Thursday
    // Weekdays count from Sunday as 0, so Thursday is 4 and January 4, three days later, is 0.
    // `firstDay` below uses the same numbering.
    EXPECT_EQ(TrendsWeekday(jan1), 4);
    EXPECT_EQ(TrendsWeekday(jan1 + 3 * kDay), 0);
    // Thu 10, Fri gap, Sat 20, Sun 30, Mon gap ... Sun 11th 40
    TrendsDays days{jan1, V({10, _, 20, 30, _, _, _, _, _, _, 40})};
    struct Case {
        int firstDay;
        std::vector<TrendsPeriod> want;
    };
    // Periods are cut to the days covered by the data: the first starts on January 1 even in
    // mid-week, and the last Sunday week holds January 11 alone. `end` is the last day itself, and
    // `days` counts only days with a value.
    const Case cases[] = {
        // Sunday weeks: Jan 1-3 {10, 20}; Jan 4-10 {30}; Jan 11 {40}
        {0, {{jan1, jan1 + 2 * kDay, 15, 2}, {jan1 + 3 * kDay, jan1 + 9 * kDay, 30, 1},
             {jan1 + 10 * kDay, jan1 + 10 * kDay, 40, 1}}},
        // Monday weeks: Jan 1-4 {10, 20, 30}; Jan 5-11 {40}
        {1, {{jan1, jan1 + 3 * kDay, 20, 3}, {jan1 + 4 * kDay, jan1 + 10 * kDay, 40, 1}}},
    };
    for (const Case& c : cases) {
        auto got = TrendsWeeklyAverages(days, c.firstDay);
        ASSERT_EQ(got.size(), c.want.size()) << "first day " << c.firstDay;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].start, c.want[i].start) << i;
            EXPECT_EQ(got[i].end, c.want[i].end) << i;
            EXPECT_NEAR(got[i].average, c.want[i].average, 1e-12) << i;
            EXPECT_EQ(got[i].days, c.want[i].days) << i;
        }
    }
    // A week of gaps is left out.
    TrendsDays sparse{jan1 + 3 * kDay, V({5, _, _, _, _, _, _, _, _, _, _, _, _, _, 7})};
    // The data starts on Sunday, January 4. The 7 stands at index 14, January 18, so the week of
    // January 11 to 17 has no value and the second result starts 17 days after January 1.
    auto weeks = TrendsWeeklyAverages(sparse, 0);
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[1].start, jan1 + 17 * kDay);

    // Jan 30 1, Jan 31 2, Feb 1 3, Feb 2 gap: January 1.5 over 2 days, February 3 over 1.
    const uint32_t jan30 = TIM_DateToSeconds(1, 30, 2026, 0, 0, 0);
    auto months = TrendsMonthlyAverages(TrendsDays{jan30, V({1, 2, 3, _})});
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].start, jan30);
    EXPECT_EQ(months[0].end, jan30 + kDay);
    EXPECT_NEAR(months[0].average, 1.5, 1e-12);
    EXPECT_EQ(months[1].start, jan30 + 2 * kDay);
    // February ends on its last day in the data, February 2, although that day is a gap; only the
    // count of days leaves it out.
    EXPECT_EQ(months[1].end, jan30 + 3 * kDay);
    EXPECT_NEAR(months[1].average, 3.0, 1e-12);
    EXPECT_EQ(months[1].days, 1);
    EXPECT_TRUE(TrendsMonthlyAverages(TrendsDays{jan30, V({_, _})}).empty());
}

}  // namespace
