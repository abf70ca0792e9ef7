// The Trends screen (form Trnd): a statistic of one log over three months,
// six months, a year or everything, with its trend, the trend's figures, the
// table of weekly and monthly averages (form TrTb), and the chart saved as a
// picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/trends/reading.h"
#include "app/trends/series.h"
#include "vrax/forms/form.h"
#include "vrax/graphics/graphics.h"

constexpr int16_t kTrendsRanges = 4;   // three months, six months, a year, everything
constexpr uint32_t kTrendsPictureWidth = 800, kTrendsPictureHeight = 480;

// What the screen shows for one statistic and range, worked out from the logs.
struct TrendsView {
    int16_t kind = kTrendsMeas;
    int16_t stat = 0;
    int16_t range = 0;
    uint32_t from = 0, to = 0;          // the range's first and last day
    TrendsDays values;                  // the daily values, implausible ones left out
    std::vector<TrendsValue> trend;     // smoothed (measurements) or 7-day average (daily totals)
    TrendsValue goal;
    TrendsValue rate, latest, mean7, mean30;
    int32_t days7 = 0, days30 = 0;      // days with a value among the last 7 and 30
    TrendsValue balance, intake;        // energy balance a day and the intake it was taken with
    int32_t leftOut = 0;                // implausible values left out
    double firstLeftOut = 0;
    uint32_t firstLeftOutDay = 0;
    int32_t damaged = 0;                // damaged entries of the log in the range
    std::string name, unit;
};

// The view the open Trends screen shows, or null when it is not open.
const TrendsView* TrendsShownView();

// Runs the screen from the main screen.
void TrendsOpen();
int16_t TrendsHandler(Tag formTag, Form* form, intptr_t userData, uint32_t* result, int16_t event, EventArgs a);

// The range's days ending on `today` (midnights): 91, 182 or 365 days, or
// from 0 (the log's first entry) for everything.
void TrendsRangeDays(int16_t range, uint32_t today, uint32_t* from, uint32_t* to);
// Draws the chart of a view into a rectangle of a surface.
void TrendsDrawChart(Surface* s, const Rect& r, const TrendsView& view);
// The chart as a PNG picture of kTrendsPictureWidth x kTrendsPictureHeight.
Err TrendsPicturePng(const TrendsView& view, std::vector<uint8_t>* png);
// The unit a statistic's name carries in parentheses at its end ("Time
// (min)": "min"); none for a scale ("RPE (1-10)") or a name without one.
std::string TrendsUnitInName(const std::string& name);
// The text of a figure: "-0.42 lbs a week", "182.4 lbs".
std::string TrendsNumberText(double v, int decimals, const std::string& unit);
