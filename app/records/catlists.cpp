// The category list controls of the food screens.
#include "app/records/catlists.h"

#include <string>
#include <vector>

#include "app/records/dbset.h"
#include "vrax/controls/controls.h"
#include "vrax/support/strings.h"

namespace {

// Rows 0..n-1 get the texts; rows beyond them are removed.
void FillRows(Control* c, const std::vector<std::string>& rows) {
    if (!c) return;
    for (size_t i = 0; i < rows.size(); ++i) CTL_SetText(c, int16_t(i), rows[i].c_str());
    for (int16_t n = CTL_GetCount(c); n > int16_t(rows.size()); --n) CTL_SetText(c, int16_t(n - 1), nullptr);
}

}  // namespace

void FoodCatsFillLists(Form* form, Tag nameList, Tag codeList, bool withCounts, bool nonEmptyOnly) {
    std::vector<std::string> names, codes;
    FoodCatsRows(withCounts, nonEmptyOnly, &names, &codes);
    FillRows(CTL_Find(form, nameList), names);
    FillRows(CTL_Find(form, codeList), codes);
}

void FoodCatsSaveNames(Form* form) {
    Control* codes = CTL_Find(form, TAG("ctid"));
    Control* names = CTL_Find(form, TAG("cate"));
    if (!codes || !names) return;
    int16_t n = CTL_GetCount(codes);
    for (int16_t i = 0; i < n; ++i) {
        int32_t code = STR_ToLong(CTL_GetItemText(codes, i));
        if (code < 0 || code > 0xFFFF) continue;
        FoodCatsSaveName(uint16_t(code), CTL_GetItemText(names, i));
    }
}
