// The food log screen (fDay): its event handler, the totals block with the
// calorie adjustment, the goals saved before every action, and the commands
// of its buttons and menu.
#include "app/logs/foodlog.h"

#include <cstring>

#include "app/core/datepick.h"
#include "app/core/globals.h"
#include "app/core/listdraw.h"
#include "app/core/savealert.h"
#include "app/items/fooddb.h"
#include "app/logs/calcgoal.h"
#include "app/logs/foodadd.h"
#include "app/logs/foodlog_internal.h"
#include "app/main/mainscreen.h"
#include "app/nutrients/nutrientsform.h"
#include "app/records/calc.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/history.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/layout.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/strings.h"
#include "vrax/text/text.h"

namespace {

// Lets the user page through the days of the food log and act on its entries, with goal fields
// that are stored as a side effect of almost every action. FoodLogHandler sends events to Open,
// Drawn, Command and Menu. Commands first save the typed goals, then change the log or the date,
// and end in Redraw, which reads everything back from the databases. The date, first entry and
// selected entry live in App(), while row, tap and first-draw flags live in the FoodLogState.
// Because Redraw overwrites the goal fields with the stored goals, an action whose save fails
// stops before reaching it.
constexpr uint32_t kFoodLogFormId = 95;
constexpr uint32_t kTipFoodLogForm = 169;  // tFDy
constexpr uint32_t kTipFoodLog = 0x0001;
constexpr uint32_t kTipCalorieAdjustForm = 179;  // tFAj
constexpr uint32_t kTipCalorieAdjust = 0x0400;
constexpr uint32_t kCaptionBack = 0xCCFF99;
constexpr uint32_t kFrameColor = 0x006666;

// The goal fields with the captions that name them in a message.
struct GoalField {
    Tag tag;
    const char* caption;
};
// Index 0 is calories, 1 protein, 2 carbs and 3 fat. kTotalFields, the totals arrays and the texts
// made from a plan are walked with the same index, so a change of order must be made in all of
// them.
constexpr GoalField kGoalFields[4] = {
    {TAG("cal3"), "Calories"}, {TAG("ptn3"), "Protein"}, {TAG("cbh3"), "Carbs"}, {TAG("fat3"), "Fat"}};
constexpr Tag kTotalFields[4] = {TAG("cal2"), TAG("ptn2"), TAG("cbh2"), TAG("fat2")};
constexpr size_t kTotalWidth = 5;   // characters of a totals field

// Declared here because Drawn calls it ahead of its definition further down.
bool SaveGoals(Form* f, bool ask);

const char* FieldText(Form* f, Tag tag) { return CTL_GetItemText(CTL_Find(f, tag), 0); }

// The control is left alone when it already shows the text, so repeated refreshes of the screen do
// not set unchanged fields again.
void SetFieldText(Form* f, Tag tag, const char* text) {
    Control* c = CTL_Find(f, tag);
    if (c && std::strcmp(CTL_GetItemText(c, 0), text) != 0) CTL_SetText(c, 0, text);
}

// The frame of the totals block and the row captions, drawn in black on the
// list's green; "Net Cals:" instead of "Calories:" while exercise calories are
// subtracted.
void DrawFrame(Form* f) {
    AppDrawSurface surface(f);
    Surface* s = surface.get();
    if (!s) return;
    DrawState st;
    GFX_DrawStateInit(&st);
    Control* lab1 = CTL_Find(f, TAG("lab1"));
    Control* fat0 = CTL_Find(f, TAG("fat0"));
    if (lab1 && fat0) {
        // Clear of the rings a field's redraw erases around it (two line
        // weights), at every display scale.
        const int16_t left = GFX_DisplayPixels(4), above = GFX_DisplayPixels(3), below = GFX_DisplayPixels(4);
        int16_t x = int16_t(f->bounds.x + lab1->bounds.x - left), y = int16_t(f->bounds.y + lab1->bounds.y - above);
        int16_t right = int16_t(f->bounds.x + f->bounds.w - left);
        int16_t bottom = int16_t(f->bounds.y + fat0->bounds.y + fat0->bounds.h + below);
        GFX_FrameRect(s, &st, x, y, int16_t(right - x), int16_t(bottom - y), int32_t(kFrameColor));
    }
    for (Tag tag : {TAG("lcal"), TAG("prot"), TAG("carb"), TAG("fat0")}) {
        Control* c = CTL_Find(f, tag);
        if (!c) continue;
        int16_t textIndex = tag == TAG("lcal") && App().prefs.calorieAdjust != 0 ? 1 : 0;
        const char* text = CTL_GetItemText(c, textIndex);
        Rect r = AppWindowBounds(f, c);
        GFX_FillRect(s, &st, r.x, r.y, r.w, r.h, int32_t(kCaptionBack), 0);
        GFX_SetFontId(&st, uint32_t(c->font));
        GFX_SetForeColor(&st, 0x000000);
        GFX_SetTextFlags(&st, txtflag::transparent);
        int16_t lh = FNT_LineHeight(uint32_t(c->font));
        TXT_DrawText(s, &st, text, int16_t(std::strlen(text)), int16_t(r.x + 2), int16_t(r.y + (r.h - lh) / 2));
        GFX_SetTextFlags(&st, 0);
    }
}

// A total cut to `decimals` places, without trailing zeros; empty for -999.
void TotalText(Decimal total, int16_t decimals, char* out, int16_t size) {
    out[0] = 0;
    if (DietIsNoValue(total)) return;
    DEC_Normalize(&total, int16_t(-decimals), true);
    if (DEC_ToText(&total, out, size) != 0) return;
    // Only a text with a point is stripped, otherwise "100" would become "1". "12.0" first loses
    // its zero and then its point, giving "12".
    if (std::strchr(out, '.')) {
        size_t len = std::strlen(out);
        while (len > 0 && out[len - 1] == '0') out[--len] = 0;
        if (len > 0 && out[len - 1] == '.') out[--len] = 0;
    }
    // Tested after the stripping so that "-0.0", which has become "-0" by now, is caught too.
    if (!std::strcmp(out, "-0")) STR_Copy(out, "0");
    // The totals' fields hold five characters: a long total loses its
    // decimals, and one whose whole part does not fit shows "OVR" instead of
    // running over its unit.
    if (std::strlen(out) > kTotalWidth)
        if (char* point = std::strchr(out, '.')) *point = 0;
    // By now "1234.5" (six characters) has become "1234" and fits, while "123456" is still too
    // long and becomes "OVR".
    if (std::strlen(out) > kTotalWidth) STR_CopyN(out, "OVR", size);
}

void ShowGoals(Form* f) {
    FoodGoal goal{};
    // Starting from no value in every part leaves all four fields empty when the goals database
    // cannot be opened.
    goal.calories = -999;
    goal.protein = goal.carbs = goal.fat = DietNoValue();
    if (DietDb db{kFoodGoalsDbName, kDietModeRead}) FoodGoalRead(db.get(), &goal);
    char text[24] = "";
    if (goal.calories != -999) STR_Format(text, "%hd", goal.calories);
    SetFieldText(f, TAG("cal3"), text);
    const Decimal* values[3] = {&goal.protein, &goal.carbs, &goal.fat};
    for (int i = 0; i < 3; ++i) {
        text[0] = 0;
        if (!DietIsNoValue(*values[i]) && DEC_ToShortText(values[i], text, int16_t(sizeof text)) != 0) text[0] = 0;
        SetFieldText(f, kGoalFields[i + 1].tag, text);
    }
}

void ShowDate(Form* f) { AppShowDate(f, TAG("date"), TAG("dats"), App().logDate); }

// With `goals` the fields are refilled from the database, so text typed but not yet saved is lost;
// callers save the goals first. The list is drawn before the totals, which start at
// App().logFirst: an index belonging to another day would end the sum at its first entry.
void Redraw(Form* f, bool goals) {
    ShowDate(f);
    FoodLogState* st = FoodLogGetState();
    FoodLogDrawList(f, st, App().logDate);
    FoodLogShowTotals(f, App().logDate, App().logFirst);
    if (goals) ShowGoals(f);
}

void MoveDate(Form* f, uint32_t date) {
    // Entries are matched to the day by an exact comparison of dates, so the date must be a
    // midnight.
    App().logDate = DietMidnight(date);
    FoodLogClearSelection(FoodLogGetState());
    Redraw(f, true);
}

// Food Calorie Adjustment, offered from the totals block.
void CalorieAdjust(Form* f) {
    AppGlobals& g = App();
    Form* form = nullptr;
    if (GUI_DialogLoad(&form, TAG("fAut"), TAG("FORM")) == 0 && form) {
        GUI_Tip(kTipCalorieAdjustForm, &g.prefs.tipFlags, kTipCalorieAdjust);
        const DlgArg bindings[] = {6, TAG("lbon"), TAG("tbon"), &g.prefs.calorieAdjust, 0};
        GUI_DialogPopupForm(form, bindings);
        GUI_FormClose(&form);
    }
    if (!FoodLogSaveGoals(f)) return;
    // The caption of the calorie row depends on the setting just offered, so the frame is drawn
    // again along with the totals.
    DrawFrame(f);
    FoodLogShowTotals(f, g.logDate, g.logFirst);
}

// The calculator leaves the calorie goal and the plan's percentages in the
// preferences; they fill the goal fields.
void Calculator(Form* f) {
    // The result is the same whichever button closed the form, so the preferences are applied in
    // either case.
    FoodPlanOpen();
    const SavedPrefs& p = App().prefs;
    char texts[4][12];
    if (FoodGoalsFromPlan(p.calorieGoal, p.planAmounts, texts)) {
        // An empty text means the plan gives nothing for that goal, and the field keeps what it
        // held.
        for (int i = 0; i < 4; ++i)
            if (texts[i][0]) SetFieldText(f, kGoalFields[i].tag, texts[i]);
    }
    if (FoodLogSaveGoals(f)) Redraw(f, true);
}

int16_t Command(Form* f, Tag tag, EventArgs a, uint32_t* result) {
    AppGlobals& g = App();
    FoodLogState* st = FoodLogGetState();
    switch (tag) {
    case TAG("LEFT"):
    case TAG("RITE"):
        if (!FoodLogSaveGoals(f)) return 1;
        MoveDate(f, tag == TAG("LEFT") ? g.logDate - kSecondsPerDay : g.logDate + kSecondsPerDay);
        return 1;
    case TAG("date"):
        if (!FoodLogSaveGoals(f)) return 1;
        MoveDate(f, DietPickDate(nullptr, g.logDate));
        return 1;
    case TAG("OKAY"):
        if (!FoodLogSaveGoals(f)) return 1;
        if (result) *result = TAG("OKAY");
        return 1;
    case TAG("addd"): {
        if (!FoodLogSaveGoals(f)) return 1;
        int16_t meal = st && st->selRow >= 0 ? st->selMeal : int16_t(-1);
        FoodLogAdd(f, st, meal);
        return 1;
    }
    case TAG("info"):
        FoodLogEditSelected(f);
        return 1;
    case TAG("remm"):
        if (!FoodLogSaveGoals(f)) return 1;
        FoodRemoveSelected();
        FoodLogClearSelection(st);
        Redraw(f, true);
        return 1;
    case TAG("copy"):
        if (!FoodLogSaveGoals(f)) return 1;
        FoodLogCopyDialog();
        FoodLogClearSelection(st);
        Redraw(f, true);
        return 1;
    case TAG("dall"): {
        int32_t choice = GUI_Alert(TAG("fDal"));
        if (choice != 0 && choice != 1) return 1;
        if (!FoodLogSaveGoals(f)) return 1;
        FoodLogDeleteDays(choice);
        FoodLogClearSelection(st);
        Redraw(f, true);
        return 1;
    }
    case TAG("edtd"):
        if (!FoodLogSaveGoals(f)) return 1;
        FoodDbOpen();
        FoodLogClearSelection(st);
        Redraw(f, true);
        return 1;
    case TAG("quik"):
        if (!FoodLogSaveGoals(f)) return 1;
        FoodLogQuickList(f, st);
        Redraw(f, true);
        return 1;
    case TAG("calc"): Calculator(f); return 1;
    case TAG("Nutr"):
        if (!FoodLogSaveGoals(f)) return 1;
        NutrientsOpen();
        Redraw(f, true);
        return 1;
    case TAG("totl"): CalorieAdjust(f); return 1;
    case TAG("food"): {
        if (!st || !FoodLogSaveGoals(f)) return 1;
        int16_t x = a ? int16_t(a[3]) : -1, y = a ? int16_t(a[4]) : -1;
        if (x < 0) {
            FoodLogSelectRow(f, st);
            return 1;
        }
        st->tapPending = true;
        st->tapX = x;
        st->tapY = y;
        // The tapped list takes the keys (up, down, select) from here on.
        if (f->focus != TAG("food")) CTL_SetFocus(f, 0, TAG("food"));
        FoodLogDrawList(f, st, g.logDate);
        return 1;
    }
    default: return 0;
    }
}

int16_t Menu(Form* f, Tag item, uint32_t* result) {
    switch (item) {
    case TAG("UNDO"): CTL_Command(nullptr, ctlcmd::undo); return 1;
    case TAG("CUTT"): CTL_Command(nullptr, ctlcmd::cut); return 1;
    // Tags are case sensitive: "COPY" copies text, while "copy" falls through to Command and opens
    // the dialog for copying log entries.
    case TAG("COPY"): CTL_Command(nullptr, ctlcmd::copy); return 1;
    case TAG("PSTE"): CTL_Command(nullptr, ctlcmd::paste); return 1;
    case TAG("SLCT"): CTL_Command(nullptr, ctlcmd::selectAll); return 1;
    default: return Command(f, item, nullptr, result);
    }
}

// Resets the list to its top with every group closed and fills the goal fields. Nothing is drawn
// yet; setting firstDraw keeps drawAfter from drawing rows and Drawn from saving goals until the
// first drawing is done.
void Open(Form* f) {
    FoodLogState* st = FoodLogGetState();
    if (st) {
        for (uint8_t& e : st->expanded) e = 0;
        st->tapPending = false;
        st->tapped = false;
        st->firstDraw = true;
        st->firstRow = 0;
    }
    FoodLogClearSelection(st);
    App().logDate = DietMidnight(App().logDate);
    ShowGoals(f);
}

void Drawn(Form* f) {
    FoodLogState* st = FoodLogGetState();
    DrawFrame(f);
    ShowDate(f);
    FoodLogDrawList(f, st, App().logDate);
    // Read before the flag is cleared below. Without a state every drawing counts as the first, so
    // no goals are stored from here.
    bool first = !st || st->firstDraw;
    // A goal field that does not hold a number keeps its text until the next
    // action asks about it; a redraw stores nothing and says nothing.
    if (!first) SaveGoals(f, false);
    FoodLogShowTotals(f, App().logDate, App().logFirst);
    if (first && st) {
        st->firstDraw = false;
        GUI_Tip(kTipFoodLogForm, &App().prefs.tipFlags, kTipFoodLog);
    }
}

}  // namespace

void FoodLogDayTotals(uint32_t date, int16_t first, Decimal totals[4]) {
    AppGlobals& g = App();
    bool valued[4] = {false, false, false, false};
    for (int k = 0; k < 4; ++k) totals[k] = DietDecimal(0);
    int16_t entries = 0;
    if (DietDb log{DietHistoryDbName(kLogFood, date).c_str(), kDietModeReadWrite}) {
        if (first == kNoIndex) first = FoodLogFirstEntry(log.get(), date);
        int16_t count = DietDbCount(log.get());
        const int16_t stats[4] = {0, 1, 2, 3};
        FoodItemDbs items;
        for (int16_t i = first; i >= 0 && i < count; ++i) {
            FoodEntry e{};
            if (FoodEntryRead(log.get(), i, &e) != 0) continue;
            if (e.date != date) break;
            // Statistics the item lacks add nothing rather than -999 times
            // the servings.
            Decimal amounts[4];
            bool known[4] = {};
            if (FoodEntryNutrients(&e, stats, 4, amounts, log.get(), i, known, &items) != 0) continue;
            ++entries;
            for (int k = 0; k < 4; ++k) {
                if (!known[k]) continue;
                DEC_Op(&totals[k], DEC_OP("+="), &amounts[k]);
                valued[k] = true;
            }
        }
    }
    // A day whose foods all lack a statistic shows that total empty; foods
    // that are gone add nothing and count for nothing.
    for (int k = 0; k < 4; ++k)
        if (entries > 0 && !valued[k]) totals[k] = DietNoValue();
    if (g.prefs.calorieAdjust != 0 && !DietIsNoValue(totals[0])) {
        uint32_t day = g.prefs.calorieAdjust == 1 ? date - kSecondsPerDay : date;
        Decimal burned = DietDecimal(0);
        ActiSumStat(&burned, day, day, 0, 1);
        if (!DietIsNoValue(burned)) DEC_Op(&totals[0], DEC_OP("-="), &burned);
    }
}

void FoodLogShowTotals(Form* f, uint32_t date, int16_t first) {
    Decimal totals[4];
    FoodLogDayTotals(date, first, totals);
    if (!f) return;
    for (int k = 0; k < 4; ++k) {
        char text[24];
        // Calories are shown whole, the other three with at most one decimal.
        TotalText(totals[k], k == 0 ? 0 : 1, text, int16_t(sizeof text));
        SetFieldText(f, kTotalFields[k], text);
    }
}

namespace {

// All four fields are read before anything is written, so one bad field leaves the stored goals as
// they were. The first bad field ends the check; with `ask` it is reported and focused, without it
// the result is just false. True means the goals were stored.
bool SaveGoals(Form* f, bool ask) {
    if (!f) return false;
    FoodGoal goal{};
    goal.calories = -999;
    goal.protein = goal.carbs = goal.fat = DietNoValue();
    Decimal* values[3] = {&goal.protein, &goal.carbs, &goal.fat};
    for (int i = 0; i < 4; ++i) {
        const char* text = FieldText(f, kGoalFields[i].tag);
        int16_t r = i == 0 ? FoodCalorieGoalRead(text, &goal.calories) : FoodGoalFieldRead(text, values[i - 1]);
        if (r == 0) continue;
        if (!ask) return false;
        // -2 is a number beyond the limit, and calories have a limit of their own. Other nonzero
        // results are treated as text that is not a number.
        if (r == -2) {
            char field[32];
            STR_Format(field, "The %s goal", kGoalFields[i].caption);
            AppAlertRange(field, i == 0 ? kFoodCalorieGoalMost : kFoodGoalMost);
            CTL_SetFocus(f, 0, kGoalFields[i].tag);
            CTL_SetFocus(f, 1, kGoalFields[i].tag);
            return false;
        }
        // Keep the screen on the field until it holds a number or nothing.
        char shown[16];
        STR_CopyN(shown, text, int16_t(sizeof shown));
        const StrArg args[] = {kGoalFields[i].caption, shown};
        GUI_AlertArgsV(TAG("fNum"), args);
        CTL_SetFocus(f, 0, kGoalFields[i].tag);
        CTL_SetFocus(f, 1, kGoalFields[i].tag);
        return false;
    }
    DietDb db(kFoodGoalsDbName, kDietModeReadWrite);
    int16_t status = db ? FoodGoalWrite(db.get(), &goal) : int16_t(-1);
    // Closed before the alert, so the database is not held open while the user reads it.
    db.close();
    if (status != 0) {
        // The screen stays, so that the goals can be saved again.
        if (ask) AppAlertNotSaved(status, "food goals", kFoodGoalsDbName, false);
        return false;
    }
    return true;
}

}  // namespace

bool FoodLogSaveGoals(Form* f) { return SaveGoals(f, true); }

// Does not save the goals itself: the caller must have done so, since the redraw replaces the
// typed ones.
void FoodLogAdd(Form* f, FoodLogState* st, int16_t meal) {
    FoodAddOpen(meal);
    FoodLogClearSelection(st);
    Redraw(f, true);
}

void FoodLogEditSelected(Form* f) {
    AppGlobals& g = App();
    bool ok = false;
    if (g.logSelected != kNoIndex) {
        DietDb log(DietHistoryDbName(kLogFood, App().logDate).c_str(), kDietModeRead);
        ok = log && FoodEntryRead(log.get(), g.logSelected, &g.editFoodEntry) == 0;
    }
    if (!ok) {
        GUI_Alert(TAG("fEdt"));
        return;
    }
    if (!FoodLogSaveGoals(f)) return;
    FoodQuantityOpen(true, 0, 0);
    Redraw(f, true);
}

int16_t FoodLogHandler(Tag, Form* f, intptr_t, uint32_t* result, int16_t event, EventArgs a) {
    FoodLogState* st = FoodLogGetState();
    switch (event) {
    case formevt::open: Open(f); return 0;
    case formevt::drawn: Drawn(f); return 0;
    case formevt::drawAfter:
        // The framework redrew the list area (a focus change): draw the rows again.
        if (a && Tag(a[0]) == TAG("food") && st && !st->firstDraw) FoodLogDrawList(f, st, App().logDate);
        return 0;
    case formevt::select: return Command(f, Tag(a[0]), a, result);
    case formevt::menu: return Menu(f, Tag(a[0]), result);
    case formevt::focusMove:
    case formevt::focusNone: {
        if (!a || Tag(a[1]) != TAG("food")) return 0;
        uint32_t key = uint32_t(a[0]);
        if (key == TAG("MVDN") || key == TAG("SCDN")) return FoodLogListKey(f, st, 1) ? 1 : 0;
        if (key == TAG("MVUP") || key == TAG("SCUP")) return FoodLogListKey(f, st, -1) ? 1 : 0;
        if (key == TAG("HOME") || key == TAG("END ")) return FoodLogEdgeKey(f, st, key == TAG("END ")) ? 1 : 0;
        return 0;
    }
    case formevt::wheel:
        return a && Tag(a[0]) == TAG("food") && FoodLogScroll(f, st, int(a[2]) * GUI_WheelRows) ? 1 : 0;
    case formevt::doubleTap:
        // The first click chose the row: an entry opens, an empty meal adds
        // to it; a meal's header was opened or closed by the first click.
        if (!a || Tag(a[0]) != TAG("food") || !st) return 0;
        if (st->selRow >= 0 && st->selWhat != kRowHeader) FoodLogSelectRow(f, st);
        return 1;
    case formevt::key:
        // Delete on the selected entry of the list removes it, after the
        // confirmation the Rem button asks for; in the goal field that has
        // the focus it edits the text.
        if (a && uint32_t(a[0]) == 127 && !(f->focusField && f->focus == f->focusField) && st && st->selRow >= 0 &&
            st->selWhat >= 0) {
            // A "no" leaves the entry selected.
            if (!FoodLogSaveGoals(f) || !FoodRemoveSelected()) return 1;
            FoodLogClearSelection(st);
            Redraw(f, true);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

// Opens on the day already in App().logDate. The handler gets its state from App() and
// FoodLogGetState, so no user data is passed.
void FoodLogOpen() { GUI_FormDo(kFoodLogFormId, {{formparam::handler, FoodLogHandler}, {formparam::tick, 100}}); }
