// The food item editor (fEdi) and the quantity step of a combo food (fCm2),
// which share one handler and work on App().editFood.
#pragma once
#include <cstdint>

#include "app/records/items.h"
#include "vrax/forms/form.h"

constexpr int kPanelRows = 12;

// What the statistics panel shows: the statistic of each row (-1 unused) and
// the texts its value fields were given, so that values the user left alone
// keep their stored numbers.
struct FoodPanelState {
    int16_t rowStat[kPanelRows];
    char shown[kPanelRows][16];
    char servingShown[16];
    char badText[24];      // the text that was not a number (result -2)
    char badField[48];     // the field whose number is out of range (result -3)
};

// The largest number a serving size or statistic field takes (five characters).
constexpr int32_t kFoodFieldMost = 99999;

// Runs fEdi (or fCm2) on App().editFood; `existing` shows "Delete". Returns
// the form's result: OKAY when the food was stored, Dele when deleted, CANC.
uint32_t FoodEditOpen(Tag formTag, bool existing);

int16_t FoodEditHandler(Tag formTag, Form* form, intptr_t userData, uint32_t* result, int16_t event, EventArgs a);

// Reads the controls into the item: 0; -1 when the name or the serving size
// is empty; -2 when the serving size or a statistic is not a number
// (panel->badText holds it); -3 when one is negative or above
// kFoodFieldMost (panel->badField names it; the item keeps its value). Values
// whose text is the one the panel showed keep the item's number; an empty
// statistic is unknown (-999), which is not an error.
int16_t FoodEditReadFields(Form* form, FoodPanelState* panel, FoodItem* item);

// Notes which statistic each panel row shows and the texts shown.
void FoodPanelNote(Form* form, FoodPanelState* panel);
