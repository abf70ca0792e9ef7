// Records put into the data folder before the program starts (the leading
// food, fooditem, acti, actiitem and meas actions of a script).
#pragma once
#include <string>

#include "tools/scenario/script.h"

// Starts the file layer, runs the action, stops it again. "" on success,
// otherwise what went wrong.
std::string SeedRun(const ScriptLine& line);
bool SeedIsAction(const std::string& verb);
