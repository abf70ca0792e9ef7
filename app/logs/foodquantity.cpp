// The quantity form "Food Entry Quantity" (fQua): the amount, unit and meal
// of App().editFoodEntry, with the food's serving size and statistics.
#include <cstring>

#include "app/core/appstrings.h"
#include "app/core/globals.h"
#include "app/core/savealert.h"
#include "app/logs/foodadd.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/logs.h"
#include "app/records/history.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/strings.h"

namespace {

struct QuantityRun {
    bool rewriteSelected;
    int16_t entryNumber;
    int16_t entryCount;
    FoodItem item;     // the food shown by the panel
    bool stored;       // the rewrite reached the log
    // The log record to rewrite, taken when the form opens: the food log's
    // list below may redraw meanwhile (a closing pop-up list uncovers it)
    // and give up its selection.
    int16_t index;
};

void SetText(Form* f, Tag tag, const char* text) {
    Control* c = CTL_Find(f, tag);
    if (c && std::strcmp(CTL_GetItemText(c, 0), text) != 0) CTL_SetText(c, 0, text);
}

// A quantity as the field shows it: no trailing zeros after the point.
void QuantityText(const Decimal& q, char* text, int16_t size) {
    if (DietIsNoValue(q) || DEC_ToShortText(&q, text, size) != 0) text[0] = 0;
}

void FocusQuantity(Form* f) {
    if (Control* q = CTL_Find(f, TAG("qant"))) {
        CTL_SetFocus(f, 1, TAG("qant"));
        CTL_Command(q, ctlcmd::selectAll);
    }
}

// Shows item `index` of a popup list on its trigger and selects it there.
void ShowChoice(Form* f, Tag trigger, Tag listTag, int16_t index) {
    Control* list = CTL_Find(f, listTag);
    if (!list || index < 0 || index >= CTL_GetCount(list)) return;
    CTL_SetValue(list, index);
    SetText(f, trigger, CTL_GetItemText(list, index));
}

// The row of a list whose text equals the trigger's text, or -1.
int16_t ChosenRow(Form* f, Tag trigger, Tag listTag) {
    Control* list = CTL_Find(f, listTag);
    const char* text = CTL_GetItemText(CTL_Find(f, trigger), 0);
    for (int16_t i = 0; list && i < CTL_GetCount(list); ++i)
        if (!std::strcmp(CTL_GetItemText(list, i), text)) return i;
    return -1;
}

// Reads the food of the entry; false when no item database holds it.
bool ReadFood(const FoodEntry& entry, FoodItem* item) {
    char name[kFoodNameSize] = "";
    int16_t rec = 0, dbi = 0;
    if (DietFindItem(entry.foodId, name, kKindFood, nullptr, &rec, &dbi) != 0) return false;
    const ItemDbList& list = DietItemDbList(kKindFood);
    if (dbi < 0 || dbi >= list.count) return false;
    DietDb db(list.names[dbi], kDietModeRead);
    return db && FoodItemRead(db.get(), rec, item) == 0;
}

void Open(Form* f, QuantityRun* run) {
    AppGlobals& g = App();
    FoodEntry& e = g.editFoodEntry;
    char text[40];
    QuantityText(e.quantity, text, int16_t(sizeof text));
    SetText(f, TAG("qant"), text);
    if (Control* q = CTL_Find(f, TAG("qant"))) {
        CTL_SetFocus(f, 1, TAG("qant"));
        CTL_Command(q, ctlcmd::setSelection, 0, intptr_t(std::strlen(text)));
    }
    ShowChoice(f, TAG("uqnt"), TAG("lqnt"), DietFixUnit(e.unit));
    ShowChoice(f, TAG("tmea"), TAG("lmea"), DietFixMeal(e.meal));

    run->item = FoodItem{};
    run->item.servingSize = DietNoValue();
    for (Decimal& s : run->item.stats) s = DietNoValue();
    if (!ReadFood(e, &run->item)) AppCopy(run->item.name, "ERROR");
    FoodStatsPanel(2, &run->item, true, f);
    SetText(f, TAG("sunt"), g.servingUnits[DietFixUnit(run->item.servingUnit)]);

    if (run->entryCount > 0) {
        if (Control* ents = CTL_Find(f, TAG("ents"))) {
            char line[40];
            STR_Printf(line, int16_t(sizeof line - 1), CTL_GetItemText(ents, 0), run->entryNumber, run->entryCount);
            CTL_SetText(ents, 0, line);
            CTL_Show(ents, true);
        }
        if (run->entryNumber < run->entryCount) SetText(f, TAG("OKAY"), "Next");
    }
}

// OK: the buffer takes the meal, quantity and unit. False (the form stays)
// when the quantity is not a number.
bool Accept(Form* f, QuantityRun* run) {
    AppGlobals& g = App();
    Decimal quantity;
    if (DEC_ReadField(CTL_GetItemText(CTL_Find(f, TAG("qant")), 0), &quantity) != 0) {
        GUI_Alert(TAG("fQNo"));
        FocusQuantity(f);
        return false;
    }
    if (!DietInRange(quantity, kDietFieldMost)) {
        AppAlertRange("Quantity", kDietFieldMost);
        FocusQuantity(f);
        return false;
    }
    FoodEntry& e = g.editFoodEntry;
    if (Control* meals = CTL_Find(f, TAG("lmea")); meals && CTL_GetValue(meals) >= 0)
        e.meal = DietFixMeal(CTL_GetValue(meals));
    e.quantity = quantity;
    int16_t unit = ChosenRow(f, TAG("uqnt"), TAG("lqnt"));
    if (unit >= 0) e.unit = unit;
    if (run->rewriteSelected) {
        DietDb log(DietHistoryDbName(kLogFood, App().logDate).c_str(), kDietModeReadWrite);
        run->stored = log && FoodEntryWrite(log.get(), run->index, &e) == 0;
        if (!run->stored) GUI_Alert(TAG("fNSv"));
    }
    return true;
}

int16_t FoodQuantityHandler(Tag, Form* f, intptr_t userData, uint32_t*, int16_t event, EventArgs a) {
    auto* run = reinterpret_cast<QuantityRun*>(userData);
    if (!run) return 0;
    switch (event) {
    case formevt::open: Open(f, run); return 0;
    case formevt::select:
        switch (Tag(a[0])) {
        case TAG("DOWN"): FoodStatsPanel(1, &run->item, false, f); return 1;
        case TAG("UPPP"): FoodStatsPanel(-1, &run->item, false, f); return 1;
        case TAG("OKAY"): return Accept(f, run) ? 0 : 1;
        default: return 0;
        }
    default: return 0;
    }
}

}  // namespace

int16_t FoodQuantityOpen(bool rewriteSelected, int16_t entryNumber, int16_t entryCount) {
    Form* form = nullptr;
    if (GUI_DialogLoad(&form, TAG("fQua"), TAG("FORM")) != 0 || !form) return -1;
    QuantityRun run{rewriteSelected, entryNumber, entryCount, FoodItem{}, false, App().logSelected};
    uint32_t result = GUI_DialogRun(form, FoodQuantityHandler, reinterpret_cast<intptr_t>(&run), -1, 0);
    GUI_FormClose(&form);
    if (result != TAG("OKAY")) return -1;
    if (rewriteSelected && !run.stored) return -1;
    return 0;
}
