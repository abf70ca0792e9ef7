#include "app/items/fooddb.h"

// Not built yet: the food item database editor.
void FoodDbOpen() {}
