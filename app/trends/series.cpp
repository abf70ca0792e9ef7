/*
 * Turns daily values with gaps into smoothed lines, means, a weekly rate, suspicious values and
 * weekly or monthly averages. The functions keep no state and leave their input unchanged. The
 * smoothed and averaged lines have one position per input day, so a line and its last index can be
 * passed on to the rate. Gaps enter neither sums nor counts. Weeks and months share one grouping
 * loop and differ only in the key worked out for a day.
 */
#include "app/trends/series.h"

#include <algorithm>

#include "vrax/support/dates.h"

namespace {

constexpr uint32_t kDay = 86400;

TrendsPeriod Close(uint32_t start, uint32_t end, double sum, int32_t n) {
    return TrendsPeriod{start, end, sum / n, n};
}

// Groups consecutive days by a key (the week's or month's first day) and
// averages the values of each group.
template <class Key>
std::vector<TrendsPeriod> Grouped(const TrendsDays& days, Key key) {
    std::vector<TrendsPeriod> out;
    const size_t n = days.values.size();
    size_t i = 0;
    while (i < n) {
        const uint32_t start = days.first + uint32_t(i) * kDay;
        // Keys are only compared for equality, so a week's first midnight and a month number
        // (January 2024: 2024 * 12 + 1 = 24289) both serve. Day i matches its own key, so j always
        // passes i.
        const uint32_t k = key(start);
        double sum = 0;
        int32_t count = 0;
        size_t j = i;
        for (; j < n && key(days.first + uint32_t(j) * kDay) == k; ++j)
            if (days.values[j]) {
                sum += *days.values[j];
                ++count;
            }
        if (count > 0) out.push_back(Close(start, days.first + uint32_t(j - 1) * kDay, sum, count));
        i = j;
    }
    return out;
}

}  // namespace

std::vector<TrendsValue> TrendsSmoothed(std::span<const TrendsValue> values, double share) {
    std::vector<TrendsValue> trend(values.size());
    TrendsValue t;
    for (size_t i = 0; i < values.size(); ++i) {
        // With share 0.1, the values 80, 82, gap, 81 give 80, 80.2, 80.2, 80.28.
        if (values[i]) t = t ? *t + share * (*values[i] - *t) : *values[i];
        trend[i] = t;
    }
    return trend;
}

std::vector<TrendsValue> TrendsMovingAverage(std::span<const TrendsValue> values, int days) {
    std::vector<TrendsValue> out(values.size());
    const size_t width = size_t(std::max(days, 1));
    for (size_t i = 0; i < values.size(); ++i) {
        double sum = 0;
        int n = 0;
        // Testing i + 1 against the width first keeps the unsigned subtraction from wrapping:
        // width 7 starts at 0 for i = 2 and at 3 for i = 9.
        for (size_t k = i + 1 > width ? i + 1 - width : 0; k <= i; ++k)
            if (values[k]) {
                sum += *values[k];
                ++n;
            }
        if (n > 0) out[i] = sum / n;
    }
    return out;
}

int TrendsLastIndex(std::span<const TrendsValue> values) {
    for (size_t i = values.size(); i-- > 0;)
        if (values[i]) return int(i);
    return -1;
}

TrendsValue TrendsRatePerWeek(std::span<const TrendsValue> trend, int last, int days) {
    if (last < 0 || size_t(last) >= trend.size() || !trend[size_t(last)]) return {};
    // Dividing by the real distance allows for a late start: 80 at index 4 and 79 at index 18 give
    // -1 * 7 / 14 = -0.5 a week.
    for (int i = std::max(last - days, 0); i < last; ++i)
        if (trend[size_t(i)]) return (*trend[size_t(last)] - *trend[size_t(i)]) * 7.0 / double(last - i);
    return {};
}

TrendsValue TrendsMean(std::span<const TrendsValue> values, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, int(values.size()) - 1);
    double sum = 0;
    int n = 0;
    for (int i = from; i <= to; ++i)
        if (values[size_t(i)]) {
            sum += *values[size_t(i)];
            ++n;
        }
    if (n == 0) return {};
    return sum / n;
}

double TrendsDailyBalance(double ratePerWeek, double kcalPerUnit) { return ratePerWeek * kcalPerUnit / 7.0; }

std::vector<int> TrendsOutliers(std::span<const TrendsValue> values) {
    std::vector<double> present;
    for (const TrendsValue& v : values)
        if (v && *v > 0) present.push_back(*v);
    std::vector<int> out;
    if (present.size() < 3) return out;
    // An even count takes the upper middle value: 80, 81, 8, 82 have median 81, so only 8 falls
    // outside 27 to 243.
    auto mid = present.begin() + std::ptrdiff_t(present.size() / 2);
    std::nth_element(present.begin(), mid, present.end());
    const double median = *mid;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] && (*values[i] > 3 * median || *values[i] < median / 3)) out.push_back(int(i));
    return out;
}

int TrendsWeekday(uint32_t day) { return int((day / kDay + 5) % 7); }   // 1 January 1904 was a Friday

std::vector<TrendsPeriod> TrendsWeeklyAverages(const TrendsDays& days, int firstDayOfWeek) {
    const int first = ((firstDayOfWeek % 7) + 7) % 7;
    return Grouped(days, [first](uint32_t day) {
        // Days back to the week's start: Wednesday (3) in a week starting on Monday (1) goes back
        // 2.
        int back = (TrendsWeekday(day) - first + 7) % 7;
        return day - uint32_t(back) * kDay;
    });
}

std::vector<TrendsPeriod> TrendsMonthlyAverages(const TrendsDays& days) {
    return Grouped(days, [](uint32_t day) {
        uint16_t month = 1, year = 1904;
        TIM_SecondsToDate(day, nullptr, &month, nullptr, &year, nullptr, nullptr, nullptr);
        return uint32_t(year) * 12 + month;
    });
}
