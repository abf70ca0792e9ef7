// The activity item database editor: the list of activities, new and edited
// activities and deletions.
#pragma once
#include <cstdint>

#include "app/records/items.h"
#include "vrax/forms/form.h"

// Runs the activity item database editor (form aDbs) until the user closes it.
void ActiDbOpen();
// The handler of aDbs.
int16_t ActiDbHandler(Tag formTag, Form* form, intptr_t userData, uint32_t* result, int16_t event, EventArgs a);

// Opens the details form aDet for a new activity.
void ActiNewOpen();
// Opens aDet on `item` ("Delete" shown when `existing`). Returns the form's
// result (OKAY when the activity was stored or deleted, CANC otherwise).
uint32_t ActiDetailOpen(const ActiItem& item, bool existing);

// Moves an activity into and out of the controls of aDet. Reading returns
// 0, or -1 when the calories are not a number (the item keeps its calories).
void ActiDetailShow(const ActiItem* item, Form* form);
int16_t ActiDetailRead(Form* form, ActiItem* item);

// True when an activity with another code than `id` and exactly this name is
// listed (the copy that the first database holding a code shows).
bool ActiNameTaken(const char* name, Tag id);
