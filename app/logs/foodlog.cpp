#include "app/logs/foodlog.h"

// Not built yet: the food log screen.
void FoodLogOpen() {}
