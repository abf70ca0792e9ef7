// Filling and saving the food category lists of a form.
#pragma once
#include "vrax/support/types.h"

struct Form;

// Fills the parallel list controls `nameList` and `codeList` with the
// category rows (see FoodCatsRows); rows left from a longer fill are removed.
void FoodCatsFillLists(Form* form, Tag nameList, Tag codeList, bool withCounts, bool nonEmptyOnly);
// Renames every category of the code list `ctid` with the text of the same
// row of the name list `cate` (at most 79 characters), all in one change:
// 0, or -1 when the database cannot be written (no name was changed).
int16_t FoodCatsSaveNames(Form* form);
