// Shared by the exercise log's form files: its working state and the steps
// that its dialogs call back into.
#pragma once
#include <cstdint>
#include <string>

#include "app/records/logs.h"
#include "vrax/forms/form.h"

struct FileRec;

// Working state of the exercise log (a module globals block; it lives for the
// rest of the run so that the goal mode and the last row are remembered).
struct ActiLogState {
    Form* form = nullptr;         // aDay while it runs
    int16_t first = kNoIndex;     // first entry of logDate, -999 unknown
    int16_t selected = kNoIndex;  // record index of the selected entry, -999 none
    ActiEntry entry{};            // the selected entry
    uint8_t goalMode = 0;         // 1: the fields show the activity's goals
    int16_t lastRow = 0;          // list row selected last
    uint8_t drawnOnce = 0;        // the tip follows the first drawing
    uint8_t addTipOffered = 0;
};

ActiLogState* ActiState();

// Redraws date, list, quick list and fields; selects the row of `select`
// when not 0.
void ActiLogRefresh(Form* form, FileRec* log, Tag select);
// Stores the seven fields into the selected entry or its activity's goals.
// 0 when stored or nothing to store; -1 when a field does not hold a number
// (the user has been told which, and that field has the focus).
int16_t ActiLogSaveFields(FileRec* log, Form* form, int16_t selected, int16_t reserved);

// The dialogs (actilog_dialogs.cpp). `day` is aDay.
void ActiAddOpen(Form* day);
void ActiRemoveEntries(uint32_t date);
// Delete on the selected entry (record index) of the exercise log `day`:
// removed after the confirmation that names it and its day. False when
// nothing was removed (the user said no, or the disk failed).
bool ActiRemoveSelected(Form* day, int16_t index);
// Copy Exercise Entries (aDup, then aDp2).
void ActiCopyOpen();
int16_t ActiCopyEntries(uint32_t dest, uint32_t source);
// The time picker: true with the minutes on "&Add Entry"; 60 minutes without
// asking when the form cannot be loaded.
bool ActiPickTime(const char* title, int32_t* minutes);
void ActiQuickChosen(Form* day, Tag code);
void ActiTotalGoalsEdit();
void ActiCalorieCalc(Form* day);

// Decimal text of a code (the hidden lists' form) and back.
void ActiCodeText(Tag code, char* out, int16_t size);
Tag ActiCodeOf(const char* text);
// Copies a list's rows from `texts` (removing surplus rows).
void ActiFillList(Control* list, const std::string* texts, size_t count);
