// The Preferences form (prfs).
#pragma once

#include "vrax/forms/form.h"

// Runs the Preferences form over the main screen and applies what it changed;
// false when the form could not be loaded.
bool AppRunPreferences(Form* mainForm);
