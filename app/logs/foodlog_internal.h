// The food log's pieces share this state and these steps: the screen
// (foodlog.cpp), the meal list (foodlog_list.cpp) and the copy, delete and
// quick-list commands (foodlog_copy.cpp).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "app/logs/foodlog.h"
#include "vrax/forms/form.h"
#include "vrax/support/strings.h"

constexpr int16_t kRowHeader = -1;   // what a row is: a meal header,
constexpr int16_t kRowNoEntries = -2;  // the "No Entries" row of an empty meal, or a record index

struct FoodLogRow {
    int16_t meal;
    int16_t what;  // kRowHeader, kRowNoEntries or the entry's record index
    Tag foodId;
};

// The list state; it lives as long as the program.
struct FoodLogState {
    uint8_t expanded[4] = {0, 0, 0, 0};
    int16_t firstRow = 0;
    int16_t selRow = -1;              // -1: no row selected
    int16_t selMeal = 0;
    int16_t selWhat = kRowHeader;
    uint32_t listDate = 0;            // the date the list showed last
    bool tapPending = false;
    int16_t tapX = 0, tapY = 0;
    bool tapped = false;              // the list was tapped since the form opened
    bool firstDraw = true;            // no goal saving on the first drawing
    bool moreBelow = false;
    int16_t visibleRows = 0;          // rows shown by the last drawing
    std::vector<FoodLogRow> rows;     // every row of the last drawing, from row 0
};

FoodLogState* FoodLogGetState();

// Draws the meal groups and their rows into the list area, fills ids1/recn
// and resolves a pending tap.
void FoodLogDrawList(Form* form, FoodLogState* state, uint32_t date);
// The text of row `index` of the last drawing (at least 81 bytes): "Lunch
// (2)" for a header, "No Entries", or the entry's row text.
void FoodLogRowText(FileRec* foodLog, const FoodLogState* state, int16_t index, char* out, size_t limit = 80);
// Acts on the selected row as the select key does.
void FoodLogSelectRow(Form* form, FoodLogState* state);
// Scrolls the list by rows (negative upwards), the selection kept; true
// when it moved.
bool FoodLogScroll(Form* form, FoodLogState* state, int rows);
// Home (false) or End (true): the first or last row is selected and shown.
bool FoodLogEdgeKey(Form* form, FoodLogState* state, bool end);
// Up (-1) or down (1) on the list; true when the key was used.
bool FoodLogListKey(Form* form, FoodLogState* state, int direction);
// Clears the selection and the cached first entry (after a date change or
// when entries were added or removed).
void FoodLogClearSelection(FoodLogState* state);

// Totals and goals.
void FoodLogShowTotals(Form* form, uint32_t date, int16_t firstEntry);
// Stores the four goal fields. False (with an alert naming the field) when a
// field holds something that is not a number; nothing is stored then.
bool FoodLogSaveGoals(Form* form);

// Opens "Add Food Entries" for a meal (below 0: by the clock).
void FoodLogAdd(Form* form, FoodLogState* state, int16_t meal);
// Opens the quantity form for the selected entry.
void FoodLogEditSelected(Form* form);
// Removes the selected entry after confirmation.
// False when nothing was removed: no entry selected, or the user said no.
bool FoodRemoveSelected();

// The copy dialogs (fDup, fDp2).
void FoodLogCopyDialog();
// "Delete Daily Entries...": Delete Day or Delete Older for the current date.
void FoodLogDeleteDays(int32_t choice);
// The quick list button: shows the rows and acts on the chosen one.
void FoodLogQuickList(Form* form, FoodLogState* state);

// The first entry of the day in the food log, or -999.
int16_t FoodLogFirstEntry(FileRec* foodLog, uint32_t date);
