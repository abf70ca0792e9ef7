// Help's "Manual": the user guide, opened in the desktop's browser.
#pragma once
#include <string>
#include <vector>

// Where the guide may be, in the order tried (host paths of guide.md): the
// installed copy in share/doc/brisquel beside the program's bin folder, then,
// for the program in its build folder (or a folder of it), the source tree's
// docs/guide.md (the build folder's CMakeCache.txt names the source tree).
std::vector<std::string> AppManualPlaces();
// The first place that holds the guide; empty when none does.
std::string AppManualPath();
// Opens the guide, or tells the user why it cannot be opened.
void AppOpenManual();
