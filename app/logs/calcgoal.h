// The calorie goal calculators: the goal and plan form (fPln), the Harris
// Benedict estimate (fGol) and the weight-loss objectives (fCal). Results
// stay in the preferences (calorieGoal, planAmounts, foodPlan).
#pragma once
#include <cstdint>

#include "vrax/support/decimal.h"
#include "vrax/support/types.h"

// Runs "Goal Calculator"; returns 0 whichever button closed it.
int16_t FoodPlanOpen();
// Runs "Daily Caloric Intake Goal"; -1 when the form cannot be loaded, else 0.
int16_t FoodBmrOpen();

// What the Harris Benedict estimate is computed from.
struct FoodBmrInputs {
    uint8_t gender;          // 0 female, 1 male
    Decimal bodyWeight;      // in kilograms or pounds, as `kilograms` says
    int16_t height;          // centimetres or total inches, as `centimetres` says
    uint32_t birthDate;      // seconds since 1904
    uint32_t now;
    int16_t activityLevel;   // 0..4 (anything else counts as 0)
    bool kilograms;
    bool centimetres;
};

// Whole years between the birth date and now (the difference wraps in
// unsigned 32-bit arithmetic, so a future birth date gives about 136).
int32_t FoodAgeYears(uint32_t birthDate, uint32_t now);
// One hundred times the basal metabolic rate.
int32_t FoodBasalRate100(const FoodBmrInputs& in);
// The daily calorie need: the basal rate times the activity multiplier.
int32_t FoodDailyNeed(const FoodBmrInputs& in);
// The need reduced for slow (15%) and quick (20%) weight loss.
int32_t FoodSlowLossGoal(int32_t need);
int32_t FoodQuickLossGoal(int32_t need);
// Protein, carbohydrate and fat shares (percent, -999 for none) of a plan
// button's tag; false for a tag that names no plan.
bool FoodPlanShares(Tag plan, int16_t shares[3]);
