// Writing the item databases of a kind as text: each item once, the first
// database in list order that holds its code deciding which copy is written.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "app/records/items.h"

struct FileRec;

struct XchExportResult {
    int16_t original = 0;   // items written from the built-in databases
    int16_t modified = 0;   // items written from the user database
    bool aborted = false;
    bool writeFailed = false;
};

// The text block of one item, appended to `out`.
void XchFoodBlock(const FoodItem& item, std::string* out);
void XchActiBlock(const ActiItem& item, std::string* out);

// Writes every item of the kind's databases into the open file. `progress`
// gets each item's record index and name and answers true to abort.
XchExportResult XchExportRun(int16_t kind, FileRec* file,
                             const std::function<bool(int16_t index, const char* name)>& progress);
