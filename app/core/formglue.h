// The form module of the start sequence: the form runtime and the form loader.
#pragma once
#include "vrax/forms/form.h"
#include "vrax/support/types.h"

// Starts the form runtime and then the loader, which GUI_FormDo loads through;
// stops them again.
Err AppFormsStart();
Err AppFormsStop();
