// Starter item databases: a food and an activity database shipped with the
// program. The first start copies each one into the program folder when no
// item database of its kind holds a record, and notes in a marker file that
// it was offered, so a user who later deletes or replaces it never gets it
// back unasked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

extern const char kStarterMarkName[];   // "Starter_Databases_Brsq", in the program folder

// Where the starter databases are looked for: a host folder, or none (null
// or empty; the default, so tests start without starters).
void DietSetStarterFolder(const char* hostFolder);
// The installed program's places: <program folder>/../share/brisquel, then
// <program folder>/share/brisquel (the build folder).
void DietUseStartersBesideProgram();
// The host folders that will be searched, in order.
std::vector<std::string> DietStarterFolders();

// Installs the starters that are due (see above). Run before the item
// databases are listed. Returns how many databases were installed.
int16_t DietInstallStarters();
