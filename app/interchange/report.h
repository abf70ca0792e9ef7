// The report writer: the food, exercise and measurement entries of a range of
// days as plain text, into "Brisquel_Report.txt" or into memos.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "vrax/support/decimal.h"

struct FileRec;

extern const char kReportFileName[];   // "Brisquel_Report.txt"

struct ReportOptions {
    uint32_t from = 0, to = 0;   // days (midnights), inclusive
    bool foods = false, acti = false, meas = false;
    uint32_t foodStats = 0, actiStats = 0, measStats = 0;   // bit i: statistic i
    const char* headings[3] = {"   FOODS", "   EXERCISE", "   MEASUREMENTS"};
    // Each food's nutrient lines carry their per cent of the day's target,
    // and a "Day total" entry follows the foods.
    bool percents = false;
};

// The block of one day: an empty line, the date, then its sections; empty
// when the day has nothing to report.
void ReportDayText(uint32_t day, const ReportOptions& options, std::string* out);

// Writes the day blocks of the range into the file, or (file null) appends
// each to a memo titled "Brisquel_Report.txt". `progress` gets the day's
// index and the number of days and answers true to stop. Returns the bytes
// of the day blocks. A write that fails ends the report and sets *failed
// (when given).
int32_t ReportWriteRange(const ReportOptions& options, FileRec* file,
                         const std::function<bool(int32_t index, int32_t days)>& progress,
                         bool* failed = nullptr);

// A value as the report writes it: cut to one decimal, a zero decimal dropped.
std::string ReportNumber(const Decimal& value);

// The "Generate Report..." command.
void ReportCommand();
