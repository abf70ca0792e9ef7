/*
 * Brings the form runtime and the form loader up and down as one module step.
 */
#include "app/core/formglue.h"

#include "vrax/forms/form_loader.h"
#include "vrax/forms/form_module.h"
#include "vrax/forms/runtime.h"

Err AppFormsStart() {
    if (Err e = GUI_FormStart()) return e;
    if (Err e = GUI_FormsStart()) {
        // The runtime is undone here because AppStart does not mark a failed step as started, so
        // AppFormsStop would not run for it.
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
