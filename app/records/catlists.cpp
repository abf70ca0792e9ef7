// The category list controls of the food screens.
#include "app/records/catlists.h"

#include <string>
#include <vector>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/items.h"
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

int16_t FoodCatsSaveNames(Form* form) {
    Control* codes = CTL_Find(form, TAG("ctid"));
    Control* names = CTL_Find(form, TAG("cate"));
    if (!codes || !names) return 0;
    DietDb db(kFoodCatsDbName, kDietModeReadWrite);
    if (!db) return -1;
    // Every name in one change: all of them are renamed or none.
    DietDbChange change;
    if (change.begin(db.get()) != 0) return -1;
    int16_t n = CTL_GetCount(codes);
    for (int16_t i = 0; i < n; ++i) {
        int32_t code = STR_ToLong(CTL_GetItemText(codes, i));
        if (code < 0 || code > 0xFFFF) continue;
        // A code that no record has is skipped; a write that fails ends it.
        uint16_t c = uint16_t(code);
        FoodCategory probe{};
        bool known = false;
        for (int16_t r = 0; r < DietDbCount(db.get()) && !known; ++r)
            known = FoodCategoryRead(db.get(), r, &probe) == 0 && probe.code == c;
        if (known && FoodCatsSaveName(db.get(), c, CTL_GetItemText(names, i)) != 0) return -1;
    }
    return change.commit() == 0 ? 0 : -1;
}
