#include "app/logs/foodadd.h"

// Not built yet: adding foods, the item picker and the statistics panel.
void FoodAddOpen(int16_t) {}
int16_t FoodQuantityOpen(bool, int16_t, int16_t) { return -1; }
int16_t DietItemListBuild(Form*, int16_t, int16_t, const char*) { return 0; }
void FoodStatsPanel(int16_t, FoodItem*, bool, Form*) {}
