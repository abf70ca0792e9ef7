#include "app/core/savealert.h"

#include "app/records/codec.h"
#include "vrax/dialogs/dialogs.h"

void AppAlertNotSaved(int16_t status, const char* what, const char* database, bool isLog) {
    if (status == kDietFull) {
        GUI_AlertArgs(isLog ? TAG("dLFl") : TAG("dDFl"), 0, database);
        return;
    }
    GUI_AlertArgs(TAG("dNSv"), 0, what);
}
