// Picking a day with the framework's date picker, shared by every screen.
#pragma once
#include <cstdint>

// Runs the date picker on `date` with `title` (null or empty keeps the
// picker's own) and returns the chosen day at midnight; after a cancel the
// given day comes back, also at midnight.
uint32_t DietPickDate(const char* title, uint32_t date);
