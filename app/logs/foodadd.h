// Adding foods: the "Add Food Entries" picker (fAdd), the quantity form
// (fQua), the item list shared with the exercise screens and the read-only
// statistics panel shared with the food item editor.
#pragma once
#include <cstdint>

#include "vrax/forms/form.h"

struct FoodItem;

// Runs "Add Food Entries" for App().logDate; a meal below 0 is chosen by the
// clock's hour. Inserts the entries the user confirms into the food log.
void FoodAddOpen(int16_t meal);

// Runs the quantity form on App().editFoodEntry. With `rewriteSelected` the
// food log's selected entry (App().logSelected) is rewritten on OK; without
// it nothing is stored (the caller inserts the entry). `entryNumber` and
// `entryCount` above 0 show "(Entry n/m)", and "Next" on OK when more follow.
// Returns -1 when the form ended with Cancel (or could not load), else 0.
int16_t FoodQuantityOpen(bool rewriteSelected, int16_t entryNumber, int16_t entryCount);

// Fills the picker list lac1 (and its parallel hidden lists) of `form` from
// row `firstRow` on with the items of a kind (kKindFood: the selected
// category, or the names containing `search`; otherwise every activity).
// Returns the number of rows in the list.
int16_t DietItemListBuild(Form* form, int16_t firstRow, int16_t kind, const char* search);

// Shows a food's statistics in the panel rows lb00..lb11 / va00..va11 /
// un00..un11 of `form`. Paging command: -1 up, 1 down, 2 first page, 0 keep.
// `full` also shows the name and serving size.
void FoodStatsPanel(int16_t command, FoodItem* item, bool full, Form* form);
