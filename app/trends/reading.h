// Reading the logs for the Trends screen: one function per log kind gathers
// the daily values of every statistic of that log over a range of days. All
// reading of log entries by the Trends screen goes through these three.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "app/trends/series.h"
#include "vrax/support/decimal.h"

constexpr int16_t kTrendsMeas = 0, kTrendsFood = 1, kTrendsActi = 2;   // log kinds
constexpr int32_t kTrendsMostDays = 7305;   // 20 years: the longest range gathered

// The daily values of every statistic of one log, day by day.
struct TrendsTable {
    int16_t kind = kTrendsMeas;
    uint32_t first = 0;       // midnight of day 0
    int32_t days = 0;
    int16_t stats = 0;
    std::vector<double> sums;    // days x stats: the day's total (food, exercise) or last value (measurements)
    std::vector<uint8_t> has;    // 1 where the day has a value for the statistic
    int32_t entries = 0;         // entries read
    int32_t damaged = 0;         // entries that could not be read, left out
    bool stopped = false;        // `stop` ended the reading early: the table is incomplete
    // One statistic as a series of days (gaps where the day has no value).
    TrendsDays Column(int16_t stat) const;
};

// Each gathers the entries dated from..to (midnights, inclusive); from 0
// means from the log's first entry (at most kTrendsMostDays before to).
// Food: the day's total of each nutrient over all meals, as eaten (vitamin A
// in the unit the preferences choose); a day without entries is a gap, and so
// is a nutrient no entry of the day has a value for. Exercise: the day's total
// of each statistic over all activities. Measurements: the day's value of each
// statistic; 0 and "no value" are gaps. A log that does not exist reads as
// empty; false when it exists but cannot be opened. `stop`, when given, is
// asked every few hundred entries; when it answers true the reading ends and
// the table is marked stopped.
using TrendsStop = std::function<bool()>;
bool TrendsReadFoodDays(uint32_t from, uint32_t to, TrendsTable* out, const TrendsStop& stop = {});
bool TrendsReadActiDays(uint32_t from, uint32_t to, TrendsTable* out, const TrendsStop& stop = {});
bool TrendsReadMeasDays(uint32_t from, uint32_t to, TrendsTable* out, const TrendsStop& stop = {});

// The goal of a statistic of a log kind (food: calories, protein,
// carbohydrates and fat only; exercise: the daily total goals), or none.
TrendsValue TrendsGoal(int16_t kind, int16_t stat);
