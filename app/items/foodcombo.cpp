// The combo food picker (fCom): ticked foods, each given a quantity in fCm2,
// are summed into a new food that the user names in fEdi.
#include <cstring>
#include <string>
#include <vector>

#include "app/core/globals.h"
#include "app/items/fooddb.h"
#include "app/items/foodedit.h"
#include "app/items/itemcalc.h"
#include "app/items/itemdelete.h"
#include "app/items/itemforms.h"
#include "app/logs/foodadd.h"
#include "app/logs/itempicker.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/strings.h"

namespace {

// Two letters packed into 16 bits, the first in the high byte: 0x55 and 0x4E give 0x554E.
constexpr uint16_t kUnfiled = uint16_t(('U' << 8) | 'N');
// Lists that run parallel to lac1: row i of each belongs to the food in row i, so a row must be
// moved in all of them together.
const Tag kRowLists[3] = {TAG("ids1"), TAG("qrec"), TAG("qkDB")};

struct Ticked {
    std::string name;
    std::string values[3];   // ids1, qrec, qkDB
};

// Returns copies of the texts, because RebuildKeepingTicked overwrites the rows they come from.
std::vector<Ticked> TickedRows(Form* f) {
    std::vector<Ticked> rows;
    Control* list = CTL_Find(f, TAG("lac1"));
    for (int16_t i = 0; list && i < CTL_GetCount(list); ++i) {
        if (!CTL_GetItemCheck(list, i)) continue;
        Ticked t;
        t.name = CTL_GetItemText(list, i);
        for (int k = 0; k < 3; ++k) t.values[k] = CTL_GetItemText(CTL_Find(f, kRowLists[k]), i);
        rows.push_back(t);
    }
    return rows;
}

// Ticked rows move to the top in brackets and stay ticked; the picker
// fills the rows after them.
void RebuildKeepingTicked(Form* f) {
    std::vector<Ticked> kept = TickedRows(f);
    Control* list = CTL_Find(f, TAG("lac1"));
    if (!list) return;
    for (size_t i = 0; i < kept.size(); ++i) {
        // A name already in brackets came from an earlier rebuild and is not wrapped again, so
        // "[Egg]" does not become "[[Egg]]".
        std::string shown = kept[i].name[0] == '[' ? kept[i].name : "[" + kept[i].name + "]";
        CTL_SetText(list, int16_t(i), shown.c_str());
        for (int k = 0; k < 3; ++k)
            if (Control* c = CTL_Find(f, kRowLists[k])) CTL_SetText(c, int16_t(i), kept[i].values[k].c_str());
    }
    // Old ticks belong to rows that have just been replaced, so they are reset to the kept rows at
    // the top.
    for (int16_t i = 0; i < CTL_GetCount(list); ++i) CTL_SetItemCheck(list, i, i < int16_t(kept.size()) ? 1 : 0);
    DietItemListBuild(f, int16_t(kept.size()), kKindFood, nullptr);
    // Ticked once more after the build, so the kept rows end up ticked whatever refilling the list
    // did.
    for (int16_t i = 0; i < int16_t(kept.size()) && i < CTL_GetCount(list); ++i) CTL_SetItemCheck(list, i, 1);
    if (!kept.empty() && CTL_IsVisible(list)) CTL_Draw(list);
}

// Several databases may hold the code, so it is looked up afresh after each removal. The loop ends
// when no copy is found, a removal fails or the round limit is reached.
void RemoveCode(Tag code) {
    for (int16_t round = 0; round < kDeleteRounds; ++round) {
        int16_t rec = kNoIndex, dbi = kNoIndex;
        if (DietFindItem(code, nullptr, kKindFood, nullptr, &rec, &dbi) != 0 || dbi < 0) return;
        if (!DietRemoveItemRecord(App().foodDbs.names[dbi], rec)) return;
    }
}

void Create(Form* f, uint32_t* result) {
    AppGlobals& g = App();
    std::vector<Ticked> rows = TickedRows(f);
    if (rows.empty()) {
        GUI_Alert(TAG("fNos"));
        return;
    }
    Tag code = 0;
    // One code serves the ingredients and the finished food, so RemoveCode can clear up under that
    // single code.
    if (DietNewIdCode(kKindFood, &code) != 0) return;
    FoodItem acc{};
    FoodComboClear(&acc);
    int16_t used = 0;
    for (const Ticked& row : rows) {
        Tag id = ItemsCodeOf(row.values[0].c_str());
        int16_t rec = kNoIndex, dbi = kNoIndex;
        if (!id || DietFindItem(id, nullptr, kKindFood, nullptr, &rec, &dbi) != 0 || dbi < 0) continue;
        FoodItem item{};
        {
            DietDb db(g.foodDbs.names[dbi], kDietModeRead);
            if (!db || FoodItemRead(db.get(), rec, &item) != 0) continue;
        }
        item.id = code;
        item.category = kUnfiled;
        // The edit form is given no item of its own; g.editFood carries the ingredient in and the
        // user's version of it back out to FoodComboAdd.
        g.editFood = item;
        // Leaving the form without OKAY drops this ingredient and goes on to the next.
        if (FoodEditOpen(TAG("fCm2"), false) != TAG("OKAY")) continue;
        FoodComboAdd(&acc, g.editFood);
        ++used;
    }
    if (used == 0) return;   // every ingredient was left out: nothing to name
    // This is still the last ingredient edited, so the sums, the serving, the name, the code and
    // the category are all set anew before the user names the food.
    FoodItem& combo = g.editFood;
    for (int i = 0; i < kFoodStats; ++i) combo.stats[i] = acc.stats[i];
    combo.servingUnit = kUnitGram;
    combo.servingSize = FoodComboServing(acc);
    combo.name[0] = 0;
    combo.id = code;
    combo.category = kUnfiled;
    // A food that is not confirmed must not stay behind, so whatever is stored under its code is
    // removed. The picker gets OKAY in both cases.
    if (FoodEditOpen(TAG("fEdi"), false) != TAG("OKAY")) RemoveCode(code);
    *result = TAG("OKAY");
}

}  // namespace

int16_t FoodComboHandler(Tag, Form* f, intptr_t, uint32_t* result, int16_t event, EventArgs a) {
    switch (event) {
    case formevt::open:
        FoodDbCategoryLists(f, TAG("cat2"));
        RebuildKeepingTicked(f);
        return 0;
    case formevt::drawn: DietItemListDrawEmpty(f, kKindFood); return 0;
    case formevt::select:
        switch (Tag(a[0])) {
        case TAG("cat2"): {
            Control* popup = CTL_Find(f, TAG("cat2"));
            char row[kCategoryNameSize + 12];
            STR_CopyN(row, CTL_GetItemText(popup, CTL_GetValue(popup)), int16_t(sizeof row));
            FoodDbChooseCategory(f, row);
            // Ticked rows survive the change of category, so one combination can gather foods from
            // several categories.
            RebuildKeepingTicked(f);
            return 1;
        }
        case TAG("OKAY"): Create(f, result); return 1;
        default: return 0;
        }
    default: return 0;
    }
}
