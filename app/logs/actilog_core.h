// The exercise log's work on the databases, apart from its forms: the day's
// entries, reading typed values into an entry or goal, inserting in name
// order, copying between days and the calorie calculator's formula.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/records/logs.h"

struct FileRec;

// Value fields of the exercise log (it01..it07).
constexpr int kActiFields = 7;

// One entry of a day as the lists show it: its record index, activity code
// ("NONE" for an activity that no longer exists or a damaged record) and
// name ("(Unknown)" then).
struct ActiDayRow {
    int16_t index;
    Tag id;
    std::string name;
};

// The entries dated `date` from `first` on (first: DietFindRange's result,
// -999 for none).
std::vector<ActiDayRow> ActiDayRows(FileRec* log, int16_t first, uint32_t date);

// The activity's name ("" when it exists nowhere).
std::string ActiName(Tag id);

// Reads the texts of the value fields into the statistics of `mask`: the
// k-th set bit takes texts[k] (k below kActiFields; statistics beyond the
// seventh get -999). In goal mode the values go to goal->goals[s], otherwise
// to entry->values[k]. Empty texts give -999. Returns -1 when every text is
// a number (or empty) and the values were stored; otherwise the field number
// k of the first text that is not a number, and nothing is changed.
int ActiReadFieldTexts(uint16_t mask, const std::string texts[kActiFields], bool goalMode, ActiEntry* entry,
                       ActiGoal* goal);

// Inserts a fresh entry of an activity on `date` with `minutes` in slot 0,
// in name order among the day's entries. The record index, or -1.
int16_t ActiInsertNew(FileRec* log, uint32_t date, Tag id, uint16_t mask, int32_t minutes);

// Whether the day already holds an entry of the activity.
bool ActiDayHasActivity(FileRec* log, uint32_t date, Tag id);

// The copy list of the source day: each entry's activity name, in
// parentheses when the destination day already has an activity of that
// name. Empty when the days are equal or the source day has no entries.
std::vector<std::string> ActiCopyRows(FileRec* log, uint32_t dest, uint32_t source);
// The same with the source day in `from` and the destination day in `to`
// (a day of an archived year lives in its archive).
std::vector<std::string> ActiCopyRows(FileRec* from, FileRec* to, uint32_t dest, uint32_t source);
// Copies the source day's entries at the given row numbers (ascending) to
// the destination day in name order, skipping those whose name the
// destination day already holds. Returns the number copied, -1 when an
// insertion failed.
int16_t ActiCopyChosen(FileRec* log, uint32_t dest, uint32_t source, const std::vector<int16_t>& rows);
int16_t ActiCopyChosen(FileRec* from, FileRec* to, uint32_t dest, uint32_t source, const std::vector<int16_t>& rows);

// Calories burned: weight x calories per pound-hour x minutes / 60, the
// weight first converted from kilograms when `kilograms`; truncated to a
// whole number. False when the rate is unknown (negative or -999).
bool ActiCaloriesBurned(const Decimal& weight, const Decimal& perPoundHour, int32_t minutes, bool kilograms,
                        int32_t* calories);

// The date of the log's last record (the most recent day logged), or
// `fallback` when the log is empty or cannot be read.
uint32_t ActiLastLoggedDay(FileRec* log, uint32_t fallback);
