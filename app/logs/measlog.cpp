// The measurement log: a row per named statistic with the day's value, the
// goal and the unit; either column can be edited (goal mode swaps them);
// paging by buttons, scroll bar and focus moves; the BMI calculator; Delete
// Day and Delete Older. The most recent entry feeds the body weight and
// height of the calorie calculators.
#include "app/logs/measlog.h"

#include <algorithm>
#include <cstring>

#include "app/core/datepick.h"
#include "app/core/globals.h"
#include "app/core/savealert.h"
#include "app/logs/logrange.h"
#include "app/main/mainscreen.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/history.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/form_module.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/modules.h"
#include "vrax/support/strings.h"

namespace {

constexpr uint16_t kMeasLogModuleId = 0x0150;  // the screen's working records
constexpr uint32_t kTipMeasForm = 171;         // tMDy
constexpr uint32_t kTipMeas = 0x0004;
constexpr int16_t kRows = 12;
constexpr int16_t kBmiStat = 5;
constexpr int16_t kWeightStat = 0, kHeightStat = 1;

// Working records of the screen while it runs.
struct MeasLogState {
    int16_t entryIndex;   // kNoIndex: not yet found (or, with deferCreate, not stored)
    uint8_t entryValid;   // the entry was read
    uint8_t goalMode;     // 0 values editable, 1 goals editable
    uint8_t deferCreate;  // after a deletion the shown day gets an entry only once something is stored
    MeasEntry entry;
    MeasGoal goal;
    MeasPage page;
    // The databases and the preferences the screen changes, as they were
    // when it opened, for Cancel.
    DietDbSnapshot snapshot;
    Decimal bodyWeight;
    int16_t height;
};

MeasLogState* State() { return MOD_Get<MeasLogState>(kMeasLogModuleId); }

Tag RowTag(const char* prefix, int16_t k) {
    return MakeTag(prefix[0], prefix[1], char('0' + k / 10), char('0' + k % 10));
}

Control* Row(Form* f, const char* prefix, int16_t k) { return CTL_Find(f, RowTag(prefix, k)); }

void SetText(Control* c, const char* text) {
    if (c && std::strcmp(CTL_GetItemText(c, 0), text) != 0) CTL_SetText(c, 0, text);
}

void ValueText(const Decimal& d, char* out, int16_t size) {
    out[0] = 0;
    if (!DietIsNoValue(d)) DEC_ToShortText(&d, out, size);
}

void ReadGoal(MeasGoal* g) {
    DietInitRecord(g);
    DietDb db(kMeasGoalsDbName, kDietModeRead);
    if (db && DietDbCount(db.get()) > 0 && MeasEntryReadRaw(db.get(), 0, g) != 0) DietInitRecord(g);
    if (!db || DietDbCount(db.get()) == 0) DietInitRecord(g);
}

int16_t WriteGoal(MeasGoal* g) {
    DietDb db(kMeasGoalsDbName, kDietModeReadWrite);
    if (!db) return -1;
    g->unused = 0;
    // The first goal record and its values are one change.
    DietDbChange change;
    if (change.begin(db.get()) != 0) return -1;
    if (DietDbCount(db.get()) == 0) {
        DietStampLogHeader(db.get());
        if (DietDbInsert(db.get(), 0, kMeasGoalSize) != 0) return -1;
    }
    if (MeasEntryWrite(db.get(), 0, g) != 0) return -1;
    return change.commit() == 0 ? 0 : -1;
}

// Rows that fit the panel: one per font line plus a pixel, at most twelve.
int16_t VisibleRows(Form* f) {
    Control* panel = CTL_Find(f, TAG("htsp"));
    int16_t pitch = int16_t(GUI_LineHeight(0) + 1);
    int16_t v = panel && pitch > 0 ? int16_t(panel->bounds.h / pitch) : kRows;
    return std::clamp<int16_t>(v, 1, kRows);
}

bool Shown(const Control* c) { return c && CTL_IsVisible(c); }

void ShowIf(Control* c, bool show) {
    if (!c) return;
    if (show && !CTL_IsVisible(c)) CTL_Show(c, true);
    else if (!show && !(c->flags & ctlflag::hidden)) CTL_Hide(c);
}

// Puts the value fields under "Val" or "Goal" by the mode and the BMI button
// after the value field of the BMI row. Runs after every layout.
void PlaceRows(Form* f, const MeasLogState* s) {
    Control* val = CTL_Find(f, TAG("lval"));
    Control* gol = CTL_Find(f, TAG("lgol"));
    if (!val || !gol) return;
    int16_t editX = s->goalMode ? gol->bounds.x : val->bounds.x;
    int16_t showX = s->goalMode ? val->bounds.x : gol->bounds.x;
    for (int16_t k = 0; k < kRows; ++k) {
        if (Control* c = Row(f, "va", k)) c->bounds.x = editX;
        if (Control* c = Row(f, "gl", k)) c->bounds.x = showX;
    }
    Control* calc = CTL_Find(f, TAG("calc"));
    int16_t k = int16_t(kBmiStat - s->page.first);
    Control* field = k >= 0 && k < kRows ? Row(f, "va", k) : nullptr;
    if (calc && field) {
        calc->bounds.x = int16_t(field->bounds.x + field->bounds.w + 4);
        calc->bounds.y = field->bounds.y;
        calc->bounds.h = field->bounds.h;
    }
}

void ShowMode(Form* f, uint8_t goalMode) {
    if (Control* c = CTL_Find(f, TAG("goal"))) {
        CTL_SetValue(c, goalMode ? 1 : 0);
        CTL_Draw(c);
    }
    if (Control* c = CTL_Find(f, TAG("actl"))) {
        CTL_SetValue(c, goalMode ? 0 : 1);
        CTL_Draw(c);
    }
}

void HideRows(Form* f) {
    for (int16_t k = 0; k < kRows; ++k)
        for (const char* p : {"lb", "va", "gl", "un"}) {
            Control* c = Row(f, p, k);
            if (!c) continue;
            SetText(c, "");
            if (!(c->flags & ctlflag::hidden)) CTL_Hide(c);
        }
    if (Control* calc = CTL_Find(f, TAG("calc")); calc && !(calc->flags & ctlflag::hidden)) CTL_Hide(calc);
}

// A focus that went to a hidden control moves to "&OK".
void KeepFocusShown(Form* f) {
    if (f->focusField) {
        Control* field = CTL_Find(f, f->focusField);
        if (!Shown(field)) CTL_SetFocus(f, 1, 0);
    }
    if (f->focus != FORM_None && f->focus != 0) {
        Control* c = CTL_Find(f, f->focus);
        if (!Shown(c)) CTL_SetFocus(f, 0, TAG("DONE"));
    }
}

// The shown statistic of a value field's tag, or -1.
int16_t StatOfField(const MeasLogState* s, Tag tag) {
    if ((tag >> 16) != ((uint32_t('v') << 8) | 'a')) return -1;
    int16_t k = int16_t(((tag >> 8) & 0xFF) - '0') * 10 + int16_t((tag & 0xFF) - '0');
    if (k < 0 || k >= kRows) return -1;
    return int16_t(s->page.first + k);
}

// Opens the log read-write and saves the shown fields; 0 when the command
// may go on.
int16_t SaveShown(Form* f, MeasLogState* s) {
    DietDb log(DietHistoryDbName(kLogMeas, App().logDate).c_str(), kDietModeReadWrite);
    if (!log) return -1;
    return MeasLogSave(log.get(), f, &s->entry, s->entryIndex);
}

void Refresh(Form* f, MeasLogState* s) { MeasLogRefresh(f, &s->entry, &s->page); }

// A new date: the entry is looked up (and made) afresh.
void GoToDate(Form* f, MeasLogState* s, uint32_t date) {
    App().logDate = DietMidnight(date);
    s->entryIndex = kNoIndex;
    s->deferCreate = 0;
    Refresh(f, s);
}

void Page(Form* f, MeasLogState* s, int16_t command) {
    if (SaveShown(f, s) != 0) return;
    s->page.command = command;
    Refresh(f, s);
}

void SetMode(Form* f, MeasLogState* s, uint8_t goalMode) {
    if (SaveShown(f, s) != 0) {
        ShowMode(f, s->goalMode);  // the push button shows the mode that stays
        return;
    }
    s->goalMode = goalMode;
    Refresh(f, s);
}

void ScrollMoved(Form* f, MeasLogState* s, Control* bar) {
    int16_t position = CTL_GetValue(bar);
    int16_t last = MeasLastNamed(App().prefs);
    int16_t first = int16_t(int32_t(position) * last / 100);
    if (first == s->page.first) return;
    if (SaveShown(f, s) != 0) {
        CTL_Scroll(bar, 2, s->page.scrollUsed, false);
        return;
    }
    s->page.scroll = position;
    s->page.command = 0;
    Refresh(f, s);
}

void DeleteEntries(Form* f, MeasLogState* s) {
    int32_t choice = GUI_Alert(TAG("mDal"));
    if (choice != 0 && choice != 1) return;
    uint32_t day = App().logDate;
    int32_t removed = DietHistoryDeleteRange(kLogMeas, choice == 0 ? day : 0, day);
    if (removed < 0) GUI_Alert(TAG("mDfl"));
    // The shown day keeps no entry until something is stored for it.
    s->entryIndex = kNoIndex;
    s->deferCreate = 1;
    Refresh(f, s);
}

// Leaving the first value field upward pages up; leaving the last shown one
// for a control that is not a value field pages down. The focus then goes
// to the field of the statistic next in the direction of travel.
int16_t FocusMoved(Form* f, MeasLogState* s, Tag from, Tag to) {
    int16_t stat = StatOfField(s, from);
    if (stat < 0) return 0;
    // The BMI button beside its field counts as part of the value column.
    bool toValueField = (StatOfField(s, to) >= 0 || to == TAG("calc")) && Shown(CTL_Find(f, to));
    int16_t target = -1;
    if (from == TAG("va00")) {
        if (to == TAG("va01") || !Shown(CTL_Find(f, TAG("UPPP")))) return 0;
        if (SaveShown(f, s) != 0) return 1;
        target = int16_t(stat - 1);
        s->page.command = -1;
    } else {
        if (toValueField || !Shown(CTL_Find(f, TAG("DOWN")))) return 0;
        if (SaveShown(f, s) != 0) return 1;
        target = int16_t(stat + 1);
        s->page.command = 1;
    }
    Refresh(f, s);
    int16_t k = int16_t(target - s->page.first);
    Control* field = k >= 0 && k < kRows ? Row(f, "va", k) : nullptr;
    if (Shown(field)) {
        CTL_SetFocus(f, 0, field->tag);
        CTL_SetFocus(f, 1, field->tag);
    }
    return 1;
}

int16_t Command(Form* f, MeasLogState* s, Tag tag, uint32_t* result) {
    switch (tag) {
    case TAG("DONE"): {
        // Without a log there is nothing on the screen to save.
        DietDb log(DietHistoryDbName(kLogMeas, App().logDate).c_str(), kDietModeReadWrite);
        if (log && MeasLogSave(log.get(), f, &s->entry, s->entryIndex) != 0) return 1;
        *result = TAG("DONE");
        return 1;
    }
    case TAG("CANC"):
        // Everything the screen stored while open is put back.
        if (s->snapshot.restore() != 0) {
            GUI_Alert(TAG("mUnd"));
            return 1;
        }
        App().prefs.bodyWeight = s->bodyWeight;
        App().prefs.height = s->height;
        *result = TAG("CANC");
        return 1;
    case TAG("LEFT"):
    case TAG("RITE"):
        if (SaveShown(f, s) != 0) return 1;
        GoToDate(f, s, tag == TAG("LEFT") ? App().logDate - kSecondsPerDay : App().logDate + kSecondsPerDay);
        return 1;
    case TAG("date"):
        if (SaveShown(f, s) != 0) return 1;
        GoToDate(f, s, DietPickDate("View Date", App().logDate));
        return 1;
    case TAG("DOWN"): Page(f, s, 1); return 1;
    case TAG("UPPP"): Page(f, s, -1); return 1;
    case TAG("goal"): SetMode(f, s, 1); return 1;
    case TAG("actl"): SetMode(f, s, 0); return 1;
    case TAG("calc"): MeasBmiCalc(f); return 1;
    default: return 0;
    }
}

int16_t Menu(Form* f, MeasLogState* s, Tag item) {
    switch (item) {
    case TAG("dall"): DeleteEntries(f, s); return 1;
    case TAG("UNDO"): CTL_Command(nullptr, ctlcmd::undo); return 1;
    case TAG("CUTT"): CTL_Command(nullptr, ctlcmd::cut); return 1;
    case TAG("COPY"): CTL_Command(nullptr, ctlcmd::copy); return 1;
    case TAG("PSTE"): CTL_Command(nullptr, ctlcmd::paste); return 1;
    case TAG("SLCT"): CTL_Command(nullptr, ctlcmd::selectAll); return 1;
    default: return 0;
    }
}

}  // namespace

int16_t MeasLastNamed(const SavedPrefs& prefs) {
    for (int16_t i = kMeasStats - 1; i > 0; --i)
        if (prefs.measNames[i][0]) return i;
    return 0;
}

int16_t MeasScrollOf(int16_t first, int16_t lastStat) {
    return lastStat > 0 ? int16_t(int32_t(first) * 100 / lastStat) : int16_t(0);
}

bool MeasPageApply(MeasPage* p, int16_t visible, int16_t lastStat) {
    switch (p->command) {
    case -1: p->first = int16_t(std::max(0, p->first - visible + 1)); break;
    case 1:
        if (p->last < lastStat) p->first = p->last;
        break;
    case 2: p->first = 0; break;
    default:
        if (p->scroll != p->scrollUsed) p->first = int16_t(int32_t(p->scroll) * std::max<int16_t>(lastStat, 0) / 100);
        break;
    }
    p->first = std::clamp<int16_t>(p->first, 0, std::max<int16_t>(lastStat, 0));
    int16_t scroll = MeasScrollOf(p->first, lastStat);
    bool changed = scroll != p->scrollUsed;
    p->scroll = p->scrollUsed = scroll;
    p->last = int16_t(p->first + visible - 1);
    p->command = 0;
    return changed;
}

int16_t MeasBmi(const Decimal& w, const Decimal& h, bool kilograms, bool centimetres, Decimal* bmi) {
    Decimal zero = DietDecimal(0);
    Decimal ww = w, hh = h;
    if (!DEC_Op(&ww, DEC_OP(">"), &zero) || !DEC_Op(&hh, DEC_OP(">"), &zero)) return -1;
    Decimal factor = kilograms ? (centimetres ? DietDecimal(10000) : DietDecimal(1550))
                               : (centimetres ? DietDecimal(4536) : DietDecimal(70308, -2));
    Decimal r = w;
    if (DEC_Op(&r, DEC_OP("*="), &factor) != 0 || DEC_Op(&r, DEC_OP("/="), &h) != 0 ||
        DEC_Op(&r, DEC_OP("/="), &h) != 0)
        return -1;
    DEC_Normalize(&r, -1, true);
    *bmi = r;
    return 0;
}

void MeasFollowLatest(const MeasEntry& e, SavedPrefs* prefs) {
    Decimal zero = DietDecimal(0);
    Decimal w = e.values[kWeightStat], h = e.values[kHeightStat];
    if (DEC_Op(&w, DEC_OP(">"), &zero)) prefs->bodyWeight = e.values[kWeightStat];
    if (DEC_Op(&h, DEC_OP(">"), &zero)) {
        int32_t whole = DEC_ToLongRounded(&e.values[kHeightStat]);
        prefs->height = int16_t(std::clamp<int32_t>(whole, 0, INT16_MAX));
    }
}

void MeasLogDrawRows(FileRec* log, MeasEntry* entry, int16_t index, MeasPage* page, Form* f) {
    MeasLogState* s = State();
    if (!s || !f) return;
    const SavedPrefs& prefs = App().prefs;
    ReadGoal(&s->goal);
    s->entryValid = 0;
    if (entry) {
        if (index >= 0 && log && MeasEntryRead(log, index, entry) == 0) s->entryValid = 1;
        else if (index == kNoIndex && s->deferCreate) {
            // Nothing stored for the day: empty values, not an error.
            DietInitRecord(entry);
            entry->date = App().logDate;
            s->entryValid = 1;
        }
    }
    int16_t v = VisibleRows(f);
    int16_t lastStat = MeasLastNamed(prefs);
    bool scrollChanged = MeasPageApply(page, v, lastStat);
    if (Control* bar = CTL_Find(f, TAG("Drag"))) {
        CTL_Scroll(bar, 3, 100, false);
        CTL_Scroll(bar, 4, lastStat > 0 ? int16_t(std::min<int32_t>(100, int32_t(v) * 100 / (lastStat + 1))) : 100,
                   false);
        if (scrollChanged || CTL_GetValue(bar) != page->scroll) CTL_Scroll(bar, 2, page->scroll, false);
    }
    // The scroll bar shows only while some statistics are out of view.
    ShowIf(CTL_Find(f, TAG("Drag")), page->first > 0 || page->first + v <= lastStat);
    ShowIf(CTL_Find(f, TAG("UPPP")), page->first > 0);
    ShowIf(CTL_Find(f, TAG("DOWN")), page->first + v <= lastStat);

    HideRows(f);
    PlaceRows(f, s);
    for (int16_t i = page->first; i <= page->last && i <= lastStat; ++i) {
        int16_t k = int16_t(i - page->first);
        char text[80];
        text[0] = 0;
        if (prefs.measNames[i][0]) STR_Format(text, "%s:", prefs.measNames[i]);
        Control* name = Row(f, "lb", k);
        SetText(name, text);
        char value[24], goal[24];
        if (s->entryValid) ValueText(entry->values[i], value, int16_t(sizeof value));
        else STR_CopyN(value, "ERR", int16_t(sizeof value));
        ValueText(s->goal.values[i], goal, int16_t(sizeof goal));
        Control* edit = Row(f, "va", k);
        Control* show = Row(f, "gl", k);
        // The values of an entry that could not be read cannot be typed over.
        if (edit) {
            if (!s->goalMode && !s->entryValid) edit->flags |= ctlflag::readOnly;
            else edit->flags &= ~ctlflag::readOnly;
        }
        SetText(edit, s->goalMode ? goal : value);
        SetText(show, s->goalMode ? value : goal);
        Control* unit = Row(f, "un", k);
        SetText(unit, prefs.measUnits[i]);
        for (Control* c : {name, edit, show, unit})
            if (c) CTL_Show(c, true);
        if (i == kBmiStat)
            if (Control* calc = CTL_Find(f, TAG("calc"))) CTL_Show(calc, true);
    }
    ShowMode(f, s->goalMode);
    KeepFocusShown(f);
}

void MeasLogRefresh(Form* f, MeasEntry* entry, MeasPage* page) {
    MeasLogState* s = State();
    if (!s || !f) return;
    AppGlobals& g = App();
    AppShowDate(f, TAG("date"), TAG("dats"), g.logDate);
    DietDb log(DietHistoryDbName(kLogMeas, App().logDate).c_str(), kDietModeReadWrite);
    if (!log) return;  // the rows stay as they are
    if (s->entryIndex == kNoIndex) {
        int16_t insert = 0;
        int16_t found = DietFindRange(log.get(), g.logDate, g.logDate, &insert, false);
        if (found >= 0) {
            s->entryIndex = found;
            s->deferCreate = 0;
        } else if (!s->deferCreate) {
            MeasEntry fresh;
            DietInitRecord(&fresh);
            fresh.date = g.logDate;
            // A log that cannot take the entry now (full, or a failing disk)
            // shows the day empty; saving a value tells why it cannot be kept.
            if (MeasEntryInsert(log.get(), insert, &fresh) == 0) s->entryIndex = insert;
            else s->deferCreate = 1;
        }
    }
    MeasLogDrawRows(log.get(), entry, s->entryIndex, page, f);
}

int16_t MeasLogSave(FileRec* log, Form* f, MeasEntry* entry, int16_t index) {
    MeasLogState* s = State();
    if (!s || !f || !entry) return -1;
    AppGlobals& g = App();
    // A day whose entry could not be read shows "ERR" and is not overwritten.
    if (!s->goalMode && !s->entryValid) return 0;
    // Every shown field is read before anything is stored.
    Decimal values[kRows];
    int16_t stats[kRows];
    int16_t count = 0;
    int16_t lastStat = MeasLastNamed(g.prefs);
    bool anyValue = false;
    for (int16_t k = 0; k < kRows; ++k) {
        int16_t i = int16_t(s->page.first + k);
        Control* field = Row(f, "va", k);
        if (i > lastStat || !Shown(field)) continue;
        Decimal d = DietNoValue();
        int16_t read = DietReadField(CTL_GetItemText(field, 0), &d);
        if (read == -1) {
            GUI_AlertArgs(TAG("mNum"), 0, g.prefs.measNames[i][0] ? g.prefs.measNames[i] : "value");
            CTL_SetFocus(f, 0, field->tag);
            CTL_SetFocus(f, 1, field->tag);
            return -1;
        }
        // Measurements cannot be negative; the height also feeds a 16-bit preference.
        const int32_t most = i == kHeightStat ? kDietShortMost : kDietFieldMost;
        if (read == 0 && !DietInRange(d, most)) {
            const char* name = g.prefs.measNames[i][0] ? g.prefs.measNames[i] : "value";
            char caption[48];
            STR_Format(caption, s->goalMode ? "The %s goal" : "%s", name);
            AppAlertRange(caption, most);
            CTL_SetFocus(f, 0, field->tag);
            CTL_SetFocus(f, 1, field->tag);
            return -1;
        }
        anyValue |= !DietIsNoValue(d);
        values[count] = d;
        stats[count++] = i;
    }
    if (s->goalMode) {
        MeasGoal goal;
        ReadGoal(&goal);
        for (int16_t n = 0; n < count; ++n) goal.values[stats[n]] = values[n];
        if (WriteGoal(&goal) != 0) {
            AppAlertNotSaved(-1, "measurement goals", kMeasGoalsDbName, false);
            return -1;
        }
        s->goal = goal;
        return 0;
    }
    if (index == kNoIndex) {
        // Deleted or never stored: an entry is made only for a value, with
        // its values in the same change.
        if (!anyValue || !log) return 0;
        MeasEntry fresh;
        DietInitRecord(&fresh);
        fresh.date = g.logDate;
        int16_t insert = 0;
        if (DietFindRange(log, g.logDate, g.logDate, &insert, false) >= 0) return -1;
        for (int16_t n = 0; n < count; ++n) fresh.values[stats[n]] = values[n];
        if (int16_t status = MeasEntryInsert(log, insert, &fresh); status != 0) {
            AppAlertNotSaved(status, "measurement entry", "measurement log");
            return -1;
        }
        *entry = fresh;
        s->entryIndex = insert;
        s->deferCreate = 0;
        if (insert == DietDbCount(log) - 1) MeasFollowLatest(*entry, &g.prefs);
        return 0;
    }
    for (int16_t n = 0; n < count; ++n) entry->values[stats[n]] = values[n];
    if (MeasEntryWrite(log, index, entry) != 0) {
        AppAlertNotSaved(-1, "measurement entry", "measurement log");
        return -1;
    }
    if (index == DietDbCount(log) - 1) MeasFollowLatest(*entry, &g.prefs);
    return 0;
}

void MeasBmiCalc(Form* f) {
    MeasLogState* s = State();
    if (!s || !f) return;
    AppGlobals& g = App();
    DietDb log(DietHistoryDbName(kLogMeas, App().logDate).c_str(), kDietModeReadWrite);
    if (!log) return;
    if (MeasLogSave(log.get(), f, &s->entry, s->entryIndex) != 0) return;
    MeasEntry* rec = s->goalMode ? &s->goal : &s->entry;
    if (!s->goalMode && !s->entryValid) return;
    Decimal w = rec->values[kWeightStat], h = rec->values[kHeightStat];
    Decimal zero = DietDecimal(0);
    if (DietIsNoValue(w) || DEC_Op(&w, DEC_OP("=="), &zero)) w = g.prefs.bodyWeight;
    if (DietIsNoValue(h) || DEC_Op(&h, DEC_OP("=="), &zero)) DEC_FromLong(&h, g.prefs.height);
    Decimal bmi;
    if (MeasBmi(w, h, g.prefs.weightUnit != 0, g.prefs.heightUnit != 0, &bmi) == 0) {
        if (s->goalMode) {
            s->goal.values[kWeightStat] = w;
            s->goal.values[kHeightStat] = h;
            s->goal.values[kBmiStat] = bmi;
            if (WriteGoal(&s->goal) != 0) AppAlertNotSaved(-1, "measurement goals", kMeasGoalsDbName, false);
        } else {
            if (s->entryIndex == kNoIndex) {
                // A deleted day gets its entry back for the BMI.
                MeasEntry fresh;
                DietInitRecord(&fresh);
                fresh.date = g.logDate;
                int16_t insert = 0;
                DietFindRange(log.get(), g.logDate, g.logDate, &insert, false);
                for (size_t k = 0; k < std::size(fresh.values); ++k) fresh.values[k] = s->entry.values[k];
                fresh.values[kBmiStat] = bmi;
                if (int16_t status = MeasEntryInsert(log.get(), insert, &fresh); status == 0) {
                    s->entryIndex = insert;
                    s->deferCreate = 0;
                    s->entry = fresh;
                } else {
                    AppAlertNotSaved(status, "measurement entry", "measurement log");
                }
            } else {
                MeasEntry changed = s->entry;
                changed.values[kBmiStat] = bmi;
                if (MeasEntryWrite(log.get(), s->entryIndex, &changed) == 0) s->entry = changed;
                else AppAlertNotSaved(-1, "measurement entry", "measurement log");
            }
        }
    }
    MeasLogDrawRows(log.get(), &s->entry, s->entryIndex, &s->page, f);
}

int16_t MeasLogHandler(Tag, Form* f, intptr_t, uint32_t* result, int16_t event, EventArgs a) {
    MeasLogState* s = State();
    if (!s) return 0;
    switch (event) {
    case formevt::open:
        // The form opens in actual mode on the first page; its rows are
        // filled now, since the tip may already have drawn it.
        s->page.command = 2;
        s->goalMode = 0;
        s->entryIndex = kNoIndex;
        HideRows(f);
        Refresh(f, s);
        // The first value takes the typing, so that a weight can be typed
        // straight away.
        if (Control* first = CTL_Find(f, TAG("va00")); Shown(first)) {
            CTL_SetFocus(f, 0, first->tag);
            CTL_SetFocus(f, 1, first->tag);
        }
        return 0;
    case formevt::relaid: PlaceRows(f, s); return 0;
    case formevt::select:
        if (Tag(a[0]) == TAG("Drag")) {
            if (Control* bar = CTL_Find(f, TAG("Drag"))) ScrollMoved(f, s, bar);
            return 1;
        }
        return Command(f, s, Tag(a[0]), result);
    case formevt::drag:
        if (Tag(a[0]) == TAG("Drag"))
            if (Control* bar = CTL_Find(f, TAG("Drag"))) ScrollMoved(f, s, bar);
        return 0;
    case formevt::menu: return Menu(f, s, Tag(a[0]));
    case formevt::focusMove: return FocusMoved(f, s, Tag(a[1]), Tag(a[2]));
    case formevt::key:
        if (uint32_t(a[0]) == TAG("SCDN") && Shown(CTL_Find(f, TAG("DOWN")))) {
            Page(f, s, 1);
            return 1;
        }
        if (uint32_t(a[0]) == TAG("SCUP") && Shown(CTL_Find(f, TAG("UPPP")))) {
            Page(f, s, -1);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

void MeasLogOpen() {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, TAG("mDay"), TAG("FORM")) != 0 || !f) return;
    MeasLogState* s = nullptr;
    if (MOD_Register(&s, kMeasLogModuleId) != 0 || !s) {
        GUI_FormClose(&f);
        return;
    }
    s->entryIndex = kNoIndex;
    // Taken before the form shows a day, which makes that day's entry.
    // With the archives, whose days the screen may show and edit too.
    std::vector<std::string> kept = {kMeasHistoryDbName, kMeasGoalsDbName};
    for (const DietArchive& a : DietHistoryArchives(kLogMeas)) kept.push_back(a.name);
    s->snapshot.take(kept);
    s->bodyWeight = App().prefs.bodyWeight;
    s->height = App().prefs.height;
    GUI_Tip(kTipMeasForm, &App().prefs.tipFlags, kTipMeas);
    GUI_DialogRun(f, MeasLogHandler, 0, -1, 0);
    GUI_FormClose(&f);
    MOD_Unregister(kMeasLogModuleId);
}
