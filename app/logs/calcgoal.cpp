#include "app/logs/calcgoal.h"

// Not built yet: the calorie goal calculators.
int16_t FoodPlanOpen() { return 0; }
int16_t FoodBmrOpen() { return -1; }
