/*
 * Raises the item editors' alerts and reaches form controls by tag. Text helpers work on a
 * control's text 0, and a write is skipped when that text is already there.
 */
#include "app/items/itemforms.h"

#include <cstdlib>
#include <cstring>

#include "app/records/codec.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"

void ItemsAlertNotNumber(const char* text) { GUI_AlertArgs(TAG("fENm"), 0, text ? text : ""); }

void ItemsAlertNotSaved(const char* dbName, int16_t status) {
    if (status == kDietFull) GUI_AlertArgs(TAG("dDFl"), 0, dbName ? dbName : "");
    else GUI_AlertArgs(TAG("iNoW"), 0, dbName ? dbName : "");
}

Tag ItemsCodeOf(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    // The number must reach the end of the text, so 12x gives 0, just as an empty text does.
    return (end && *end == 0 && v <= 0xFFFFFFFFul) ? Tag(v) : 0;
}

void ItemsSetText(Form* form, Tag tag, const char* text) {
    Control* c = CTL_Find(form, tag);
    if (c && std::strcmp(CTL_GetItemText(c, 0), text) != 0) CTL_SetText(c, 0, text);
}

const char* ItemsText(Form* form, Tag tag) { return CTL_GetItemText(CTL_Find(form, tag), 0); }

void ItemsFocus(Form* form, Tag field) {
    CTL_SetFocus(form, 0, field);
    CTL_SetFocus(form, 1, field);
}
