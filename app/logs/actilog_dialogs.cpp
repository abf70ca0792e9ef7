// The exercise log's dialogs: adding activities (aAdd) with the time picker
// (aTim), removing entries (aRem), copying from another day (aDup, aDp2), the
// quick list (aQik), the daily total goals (aGol) and the calorie calculator
// (aCal).
#include <cstring>
#include <string>
#include <vector>

#include "app/core/datepick.h"
#include "app/core/globals.h"
#include "app/core/savealert.h"
#include "app/items/actidb.h"
#include "app/logs/actilog_core.h"
#include "app/logs/actilog_internal.h"
#include "app/logs/foodadd.h"
#include "app/logs/itempicker.h"
#include "app/main/mainscreen.h"
#include "app/records/calc.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "app/records/history.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/strings.h"

namespace {

constexpr uint32_t kTipAddActivitiesForm = 173;  // tAAd
constexpr uint32_t kTipAddActivities = 0x0010;

// A loaded dialog form, closed when it goes out of scope.
class Dialog {
public:
    explicit Dialog(Tag tag) { GUI_DialogLoad(&f_, tag, TAG("FORM")); }
    ~Dialog() {
        if (f_) GUI_FormClose(&f_);
    }
    // A copy would close the same form a second time.
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    Form* get() const { return f_; }
    explicit operator bool() const { return f_ != nullptr; }

private:
    Form* f_ = nullptr;
};

// Saves the log's fields before a dialog opens; false when a field holds no number.
bool SaveDayFields(Form* day) {
    // The callers stop when this gives false, so a field with a bad text stays on the day's form
    // to be corrected before the list is rebuilt.
    ActiLogState* st = ActiState();
    DietDb log(DietHistoryDbName(kLogActi, App().logDate).c_str(), kDietModeReadWrite);
    return !st || !log || ActiLogSaveFields(log.get(), day, st->selected, 0) == 0;
}

// After entries were added: the list is found anew and `select` chosen.
void RefreshDay(Form* day, Tag select) {
    ActiLogState* st = ActiState();
    if (!st || !day) return;
    // An insertion moves the records after it, so the old indexes are dropped before the refresh
    // looks the day up again. A `select` of 0 stands for no particular activity.
    st->first = kNoIndex;
    st->selected = kNoIndex;
    if (Control* list = CTL_Find(day, TAG("lac1"))) CTL_SetValue(list, -1);
    ActiLogRefresh(day, nullptr, select);
}

void RemoveRow(Form* f, int16_t row) {
    // Name, code, flags and record number of an activity sit at the same row of four controls.
    // They must shrink together, or AddChosen would pair a name with another activity's code. A
    // control with fewer rows is passed over.
    for (Tag tag : {TAG("lac1"), TAG("ids1"), TAG("flag"), TAG("recn")}) {
        Control* c = CTL_Find(f, tag);
        if (c && row < CTL_GetCount(c)) CTL_SetText(c, row, nullptr);
    }
}

// ---- Add Exercise Entries ----

struct AddContext {
    Form* day;
    // Code of the last entry stored, which RefreshDay selects afterwards; 0 while nothing has been
    // added.
    Tag lastAdded;
    bool drawn;
    // The search field as it is typed.
    PickerTyping typing{kKindActi, {}, {}, false, {}, false};
};

// Removes the rows of activities already logged today.
void RemoveLogged(Form* f, Form* day) {
    Control* list = CTL_Find(f, TAG("lac1"));
    Control* logged = CTL_Find(day, TAG("lac1"));
    if (!list || !logged) return;
    // Runs from the bottom up, so a removal moves just the rows already looked at.
    for (int16_t r = int16_t(CTL_GetCount(list) - 1); r >= 0; --r) {
        const char* name = CTL_GetItemText(list, r);
        for (int16_t k = 0; k < CTL_GetCount(logged); ++k)
            if (!std::strcmp(name, CTL_GetItemText(logged, k))) {
                // The inner loop has to end here, since row r now holds a different activity, or
                // none, and `name` belonged to the row taken out.
                RemoveRow(f, r);
                break;
            }
    }
}

// The activities of every item database, less those already logged today.
void BuildAddList(Form* f, Form* day) {
    DietItemListBuild(f, 0, kKindActi, nullptr);
    RemoveLogged(f, day);
}

// The list follows the search field as it is typed (or at once with
// `force`: "Find", Enter): the matching activities, ranked, below the ticked
// rows; an emptied field lists every activity again.
void SearchAddList(Form* f, AddContext* ctx, bool force) {
    std::vector<PickerRow> rows;
    const PickerTyped typed = DietItemTypedSearch(f, &ctx->typing, force, &rows);
    if (typed == PickerTyped::none) return;
    // An emptied field brings no search results, so the rows are gathered afresh without a search
    // text.
    if (typed == PickerTyped::emptied) rows = DietItemRowsGather(kKindActi, 0, nullptr, nullptr);
    // Remembers which text the list now stands for, so the typed search can tell whether the field
    // has moved on.
    ctx->typing.listedText = CTL_GetItemText(CTL_Find(f, TAG("Text")), 0);
    // The ticked rows are kept first and the new ones filled in after them, so choices survive
    // from one search to the next.
    DietItemListFill(f, DietItemListKeepTicked(f, kKindActi, false), kKindActi, rows);
    // The search and the gathering know nothing of the day, so activities already logged have to
    // be taken out after each fill.
    RemoveLogged(f, ctx->day);
    DietItemListDrawEmpty(f, kKindActi);
}

void AddChosen(Form* f, AddContext* ctx) {
    AppGlobals& g = App();
    Control* list = CTL_Find(f, TAG("lac1"));
    Control* ids = CTL_Find(f, TAG("ids1"));
    Control* flags = CTL_Find(f, TAG("flag"));
    if (!list) return;
    // Each ticked row gets its own time picker and its own insertion. Cancelling one picker skips
    // that activity and goes on with the next.
    for (int16_t r = 0; r < CTL_GetCount(list); ++r) {
        if (!CTL_GetItemCheck(list, r)) continue;
        Tag code = ActiCodeOf(CTL_GetItemText(ids, r));
        if (code == kTagNone) continue;
        uint16_t mask = uint16_t(STR_ToLong(CTL_GetItemText(flags, r)));
        int32_t minutes = 0;
        if (!ActiPickTime(CTL_GetItemText(list, r), &minutes)) continue;
        // Opened after the picker has closed and shut again before the next one, so the log is not
        // held open while the user chooses a time.
        DietDb log(DietHistoryDbName(kLogActi, App().logDate).c_str(), kDietModeReadWrite);
        int16_t status = log ? ActiInsertNew(log.get(), g.logDate, code, mask, minutes) : int16_t(-1);
        log.close();
        if (status >= 0) {
            ctx->lastAdded = code;
            continue;
        }
        // The first failure ends the run. Entries stored before it remain, and lastAdded still
        // names the last of them.
        AppAlertNotSaved(status, "exercise entry", "exercise log");
        return;
    }
}

int16_t AddHandler(Tag, Form* f, intptr_t user, uint32_t*, int16_t event, EventArgs a) {
    // A result of 1 means the event is dealt with and the dialog stays; 0 lets the usual handling
    // go on, which for the "OKAY" button closes the form.
    AddContext* ctx = reinterpret_cast<AddContext*>(user);
    switch (event) {
    case formevt::open:
        BuildAddList(f, ctx->day);
        // The search field takes the typing at once.
        CTL_SetFocus(f, 0, TAG("Text"));
        CTL_SetFocus(f, 1, TAG("Text"));
        return 0;
    case formevt::key:
        // Keys typed into the search field: Enter searches instead of
        // pressing "Add"; other keys are handled as usual, then searched.
        if (f->focusField != TAG("Text")) return 0;
        // The key is passed on before the search, because SearchAddList reads the field and would
        // otherwise miss the character just typed. Enter may arrive as 13, 10 or "SLCT", and none
        // of these is passed on.
        if (a[0] != 13 && a[0] != 10 && uint32_t(a[0]) != TAG("SLCT"))
            GUI_FormHandleEvent(f, &f->result, uint32_t(a[0]), true, false);
        SearchAddList(f, ctx, a[0] == 13 || a[0] == 10 || uint32_t(a[0]) == TAG("SLCT"));
        return 1;
    case formevt::tick: SearchAddList(f, ctx, false); return 0;
    case formevt::drawn:
        // A form can be drawn many times, so this flag limits the offer to the first drawing of
        // this dialog, and addTipOffered in the log's state limits it across later dialogs.
        if (!ctx->drawn) {
            ctx->drawn = true;
            ActiLogState* st = ActiState();
            if (st && !st->addTipOffered) {
                st->addTipOffered = 1;
                GUI_Tip(kTipAddActivitiesForm, &App().prefs.tipFlags, kTipAddActivities);
            }
        }
        return 0;
    case formevt::select:
        switch (Tag(a[0])) {
        case TAG("OKAY"): AddChosen(f, ctx); return 0;
        case TAG("Find"): SearchAddList(f, ctx, true); return 1;
        case TAG("edit"):  // the activity item editor, then the list anew
            ActiDbOpen();
            // The editor may add, rename or delete activities.
            DietItemTypedForget(&ctx->typing);
            // The field and the remembered text are emptied together, to agree with the full list
            // built next.
            CTL_SetText(CTL_Find(f, TAG("Text")), 0, "");
            ctx->typing.listedText.clear();
            BuildAddList(f, ctx->day);
            return 1;
        default: return 0;
        }
    default: return 0;
    }
}

// ---- the time picker ----

struct TimeContext {
    // Borrowed, not copied: the text must last until the dialog ends, which holds because
    // ActiPickTime waits for it.
    const char* title;
};

int16_t TimeHandler(Tag, Form* f, intptr_t user, uint32_t*, int16_t event, EventArgs) {
    if (event == formevt::open) GUI_FormDrawTitle(f, reinterpret_cast<TimeContext*>(user)->title);
    return 0;
}

// ---- Copy Exercise Entries ----

struct CopyContext {
    uint32_t source;
};

int16_t CopyHandler(Tag, Form* f, intptr_t user, uint32_t*, int16_t event, EventArgs a) {
    AppGlobals& g = App();
    CopyContext* ctx = reinterpret_cast<CopyContext*>(user);
    if (event == formevt::open) {
        // "dat2" shows the day copied from and "dat1" the day copied to; the cases below keep to
        // the same pairing.
        AppShowDate(f, TAG("dat2"), TAG("dts2"), ctx->source);
        AppShowDate(f, TAG("dat1"), TAG("dts1"), g.logDate);
        return 0;
    }
    if (event != formevt::select) return 0;
    switch (Tag(a[0])) {
    case TAG("dat1"):
        // The destination is the log's own date, so a day picked here is also the day the exercise
        // log shows afterwards.
        g.logDate = DietMidnight(DietPickDate(nullptr, g.logDate));
        AppShowDate(f, TAG("dat1"), TAG("dts1"), g.logDate);
        return 1;
    case TAG("dat2"):
        ctx->source = DietMidnight(DietPickDate(nullptr, ctx->source));
        AppShowDate(f, TAG("dat2"), TAG("dts2"), ctx->source);
        return 1;
    case TAG("OKAY"): {
        int16_t r = -1;
        r = ActiCopyEntries(g.logDate, ctx->source);
        // -1 means there was nothing to offer: equal days, an empty source day or a log that did
        // not open. A cancelled choice and a failed insertion come back as 0, so they bring no
        // second alert.
        if (r == -1) GUI_Alert(TAG("aDup"));
        return 0;
    }
    default: return 0;
    }
}

// ---- Daily Total Goals ----

const Tag kGoalFields[3] = {TAG("Val0"), TAG("Val1"), TAG("Val2")};
// In the order of kGoalFields and of goals[0] to goals[2]; GoalHandler uses one index for all
// three.
const char* const kGoalNames[3] = {"Total time", "Total calories", "Total distance"};

struct GoalContext {
    ActiGoal goal;
};

int16_t GoalHandler(Tag, Form* f, intptr_t user, uint32_t*, int16_t event, EventArgs a) {
    GoalContext* ctx = reinterpret_cast<GoalContext*>(user);
    if (event != formevt::select || Tag(a[0]) != TAG("OKAY")) return 0;
    // Collected here first, so ctx->goal stays as it was until all three fields have passed.
    Decimal values[3];
    for (int i = 0; i < 3; ++i) {
        Control* field = CTL_Find(f, kGoalFields[i]);
        // The result is -1 for a text that is no number and 0 for a number; anything else is an
        // empty field, which is stored below as no goal.
        int16_t r = DEC_ReadField(CTL_GetItemText(field, 0), &values[i]);
        if (r == -1) {  // the form stays open until the value is a number
            GUI_AlertArgs(TAG("aNum"), 0, kGoalNames[i]);
            if (field) CTL_SetValue(field, 3);
            return 1;
        }
        if (r == 0 && !DietInRange(values[i], kDietFieldMost)) {
            AppAlertRange(kGoalNames[i], kDietFieldMost);
            if (field) CTL_SetValue(field, 3);
            return 1;
        }
        if (r != 0) values[i] = DEC_NoValue;
    }
    // The first three goals are replaced and the rest of the record goes back as it was read.
    for (int i = 0; i < 3; ++i) ctx->goal.goals[i] = values[i];
    DietDb goals(kActiGoalsDbName, kDietModeReadWrite);
    int16_t status = goals ? ActiGoalStore(goals.get(), &ctx->goal) : int16_t(-1);
    // Closed before the alert waits for the user. After a failure the form stays, with the typed
    // values, for another try.
    goals.close();
    if (status != 0) {
        AppAlertNotSaved(status, "exercise goals", kActiGoalsDbName, false);
        return 1;
    }
    return 0;
}

// ---- Calorie Calculator ----

struct CalcContext {
    Form* day;
    Decimal rate;
    // False until the activity's record has been read; the calories then stay empty, whatever is
    // typed.
    bool haveRate;
    // Makes the first Recompute run even when the fields equal the starting values below, as an
    // empty weight and 0 minutes would.
    bool computed;
    Decimal lastWeight;
    int32_t lastMinutes;
};

// Called at opening, on ticks and before inserting. It compares the two inputs with the last pair
// and returns early when neither has changed, so repeated ticks cost little.
void Recompute(Form* f, CalcContext* ctx) {
    Decimal weight = DEC_NoValue;
    int16_t r = DEC_ReadField(CTL_GetItemText(CTL_Find(f, TAG("wate")), 0), &weight);
    int32_t minutes = STR_ToLong(CTL_GetItemText(CTL_Find(f, TAG("time")), 0));
    if (ctx->computed && weight == ctx->lastWeight && minutes == ctx->lastMinutes) return;
    ctx->computed = true;
    ctx->lastWeight = weight;
    ctx->lastMinutes = minutes;
    char text[16] = "";
    int32_t calories = 0;
    // The text stays empty unless the weight is a number, the rate was read and the formula
    // accepts both, so an old result does not outlive the input it came from.
    if (r == 0 && ctx->haveRate &&
        ActiCaloriesBurned(weight, ctx->rate, minutes, App().prefs.weightUnit == 1, &calories))
        STR_Format(text, "%ld", calories);
    Control* cals = CTL_Find(f, TAG("cals"));
    // Written just when the text differs, which leaves the control alone if new inputs give the
    // same whole number.
    if (cals && std::strcmp(CTL_GetItemText(cals, 0), text) != 0) CTL_SetText(cals, 0, text);
}

// The day's value field whose label names statistic `stat`, or null.
Control* DayField(Form* day, int stat) {
    // Labels and values pair up by position. Which statistic a field holds depends on the
    // activity's mask: with mask 5 the second field is statistic 2, not 1. That is why the field
    // is found by its label's text.
    static const Tag labels[kActiFields] = {TAG("lb01"), TAG("lb02"), TAG("lb03"), TAG("lb04"),
                                            TAG("lb05"), TAG("lb06"), TAG("lb07")};
    static const Tag values[kActiFields] = {TAG("it01"), TAG("it02"), TAG("it03"), TAG("it04"),
                                            TAG("it05"), TAG("it06"), TAG("it07")};
    for (int k = 0; k < kActiFields; ++k) {
        Control* l = CTL_Find(day, labels[k]);
        // A hidden label is passed over, since its text need not belong to the activity shown.
        if (l && CTL_IsVisible(l) && !std::strcmp(CTL_GetItemText(l, 0), App().actiStatNames[stat]))
            return CTL_Find(day, values[k]);
    }
    return nullptr;
}

// A field of the calculator read as a number within 0..kDietFieldMost; false
// (with the alert naming it) when it is out of range, so nothing is inserted.
bool CalcFieldInRange(Form* f, Tag tag, const char* name) {
    Decimal d;
    Control* c = CTL_Find(f, tag);
    // An empty field or a text that is no number passes here; the test is for numbers outside the
    // range. InsertCalories reads the weight again for that reason.
    if (DEC_ReadField(CTL_GetItemText(c, 0), &d) != 0 || DietInRange(d, kDietFieldMost)) return true;
    AppAlertRange(name, kDietFieldMost);
    if (c) CTL_SetValue(c, 3);
    return false;
}

// "Insert Value": the calories and the minutes they were computed for go into
// the entry together, and the weight becomes the body weight. False (the
// calculator stays) when the time or weight is out of range.
bool InsertCalories(Form* f, CalcContext* ctx) {
    AppGlobals& g = App();
    // Both checks come before the first change, so a refusal leaves the preferences and the day's
    // form as they were.
    if (!CalcFieldInRange(f, TAG("time"), "Time") || !CalcFieldInRange(f, TAG("wate"), "Body weight")) return false;
    Decimal weight;
    if (DEC_ReadField(CTL_GetItemText(CTL_Find(f, TAG("wate")), 0), &weight) == 0) g.prefs.bodyWeight = weight;
    char value[50];
    STR_CopyN(value, CTL_GetItemText(CTL_Find(f, TAG("cals")), 0), int16_t(sizeof value));
    // Statistic 1 is the calories and 0 the time. An activity that does not record one of them has
    // no such field, and that value is left out.
    if (Control* v = DayField(ctx->day, 1)) CTL_SetText(v, 0, value);
    if (Control* v = DayField(ctx->day, 0)) {
        char minutes[16];
        // Taken from the last computation, not from the field, so the minutes stored are those the
        // calories belong to.
        STR_Format(minutes, "%ld", ctx->lastMinutes);
        CTL_SetText(v, 0, minutes);
    }
    ActiLogState* st = ActiState();
    DietDb log(DietHistoryDbName(kLogActi, App().logDate).c_str(), kDietModeReadWrite);
    // Saved at once, through the same routine that stores values typed on the day's form.
    if (st && log) ActiLogSaveFields(log.get(), ctx->day, st->selected, 0);
    return true;
}

int16_t CalcHandler(Tag, Form* f, intptr_t user, uint32_t*, int16_t event, EventArgs a) {
    CalcContext* ctx = reinterpret_cast<CalcContext*>(user);
    switch (event) {
    case formevt::open:
    case formevt::tick: Recompute(f, ctx); return 0;
    case formevt::select:
        if (Tag(a[0]) == TAG("OKAY")) {
            // The fields may have changed since the last tick, so the result is brought up to date
            // before it is inserted.
            Recompute(f, ctx);
            return InsertCalories(f, ctx) ? 0 : 1;
        }
        return 0;
    default: return 0;
    }
}

}  // namespace

void ActiAddOpen(Form* day) {
    if (!SaveDayFields(day)) return;
    Dialog dlg(TAG("aAdd"));
    if (!dlg) return;
    AddContext ctx{day, 0, false};
    GUI_DialogRun(dlg.get(), AddHandler, reinterpret_cast<intptr_t>(&ctx), -1, 0);
    // Runs however the dialog ended: entries are stored one at a time, so some may exist even
    // after a failure.
    RefreshDay(day, ctx.lastAdded);
}

bool ActiPickTime(const char* title, int32_t* minutes) {
    AppGlobals& g = App();
    Dialog dlg(TAG("aTim"));
    // Without the form the activity can still be added, with one hour as its time.
    if (!dlg) {
        *minutes = 60;
        return true;
    }
    Control* hours = CTL_Find(dlg.get(), TAG("Hour"));
    Control* mins = CTL_Find(dlg.get(), TAG("Mins"));
    // The picker opens at the time chosen last. The hour rows run from 0 to 11, and a stored value
    // beyond them falls back to 1.
    if (hours) CTL_SetValue(hours, int16_t(g.prefs.lastHours < 12 ? g.prefs.lastHours : 1));
    // The minutes list goes in steps of five, so a stored 35 selects row 7, and 37 would select
    // row 7 as well.
    if (mins) CTL_SetValue(mins, int16_t(g.prefs.lastMinutes < 60 ? g.prefs.lastMinutes / 5 : 0));
    TimeContext ctx{title};
    uint32_t result = GUI_DialogRun(dlg.get(), TimeHandler, reinterpret_cast<intptr_t>(&ctx), -1, 0);
    if (result != TAG("OKAY")) return false;
    int16_t h = CTL_GetValue(hours), m = CTL_GetValue(mins);
    // A value outside the rows, such as no selection, counts as 0. Row 1 for hours and row 7 for
    // minutes give 1 x 60 + 35 = 95; the longest time is 11 x 60 + 55 = 715.
    h = h >= 0 && h < 12 ? h : 0;
    m = m >= 0 && m < 12 ? int16_t(m * 5) : 0;
    // Remembered after "OKAY" alone, so a cancelled picker leaves the next suggestion unchanged.
    g.prefs.lastHours = uint16_t(h);
    g.prefs.lastMinutes = uint16_t(m);
    *minutes = h * 60 + m;
    return true;
}

void ActiRemoveEntries(uint32_t date) {
    date = DietMidnight(date);
    Dialog dlg(TAG("aRem"));
    if (!dlg) return;
    Form* f = dlg.get();
    std::vector<ActiDayRow> rows;
    {
        // The block closes this read-only handle before the dialog runs; the log is opened for
        // writing once the user has confirmed.
        DietDb log(DietHistoryDbName(kLogActi, date).c_str(), kDietModeRead);
        int16_t at = 0;
        if (log) rows = ActiDayRows(log.get(), DietFindRange(log.get(), date, date, &at, false), date);
    }
    std::vector<std::string> names, codes, recs;
    for (const ActiDayRow& r : rows) {
        char text[16];
        names.push_back(r.name);
        ActiCodeText(r.id, text, int16_t(sizeof text));
        codes.emplace_back(text);
        STR_Format(text, "%hd", r.index);
        recs.emplace_back(text);
    }
    // A day without entries shows the form's own "noAC" text as a single row. `rows` itself stays
    // empty, which is what stops the removal further down even if that row is ticked.
    if (rows.empty()) {
        names.emplace_back(CTL_GetItemText(CTL_Find(f, TAG("noAC")), 0));
        codes.emplace_back("NONE");
        recs.emplace_back("-999");
    }
    ActiFillList(CTL_Find(f, TAG("lac1")), names.data(), names.size());
    ActiFillList(CTL_Find(f, TAG("ids1")), codes.data(), codes.size());
    ActiFillList(CTL_Find(f, TAG("recn")), recs.data(), recs.size());
    if (GUI_DialogRun(f, nullptr, 0, -1, 0) != TAG("OKAY") || rows.empty()) return;
    Control* list = CTL_Find(f, TAG("lac1"));
    DietDb log(DietHistoryDbName(kLogActi, date).c_str(), kDietModeReadWrite);
    // The chosen entries go in one change: all of them or, on a failure, none.
    DietDbChange change;
    bool ok = log && change.begin(log.get()) == 0;
    int16_t removed = 0;
    for (size_t r = 0; ok && r < rows.size(); ++r) {
        if (!CTL_GetItemCheck(list, int16_t(r))) continue;
        // Each removal moves the later records up by one. With entries at 10, 11 and 12 and the
        // first and last ticked, 10 goes first, and the last is then found at 12 - 1 = 11.
        int16_t index = int16_t(rows[r].index - removed);
        uint32_t key = 0;
        // The record must still be there and belong to the day. One that does not is skipped
        // without counting as removed, so the offset stays right.
        if (!DietDbKey(log.get(), index, &key) || DietMidnight(key) != date) continue;
        if (DietDbRemove(log.get(), index) != 0) ok = false;
        else ++removed;
    }
    // A failed commit counts like a failed removal and leads to the same alert. The log is closed
    // before that alert appears.
    if (ok) ok = change.commit() == 0;
    else change.rollback();
    log.close();
    if (!ok) AppAlertNotSaved(-1, "removal of the exercise entries", "exercise log");
}

bool ActiRemoveSelected(Form* day, int16_t index) {
    uint32_t date = DietMidnight(App().logDate);
    std::string name;
    {
        // Read-only and closed by the end of the block, so the log is not open while the question
        // waits for an answer.
        DietDb log(DietHistoryDbName(kLogActi, date).c_str(), kDietModeRead);
        if (!log) return false;
        int16_t at = 0;
        for (const ActiDayRow& r : ActiDayRows(log.get(), DietFindRange(log.get(), date, date, &at, false), date))
            if (r.index == index) name = r.name;
    }
    if (name.empty()) return false;  // not an entry of the day shown
    Control* dateLabel = day ? CTL_Find(day, TAG("date")) : nullptr;
    const StrArg args[] = {name.c_str(), dateLabel ? CTL_GetItemText(dateLabel, 0) : ""};
    // An answer of 0 confirms the removal; any other leaves the entry in place.
    if (GUI_AlertArgsV(TAG("fDel"), args) != 0) return false;
    DietDb log(DietHistoryDbName(kLogActi, date).c_str(), kDietModeReadWrite);
    uint32_t key = 0;
    // Removed only while the record is still an entry of that day.
    if (!log || !DietDbKey(log.get(), index, &key) || DietMidnight(key) != date) return false;
    if (DietDbRemove(log.get(), index) != 0) {
        log.close();
        AppAlertNotSaved(-1, "removal of the exercise entry", "exercise log");
        return false;
    }
    return true;
}

void ActiCopyOpen() {
    Dialog dlg(TAG("aDup"));
    if (!dlg) return;
    // The source day starts as today and is replaced by the last day logged when the log can be
    // opened.
    CopyContext ctx{DietMidnight(App().today)};
    {
        DietDb log(kActiHistoryDbName, kDietModeRead);
        if (log) ctx.source = ActiLastLoggedDay(log.get(), App().today);
    }
    GUI_DialogRun(dlg.get(), CopyHandler, reinterpret_cast<intptr_t>(&ctx), -1, 0);
}

int16_t ActiCopyEntries(uint32_t dest, uint32_t source) {
    // Either day may lie in a yearly archive.
    const std::string fromName = DietHistoryDbName(kLogActi, source), toName = DietHistoryDbName(kLogActi, dest);
    DietDb to(toName.c_str(), kDietModeReadWrite), own;
    if (!to) return -1;
    // Two days in the same database share one handle, so ActiCopyChosen sees its own insertions
    // when it looks for the source day again. A second handle is opened just when the names
    // differ.
    FileRec* from = to.get();
    if (fromName != toName) {
        if (!own.open(fromName.c_str(), kDietModeRead)) return -1;
        from = own.get();
    }
    std::vector<std::string> rows = ActiCopyRows(from, to.get(), dest, source);
    if (rows.empty()) return -1;
    Dialog dlg(TAG("aDp2"));
    if (!dlg) return 0;
    Control* list = CTL_Find(dlg.get(), TAG("list"));
    ActiFillList(list, rows.data(), rows.size());
    if (GUI_DialogRun(dlg.get(), nullptr, 0, -1, 0) != TAG("OKAY")) return 0;
    // List positions are the row numbers ActiCopyChosen expects, and this loop gathers them in
    // ascending order.
    std::vector<int16_t> chosen;
    for (int16_t r = 0; r < int16_t(rows.size()); ++r)
        if (CTL_GetItemCheck(list, r)) chosen.push_back(r);
    // A failure is reported here and still returns 0, because -1 would make CopyHandler show its
    // own alert as well.
    if (int16_t status = ActiCopyChosen(from, to.get(), dest, source, chosen); status < 0)
        AppAlertNotSaved(status, "copied exercise entries", "exercise log");
    return 0;
}

void ActiQuickChosen(Form* day, Tag code) {
    AppGlobals& g = App();
    ActiLogState* st = ActiState();
    // 0 and the header row are not choices.
    if (!st || code == 0 || code == kQuickHeader) return;
    if (code == kQuickAdd) {
        // Adding takes the activity of the selected entry, so there must be a selection, and its
        // activity must be known.
        if (st->selected < 0 || st->entry.actiId == kTagNone) {
            GUI_Alert(TAG("aSel"));
            return;
        }
        if (DietQuickListAdd(g.prefs.actiQuickList, st->entry.actiId) != 0) GUI_Alert(TAG("aFul"));
        ActiLogRefresh(day, nullptr, 0);
        return;
    }
    if (code == kQuickRemove) {
        Dialog dlg(TAG("aQik"));
        if (!dlg) return;
        std::vector<std::string> rows = DietQuickListRows(kKindActi, g.prefs.actiQuickList);
        Control* list = CTL_Find(dlg.get(), TAG("list"));
        ActiFillList(list, rows.data(), rows.size());
        // Rows are removed by the code held in their text, not by position, so one removal does
        // not disturb the next.
        if (GUI_DialogRun(dlg.get(), nullptr, 0, -1, 0) == TAG("OKAY"))
            for (int16_t r = int16_t(rows.size() - 1); r >= 0; --r)
                if (CTL_GetItemCheck(list, r)) DietQuickListRemove(g.prefs.actiQuickList, DietQuickListRowCode(rows[size_t(r)].c_str()));
        ActiLogRefresh(day, nullptr, 0);
        return;
    }
    // An activity: the time picker, then an entry unless the day has one.
    if (!SaveDayFields(day)) return;
    char name[kActiNameSize] = "";
    uint16_t mask = 0;
    // The quick list can hold an activity that has since been deleted. The form is then refreshed
    // and no entry is made.
    if (DietFindItem(code, name, kKindActi, &mask, nullptr, nullptr) != 0) {
        ActiLogRefresh(day, nullptr, 0);
        return;
    }
    int32_t minutes = 0;
    Tag select = 0;
    if (ActiPickTime(name, &minutes)) {
        DietDb log(DietHistoryDbName(kLogActi, App().logDate).c_str(), kDietModeReadWrite);
        // Checked after the picker, in the same open log that takes the insertion. If the day
        // already has the activity, nothing is added and `select` stays 0.
        if (log && !ActiDayHasActivity(log.get(), g.logDate, code)) {
            int16_t status = ActiInsertNew(log.get(), g.logDate, code, mask, minutes);
            log.close();
            if (status >= 0) select = code;
            else AppAlertNotSaved(status, "exercise entry", "exercise log");
        }
    }
    RefreshDay(day, select);
}

void ActiTotalGoalsEdit() {
    Dialog dlg(TAG("aGol"));
    if (!dlg) return;
    GoalContext ctx{};
    // The daily totals are an ordinary goal record under a code of their own. These starting
    // values are what gets stored when no such record exists yet.
    ctx.goal.actiId = kTagTotal;
    for (Decimal& d : ctx.goal.goals) d = DEC_NoValue;
    {
        DietDb goals(kActiGoalsDbName, kDietModeRead);
        int16_t at = 0;
        int16_t found = goals ? DietFindRange(goals.get(), kTagTotal, kTagTotal, &at, true) : kNoIndex;
        // Read into a separate record, so a failed read leaves the prepared empty goals untouched.
        ActiGoal stored{};
        if (found >= 0 && ActiGoalRead(goals.get(), found, &stored) == 0) ctx.goal = stored;
    }
    for (int i = 0; i < 3; ++i) {
        const Decimal& d = ctx.goal.goals[i];
        char text[24] = "";
        // A goal that is not set is -999, hence negative, and shows as an empty field; so does one
        // that cannot be turned into text.
        if (!d.negative && DEC_ToShortText(&d, text, int16_t(sizeof text)) != 0) text[0] = 0;
        if (Control* c = CTL_Find(dlg.get(), kGoalFields[i])) CTL_SetText(c, 0, text);
    }
    GUI_DialogRun(dlg.get(), GoalHandler, reinterpret_cast<intptr_t>(&ctx), -1, 0);
}

void ActiCalorieCalc(Form* day) {
    AppGlobals& g = App();
    ActiLogState* st = ActiState();
    if (!st || st->selected < 0 || st->entry.actiId == kTagNone) return;
    Dialog dlg(TAG("aCal"));
    if (!dlg) return;
    Form* f = dlg.get();
    CalcContext ctx{day, DEC_NoValue, false, false, DEC_NoValue, 0};
    if (Control* c = CTL_Find(f, TAG("untl"))) CTL_SetText(c, 0, g.prefs.weightUnit == 1 ? "Kg" : "lbs");
    std::string name = ActiName(st->entry.actiId);
    if (Control* c = CTL_Find(f, TAG("actv"))) CTL_SetText(c, 0, name.c_str());
    char text[24];
    // Passing the text through a number leaves whole minutes, and an empty field becomes 0.
    STR_Format(text, "%ld", STR_ToLong(CTL_GetItemText(CTL_Find(day, TAG("it01")), 0)));
    if (Control* c = CTL_Find(f, TAG("time"))) CTL_SetText(c, 0, text);
    if (DEC_ToShortText(&g.prefs.bodyWeight, text, int16_t(sizeof text)) != 0) text[0] = 0;
    if (Control* c = CTL_Find(f, TAG("wate"))) CTL_SetText(c, 0, text);
    // The formula needs minutes, so the rate is looked up just for an activity that records time.
    // Otherwise haveRate stays false and no calories appear.
    if (st->entry.mask & 1u) {
        int16_t record = 0, db = 0;
        if (DietFindItem(st->entry.actiId, nullptr, kKindActi, nullptr, &record, &db) == 0) {
            const ItemDbList& list = DietItemDbList(kKindActi);
            ActiItem item{};
            // The lookup gives a position in the list of item databases, which is checked against
            // the list's length before it is used as an index.
            DietDb items(db >= 0 && db < list.count ? list.names[db] : "", kDietModeRead);
            if (items && ActiItemRead(items.get(), record, &item) == 0) {
                // The calories of an activity item are a rate per pound and hour. A negative one
                // is kept here and turned down later by ActiCaloriesBurned, which leaves the
                // result empty.
                ctx.rate = item.calories;
                ctx.haveRate = true;
            }
        }
    }
    GUI_DialogRun(f, CalcHandler, reinterpret_cast<intptr_t>(&ctx), 100, 0);
}
