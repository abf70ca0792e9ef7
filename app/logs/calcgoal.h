// The calorie goal calculators: the goal and plan form (fPln), the Harris
// Benedict estimate (fGol) and the weight-loss objectives (fCal). Results
// stay in the preferences (calorieGoal, planAmounts, foodPlan).
#pragma once
#include <cstdint>

// Runs "Goal Calculator"; returns 0 whichever button closed it.
int16_t FoodPlanOpen();
// Runs "Daily Caloric Intake Goal"; -1 when the form cannot be loaded, else 0.
int16_t FoodBmrOpen();
