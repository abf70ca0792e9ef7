/*
 * Picks and fills the alerts for changes that were not saved, either because the database was
 * full, because writing failed, or because a number was out of range.
 */
#include "app/core/savealert.h"

#include "app/records/codec.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/support/strings.h"

void AppAlertNotSaved(int16_t status, const char* what, const char* database, bool isLog) {
    // Only a full database needs its name in the message; other failures name the item being
    // saved.
    if (status == kDietFull) {
        GUI_AlertArgs(isLog ? TAG("dLFl") : TAG("dDFl"), 0, database);
        return;
    }
    GUI_AlertArgs(TAG("dNSv"), 0, what);
}

void AppAlertRange(const char* field, int32_t most) {
    char limit[16];
    STR_Format(limit, "%ld", most);
    const StrArg args[] = {field, "0", limit};
    GUI_AlertArgsV(TAG("dRng"), args);
}
