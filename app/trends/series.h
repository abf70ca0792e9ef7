// Series maths of the Trends screen, on plain arrays of days: the smoothed
// trend of a measurement, the moving average of daily totals, the rate of a
// trend, averages over the last days, the energy balance a weight trend
// implies, and weekly and monthly averages. A day without a value is a gap
// (an empty optional), never a zero.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

using TrendsValue = std::optional<double>;

// One value (or gap) per day: values[i] belongs to the day first + i days.
struct TrendsDays {
    uint32_t first = 0;   // midnight, seconds since 1904
    std::vector<TrendsValue> values;
};

constexpr double kTrendsShare = 0.1;      // weight of each day's new value in the smoothed trend
constexpr int kTrendsAverageDays = 7;     // the moving average of daily totals
constexpr int kTrendsRateDays = 28;       // the rate is taken over the last four weeks
constexpr double kTrendsKcalPerPound = 3500;
constexpr double kTrendsKcalPerKilogram = 7700;

// Exponentially smoothed average: the first value starts the trend; each day
// with a value moves it by `share` of the difference; a gap keeps it. Days
// before the first value have no trend.
std::vector<TrendsValue> TrendsSmoothed(std::span<const TrendsValue> values, double share = kTrendsShare);

// The mean of the values among the `days` days ending at each day (gaps are
// left out of the mean); a gap where all of them are gaps.
std::vector<TrendsValue> TrendsMovingAverage(std::span<const TrendsValue> values, int days = kTrendsAverageDays);

// The index of the last day with a value, or -1.
int TrendsLastIndex(std::span<const TrendsValue> values);

// The trend's change per week over the `days` days ending at index `last`:
// from the first trend value at or after last - days to the one at last.
// None when last has no trend or no earlier trend value lies in the span.
TrendsValue TrendsRatePerWeek(std::span<const TrendsValue> trend, int last, int days = kTrendsRateDays);

// The mean of the values of indexes from..to (clamped to the array); none
// when every one of them is a gap.
TrendsValue TrendsMean(std::span<const TrendsValue> values, int from, int to);

// The daily energy balance a trend of `ratePerWeek` weight units implies
// (negative: a deficit), `kcalPerUnit` per pound or kilogram.
double TrendsDailyBalance(double ratePerWeek, double kcalPerUnit);

// Values far from the others (above three times the median of the positive
// values, or below a third of it): their indexes. Nothing when fewer than
// three values are present.
std::vector<int> TrendsOutliers(std::span<const TrendsValue> values);

// The average of one week or one calendar month.
struct TrendsPeriod {
    uint32_t start = 0;   // midnight of its first day
    uint32_t end = 0;     // midnight of its last day
    double average = 0;
    int32_t days = 0;     // days with a value
};

// Weeks starting on `firstDayOfWeek` (0 Sunday ... 6 Saturday), in date
// order; weeks without any value are left out. The first and last weeks may
// be cut by the series' ends.
std::vector<TrendsPeriod> TrendsWeeklyAverages(const TrendsDays& days, int firstDayOfWeek);
// Calendar months, likewise.
std::vector<TrendsPeriod> TrendsMonthlyAverages(const TrendsDays& days);

// The day of the week of a midnight (0 Sunday ... 6 Saturday).
int TrendsWeekday(uint32_t day);
