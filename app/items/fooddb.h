// The food item database editor: browsing foods by category, new and edited
// foods, combination foods, category names and deletions.
#pragma once

// Runs the food item database editor (form fDbs) until the user closes it.
void FoodDbOpen();
