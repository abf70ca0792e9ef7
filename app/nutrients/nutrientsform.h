// The Nutrients form (nutr): every statistic of the day shown, or its
// average over the last 7 or 30 days, against the person's targets, with
// the foods that gave most of it and personal targets (nuDt).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/nutrients/rows.h"
#include "vrax/forms/form.h"

// Runs the form, starting on App().logDate (which it leaves as it is), until
// the user closes it.
void NutrientsOpen();
int16_t NutrientsHandler(Tag formTag, Form* form, intptr_t userData, uint32_t* result, int16_t event,
                         EventArgs args);

// Periods: the day, the last 7 days, the last 30 days (ending on the day).
constexpr uint8_t kNutrientPeriodDay = 0, kNutrientPeriodWeek = 1, kNutrientPeriodMonth = 2;
int32_t NutrientPeriodDays(uint8_t period);

// A row as the form writes it.
struct NutrientsShownRow {
    int16_t stat = 0;
    std::string name, amount, target, percent, note;
    NutrientStatus status = NutrientStatus::noTarget;
};

// The form's working state (kept while the program runs).
struct NutrientsFormState {
    uint32_t day = 0;                       // the day shown (the last of a period)
    NutrientSums sums;
    NutrientSetting setting;
    NutrientRow rows[kNutrientSumStats];
    std::vector<NutrientsShownRow> shown;   // statistics with a name, in order
    int16_t firstRow = 0;                   // first row drawn below the header
    int16_t visibleRows = 0;
    int16_t selRow = -1;                    // index into `shown`
    bool tapPending = false;
    int16_t tapX = 0, tapY = 0;
    bool firstDraw = true;
    // The details dialog's statistic and the contributors it lists.
    int16_t detailStat = -1;
    std::vector<NutrientContributor> contributors;
};
NutrientsFormState* NutrientsGetState();
// The window point at the middle of a statistic's row (its name), or false
// when the row is not shown.
bool NutrientsRowPoint(Form* form, int16_t stat, int16_t* x, int16_t* y);
// The window point a few pixels inside the left end of a statistic's bar,
// or false when the row is not shown.
bool NutrientsBarPoint(Form* form, int16_t stat, int16_t* x, int16_t* y);
// The window point of the list's scroll arrow (down or up), or false when
// the arrow is not shown.
bool NutrientsArrowPoint(Form* form, bool down, int16_t* x, int16_t* y);
