#include "app/core/formglue.h"

#include "vrax/forms/form_loader.h"
#include "vrax/forms/form_module.h"
#include "vrax/forms/runtime.h"
#include "vrax/resources/resources.h"

Err AppFormsStart() {
    if (Err e = GUI_FormStart()) return e;
    if (Err e = GUI_FormsStart()) {
        GUI_FormStop();
        return e;
    }
    return 0;
}

Err AppFormsStop() {
    Err e = GUI_FormStop();
    GUI_FormsStop();
    return e;
}

Err AppFormLoad(Form** out, uint32_t idOrTag, Tag type) {
    *out = nullptr;
    Err e = GUI_FormLoad(out, idOrTag, 0, type);
    if (e == 0 && !*out) e = GUI_NotStarted;
    return e;
}

// Alerts are loaded here rather than through the dialogs module until its
// globals block no longer shares the resource module's id.
int32_t AppAlert(uint32_t idOrTag) {
    Form* f = nullptr;
    if (AppFormLoad(&f, idOrTag, restype::alrt) != 0) return -1;
    uint32_t result = GUI_FormRun(f);
    GUI_FormClose(&f);
    // Button strip positions come back counted from 1.
    return result > 0 && result < 256 ? int32_t(result) - 1 : int32_t(result);
}
