// The exercise log screen (aDay): the day's activities, the statistic fields
// of the selected entry (its values or its activity's goals), the date
// navigation and the commands of the screen.
#include "app/logs/actilog.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/core/appstrings.h"
#include "app/core/datepick.h"
#include "app/core/globals.h"
#include "app/core/savealert.h"
#include "app/items/actidb.h"
#include "app/logs/actilog_core.h"
#include "app/logs/actilog_internal.h"
#include "app/logs/logrange.h"
#include "app/main/mainscreen.h"
#include "app/records/calc.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/history.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/modules.h"
#include "vrax/support/strings.h"
#include "vrax/text/text.h"

namespace {

// Works on one entry of one day at a time, through a state that ActiState fetches and the
// functions here share. ActiLogHandler passes choices to Command, which saves typed values with
// SaveFirst and ActiLogSaveFields before it changes the date, the selection or the mode, then
// calls ActiLogRefresh. The refresh finds the day's first record, fills the list and lets
// ShowFields copy the selected entry into the state. Saving trusts that the state still describes
// the fields on screen, so it has to come before ClearDay or a refresh.
constexpr uint16_t kActiLogModuleId = 0x0140;
constexpr uint32_t kTipDailyExerciseForm = 170;  // tADy
constexpr uint32_t kTipDailyExercise = 0x0002;

// Label k and value field k are one pair. The index is a position on the screen, not a statistic
// number: ShowFields packs the statistics an entry uses into the pairs from the first one on.
const Tag kLabels[kActiFields] = {TAG("lb01"), TAG("lb02"), TAG("lb03"), TAG("lb04"),
                                  TAG("lb05"), TAG("lb06"), TAG("lb07")};
const Tag kValues[kActiFields] = {TAG("it01"), TAG("it02"), TAG("it03"), TAG("it04"),
                                  TAG("it05"), TAG("it06"), TAG("it07")};

// Accepts null, so a CTL_Find result can be passed straight in, and calls the control only when
// its visibility really changes.
void SetVisible(Control* c, bool on) {
    if (!c) return;
    if (on && !CTL_IsVisible(c)) CTL_Show(c, true);
    else if (!on && CTL_IsVisible(c)) CTL_Hide(c);
}

void SetText(Control* c, const char* text) {
    if (c && std::strcmp(CTL_GetItemText(c, 0), text) != 0) CTL_SetText(c, 0, text);
}

// An unknown value and a failed conversion both give an empty text, so the field shows as blank.
std::string ValueText(const Decimal& d) {
    if (DietIsNoValue(d)) return "";
    char text[24];
    if (DEC_ToShortText(&d, text, int16_t(sizeof text)) != 0) return "";
    return text;
}

// Quick list rows: the header, one row per activity, the two commands.
void BuildQuickList(Form* f) {
    Control* qlst = CTL_Find(f, TAG("qlst"));
    Control* qtxt = CTL_Find(f, TAG("qtxt"));
    if (!qlst || !qtxt) return;
    std::vector<std::string> rows;
    // qtxt supplies the fixed rows: its text 0 goes on top and its texts 1 and 2 at the bottom.
    // With three activities the list has six rows.
    rows.emplace_back(CTL_GetItemText(qtxt, 0));
    for (std::string& r : DietQuickListRows(kKindActi, App().prefs.actiQuickList)) rows.push_back(std::move(r));
    rows.emplace_back(CTL_GetItemText(qtxt, 1));
    rows.emplace_back(CTL_GetItemText(qtxt, 2));
    ActiFillList(qlst, rows.data(), rows.size());
}

void HideFields(Form* f) {
    for (int k = 0; k < kActiFields; ++k) {
        if (Control* v = CTL_Find(f, kValues[k])) {
            // The text is emptied as well as hidden because ActiLogSaveFields reads the value
            // fields without looking at their visibility.
            SetText(v, "");
            SetVisible(v, false);
        }
        if (Control* l = CTL_Find(f, kLabels[k])) {
            SetText(l, "");
            SetVisible(l, false);
        }
    }
}

// The fields of the selected row; -1 when no entry is shown.
int16_t ShowFields(Form* f, FileRec* log) {
    AppGlobals& g = App();
    ActiLogState* st = ActiState();
    Control* list = CTL_Find(f, TAG("lac1"));
    Control* ids = CTL_Find(f, TAG("ids1"));
    if (!st || !list) return -1;
    const char* noEntries = CTL_GetItemText(CTL_Find(f, TAG("noAC")), 0);
    int16_t row = CTL_GetValue(list);
    // A row counts only when it holds text other than the notice that stands in the list on an
    // empty day.
    auto usable = [&](int16_t r) {
        const char* text = CTL_GetItemText(list, r);
        return r >= 0 && r < CTL_GetCount(list) && text[0] && std::strcmp(text, noEntries) != 0;
    };
    // Without a usable selection the last row shown is taken. ClearDay sets the list to -1 and
    // lastRow to 0, so a newly shown day starts on its first entry.
    if (!usable(row)) row = st->lastRow;
    if (usable(row)) {
        if (CTL_GetValue(list) != row) CTL_SetValue(list, row);
        st->lastRow = row;
    }
    // The old selection is dropped before the record is read. If the read fails, ActiLogSaveFields
    // finds nothing selected and stores nothing.
    st->selected = kNoIndex;
    st->entry.actiId = kTagNone;
    bool shown = false;
    if (st->first >= 0 && usable(row) && int32_t(st->first) + row < DietDbCount(log)) {
        // The day's records lie one after another in list order: with the first at record 40, row
        // 2 is record 42.
        int16_t index = int16_t(st->first + row);
        ActiEntry e{};
        uint32_t key = 0;
        // The record must still belong to the shown date, which guards against a position that has
        // run into another day.
        if (DietDbKey(log, index, &key) && DietMidnight(key) == g.logDate && ActiEntryRead(log, index, &e) == 0) {
            st->selected = index;
            st->entry = e;
            // The code is taken from the hidden list, not from the record. When it reads as
            // kTagNone the entry stays selected, so it can be removed, but it shows no fields and
            // ActiLogSaveFields leaves it alone.
            st->entry.actiId = ActiCodeOf(CTL_GetItemText(ids, row));
            shown = st->entry.actiId != kTagNone;
        }
    }
    Control* goal = CTL_Find(f, TAG("goal"));
    Control* actl = CTL_Find(f, TAG("actl"));
    SetVisible(CTL_Find(f, TAG("aCal")), shown);
    if (st->selected < 0) {
        HideFields(f);
        SetVisible(goal, false);
        SetVisible(actl, false);
        return -1;
    }
    SetVisible(goal, true);
    SetVisible(actl, true);
    if (goal && CTL_GetValue(goal) != st->goalMode) CTL_SetValue(goal, st->goalMode);
    // goal and actl work as an opposite pair: one shows goalMode and the other its reverse.
    if (actl && CTL_GetValue(actl) != (st->goalMode ? 0 : 1)) CTL_SetValue(actl, st->goalMode ? 0 : 1);
    if (!shown) {  // an activity that no longer exists has no fields
        HideFields(f);
        return 0;
    }
    ActiGoal goals{};
    goals.actiId = st->entry.actiId;
    // Goals start as unknown, so an activity without a stored goal record shows blank fields
    // instead of zeros.
    for (Decimal& d : goals.goals) d = DEC_NoValue;
    if (st->goalMode) {
        DietDb gdb(kActiGoalsDbName, kDietModeRead);
        int16_t at = 0;
        int16_t found = gdb ? DietFindRange(gdb.get(), goals.actiId, goals.actiId, &at, true) : kNoIndex;
        if (found >= 0) {
            ActiGoal stored{};
            if (ActiGoalRead(gdb.get(), found, &stored) == 0) goals = stored;
        }
    }
    int k = 0;
    for (int s = 0; s < kActiStats && k < kActiFields; ++s) {
        // Bit s of the mask tells whether statistic s is used. If only bits 0 and 2 are set,
        // statistic 0 takes pair 0 and statistic 2 takes pair 1.
        if (!(st->entry.mask & (1u << s))) continue;
        Control* l = CTL_Find(f, kLabels[k]);
        Control* v = CTL_Find(f, kValues[k]);
        SetText(l, g.actiStatNames[s]);
        // Goals are indexed by statistic, entry values by position among the used ones. In the
        // case of bits 0 and 2, the second pair shows goals[2] or values[1]. A position past the
        // entry's slots shows blank.
        std::string value = st->goalMode ? ValueText(goals.goals[s]) : k < kActiSlots ? ValueText(st->entry.values[k]) : "";
        if (v) CTL_SetText(v, 0, value.c_str());
        SetVisible(l, true);
        SetVisible(v, true);
        ++k;
    }
    // Pairs left over are emptied too, or numbers of the entry shown before would be read at the
    // next save.
    for (; k < kActiFields; ++k) {
        Control* l = CTL_Find(f, kLabels[k]);
        Control* v = CTL_Find(f, kValues[k]);
        SetText(l, "");
        SetText(v, "");
        SetVisible(l, false);
        SetVisible(v, false);
    }
    return 0;
}

void FillDayList(Form* f, FileRec* log) {
    AppGlobals& g = App();
    ActiLogState* st = ActiState();
    // lac1 and ids1 are filled in step, so one row number gives both the name and the code of an
    // entry. An empty day gets one notice row in each.
    std::vector<ActiDayRow> rows = ActiDayRows(log, st->first, g.logDate);
    std::vector<std::string> names, codes;
    for (const ActiDayRow& r : rows) {
        names.push_back(r.name);
        char code[16];
        ActiCodeText(r.id, code, int16_t(sizeof code));
        codes.emplace_back(code);
    }
    if (rows.empty()) {
        names.emplace_back(CTL_GetItemText(CTL_Find(f, TAG("noAC")), 0));
        codes.emplace_back(CTL_GetItemText(CTL_Find(f, TAG("none")), 0));
    }
    Control* list = CTL_Find(f, TAG("lac1"));
    ActiFillList(list, names.data(), names.size());
    ActiFillList(CTL_Find(f, TAG("ids1")), codes.data(), codes.size());
    // A selection past the end of a shortened list is cleared; ShowFields then tries lastRow.
    if (list && CTL_GetValue(list) >= CTL_GetCount(list)) CTL_SetValue(list, -1);
}

// The day changes: nothing is selected and the first entry is found anew.
void ClearDay(Form* f) {
    ActiLogState* st = ActiState();
    // A negative first makes the next ActiLogRefresh search for the day again; otherwise it would
    // go on using the old position.
    st->first = kNoIndex;
    st->selected = kNoIndex;
    st->lastRow = 0;
    if (Control* list = CTL_Find(f, TAG("lac1"))) CTL_SetValue(list, -1);
}

// Saves the fields before a command; false when they could not be saved
// (the command does not go on).
bool SaveFirst(Form* f, DietDb& log) {
    ActiLogState* st = ActiState();
    // The log is opened in the caller's object, which can then hand it to the refresh or close it.
    // A log that does not open does not hold the command back.
    if (!log.open(DietHistoryDbName(kLogActi, App().logDate).c_str(), kDietModeReadWrite)) return true;
    return ActiLogSaveFields(log.get(), f, st->selected, 0) == 0;
}

void DeleteDays(Form* f) {
    AppGlobals& g = App();
    int32_t answer = GUI_Alert(TAG("aDal"));
    if (answer != 0 && answer != 1) return;
    // Answer 0 deletes just the shown day, answer 1 everything from the start up to and including
    // it; other answers change nothing.
    uint32_t from = answer == 0 ? g.logDate : 0;
    if (DietHistoryDeleteRange(kLogActi, from, g.logDate) < 0) GUI_Alert(TAG("aDfl"));
    ClearDay(f);
    ActiLogRefresh(f, nullptr, 0);
}

int16_t Command(Form* f, Tag tag, uint32_t* result) {
    AppGlobals& g = App();
    ActiLogState* st = ActiState();
    // Handled tags return 1 even when a failed save stops them, so 1 does not mean that the
    // command was carried out. Only DONE sets the form's result.
    DietDb log;
    switch (tag) {
    case TAG("DONE"):
        if (!SaveFirst(f, log)) return 1;
        *result = TAG("DONE");
        return 1;
    case TAG("LEFT"):
    case TAG("RITE"):
    case TAG("date"):
        if (!SaveFirst(f, log)) {
            AppShowDate(f, TAG("date"), TAG("dats"), g.logDate);
            return 1;
        }
        // The date is brought back to midnight after each step because ShowFields compares it with
        // the midnight of a record's key.
        if (tag == TAG("LEFT")) g.logDate = DietMidnight(g.logDate - kSecondsPerDay);
        else if (tag == TAG("RITE")) g.logDate = DietMidnight(g.logDate + kSecondsPerDay);
        else g.logDate = DietMidnight(DietPickDate(nullptr, g.logDate));
        ClearDay(f);
        ActiLogRefresh(f, log.get(), 0);
        return 1;
    case TAG("lac1"): {
        Control* list = CTL_Find(f, TAG("lac1"));
        // By now the list already shows the new row while the state still describes the old one.
        // That lets SaveFirst store the fields under the entry they belong to; the new row is set
        // again afterwards if it was lost.
        int16_t chosen = CTL_GetValue(list);
        if (!SaveFirst(f, log)) {
            // The wrong value stays in view with its entry.
            if (list && st->selected >= 0 && st->first >= 0) CTL_SetValue(list, int16_t(st->selected - st->first));
            return 1;
        }
        if (list && CTL_GetValue(list) != chosen) CTL_SetValue(list, chosen);
        ActiLogRefresh(f, log.get(), 0);
        return 1;
    }
    case TAG("goal"):
    case TAG("actl"):
        if (!SaveFirst(f, log)) {  // the switch goes back; the typed values stay
            if (Control* c = CTL_Find(f, TAG("goal"))) CTL_SetValue(c, st->goalMode);
            if (Control* c = CTL_Find(f, TAG("actl"))) CTL_SetValue(c, st->goalMode ? 0 : 1);
            return 1;
        }
        // The mode changes only after the save, since goalMode decides whether the typed values go
        // to the goals or to the entry.
        st->goalMode = tag == TAG("goal") ? 1 : 0;
        ActiLogRefresh(f, log.get(), 0);
        return 1;
    case TAG("addd"): ActiAddOpen(f); return 1;
    case TAG("remm"):
        if (!SaveFirst(f, log)) return 1;
        // The writable log is released before ActiRemoveEntries runs. The refresh then gets null
        // and opens the log again by date.
        log.close();
        ActiRemoveEntries(g.logDate);
        ClearDay(f);
        ActiLogRefresh(f, nullptr, 0);
        return 1;
    case TAG("copy"):
        if (!SaveFirst(f, log)) return 1;
        log.close();
        ActiCopyOpen();
        ClearDay(f);
        ActiLogRefresh(f, nullptr, 0);
        return 1;
    case TAG("dall"): DeleteDays(f); return 1;
    case TAG("edit"):
        if (!SaveFirst(f, log)) return 1;
        log.close();
        ActiDbOpen();
        // Only the first position is looked up anew; lastRow is kept, so the same row can be
        // selected again.
        st->first = kNoIndex;
        ActiLogRefresh(f, log.get(), 0);
        return 1;
    case TAG("quik"): {
        Control* qlst = CTL_Find(f, TAG("qlst"));
        if (!qlst) return 1;
        if (Control* quik = CTL_Find(f, TAG("quik"))) {
            // Tall enough for every row that fits, just above its button.
            int16_t lh = FNT_LineHeight(uint32_t(qlst->font));
            // Keeps the division below from dividing by zero.
            if (lh <= 0) lh = 1;
            int16_t rows = CTL_GetCount(qlst);
            int16_t room = int16_t((quik->bounds.y - 4) / lh);
            // With the button at y 204 and lines of 16, room is 200 / 16 = 12 rows. Twenty rows
            // are cut to a height of 192 and start at y 12; five rows take 80 and start at y 124.
            qlst->bounds.h = int16_t((rows < room ? rows : room) * lh);
            qlst->bounds.x = quik->bounds.x;
            qlst->bounds.y = int16_t(quik->bounds.y - qlst->bounds.h);
        }
        CTL_SetValue(qlst, 0);
        int32_t chosen = CTL_Command(qlst, ctlcmd::popup);
        // A negative answer means no row was chosen. Otherwise the row's text, not its number,
        // gives the code.
        if (chosen >= 0) ActiQuickChosen(f, DietQuickListRowCode(CTL_GetItemText(qlst, int16_t(chosen))));
        return 1;
    }
    case TAG("totl"):
    case TAG("dgol"): ActiTotalGoalsEdit(); return 1;
    case TAG("aCal"): ActiCalorieCalc(f); return 1;
    default: return 0;
    }
}

int16_t ActiLogHandler(Tag, Form* f, intptr_t, uint32_t* result, int16_t event, EventArgs a) {
    ActiLogState* st = ActiState();
    if (!st) return 0;
    switch (event) {
    case formevt::open:
        st->form = f;
        // Reset at each opening, so the tip is offered once per opening and not at every redraw.
        st->drawnOnce = 0;
        ClearDay(f);
        ActiLogRefresh(f, nullptr, 0);
        return 0;
    case formevt::drawn:
        if (!st->drawnOnce) {
            st->drawnOnce = 1;
            GUI_Tip(kTipDailyExerciseForm, &App().prefs.tipFlags, kTipDailyExercise);
        }
        return 0;
    case formevt::closing: st->form = nullptr; return 0;
    case formevt::key: {
        // Delete on the selected entry of the list removes it after a
        // confirmation; in the value field that has the focus it edits.
        if (!a || uint32_t(a[0]) != 127 || (f->focusField && f->focus == f->focusField) || st->selected < 0)
            return 0;
        DietDb log;
        // Typed values are stored before the question, so they survive a "no"; a value that cannot
        // be stored stops the removal.
        if (!SaveFirst(f, log)) return 1;
        log.close();
        // A "no" leaves the entry selected.
        if (!ActiRemoveSelected(f, st->selected)) return 1;
        ClearDay(f);
        ActiLogRefresh(f, nullptr, 0);
        return 1;
    }
    case formevt::doubleTap: {
        // A double click on an entry opens it for editing: its first value
        // field takes the typing, its text selected.
        if (!a || Tag(a[0]) != TAG("lac1") || st->selected < 0) return 0;
        Control* field = CTL_Find(f, TAG("it01"));
        // The first field is hidden when the entry's activity no longer exists, and then there is
        // nothing to edit.
        if (!field || !CTL_IsVisible(field)) return 1;
        CTL_SetFocus(f, 0, TAG("it01"));
        CTL_SetFocus(f, 1, TAG("it01"));
        CTL_Command(field, ctlcmd::selectAll);
        CTL_Draw(field);
        return 1;
    }
    case formevt::select:
    case formevt::menu: return Command(f, Tag(a[0]), result);
    default: return 0;
    }
}

}  // namespace

ActiLogState* ActiState() {
    // The state is registered on first use and fetched from then on; null when it cannot be
    // registered.
    ActiLogState* st = MOD_Get<ActiLogState>(kActiLogModuleId);
    if (!st && MOD_Register(&st, kActiLogModuleId) != 0) st = nullptr;
    return st;
}

// Written as a signed number: code 0xFFFFFFFE becomes "-2", which ActiCodeOf turns back into the
// same code.
void ActiCodeText(Tag code, char* out, int16_t size) { STR_Printf(out, int16_t(size - 1), "%ld", int32_t(code)); }

Tag ActiCodeOf(const char* text) {
    if (!text || !*text) return kTagNone;
    if (text[0] == '-') return Tag(uint32_t(STR_ToLong(text)));
    if (text[0] < '0' || text[0] > '9') return kTagNone;  // "NONE"
    uint32_t v = 0;
    // Adds up unsigned, so codes above 2147483647 written without a sign are read in full. Reading
    // stops at the first character that is not a digit.
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) v = v * 10 + uint32_t(*p - '0');
    return Tag(v);
}

void ActiFillList(Control* list, const std::string* texts, size_t count) {
    if (!list) return;
    for (size_t i = 0; i < count; ++i) {
        int16_t index = int16_t(i);
        // Only rows that differ are set, and a row at the current count extends the list. Surplus
        // rows then go from the end: three texts over five rows drop row 4, then row 3.
        if (index >= CTL_GetCount(list) || texts[i] != CTL_GetItemText(list, index))
            CTL_SetText(list, index, texts[i].c_str());
    }
    while (CTL_GetCount(list) > int16_t(count)) CTL_SetText(list, int16_t(CTL_GetCount(list) - 1), nullptr);
}

void ActiLogRefresh(Form* f, FileRec* log, Tag select) {
    AppGlobals& g = App();
    ActiLogState* st = ActiState();
    if (!f || !st) return;
    DietDb own;
    // A log passed in is only borrowed. Without one, the shown day's log is opened for reading and
    // stays open until the function ends, as log points into it.
    if (!log && own.open(DietHistoryDbName(kLogActi, App().logDate).c_str(), kDietModeRead)) log = own.get();
    BuildQuickList(f);
    AppShowDate(f, TAG("date"), TAG("dats"), g.logDate);
    // The position is kept between refreshes, so code that moves or removes records has to reset
    // it first.
    if (st->first < 0) {
        int16_t at = 0;
        st->first = log ? DietFindRange(log, g.logDate, g.logDate, &at, false) : kNoIndex;
    }
    FillDayList(f, log);
    Control* list = CTL_Find(f, TAG("lac1"));
    // A select of 0 keeps the list's own selection. When the activity occurs several times that
    // day, its first row is chosen; a code not found changes nothing.
    if (select && list) {
        Control* ids = CTL_Find(f, TAG("ids1"));
        for (int16_t r = 0; r < CTL_GetCount(ids); ++r)
            if (ActiCodeOf(CTL_GetItemText(ids, r)) == select) {
                CTL_SetValue(list, r);
                break;
            }
    }
    ShowFields(f, log);
}

int16_t ActiLogSaveFields(FileRec* log, Form* f, int16_t selected, int16_t) {
    ActiLogState* st = ActiState();
    // Returns 0 both when the values were stored and when there was nothing to store, and -1 after
    // an alert, which makes SaveFirst stop the command.
    if (!st || !log || !f || selected < 0 || selected >= DietDbCount(log) || st->entry.actiId == kTagNone) return 0;
    ActiEntry e{};
    // The record is read afresh and its code compared with the shown entry, so values are not
    // written into a different activity's record.
    if (ActiEntryRead(log, selected, &e) != 0 || e.actiId != st->entry.actiId) return 0;
    std::string texts[kActiFields];
    for (int k = 0; k < kActiFields; ++k) texts[k] = CTL_GetItemText(CTL_Find(f, kValues[k]), 0);
    ActiGoal goal{};
    goal.actiId = e.actiId;
    for (Decimal& d : goal.goals) d = DEC_NoValue;
    DietDb goals;
    if (st->goalMode) {
        if (!goals.open(kActiGoalsDbName, kDietModeReadWrite)) return 0;
        int16_t at = 0;
        int16_t found = DietFindRange(goals.get(), goal.actiId, goal.actiId, &at, true);
        if (found >= 0) {
            ActiGoal stored{};
            // Stored goals are the starting point, and the typed ones are then read into them.
            if (ActiGoalRead(goals.get(), found, &stored) == 0) goal = stored;
        }
    }
    // A typed number that is negative or longer than the field: nothing is
    // stored and the alert names the field and its limits.
    for (int k = 0; k < kActiFields; ++k) {
        Decimal d;
        // This pass looks only at texts that are numbers. Blank and unreadable ones are left to
        // ActiReadFieldTexts.
        if (DEC_ReadField(texts[k].c_str(), &d) != 0 || DietInRange(d, kDietFieldMost)) continue;
        char field[48];
        const char* name = CTL_GetItemText(CTL_Find(f, kLabels[k]), 0);
        STR_Format(field, st->goalMode ? "The %s goal" : "%s", name[0] ? name : "value");
        AppAlertRange(field, kDietFieldMost);
        if (Control* c = CTL_Find(f, kValues[k])) CTL_SetValue(c, 3);
        return -1;
    }
    // Gives the position of the first field to correct, or a negative number when all could be
    // read.
    int bad = ActiReadFieldTexts(e.mask, texts, st->goalMode != 0, &e, &goal);
    if (bad >= 0) {
        // Nothing is stored; the user is told which field to correct.
        const char* name = CTL_GetItemText(CTL_Find(f, kLabels[bad]), 0);
        char fallback[16];
        // Used when the field has no label, counted from 1: position 2 is reported as "Value 3".
        STR_Format(fallback, "Value %hd", int16_t(bad + 1));
        GUI_AlertArgs(TAG("aNum"), 0, name[0] ? name : fallback);
        if (Control* field = CTL_Find(f, kValues[bad])) CTL_SetValue(field, 3);
        return -1;
    }
    int16_t status = st->goalMode ? (goals ? ActiGoalStore(goals.get(), &goal) : int16_t(-1)) : ActiEntryWrite(log, selected, &e);
    if (status != 0) {
        if (st->goalMode) AppAlertNotSaved(status, "exercise goals", kActiGoalsDbName, false);
        else AppAlertNotSaved(status, "exercise entry", "exercise log");
        return -1;
    }
    return 0;
}

void ActiLogOpen() {
    // The handler takes no user data: the day comes from App().logDate and the rest from
    // ActiState.
    GUI_FormDo(TAG("aDay"), {{formparam::handler, ActiLogHandler}, {formparam::tick, 100}});
}

void ActiTotalGoalsOpen() { ActiTotalGoalsEdit(); }
