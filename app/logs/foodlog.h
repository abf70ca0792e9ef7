// The food log (form fDay): one day's food entries by meal, the day's totals
// against the goals, copying, deleting and the food quick list.
#pragma once

// Runs the food log for App().logDate until the user closes it.
void FoodLogOpen();
