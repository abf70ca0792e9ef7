// The food log's commands on many entries and on the quick list: copying a
// day's entries (fDup, fDp2), Delete Day / Delete Older, removing the selected
// entry, and the food quick list (qlst, fQik).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/datepick.h"
#include "app/core/globals.h"
#include "app/core/savealert.h"
#include "app/logs/foodadd.h"
#include "app/logs/foodlog_internal.h"
#include "app/logs/logrange.h"
#include "app/main/mainscreen.h"
#include "app/records/calc.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/history.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/dates.h"
#include "vrax/text/text.h"

namespace {

// The name of a food for messages and ordering; "" when it is gone.
std::string FoodName(Tag id) {
    char name[kFoodNameSize] = "";
    int16_t recordIndex = kNoIndex, dbIndex = kNoIndex;
    if (DietFindItem(id, name, kKindFood, nullptr, &recordIndex, &dbIndex) != 0) return "";
    return name;
}

// Byte order, as the log keeps the entries of one day.
bool NameAfter(const std::string& a, const std::string& b) {
    return std::memcmp(a.c_str(), b.c_str(), std::min(a.size(), b.size()) + 1) > 0;
}

// Fills a list from index 0 and removes the items of an earlier, longer fill.
void FillList(Control* list, const std::vector<std::string>& items) {
    if (!list) return;
    for (size_t i = 0; i < items.size(); ++i) CTL_SetText(list, int16_t(i), items[i].c_str());
    while (CTL_GetCount(list) > int16_t(items.size())) CTL_SetText(list, int16_t(CTL_GetCount(list) - 1), nullptr);
}

// The shown part of quick-list rows: the text before the line feed that
// precedes each row's code (the list controls would show the code too).
std::vector<std::string> Shown(const std::vector<std::string>& rows) {
    std::vector<std::string> shown;
    for (const std::string& r : rows) shown.push_back(r.substr(0, r.find('\n')));
    return shown;
}

// ---- copying ----

struct CopyDialog {
    uint32_t source;
};

int16_t CopyHandler(Tag, Form* f, intptr_t user, uint32_t*, int16_t event, EventArgs a) {
    auto* d = reinterpret_cast<CopyDialog*>(user);
    AppGlobals& g = App();
    if (event == formevt::drawn) {
        AppShowDate(f, TAG("dat2"), TAG("dts2"), d->source);
        AppShowDate(f, TAG("dat1"), TAG("dts1"), g.logDate);
        return 0;
    }
    if (event != formevt::select) return 0;
    switch (Tag(a[0])) {
    case TAG("dat1"):
        g.logDate = DietPickDate(nullptr, g.logDate);
        AppShowDate(f, TAG("dat1"), TAG("dts1"), g.logDate);
        return 1;
    case TAG("dat2"):
        d->source = DietPickDate(nullptr, d->source);
        AppShowDate(f, TAG("dat2"), TAG("dts2"), d->source);
        return 1;
    default: return 0;
    }
}

// The most recent logged day: the date of the log's last record (today when
// the log is empty).
uint32_t LastLoggedDay() {
    uint32_t last = DietMidnight(TIM_Now());
    DietDb log(kFoodHistoryDbName, kDietModeRead);
    int16_t n = DietDbCount(log.get());
    uint32_t key = 0;
    if (n > 0 && DietDbKey(log.get(), int16_t(n - 1), &key)) last = DietMidnight(key);
    return last;
}

// Where a copied entry goes among the destination day's entries: before the
// first entry dated later, or of that day with a food name after its own.
int16_t CopyPosition(FileRec* log, uint32_t date, const std::string& name) {
    int16_t insert = 0;
    int16_t found = DietFindRange(log, date, 0xFFFFFFFFu, &insert, false);
    int16_t i = found >= 0 ? found : insert;
    int16_t n = DietDbCount(log);
    for (; i < n; ++i) {
        FoodEntry e{};
        if (FoodEntryRead(log, i, &e) != 0) continue;
        if (e.date > date) break;
        if (e.date == date && NameAfter(FoodName(e.foodId), name)) break;
    }
    return i;
}

// The ticked rows of fDp2, or none when the user cancels.
std::vector<int16_t> PickEntries(const std::vector<std::string>& rows, bool* confirmed) {
    std::vector<int16_t> ticked;
    *confirmed = false;
    Form* form = nullptr;
    if (GUI_DialogLoad(&form, TAG("fDp2"), TAG("FORM")) != 0 || !form) return ticked;
    Control* list = CTL_Find(form, TAG("list"));
    FillList(list, rows);
    uint32_t result = GUI_DialogRun(form, nullptr, 0, -1, 0);
    if (result == TAG("OKAY")) {
        *confirmed = true;
        for (int16_t i = 0; list && i < CTL_GetCount(list); ++i)
            if (CTL_GetItemCheck(list, i)) ticked.push_back(i);
    }
    GUI_FormClose(&form);
    return ticked;
}

}  // namespace

int16_t FoodCopyEntries(uint32_t destination, uint32_t source, FileRec* foodLog) {
    destination = DietMidnight(destination);
    source = DietMidnight(source);
    if (destination == source) return -1;
    // Either day may lie in a yearly archive: the entries are read from the
    // source day's database and inserted into the destination day's.
    DietDb own, ownSource;
    FileRec* log = foodLog;
    FileRec* from = foodLog;
    if (!log) {
        const std::string toName = DietHistoryDbName(kLogFood, destination);
        const std::string fromName = DietHistoryDbName(kLogFood, source);
        if (!own.open(toName.c_str(), kDietModeReadWrite)) return -1;
        log = from = own.get();
        if (fromName != toName) {
            if (!ownSource.open(fromName.c_str(), kDietModeRead)) return -1;
            from = ownSource.get();
        }
    }
    int16_t sourceFirst = FoodLogFirstEntry(from, source);
    if (sourceFirst == kNoIndex) return -1;
    std::vector<std::string> rows;
    std::vector<int16_t> indexes;
    for (int16_t i = sourceFirst, n = DietDbCount(from); i < n; ++i) {
        FoodEntry e{};
        if (FoodEntryRead(from, i, &e) != 0) continue;
        if (e.date != source) break;
        char text[96];
        FoodEntryRowText(e, text);
        rows.emplace_back(text);
        indexes.push_back(i);
    }
    if (rows.empty()) return -1;
    bool confirmed = false;
    std::vector<int16_t> ticked = PickEntries(rows, &confirmed);
    if (!confirmed) return 0;
    if (ticked.empty()) return 0;
    // The copies are added as one change: all of them or, when one cannot
    // be saved, none.
    DietDbChange change;
    if (change.begin(log) != 0) return kDietWriteFailed;
    // Each insert before the source day moves its entries down by one.
    int16_t shift = 0;
    for (int16_t row : ticked) {
        FoodEntry e{};
        if (FoodEntryRead(from, int16_t(indexes[size_t(row)] + shift), &e) != 0 || e.date != source) continue;
        int16_t at = CopyPosition(log, destination, FoodName(e.foodId));
        e.date = destination;
        if (int16_t status = FoodEntryInsert(log, at, &e); status != 0)
            return status == kDietFull ? kDietFull : kDietWriteFailed;
        if (from == log && source > destination) ++shift;
    }
    return change.commit() == 0 ? 0 : kDietWriteFailed;
}

void FoodLogCopyDialog() {
    Form* form = nullptr;
    if (GUI_DialogLoad(&form, TAG("fDup"), TAG("FORM")) != 0 || !form) return;
    CopyDialog d{LastLoggedDay()};
    uint32_t result = GUI_DialogRun(form, CopyHandler, reinterpret_cast<intptr_t>(&d), -1, 0);
    GUI_FormClose(&form);
    if (result != TAG("OKAY")) return;
    int16_t status = FoodCopyEntries(App().logDate, d.source, nullptr);
    if (status == -1) GUI_Alert(TAG("aDup"));
    else if (status != 0) AppAlertNotSaved(status, "copied food entries", "food log");
}

// ---- deleting ----

void FoodLogDeleteDays(int32_t choice) {
    uint32_t date = App().logDate;
    uint32_t from = choice == 0 ? date : 0;
    if (DietHistoryDeleteRange(kLogFood, from, date) < 0) GUI_Alert(TAG("fDlF"));
}

bool FoodRemoveSelected() {
    AppGlobals& g = App();
    FoodEntry e{};
    bool found = false;
    {
        DietDb log(DietHistoryDbName(kLogFood, App().logDate).c_str(), kDietModeRead);
        found = log && g.logSelected >= 0 && g.logSelected < DietDbCount(log.get()) &&
                FoodEntryRead(log.get(), g.logSelected, &e) == 0;
    }
    if (!found) {
        GUI_Alert(TAG("fSel"));
        return false;
    }
    std::string name = FoodName(e.foodId);
    if (name.empty()) name = "ERROR";
    const StrArg args[] = {name.c_str(), g.mealNames[DietFixMeal(e.meal)]};
    if (GUI_AlertArgsV(TAG("fDel"), args) != 0) return false;
    DietDb log(DietHistoryDbName(kLogFood, App().logDate).c_str(), kDietModeReadWrite);
    FoodEntry again{};
    // Removed only while the record is still the entry the user confirmed.
    if (!log || FoodEntryRead(log.get(), g.logSelected, &again) != 0 || again.foodId != e.foodId ||
        again.date != e.date)
        return false;
    if (DietDbRemove(log.get(), g.logSelected) != 0) {
        log.close();
        AppAlertNotSaved(-1, "removal of the food entry", "food log");
        return false;
    }
    return true;
}

// ---- the quick list ----

namespace {

std::vector<std::string> QuickRows(Form* f, std::vector<std::string>* items) {
    Control* fixed = CTL_Find(f, TAG("qtxt"));
    *items = DietQuickListRows(kKindFood, App().prefs.foodQuickList);
    std::vector<std::string> rows;
    rows.emplace_back(CTL_GetItemText(fixed, 0));
    rows.insert(rows.end(), items->begin(), items->end());
    rows.emplace_back(CTL_GetItemText(fixed, 1));
    rows.emplace_back(CTL_GetItemText(fixed, 2));
    return rows;
}

void QuickAdd() {
    AppGlobals& g = App();
    FoodEntry e{};
    bool found = false;
    {
        DietDb log(DietHistoryDbName(kLogFood, App().logDate).c_str(), kDietModeRead);
        found = log && g.logSelected >= 0 && FoodEntryRead(log.get(), g.logSelected, &e) == 0;
    }
    if (!found) {
        GUI_Alert(TAG("fSel"));
        return;
    }
    if (DietQuickListAdd(g.prefs.foodQuickList, e.foodId) != 0) GUI_Alert(TAG("fFul"));
}

void QuickRemove(const std::vector<std::string>& items) {
    Form* form = nullptr;
    if (GUI_DialogLoad(&form, TAG("fQik"), TAG("FORM")) != 0 || !form) return;
    Control* list = CTL_Find(form, TAG("list"));
    FillList(list, Shown(items));
    uint32_t result = GUI_DialogRun(form, nullptr, 0, -1, 0);
    if (result == TAG("OKAY") && list) {
        for (int16_t i = int16_t(std::min<size_t>(size_t(CTL_GetCount(list)), items.size()) - 1); i >= 0; --i)
            if (CTL_GetItemCheck(list, i))
                DietQuickListRemove(App().prefs.foodQuickList, DietQuickListRowCode(items[size_t(i)].c_str()));
    }
    GUI_FormClose(&form);
}

// A new entry of the chosen food, with the quantity form; Cancel takes it
// out again.
void QuickFood(FoodLogState* st, Tag code) {
    AppGlobals& g = App();
    int16_t recordIndex = kNoIndex, dbIndex = kNoIndex;
    if (DietFindItem(code, nullptr, kKindFood, nullptr, &recordIndex, &dbIndex) != 0) return;
    FoodEntry e{};
    DietInitRecord(&e);
    e.date = g.logDate;
    e.foodId = code;
    e.itemIndex = recordIndex;
    e.dbIndex = dbIndex;
    if (st && st->selRow >= 0 && st->selMeal >= 0 && st->selMeal <= 3) {
        e.meal = st->selMeal;
    } else {
        uint16_t hour = 0;
        TIM_SecondsToDate(TIM_Now(), nullptr, nullptr, nullptr, nullptr, &hour, nullptr, nullptr);
        e.meal = FoodMealOfHour(hour);
    }
    int16_t at = 0;
    {
        DietDb log(DietHistoryDbName(kLogFood, App().logDate).c_str(), kDietModeReadWrite);
        if (!log) return;
        at = FoodEntryInsertIndex(log.get(), e.date, e.meal);
        if (int16_t status = FoodEntryInsert(log.get(), at, &e); status != 0) {
            log.close();
            AppAlertNotSaved(status, "food entry", "food log");
            return;
        }
    }
    FoodLogClearSelection(st);
    g.logSelected = at;
    g.editFoodEntry = e;
    if (FoodQuantityOpen(true, 0, 0) == -1) {
        DietDb log(DietHistoryDbName(kLogFood, App().logDate).c_str(), kDietModeReadWrite);
        FoodEntry stored{};
        if (log && FoodEntryRead(log.get(), at, &stored) == 0 && stored.foodId == code && stored.date == e.date &&
            DietDbRemove(log.get(), at) != 0) {
            log.close();
            AppAlertNotSaved(-1, "removal of the new food entry", "food log");
        }
    } else if (st) {
        st->expanded[e.meal] = 1;
    }
    FoodLogClearSelection(st);
}

}  // namespace

void FoodLogQuickList(Form* f, FoodLogState* st) {
    Control* list = CTL_Find(f, TAG("qlst"));
    Control* button = CTL_Find(f, TAG("quik"));
    if (!list || !button) return;
    std::vector<std::string> items;
    std::vector<std::string> rows = QuickRows(f, &items);
    FillList(list, Shown(rows));
    // The list opens over the button, as wide as its longest row.
    DrawState ds;
    GFX_DrawStateInit(&ds);
    GFX_SetFontId(&ds, uint32_t(list->font));
    int16_t width = 60;
    for (const std::string& r : Shown(rows))
        width = std::max<int16_t>(width, int16_t(TXT_GetWidth(&ds, r.c_str(), int16_t(r.size())) + 24));
    int16_t lineH = std::max<int16_t>(1, FNT_LineHeight(uint32_t(list->font)));
    list->bounds.w = std::min<int16_t>(width, int16_t(f->bounds.w - 8));
    list->bounds.h = int16_t(lineH * std::min<int16_t>(int16_t(rows.size()), int16_t(std::max(1, (f->bounds.h - 40) / lineH))));
    list->bounds.x = button->bounds.x;
    list->bounds.y = int16_t(button->bounds.y - list->bounds.h);
    list->value = 0;
    int32_t chosen = CTL_Command(list, ctlcmd::popup);
    if (chosen < 0 || chosen >= int32_t(rows.size())) return;
    Tag code = DietQuickListRowCode(rows[size_t(chosen)].c_str());
    if (code == kQuickHeader) return;
    if (code == kQuickAdd) QuickAdd();
    else if (code == kQuickRemove) QuickRemove(items);
    else if (code) QuickFood(st, code);
}
