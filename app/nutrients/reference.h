// The Dietary Reference Intakes: the table of targets and upper levels by
// life-stage group (a text resource), the person's group from sex, birth date
// and pregnancy, and the reference of one nutrient statistic for a person.
// No forms here.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vrax/support/types.h"

constexpr int kNutrientRefStats = 35;   // rows of the nutrient statistics table
constexpr int kNutrientGroups = 22;     // life-stage groups of the published tables
constexpr int16_t kNutrientFiberStat = 5;
constexpr int16_t kNutrientVitaminAStat = 25;

// Foods store vitamin A in IU; the references are in mcg RAE. Retinol gives
// 0.3 mcg RAE per IU and beta-carotene in food 0.05; which a food holds is
// not recorded, so one IU counts as 0.12 mcg RAE, the factor whose error is
// smallest either way (at most about 2.5 times too much or too little).
constexpr double kVitaminARaePerIU = 0.12;

// Pregnancy and lactation (the preference byte).
constexpr uint8_t kLifeStageNone = 0, kLifeStagePregnant = 1, kLifeStageLactating = 2;

// Oldest plausible person; a birth date further back (or after the day) is
// not used.
constexpr int32_t kNutrientMostYears = 120;

struct NutrientPerson {
    uint8_t sex = 0;          // 0 female, 1 male (the gender preference)
    int32_t ageMonths = 0;    // completed months on the day looked at
    uint8_t lifeStage = kLifeStageNone;
};

// A value of the table: negative for none.
struct NutrientTable {
    double target[kNutrientRefStats][kNutrientGroups];
    double upper[kNutrientRefStats][kNutrientGroups];
    bool adequate[kNutrientRefStats][kNutrientGroups];   // the target is an AI, not an RDA
    double fiberPer1000Kcal;
};

// Reads the table's text (see resources/app/nutrients_table.rsrc). 0, or
// the number of the first line that is not understood (the table then holds
// what came before it).
int32_t NutrientTableParse(const char* text, size_t size, NutrientTable* out);
// The table from the program's resources; false when it is missing or
// damaged (every value is then none).
bool NutrientTableLoad(NutrientTable* out);

// Completed months from the birth date to the day; -1 when the birth date
// lies after the day.
int32_t NutrientAgeMonths(uint32_t birthDate, uint32_t day);
// False for a birth date after the day or more than 120 years before it.
bool NutrientBirthPlausible(uint32_t birthDate, uint32_t day);
// The column of the person's group. Pregnancy and lactation apply to women
// only, in the groups 14-18 (younger women use it too), 19-30 and 31-50
// (older women use it too).
int NutrientGroupOf(const NutrientPerson& person);
// "Females 19-30 years", "Pregnancy 14-18 years", "Infants 0-6 months" ...
const char* NutrientGroupName(int group);

struct NutrientReference {
    double target = -1;        // RDA or AI in the row's unit (vitamin A: mcg RAE); negative: none
    double upper = -1;         // upper level; negative: none
    bool adequate = false;     // the target is an AI
    bool fromCalories = false; // fibre from the calorie goal
};
// The reference of one statistic. `calorieGoal` (kcal, below 1 for none)
// gives the fibre target; without it the fibre AI of the table stands.
NutrientReference NutrientReferenceFor(const NutrientTable& table, const NutrientPerson& person, int16_t stat,
                                       int32_t calorieGoal);
