// The Databases menu's import and export commands: the file chooser, the
// Merge / Replace question, the progress box, the error and result alerts.
#pragma once
#include <cstdint>

#include "vrax/support/types.h"

// Import foods or activities; afterwards the item databases are listed again
// and the food categories and their counts reloaded.
// Asks for a file in the chooser form (`iSav` saves, `iLod` loads), starting
// from the volume the choosers showed last and with defaultName filled in;
// false unless it closed with OK and a name.
bool XchChooseFile(Tag form, const char* defaultName, int16_t* volume, char* folder, char* name);

void XchImportFoodsCommand();
void XchImportActivitiesCommand();
void XchExportFoodsCommand();
void XchExportActivitiesCommand();
