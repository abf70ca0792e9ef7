// The measurement log (form mDay): one day's body measurements with their
// goals and units, paging, goal mode and the BMI calculator.
#pragma once
#include <cstdint>

#include "app/core/prefs.h"
#include "app/records/logs.h"
#include "vrax/forms/form.h"

struct FileRec;

// Runs the measurement log for App().logDate until the user closes it.
void MeasLogOpen();

// Which rows the screen shows. Commands: -1 page up, 1 page down, 2 first
// page, 0 keep the page (or follow a scroll bar move).
struct MeasPage {
    int16_t command;
    int16_t first;       // first statistic shown
    int16_t last;        // last row shown (first + visible - 1)
    int16_t scroll;      // scroll bar position asked for (0..100)
    int16_t scrollUsed;  // the position the rows were last laid out for
};

// The index of the last statistic with a name (0 when none has one).
int16_t MeasLastNamed(const SavedPrefs& prefs);
// Applies the page command for `visible` rows and the last named statistic
// `lastStat`; the command returns to 0. True when the scroll bar position changed.
bool MeasPageApply(MeasPage* page, int16_t visible, int16_t lastStat);
// The scroll bar position for a first row.
int16_t MeasScrollOf(int16_t first, int16_t lastStat);

// Body mass index of weight w and height h in the units the preferences
// choose, cut to one decimal. -1 (bmi unchanged) when either is not positive.
int16_t MeasBmi(const Decimal& w, const Decimal& h, bool kilograms, bool centimetres, Decimal* bmi);
// The most recent entry's weight and height, when positive, become the body
// weight and height that the calorie calculators use.
void MeasFollowLatest(const MeasEntry& entry, SavedPrefs* prefs);

// The screen's routines (they work on the screen's own state).
int16_t MeasLogHandler(Tag formTag, Form* form, intptr_t userData, uint32_t* result, int16_t event,
                       EventArgs args);
void MeasLogRefresh(Form* form, MeasEntry* entry, MeasPage* page);
void MeasLogDrawRows(FileRec* log, MeasEntry* entry, int16_t entryIndex, MeasPage* page, Form* form);
// Stores the edited column: 0, or -1 when a field does not hold a number
// (the user is told which) or the log cannot be written; nothing is stored then.
int16_t MeasLogSave(FileRec* log, Form* form, MeasEntry* entry, int16_t entryIndex);
void MeasBmiCalc(Form* form);
