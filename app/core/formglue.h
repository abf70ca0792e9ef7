// The form module of the start sequence (form runtime and form loader), and
// alerts shown from the application.
#pragma once
#include "vrax/forms/form.h"
#include "vrax/support/types.h"

// Starts the form runtime and then the loader, which GUI_FormDo loads through;
// stops them again.
Err AppFormsStart();
Err AppFormsStop();
// Loads a form or alert (type FORM or ALRT) onto the form stack.
Err AppFormLoad(Form** out, uint32_t idOrTag, Tag type);
// Shows an alert and returns the position (from 0) of the button that closed
// it, or its tag; -1 when the alert cannot be loaded.
int32_t AppAlert(uint32_t idOrTag);
