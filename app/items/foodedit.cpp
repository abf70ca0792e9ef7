#include "app/items/foodedit.h"

#include <cstring>

#include "app/core/globals.h"
#include "app/core/savealert.h"
#include "app/items/itemcalc.h"
#include "app/items/itemdelete.h"
#include "app/items/itemforms.h"
#include "app/logs/foodadd.h"
#include "app/records/calc.h"
#include "app/records/catlists.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/history.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/strings.h"

namespace {

constexpr uint32_t kTipFoodEdit = 176;   // tFEd
constexpr uint32_t kTipBitFoodEdit = 0x0080;

struct FoodEdit {
    FoodPanelState panel;
    bool existing;
    bool checkServing;   // a key went to the serving size: compare it at the next tick
};

Tag RowTag(char kind0, char kind1, int row) {
    return MakeTag(kind0, kind1, char('0' + row / 10), char('0' + row % 10));
}

bool VitaminAMcg() { return App().prefs.vitaminAUnit == 1; }

// The serving unit 1..4 whose name is the text; 0 when none is.
int16_t UnitOf(const char* text) {
    for (int16_t u = 1; u <= 4; ++u)
        if (!std::strcmp(App().servingUnits[u], text)) return u;
    return 0;
}

bool Visible(Form* f, Tag tag) {
    Control* c = CTL_Find(f, tag);
    return c && CTL_IsVisible(c);
}

void ShowCalc(Form* f, bool show) {
    Control* calc = CTL_Find(f, TAG("calc"));
    if (!calc) return;
    if (show && !CTL_IsVisible(calc)) CTL_Show(calc, true);
    if (!show && CTL_IsVisible(calc)) {
        CTL_Hide(calc);
        GUI_FormDraw(f, false);
    }
}

bool ServingChanged(Form* f) {
    const char* now = ItemsText(f, TAG("ssze"));
    const char* before = ItemsText(f, TAG("orss"));
    return now[0] && before[0] && std::strcmp(now, before) != 0;
}

void Panel(Form* f, FoodEdit* e, int16_t command, bool full) {
    FoodStatsPanel(command, &App().editFood, full, f);
    FoodPanelNote(f, &e->panel);
}

// The serving size, unit and category controls from the buffer.
void ShowServing(Form* f, FoodEdit* e) {
    AppGlobals& g = App();
    FoodItem& item = g.editFood;
    ItemsSetText(f, TAG("name"), item.name);
    char size[16];
    DietDecimalText(item.servingSize, size, int16_t(sizeof size));
    ItemsSetText(f, TAG("ssze"), size);
    ItemsSetText(f, TAG("orss"), size);
    STR_CopyN(e->panel.servingShown, size, int16_t(sizeof e->panel.servingShown));
    const char* unit = g.servingUnits[DietFixUnit(item.servingUnit)];
    ItemsSetText(f, TAG("sunt"), unit);
    ItemsSetText(f, TAG("orsu"), unit);
    if (Control* units = CTL_Find(f, TAG("sunl"))) {
        for (int16_t u = 1; u <= 4; ++u) CTL_SetText(units, int16_t(u - 1), g.servingUnits[u]);
        CTL_SetValue(units, int16_t(item.servingUnit >= 1 && item.servingUnit <= 4 ? item.servingUnit - 1 : 0));
    }
    FoodCatsFillLists(f, TAG("catl"), TAG("ctid"), false, false);
    Control* cats = CTL_Find(f, TAG("catl"));
    Control* codes = CTL_Find(f, TAG("ctid"));
    if (cats && codes && CTL_GetCount(cats) > 0) {
        int16_t chosen = 0;
        for (int16_t i = 0; i < CTL_GetCount(codes); ++i)
            if (STR_ToLong(CTL_GetItemText(codes, i)) == int32_t(item.category)) chosen = i;
        CTL_SetValue(cats, chosen);
        char name[kCategoryNameSize];
        STR_CopyN(name, CTL_GetItemText(cats, chosen), int16_t(sizeof name));
        ItemsSetText(f, TAG("cate"), name);
    }
}

void Open(Form* f, FoodEdit* e) {
    Panel(f, e, 2, true);
    ShowServing(f, e);
    if (e->existing)
        if (Control* del = CTL_Find(f, TAG("Dele"))) CTL_Show(del, false);
    ShowCalc(f, false);
    ItemsFocus(f, CTL_Find(f, TAG("Perc")) ? TAG("name") : TAG("ssze"));
}

// Pages the panel; a number out of range is reported first and the page
// stays, so that the value is corrected where it was typed. False then.
bool Page(Form* f, FoodEdit* e, int16_t command) {
    if (FoodEditReadFields(f, &e->panel, &App().editFood) == -3) {
        AppAlertRange(e->panel.badField, kFoodFieldMost);
        return false;
    }
    Panel(f, e, command, false);
    return true;
}

// The row of a value field va00..va11, or -1.
int16_t ValueRow(Tag tag) {
    if ((tag >> 16) != ((uint32_t('v') << 8) | 'a')) return -1;
    int d1 = int((tag >> 8) & 0xFF) - '0', d2 = int(tag & 0xFF) - '0';
    if (d1 < 0 || d1 > 9 || d2 < 0 || d2 > 9) return -1;
    int row = d1 * 10 + d2;
    return row < kPanelRows ? int16_t(row) : int16_t(-1);
}

// A focus move out of the value column pages the panel instead.
int16_t FocusMove(Form* f, FoodEdit* e, Tag from, Tag to) {
    int16_t fromRow = ValueRow(from);
    if (fromRow == 0 && to != TAG("va01") && Visible(f, TAG("UPPP"))) {
        Page(f, e, -1);
        return 1;
    }
    bool toShownValue = ValueRow(to) >= 0 && Visible(f, to);
    if (fromRow >= 1 && !toShownValue && Visible(f, TAG("DOWN"))) {
        Page(f, e, 1);
        return 1;
    }
    return 0;
}

void PercentDaily(Form* f, FoodEdit* e) {
    int16_t row = ValueRow(f->focusField);
    if (row < 0 || !Visible(f, f->focusField)) {
        GUI_Alert(TAG("fPct"));
        return;
    }
    int16_t stat = e->panel.rowStat[row];
    if (stat < 0) {
        GUI_Alert(TAG("fPct"));
        return;
    }
    Control* field = CTL_Find(f, f->focusField);
    char text[24];
    STR_CopyN(text, CTL_GetItemText(field, 0), int16_t(sizeof text));
    char out[24];
    switch (FoodPercentDaily(text, stat, VitaminAMcg(), out, int16_t(sizeof out))) {
    case 0: CTL_SetText(field, 0, out); CTL_Draw(field); break;
    case -1: GUI_AlertArgs(TAG("fPc2"), 0, App().nutrients[stat].name); break;
    default: ItemsAlertNotNumber(text); break;
    }
}

void Delete(FoodEdit*, uint32_t* result) {
    FoodItem& item = App().editFood;
    if (GUI_AlertArgs(TAG("fDli"), 0, item.name) != 0) return;
    char kept[kItemDbNameSize] = "";
    int16_t status = FoodItemDeleteEverywhere(item.id, kept, int16_t(sizeof kept));
    if (status == kItemNotDeleted) {
        // Nothing was deleted: the editor stays.
        AppAlertNotSaved(-1, "deletion of the food", "food log");
        return;
    }
    if (status != 0) GUI_AlertArgs(TAG("fDlK"), 0, item.name, kept);
    *result = TAG("Dele");
}

// The recalculation step of OK and of the calc button: asked on fEdi, done
// at once on fCm2.
void Recalculate(Form* f, FoodEdit* e) {
    AppGlobals& g = App();
    char before[16], beforeUnit[20];
    STR_CopyN(before, ItemsText(f, TAG("orss")), int16_t(sizeof before));
    STR_CopyN(beforeUnit, ItemsText(f, TAG("orsu")), int16_t(sizeof beforeUnit));
    FoodEditReadFields(f, &e->panel, &g.editFood);
    bool recalc = true;
    if (CTL_Find(f, TAG("Perc"))) {   // the editor asks; the combo step does not
        Form* ask = nullptr;
        recalc = false;
        if (GUI_DialogLoad(&ask, TAG("fRec"), TAG("FORM")) == 0 && ask) {
            char olds[48], news[48];
            STR_Format(olds, "%s %s", before, beforeUnit);
            STR_Format(news, "%s %s", ItemsText(f, TAG("ssze")), ItemsText(f, TAG("sunt")));
            ItemsSetText(ask, TAG("olds"), olds);
            ItemsSetText(ask, TAG("news"), news);
            recalc = GUI_DialogRun(ask, nullptr, 0, -1, 0) == TAG("OKAY");
            GUI_FormClose(&ask);
        }
    }
    if (recalc) {
        Decimal s0;
        if (DEC_ReadField(before, &s0) == 0) FoodRecalcServing(&g.editFood, s0, UnitOf(beforeUnit));
        Panel(f, e, 0, false);
    }
    // Either way the serving as it stands now is the one later changes start from.
    ItemsSetText(f, TAG("orss"), ItemsText(f, TAG("ssze")));
    char unit[20];
    STR_CopyN(unit, ItemsText(f, TAG("sunt")), int16_t(sizeof unit));
    ItemsSetText(f, TAG("orsu"), unit);
    ShowCalc(f, false);
}

// Stores the buffer in the user database: rewritten where its code is;
// otherwise its log entries are pointed at the new place and it is inserted.
// Both databases change or neither. 0, kDietFull or -1.
int16_t Store(const FoodItem& item) {
    const FoodDbList& list = App().foodDbs;
    const char* userName = list.userName[0] ? list.userName : kFoodUserDbName;
    DietDb db(userName, kDietModeReadWrite);
    if (!db) return -1;
    int16_t index = 0;
    if (DietFindIdIndex(db.get(), item.id, &index) == 0) return FoodItemWrite(db.get(), index, &item) == 0 ? 0 : -1;
    if (DietDbCount(db.get()) >= kDietMaxRecords) return kDietFull;
    int16_t userIndex = 0;
    for (int16_t d = 0; d < list.count; ++d)
        if (!std::strcmp(list.names[d], userName)) userIndex = d;
    // The log's entries are repointed and the food inserted in one change set.
    DietDbChangeSet set;
    if (set.begin() != 0) return -1;
    // Over the whole history: the live log and its yearly archives.
    for (const std::string& name : DietHistoryNames(kLogFood)) {
        DietDb log(name.c_str(), kDietModeReadWrite);
        if (log && FoodEntryRelocate(log.get(), item.id, index, userIndex) != 0) return -1;
    }
    if (int16_t status = FoodItemInsert(db.get(), &item, index); status != 0) return status;
    return set.commit() == 0 ? 0 : -1;
}

void Ok(Form* f, FoodEdit* e, Tag tag, uint32_t* result) {
    AppGlobals& g = App();
    // A number out of range is reported before the recalculation is offered.
    if (FoodEditReadFields(f, &e->panel, &g.editFood) == -3) {
        AppAlertRange(e->panel.badField, kFoodFieldMost);
        return;
    }
    // fCm2 has no calc button: a changed quantity is recalculated all the same.
    if (Visible(f, TAG("calc")) || (tag == TAG("OKAY") && ServingChanged(f))) Recalculate(f, e);
    if (tag == TAG("calc")) return;
    switch (FoodEditReadFields(f, &e->panel, &g.editFood)) {
    case -1: GUI_Alert(TAG("fEBl")); return;
    case -2: ItemsAlertNotNumber(e->panel.badText); return;
    case -3: AppAlertRange(e->panel.badField, kFoodFieldMost); return;
    default: break;
    }
    if (int16_t status = Store(g.editFood); status != 0) {
        ItemsAlertNotSaved(g.foodDbs.userName[0] ? g.foodDbs.userName : kFoodUserDbName, status);
        *result = TAG("CANC");
        return;
    }
    *result = TAG("OKAY");
}

int16_t Select(Form* f, FoodEdit* e, Tag tag, uint32_t* result) {
    switch (tag) {
    case TAG("UPPP"): Page(f, e, -1); return 1;
    case TAG("DOWN"): Page(f, e, 1); return 1;
    case TAG("sunl"):
        if (std::strcmp(ItemsText(f, TAG("sunt")), ItemsText(f, TAG("orsu"))) != 0) ShowCalc(f, true);
        return 1;
    case TAG("catl"): return 1;
    case TAG("Perc"): PercentDaily(f, e); return 1;
    case TAG("Dele"): Delete(e, result); return 1;
    case TAG("calc"):
    case TAG("OKAY"): Ok(f, e, tag, result); return 1;
    default: return 0;
    }
}

}  // namespace

void FoodPanelNote(Form* f, FoodPanelState* panel) {
    AppGlobals& g = App();
    for (int row = 0; row < kPanelRows; ++row) {
        panel->rowStat[row] = -1;
        panel->shown[row][0] = 0;
        Control* label = CTL_Find(f, RowTag('l', 'b', row));
        Control* value = CTL_Find(f, RowTag('v', 'a', row));
        if (!label || !value || !CTL_IsVisible(value)) continue;
        // The label is the statistic's name followed by ":".
        char name[64];
        STR_CopyN(name, CTL_GetItemText(label, 0), int16_t(sizeof name));
        size_t n = std::strlen(name);
        if (n > 0 && name[n - 1] == ':') name[n - 1] = 0;
        for (int16_t s = 0; s < kEditedStats; ++s)
            if (g.nutrients[s].name[0] && !std::strcmp(g.nutrients[s].name, name)) {
                panel->rowStat[row] = s;
                break;
            }
        STR_CopyN(panel->shown[row], CTL_GetItemText(value, 0), int16_t(sizeof panel->shown[row]));
    }
}

int16_t FoodEditReadFields(Form* f, FoodPanelState* panel, FoodItem* item) {
    panel->badText[0] = 0;
    panel->badField[0] = 0;
    // Every field is read even when the name is empty, so that a redraw of
    // the panel from the item never loses what was typed.
    const char* name = ItemsText(f, TAG("name"));
    STR_CopyN(item->name, name, int16_t(sizeof item->name));
    int16_t result = name[0] ? int16_t(0) : int16_t(-1);
    auto bad = [&](const char* text) {
        if (result == 0 || result == -3) STR_CopyN(panel->badText, text, int16_t(sizeof panel->badText));
        result = result == -1 ? int16_t(-1) : int16_t(-2);
    };
    // A number out of range is not taken: the item keeps what it held.
    auto inRange = [&](const Decimal& d, const char* field) {
        if (DietInRange(d, kFoodFieldMost)) return true;
        if (result == 0) {
            STR_CopyN(panel->badField, field, int16_t(sizeof panel->badField));
            result = -3;
        }
        return false;
    };

    const char* size = ItemsText(f, TAG("ssze"));
    if (std::strcmp(size, panel->servingShown) != 0 || !size[0]) {
        Decimal d;
        // The combo step asks for the quantity of an ingredient in this field.
        const char* field = CTL_Find(f, TAG("Perc")) ? "Serving Size" : "Quantity";
        switch (DEC_ReadField(size, &d)) {
        case 0:
            if (inRange(d, field)) item->servingSize = d;
            break;
        case -2: item->servingSize = DietNoValue(); result = -1; break;
        default: bad(size); break;
        }
        if (result == 0) STR_CopyN(panel->servingShown, size, int16_t(sizeof panel->servingShown));
    }
    if (int16_t unit = UnitOf(ItemsText(f, TAG("sunt")))) item->servingUnit = unit;
    Control* cats = CTL_Find(f, TAG("catl"));
    Control* codes = CTL_Find(f, TAG("ctid"));
    if (cats && codes) {
        int16_t i = CTL_GetValue(cats);
        if (i >= 0 && i < CTL_GetCount(codes)) {
            int32_t code = STR_ToLong(CTL_GetItemText(codes, i));
            if (code > 0 && code <= 0xFFFF) item->category = uint16_t(code);
        }
    }
    for (int row = 0; row < kPanelRows; ++row) {
        int16_t stat = panel->rowStat[row];
        if (stat < 0 || stat >= kEditedStats) continue;
        const char* text = CTL_GetItemText(CTL_Find(f, RowTag('v', 'a', row)), 0);
        // A value left as shown keeps its number; an unknown one (shown
        // empty) stays unknown instead of counting as a blank field.
        if (!std::strcmp(text, panel->shown[row])) continue;
        Decimal d;
        switch (DEC_ReadField(text, &d)) {
        case 0:
            if (!inRange(d, App().nutrients[stat].name)) break;
            item->stats[stat] = stat == kStatVitaminA && VitaminAMcg() ? FoodVitaminAFromMcg(d) : d;
            STR_CopyN(panel->shown[row], text, int16_t(sizeof panel->shown[row]));
            break;
        case -2:
            // An emptied statistic is unknown, which a food may be; only the
            // name and the serving size must be filled.
            item->stats[stat] = DietNoValue();
            STR_CopyN(panel->shown[row], text, int16_t(sizeof panel->shown[row]));
            break;
        default: bad(text); break;
        }
    }
    return result;
}

int16_t FoodEditHandler(Tag, Form* f, intptr_t userData, uint32_t* result, int16_t event, EventArgs a) {
    auto* e = reinterpret_cast<FoodEdit*>(userData);
    if (!e) return 0;
    switch (event) {
    case formevt::open: Open(f, e); return 0;
    case formevt::drawn:
        FoodEditReadFields(f, &e->panel, &App().editFood);
        Panel(f, e, 0, false);
        return 0;
    case formevt::select: return Select(f, e, Tag(a[0]), result);
    case formevt::focusMove: return FocusMove(f, e, Tag(a[1]), Tag(a[2]));
    case formevt::key:
        if (f->focusField == TAG("ssze")) e->checkServing = true;
        return 0;
    case formevt::tick:
        if (e->checkServing) {
            e->checkServing = false;
            if (ServingChanged(f)) ShowCalc(f, true);
        }
        return 0;
    default: return 0;
    }
}

uint32_t FoodEditOpen(Tag formTag, bool existing) {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, formTag, TAG("FORM")) != 0 || !f) return TAG("CANC");
    GUI_Tip(kTipFoodEdit, &App().prefs.tipFlags, kTipBitFoodEdit);
    FoodEdit e{};
    e.existing = existing;
    uint32_t result = GUI_DialogRun(f, FoodEditHandler, reinterpret_cast<intptr_t>(&e), 100, 0);
    GUI_FormClose(&f);
    return result;
}
