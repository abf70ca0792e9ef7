// Reading an item database text file (foods or activities) into the built-in
// item database of its kind: both passes, code assignment, unit and basis
// conversions, line-numbered errors and the durable commit.
#pragma once
#include <cstdint>
#include <functional>

#include "vrax/support/decimal.h"
#include "vrax/support/types.h"

class XchLineReader;

extern const char kFoodItemsDbName[];   // "Brisquel_FoodItems"
extern const char kActiItemsDbName[];   // "Brisquel_ActiItems"

constexpr int16_t kXchMerge = 0;
constexpr int16_t kXchReplace = 1;

// Error alerts of the import.
constexpr Tag kXchErrCategory = TAG("iFCt");
constexpr Tag kXchErrUnit = TAG("iFUn");
constexpr Tag kXchErrValue = TAG("iFVl");
constexpr Tag kXchErrFoodName = TAG("iFNm");
constexpr Tag kXchErrActiName = TAG("iANm");
constexpr Tag kXchErrStat = TAG("iSta");

// What the import tells its caller while it runs.
struct XchImportHooks {
    // A pass begins (0 merge, 1 add) or ends.
    std::function<void(int pass)> beginPass;
    std::function<void(int pass)> endPass;
    // After each stored or skipped item; true when the user asked to abort.
    std::function<bool(int32_t index, const char* name)> progress;
    // A line-numbered error; true when the user chose to ignore every later one.
    std::function<bool(Tag alert, const char* text, int32_t line)> error;
};

struct XchImportResult {
    int16_t added = 0;          // stored in pass 1
    int16_t updated = 0;        // stored in pass 0
    int16_t outsideScheme = 0;  // items whose new code came from outside their scheme
    bool aborted = false;
    bool committed = false;     // the target database was written
    bool readFailed = false;    // the file could not be read through
    bool targetFailed = false;  // the existing target could not be read
    bool writeFailed = false;   // the target could not be written: nothing was changed
    bool full = false;          // more items than a database holds: nothing was changed
};

// Runs the import of `kind` (kKindFood or kKindActi) into `target`. Mode
// kXchMerge runs both passes over the target's records; kXchReplace builds a
// new database from the file alone. With `replaceOthers` (the user chose
// Replace) the other item databases of the kind are deleted once the new
// target is in place; a Replace that stores nothing, is aborted or cannot
// read its file leaves every database as it was.
XchImportResult XchImportRun(int16_t kind, XchLineReader& reader, const char* target, int16_t mode,
                             bool replaceOthers, const XchImportHooks& hooks);

// The number at the start of `text`: digits with an optional decimal point,
// or a minus sign before them (any negative number means "no value").
// Returns the characters used, 0 when `text` does not start with a number.
int16_t XchReadNumber(const char* text, Decimal* value);
