// The Databases menu's import and export commands: the file chooser, the
// Merge / Replace question, the progress box, the error and result alerts.
#pragma once

// Import foods or activities; afterwards the item databases are listed again
// and the food categories and their counts reloaded.
void XchImportFoodsCommand();
void XchImportActivitiesCommand();
void XchExportFoodsCommand();
void XchExportActivitiesCommand();
