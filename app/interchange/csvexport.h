// The food, exercise and measurement logs written as CSV for spreadsheets:
// UTF-8, a header row, one row per entry, dates as YYYY-MM-DD, one column per
// statistic, fields quoted where RFC 4180 asks for it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <vector>

#include "app/trends/series.h"
#include "vrax/support/types.h"

constexpr int16_t kCsvFoodLog = 0, kCsvExerciseLog = 1, kCsvMeasurementLog = 2;

struct CsvExportResult {
    Err error = 0;          // 0, or why the file could not be written
    bool readFailed = false;   // the log exists but could not be read
    bool aborted = false;
    int32_t rows = 0;       // entries written (the header row not counted)
};

// A Windows-1252 text as one CSV field in UTF-8: quoted (with inner quotes
// doubled) when it holds a comma, a quote, a line break or leading or
// trailing blanks.
std::string XchCsvField(std::string_view cp1252);

// The whole CSV text of a log; `progress` gets the entry index and the entry
// count and answers true to abort. False when the log cannot be read.
// `percents` adds to the food log, after the statistics, a column per
// statistic with the entry's per cent of the day's target.
bool XchCsvText(int16_t log, std::string* out, int32_t* rows,
                const std::function<bool(int32_t index, int32_t count)>& progress, bool percents = false);

// Writes the log's CSV to the file: written beside it as "<name>.new",
// flushed and renamed over it, so a failure or an abort leaves any earlier
// file of that name as it was and no partial file behind.
CsvExportResult XchCsvExport(int16_t log, int16_t volume, const char* folder, const char* name,
                             const std::function<bool(int32_t index, int32_t count)>& progress,
                             bool percents = false);

// The Trends screen's weekly or monthly averages of one statistic (its name
// and unit in Windows-1252): a header row "From,To,Days,Average <name>
// (<unit>)", then one row per period, dates as YYYY-MM-DD, the average with
// at most three decimals.
std::string XchCsvAveragesText(const std::string& name, const std::string& unit,
                               const std::vector<TrendsPeriod>& periods);

// The Databases menu commands: the file chooser, the progress box and the
// result or failure alert.
void XchExportLogCsvCommand(int16_t log, bool percents = false);
