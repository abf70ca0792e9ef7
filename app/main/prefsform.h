// The Preferences form (prfs) and the date picking used by the main screen.
#pragma once
#include <cstdint>

#include "vrax/forms/form.h"

// Runs the Preferences form over the main screen and applies what it changed;
// false when the form could not be loaded.
bool AppRunPreferences(Form* mainForm);
// Asks for a day with the date picker titled `title`; true with *day set
// (midnight) when the user picked one.
bool AppPickDate(Form* form, const char* title, uint32_t* day);
