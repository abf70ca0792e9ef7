/*
 * Runs the food item database editor: a list of foods by category, with commands for new foods,
 * editing, combinations and category names. The main handler starts each command as a form of its
 * own and refills the lists when it returns. A food travels to the editing form through
 * App().editFood, and the chosen category is kept in the preferences as a row number. Category
 * names are edited a page at a time in a list on their form and saved only on OKAY.
 */
#include "app/items/fooddb.h"

#include <algorithm>
#include <cstring>

#include "app/core/globals.h"
#include "app/core/savealert.h"
#include "app/items/foodedit.h"
#include "app/items/itemforms.h"
#include "app/logs/foodadd.h"
#include "app/logs/itempicker.h"
#include "app/records/catlists.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/strings.h"

namespace {

constexpr uint32_t kTipFoodDb = 174;   // tFDb
constexpr uint32_t kTipBitFoodDb = 0x0020;
// Two letters packed into 16 bits, the first in the high byte: 'U' is 0x55 and 'N' is 0x4E, giving
// 0x554E. New foods start in this category.
constexpr uint16_t kUnfiled = uint16_t(('U' << 8) | 'N');
constexpr int16_t kCategoryFields = 8;

void Rebuild(Form* f) { DietItemListBuild(f, 0, kKindFood, nullptr); }

// After an edit: the counts change, so the lists are refilled.
void Refresh(Form* f) {
    // The categories are reloaded first because the lists on the form are filled from them; the
    // food list is rebuilt last, after the category choice has been restored.
    FoodCatsLoad();
    FoodDbCategoryLists(f, 0);
    Rebuild(f);
}

// The visible list `lac1` and the code list `ids1` run in parallel: the selected row gives the
// code, and the code gives the database and record to read.
void EditSelected(Form* f) {
    Control* list = CTL_Find(f, TAG("lac1"));
    Control* ids = CTL_Find(f, TAG("ids1"));
    if (!list || !ids) return;
    int16_t row = CTL_GetValue(list);
    // A negative row means nothing is selected, and a row past the end of the codes has no food
    // behind it.
    if (row < 0 || row >= CTL_GetCount(ids)) return;
    Tag code = ItemsCodeOf(CTL_GetItemText(ids, row));
    int16_t rec = kNoIndex, dbi = kNoIndex;
    if (!code || DietFindItem(code, nullptr, kKindFood, nullptr, &rec, &dbi) != 0 || dbi < 0) return;
    DietDb db(App().foodDbs.names[dbi], kDietModeRead);
    if (!db) return;
    FoodItem item{};
    if (FoodItemRead(db.get(), rec, &item) != 0) {
        GUI_Alert(TAG("fRdE"));
        return;
    }
    // Closed before the editor starts, so that this read access is not held for as long as the
    // user is editing.
    db.close();
    App().editFood = item;
    FoodEditOpen(TAG("fEdi"), true);
    Refresh(f);
}

void RunCombo(Form* f) {
    Form* combo = nullptr;
    if (GUI_DialogLoad(&combo, TAG("fCom"), TAG("FORM")) != 0 || !combo) return;
    GUI_DialogRun(combo, FoodComboHandler, 0, -1, 0);
    GUI_FormClose(&combo);
    Refresh(f);
}

// fCat: the eight fields show names from the position on. The texts they
// showed are kept: a name longer than a field holds is written back only when
// the user changed it.
struct CategoryPage {
    // Index in the name list of the name shown in the first field; field k belongs to name
    // position + k.
    int16_t position;
    char shown[8][kCategoryNameSize];
};

// Builds the tags ct00 to ct07. The single digit limits k to 0 through 9.
Tag CategoryField(int k) { return MakeTag('c', 't', '0', char('0' + k)); }

void CategoryShow(Form* f, CategoryPage* page) {
    const int16_t position = page->position;
    Control* names = CTL_Find(f, TAG("cate"));
    int16_t count = CTL_GetCount(names);
    for (int k = 0; k < kCategoryFields; ++k) {
        Control* field = CTL_Find(f, CategoryField(k));
        if (!field) continue;
        page->shown[k][0] = 0;
        if (position + k < count) {
            CTL_SetText(field, 0, CTL_GetItemText(names, int16_t(position + k)));
            // The text is read back from the field, not taken from the name list, so that any cut
            // made by the field is in the kept copy too. CategoryWriteBack can then tell a cut
            // name from one the user changed.
            STR_CopyN(page->shown[k], CTL_GetItemText(field, 0), int16_t(sizeof page->shown[k]));
            if (!CTL_IsVisible(field)) CTL_Show(field, true);
            else CTL_Draw(field);
        } else {
            CTL_SetText(field, 0, "");
            CTL_Hide(field);
        }
    }
    if (Control* up = CTL_Find(f, TAG("UPPP"))) {
        if (position == 0) CTL_Hide(up);
        else CTL_Show(up, true);
    }
    if (Control* down = CTL_Find(f, TAG("DOWN"))) {
        // With 20 names the button is shown at position 7, as 7 + 8 is 15, and hidden at position
        // 14, where 22 reaches past the last name.
        if (position + kCategoryFields >= count) CTL_Hide(down);
        else CTL_Show(down, true);
    }
}

// The fields back into the name list; a field left blank keeps its name, so
// that no category (and none of its foods) drops out of the lists.
void CategoryWriteBack(Form* f, const CategoryPage* page) {
    // Has to run before the position changes, because the fields are matched to names by the
    // position they were shown at. It changes only the list on the form; saving is a separate
    // step.
    const int16_t position = page->position;
    Control* names = CTL_Find(f, TAG("cate"));
    int16_t count = CTL_GetCount(names);
    for (int k = 0; k < kCategoryFields && position + k < count; ++k) {
        const char* text = CTL_GetItemText(CTL_Find(f, CategoryField(k)), 0);
        if (!text[0] || !std::strcmp(text, page->shown[k])) continue;
        char name[kCategoryNameSize];
        STR_CopyN(name, text, int16_t(sizeof name));
        CTL_SetText(names, int16_t(position + k), name);
    }
}

void RunCategories(Form* f) {
    Form* cat = nullptr;
    if (GUI_DialogLoad(&cat, TAG("fCat"), TAG("FORM")) != 0 || !cat) return;
    // The page lives here and reaches the handler as its user data, so it must last until
    // GUI_DialogRun returns.
    CategoryPage page{};
    GUI_DialogRun(cat, FoodCategoryEditHandler, reinterpret_cast<intptr_t>(&page), -1, 0);
    GUI_FormClose(&cat);
    FoodCatsLoad();
    FoodDbCategoryLists(f, 0);
    Rebuild(f);
}

}  // namespace

// Fills `catn` with plain names and `catl` with the rows the user picks from, then selects the
// saved choice. One row number is used for both lists, so their order has to agree.
void FoodDbCategoryLists(Form* f, Tag popupList) {
    AppGlobals& g = App();
    FoodCatsFillLists(f, TAG("catn"), TAG("ctid"), false, false);
    FoodCatsFillLists(f, TAG("catl"), TAG("ctid"), true, false);
    if (popupList) {
        std::vector<std::string> names, codes;
        FoodCatsRows(true, true, &names, &codes);
        if (Control* popup = CTL_Find(f, popupList)) {
            for (size_t i = 0; i < names.size(); ++i) CTL_SetText(popup, int16_t(i), names[i].c_str());
            // Drops rows left over from a longer earlier list, from the end backwards. The loop
            // relies on a null text removing the last row.
            while (CTL_GetCount(popup) > int16_t(names.size()))
                CTL_SetText(popup, int16_t(CTL_GetCount(popup) - 1), nullptr);
        }
    }
    Control* catl = CTL_Find(f, TAG("catl"));
    Control* catn = CTL_Find(f, TAG("catn"));
    int16_t choice = int16_t(g.prefs.foodCategoryChoice);
    // The saved row may no longer exist after the categories have changed; the selection and the
    // `cate` text are then left as they are.
    if (catl && catn && choice >= 0 && choice < CTL_GetCount(catl)) {
        CTL_SetValue(catl, choice);
        char name[kCategoryNameSize];
        STR_CopyN(name, CTL_GetItemText(catn, choice), int16_t(sizeof name));
        ItemsSetText(f, TAG("cate"), name);
    }
}

// Finds the row by its full text and saves its number as the choice. The first match wins, and a
// text that matches no row changes nothing.
void FoodDbChooseCategory(Form* f, const char* rowText) {
    Control* catl = CTL_Find(f, TAG("catl"));
    if (!catl || !rowText) return;
    for (int16_t i = 0; i < CTL_GetCount(catl); ++i) {
        if (std::strcmp(CTL_GetItemText(catl, i), rowText) != 0) continue;
        App().prefs.foodCategoryChoice = uint16_t(i);
        CTL_SetValue(catl, i);
        char name[kCategoryNameSize];
        STR_CopyN(name, CTL_GetItemText(CTL_Find(f, TAG("catn")), i), int16_t(sizeof name));
        ItemsSetText(f, TAG("cate"), name);
        if (Control* cate = CTL_Find(f, TAG("cate"))) CTL_Draw(cate);
        return;
    }
}

// Only prepares the food in App().editFood; nothing is stored in a database here. Without a free
// id code it returns false and the previous editFood stays.
bool FoodNewItem() {
    FoodItem item{};
    if (DietNewIdCode(kKindFood, &item.id) != 0) return false;
    item.category = kUnfiled;
    item.servingSize = DietNoValue();
    // Every statistic starts unknown: a 0 would claim that the food has none.
    for (Decimal& s : item.stats) s = DietNoValue();
    item.servingUnit = kUnitGram;
    App().editFood = item;
    return true;
}

int16_t FoodDbHandler(Tag, Form* f, intptr_t, uint32_t*, int16_t event, EventArgs a) {
    switch (event) {
    case formevt::open:
        FoodDbCategoryLists(f, 0);
        Rebuild(f);
        return 0;
    case formevt::drawn: DietItemListDrawEmpty(f, kKindFood); return 0;
    case formevt::select:
        switch (Tag(a[0])) {
        case TAG("catl"): {
            char row[kCategoryNameSize + 12];
            Control* catl = CTL_Find(f, TAG("catl"));
            // The row is copied out of the control before it is handed on, with 12 bytes more than
            // a name needs.
            STR_CopyN(row, CTL_GetItemText(catl, CTL_GetValue(catl)), int16_t(sizeof row));
            FoodDbChooseCategory(f, row);
            Rebuild(f);
            return 1;
        }
        case TAG("newi"):
            if (FoodNewItem()) {
                FoodEditOpen(TAG("fEdi"), false);
                Refresh(f);
            }
            return 1;
        case TAG("edti"): EditSelected(f); return 1;
        case TAG("comb"): RunCombo(f); return 1;
        case TAG("etct"): RunCategories(f); return 1;
        default: return 0;
        }
    default: return 0;
    }
}

// Pages through the names and saves them. Each button first writes the fields back, so edits on a
// page survive moving to another one.
int16_t FoodCategoryEditHandler(Tag, Form* f, intptr_t userData, uint32_t* result, int16_t event, EventArgs a) {
    auto* page = reinterpret_cast<CategoryPage*>(userData);
    if (!page) return 0;
    switch (event) {
    case formevt::open:
        FoodCatsFillLists(f, TAG("cate"), TAG("ctid"), false, false);
        page->position = 0;
        CategoryShow(f, page);
        ItemsFocus(f, TAG("ct00"));
        return 0;
    case formevt::select: {
        int16_t count = CTL_GetCount(CTL_Find(f, TAG("cate")));
        switch (Tag(a[0])) {
        case TAG("DOWN"):
            CategoryWriteBack(f, page);
            if (page->position + kCategoryFields < count)
                page->position = int16_t(page->position + kCategoryFields - 1);
            CategoryShow(f, page);
            return 1;
        case TAG("UPPP"):
            CategoryWriteBack(f, page);
            // Steps back by the same 7 and stops at 0, so a position of 3 would go to 0 and not to
            // -4.
            page->position = int16_t(std::max(0, page->position - (kCategoryFields - 1)));
            CategoryShow(f, page);
            return 1;
        case TAG("OKAY"):
            CategoryWriteBack(f, page);
            // The result is set only after a successful save.
            if (FoodCatsSaveNames(f) != 0) {
                // The form stays, so that the names can be saved again.
                AppAlertNotSaved(-1, "category names", kFoodCatsDbName, false);
                return 1;
            }
            *result = TAG("OKAY");
            return 1;
        default: return 0;
        }
    }
    default: return 0;
    }
}

void FoodDbOpen() {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, TAG("fDbs"), TAG("FORM")) != 0 || !f) return;
    GUI_Tip(kTipFoodDb, &App().prefs.tipFlags, kTipBitFoodDb);
    GUI_DialogRun(f, FoodDbHandler, 0, -1, 0);
    GUI_FormClose(&f);
}
