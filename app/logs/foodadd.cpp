// "Add Food Entries" (fAdd): the user ticks foods of a category, of the
// foods eaten lately or of a search (which follows the search field as it is
// typed) and a meal; each ticked food gets its quantity in fQua and is
// inserted into the food log of App().logDate.
#include "app/logs/foodadd.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/core/globals.h"
#include "app/core/savealert.h"
#include "app/items/fooddb.h"
#include "app/logs/itempicker.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/logs.h"
#include "app/records/history.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/input/input.h"
#include "vrax/support/dates.h"
#include "vrax/support/strings.h"

namespace {

constexpr uint32_t kTipAddFoodsForm = 172;   // tFAd
constexpr uint32_t kTipAddFoods = 0x0008;

struct AddRun {
    int16_t meal;
    // The search field as it is typed (the text the list was last made for,
    // "" for a category or the foods eaten lately).
    PickerTyping typing{kKindFood, {}, {}, false, {}, false};
};

// The first row of the "from:" pop-up, above the categories.
const char* RecentLabel(Form* f) {
    Control* c = CTL_Find(f, TAG("rcnt"));
    return c && CTL_GetCount(c) > 0 ? CTL_GetItemText(c, 0) : "Recently Eaten";
}

void SetText(Form* f, Tag tag, const char* text) {
    Control* c = CTL_Find(f, tag);
    if (c && std::strcmp(CTL_GetItemText(c, 0), text) != 0) CTL_SetText(c, 0, text);
}

// Rows 0..n-1 get the texts; rows beyond them are removed.
void FillRows(Control* c, const std::vector<std::string>& rows) {
    if (!c) return;
    for (size_t i = 0; i < rows.size(); ++i) CTL_SetText(c, int16_t(i), rows[i].c_str());
    for (int16_t n = CTL_GetCount(c); n > int16_t(rows.size()); --n) CTL_SetText(c, int16_t(n - 1), nullptr);
}

// The category lists: cat2 (the popup) with counts and only categories with
// foods; catl with counts, catn without, and ctid with the codes, all
// categories. The remembered category is selected and shown on cate.
void FillCategories(Form* f) {
    std::vector<std::string> names, codes;
    FoodCatsRows(true, true, &names, &codes);
    names.insert(names.begin(), RecentLabel(f));
    FillRows(CTL_Find(f, TAG("cat2")), names);
    FoodCatsRows(true, false, &names, &codes);
    FillRows(CTL_Find(f, TAG("catl")), names);
    FillRows(CTL_Find(f, TAG("ctid")), codes);
    FoodCatsRows(false, false, &names, &codes);
    FillRows(CTL_Find(f, TAG("catn")), names);

    Control* catl = CTL_Find(f, TAG("catl"));
    int16_t count = CTL_GetCount(catl);
    if (!catl || count == 0) return;
    uint16_t& choice = App().prefs.foodCategoryChoice;
    if (choice >= uint16_t(count)) choice = 0;
    CTL_SetValue(catl, int16_t(choice));
    SetText(f, TAG("cate"), CTL_GetItemText(CTL_Find(f, TAG("catn")), int16_t(choice)));
}

int16_t KeepTicked(Form* f) { return DietItemListKeepTicked(f, kKindFood, true); }

// The search field's text, and the field emptied.
std::string SearchText(Form* f) {
    Control* field = CTL_Find(f, TAG("Text"));
    return field ? std::string(CTL_GetItemText(field, 0)) : std::string();
}
void ClearSearch(Form* f, AddRun* run) {
    SetText(f, TAG("Text"), "");
    if (run) run->typing.listedText.clear();
}

// "Recently Eaten": the foods of the last days' log, most recent first,
// below the ticked rows; the remembered category stays as it was.
void ShowRecent(Form* f) {
    int16_t kept = KeepTicked(f);
    SetText(f, TAG("cate"), RecentLabel(f));
    DietItemListFill(f, kept, kKindFood, DietItemRowsOf(kKindFood, FoodRecentItems(TIM_Now())));
}

// A category chosen in the popup: cate shows the chosen row's text, which is
// looked up among the rows of catl. The search field is emptied, since it no
// longer tells what the list holds.
void ChooseCategory(Form* f, AddRun* run) {
    Control* catl = CTL_Find(f, TAG("catl"));
    const char* chosen = CTL_GetItemText(CTL_Find(f, TAG("cate")), 0);
    if (!std::strcmp(chosen, RecentLabel(f))) {
        ClearSearch(f, run);
        ShowRecent(f);
        return;
    }
    int16_t index = -1;
    for (int16_t i = 0; catl && i < CTL_GetCount(catl); ++i)
        if (!std::strcmp(CTL_GetItemText(catl, i), chosen)) index = i;
    if (index < 0) return;   // the popup was closed without a choice
    ClearSearch(f, run);
    int16_t kept = KeepTicked(f);
    CTL_SetValue(catl, index);
    App().prefs.foodCategoryChoice = uint16_t(index);
    SetText(f, TAG("cate"), CTL_GetItemText(CTL_Find(f, TAG("catn")), index));
    DietItemListBuild(f, kept, kKindFood, nullptr);
}

// "Find", or Enter in the search field: the search at once, with the
// progress box.
void Find(Form* f, AddRun* run) {
    std::string text = SearchText(f);
    if (text.empty()) return;
    int16_t kept = KeepTicked(f);
    SetText(f, TAG("cate"), CTL_GetItemText(CTL_Find(f, TAG("srch")), 0));
    DietItemListBuild(f, kept, kKindFood, text.c_str());
    if (run) run->typing.listedText = text;
}

// The search as the field is typed (DietItemTypedSearch). An emptied field
// shows the remembered category again.
void TypedSearch(Form* f, AddRun* run) {
    if (!run) return;
    std::vector<PickerRow> rows;
    switch (DietItemTypedSearch(f, &run->typing, false, &rows)) {
    case PickerTyped::none: return;
    case PickerTyped::searched: SetText(f, TAG("cate"), CTL_GetItemText(CTL_Find(f, TAG("srch")), 0)); break;
    case PickerTyped::emptied: {
        Control* catl = CTL_Find(f, TAG("catl"));
        Control* ctid = CTL_Find(f, TAG("ctid"));
        const int16_t sel = catl ? CTL_GetValue(catl) : int16_t(-1);
        const bool known = ctid && sel >= 0 && sel < CTL_GetCount(ctid);
        const uint16_t category = known ? uint16_t(STR_ToLong(CTL_GetItemText(ctid, sel))) : uint16_t(0);
        rows = DietItemRowsGather(kKindFood, category, nullptr, nullptr);
        if (known) SetText(f, TAG("cate"), CTL_GetItemText(CTL_Find(f, TAG("catn")), sel));
        break;
    }
    }
    run->typing.listedText = SearchText(f);
    DietItemListFill(f, KeepTicked(f), kKindFood, rows);
}

// Keys typed into the search field: Enter searches at once (instead of
// pressing the default button "Add"); any other key is handled as usual and
// the list then follows the field.
bool SearchFieldKey(Form* f, AddRun* run, uint32_t key) {
    if (f->focusField != TAG("Text")) return false;
    if (key == 13 || key == 10 || key == TAG("SLCT")) {
        Find(f, run);
        return true;
    }
    GUI_FormHandleEvent(f, &f->result, key, true, false);
    TypedSearch(f, run);
    return true;
}

// The meal whose name the trigger shows.
int16_t ShownMeal(Form* f) {
    Control* meals = CTL_Find(f, TAG("mell"));
    const char* shown = CTL_GetItemText(CTL_Find(f, TAG("meal")), 0);
    for (int16_t i = 0; meals && i < CTL_GetCount(meals); ++i)
        if (!std::strcmp(CTL_GetItemText(meals, i), shown)) return i;
    return kMealSnack;
}

// "Add": a quantity for each ticked food, each confirmed one inserted. True
// when the form may close.
bool Add(Form* f) {
    AppGlobals& g = App();
    if (!DietDb(DietHistoryDbName(kLogFood, App().logDate).c_str(), kDietModeReadWrite)) {
        GUI_Alert(TAG("fNos"));
        return false;
    }
    Control* list = CTL_Find(f, TAG("lac1"));
    std::vector<int16_t> ticked;
    for (int16_t i = 0; list && i < CTL_GetCount(list); ++i)
        if (CTL_GetItemCheck(list, i)) ticked.push_back(i);
    if (ticked.empty()) {
        GUI_Alert(TAG("fNos"));
        return false;
    }
    const int16_t meal = ShownMeal(f);
    const int16_t count = int16_t(ticked.size());
    for (int16_t k = 0; k < count; ++k) {
        const int16_t row = ticked[size_t(k)];
        FoodEntry e;
        DietInitRecord(&e);
        e.date = DietMidnight(g.logDate);
        e.foodId = Tag(STR_ToLong(CTL_GetItemText(CTL_Find(f, TAG("ids1")), row)));
        e.itemIndex = int16_t(STR_ToLong(CTL_GetItemText(CTL_Find(f, TAG("qrec")), row)));
        e.dbIndex = int16_t(STR_ToLong(CTL_GetItemText(CTL_Find(f, TAG("qkDB")), row)));
        e.meal = meal;
        g.editFoodEntry = e;
        if (FoodQuantityOpen(false, int16_t(k + 1), count) != 0) continue;
        // The log is opened for each insertion, not held across the forms.
        DietDb log(DietHistoryDbName(kLogFood, App().logDate).c_str(), kDietModeReadWrite);
        FoodEntry& added = g.editFoodEntry;
        int16_t status = log ? FoodEntryInsert(log.get(), FoodEntryInsertIndex(log.get(), added.date, added.meal), &added) : -1;
        log.close();
        if (status == kDietFull) AppAlertNotSaved(status, "food entry", "food log");
        else if (status != 0) GUI_Alert(TAG("fNSv"));
    }
    return true;
}

int16_t FoodAddHandler(Tag, Form* f, intptr_t userData, uint32_t*, int16_t event, EventArgs a) {
    auto* run = reinterpret_cast<AddRun*>(userData);
    switch (event) {
    case formevt::open: {
        Control* meals = CTL_Find(f, TAG("mell"));
        int16_t meal = run ? DietFixMeal(run->meal) : kMealSnack;
        if (meals && meal < CTL_GetCount(meals)) {
            CTL_SetValue(meals, meal);
            SetText(f, TAG("meal"), CTL_GetItemText(meals, meal));
        }
        FillCategories(f);
        DietItemListBuild(f, 0, kKindFood, nullptr);
        // The search field takes the typing at once: typing a name is what
        // the user comes here for.
        CTL_SetFocus(f, 0, TAG("Text"));
        CTL_SetFocus(f, 1, TAG("Text"));
        return 0;
    }
    case formevt::drawn: DietItemListDrawEmpty(f, kKindFood); return 0;
    case formevt::key: return SearchFieldKey(f, run, uint32_t(a[0])) ? 1 : 0;
    case formevt::tick: TypedSearch(f, run); return 0;
    case formevt::select:
        switch (Tag(a[0])) {
        case TAG("cat2"): ChooseCategory(f, run); return 1;
        case TAG("Find"): Find(f, run); return 1;
        case TAG("etdb"):
            // The editor may change foods and categories: everything is listed anew.
            FoodDbOpen();
            FillCategories(f);
            DietItemTypedForget(&run->typing);
            ClearSearch(f, run);
            DietItemListBuild(f, 0, kKindFood, nullptr);
            return 1;
        case TAG("OKAY"): return Add(f) ? 0 : 1;
        default: return 0;
        }
    default: return 0;
    }
}

}  // namespace

void FoodAddOpen(int16_t meal) {
    if (meal < 0) {
        uint16_t hour = 0;
        TIM_SecondsToDate(TIM_Now(), nullptr, nullptr, nullptr, nullptr, &hour, nullptr, nullptr);
        meal = hour >= 6 && hour <= 10 ? kMealBreakfast
             : hour >= 11 && hour <= 14 ? kMealLunch
             : hour >= 17 && hour <= 21 ? kMealDinner
                                        : kMealSnack;
    }
    Form* form = nullptr;
    if (GUI_DialogLoad(&form, TAG("fAdd"), TAG("FORM")) != 0 || !form) return;
    GUI_Tip(kTipAddFoodsForm, &App().prefs.tipFlags, kTipAddFoods);
    AddRun run{meal};
    GUI_DialogRun(form, FoodAddHandler, reinterpret_cast<intptr_t>(&run), -1, 0);
    GUI_FormClose(&form);
}
