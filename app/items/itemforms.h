// Small helpers shared by the item editor forms.
#pragma once
#include "vrax/forms/form.h"
#include "vrax/support/types.h"

// "'text' is not a number" (alert fENm).
void ItemsAlertNotNumber(const char* text);
// The named database cannot be written (alert iNoW), or, for status
// kDietFull, is full (alert dDFl); nothing was stored.
void ItemsAlertNotSaved(const char* dbName, int16_t status = -1);
// The id code of a picker row: the decimal text of its 32-bit value; 0 for
// another text.
Tag ItemsCodeOf(const char* text);
// Sets a control's first text when it differs.
void ItemsSetText(Form* form, Tag tag, const char* text);
// Puts the caret into a text field (and the navigation focus on it).
void ItemsFocus(Form* form, Tag field);
// The first text of a control ("" when there is none).
const char* ItemsText(Form* form, Tag tag);
