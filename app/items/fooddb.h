// The food item database editor: browsing foods by category, new and edited
// foods, combination foods, category names and deletions.
#pragma once
#include <cstdint>

#include "vrax/forms/form.h"

// Runs the food item database editor (form fDbs) until the user closes it.
void FoodDbOpen();
int16_t FoodDbHandler(Tag formTag, Form* form, intptr_t userData, uint32_t* result, int16_t event, EventArgs a);
// The category name editor (fCat), eight names at a time.
int16_t FoodCategoryEditHandler(Tag formTag, Form* form, intptr_t userData, uint32_t* result, int16_t event,
                                EventArgs a);
// The combo food picker (fCom).
int16_t FoodComboHandler(Tag formTag, Form* form, intptr_t userData, uint32_t* result, int16_t event, EventArgs a);

// Category lists of a food picker form: catl (with counts, all), catn (names,
// all), ctid (codes) and, when `popupList` is given, that popup list (with
// counts, non-empty categories only). The remembered category is selected in
// catl and its name shown on the trigger cate.
void FoodDbCategoryLists(Form* form, Tag popupList);
// A category chosen by the text of a popup row: selected in catl, remembered,
// its name shown on cate.
void FoodDbChooseCategory(Form* form, const char* rowText);
// A new food in App().editFood: a fresh code, category Unfiled, no serving
// size, every statistic 0, unit g, no name. false when no code is free.
bool FoodNewItem();
