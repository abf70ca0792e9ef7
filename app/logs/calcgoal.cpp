// The calorie goal calculators: "Goal Calculator" (fPln) keeps the daily
// calorie goal and the diet plan; "&Recommend..." estimates the daily need
// with the Harris Benedict formula (fGol) and offers it with two reduced
// values for losing weight (fCal).
#include "app/logs/calcgoal.h"

#include <algorithm>
#include <cstring>

#include "app/core/datepick.h"
#include "app/core/globals.h"
#include "app/core/listdraw.h"
#include "app/main/mainscreen.h"
#include "app/records/decimal_use.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/dates.h"
#include "vrax/support/strings.h"

namespace {

constexpr uint32_t kTipGoalCalcForm = 178;  // tFCl
constexpr uint32_t kTipGoalCalc = 0x0200;
// Works out as 365.24 * 86400 = 31556736, so FoodAgeYears needs no calendar arithmetic.
constexpr uint32_t kSecondsPerYear = 31556736;  // 365.24 days

// Activity level multipliers in hundredths.
constexpr int16_t kActivityMultiplier[5] = {115, 130, 140, 160, 180};

// The shares are percentages: those of norm, zone and lcrb each add up to 100. -999 marks a share
// the plan does not set. The tag has two uses, as the stored plan code and as the tag of the
// plan's control in fPln.
struct Plan {
    Tag tag;
    int16_t shares[3];  // protein, carbohydrates, fat
};
constexpr Plan kPlans[5] = {
    {TAG("norm"), {40, 40, 20}},
    {TAG("zone"), {30, 40, 30}},
    {TAG("keto"), {-999, -999, 75}},
    {TAG("lcrb"), {57, 8, 35}},
    {TAG("lcal"), {-999, -999, -999}},
};

const char* FieldText(Form* f, Tag tag) { return CTL_GetItemText(CTL_Find(f, tag), 0); }

// A missing control is skipped without an error, and the new text is drawn at once, so callers
// need no redraw of their own.
void SetFieldText(Form* f, Tag tag, const char* text) {
    Control* c = CTL_Find(f, tag);
    if (!c) return;
    CTL_SetText(c, 0, text);
    CTL_Draw(c);
}

void SetNumber(Form* f, Tag tag, int32_t n) {
    char text[16];
    STR_Format(text, "%ld", n);
    SetFieldText(f, tag, text);
}

// An empty string counts as blank too; ReadWhole relies on that to accept an empty field as 0.
bool IsBlank(const char* s) {
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t') return false;
    return true;
}

// A whole number typed into a field: its leading number, 0 when blank.
// False (and an alert naming the field) when the field holds text that does
// not start with a number, so that what was typed is not taken as 0.
bool ReadWhole(Form* f, Tag tag, const char* caption, int32_t* out) {
    const char* text = FieldText(f, tag);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // One sign may precede the digits: "-5" and "12abc" pass the test below, while "abc" and a
    // lone "-" are refused.
    if (*p == '+' || *p == '-') ++p;
    if (!IsBlank(text) && !(*p >= '0' && *p <= '9')) {
        GUI_AlertArgs(TAG("gNum"), 0, caption);
        if (Control* c = CTL_Find(f, tag)) CTL_SetFocus(f, 1, c->tag);
        return false;
    }
    *out = STR_ToLong(text);
    return true;
}

// Saturates instead of wrapping, since the preferences keep these values in 16 bits: 40000 is
// stored as 32767.
int16_t ToInt16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// ---- fCal ----

// Runs the objectives form for the need; true with the chosen goal.
bool ChooseObjective(int32_t need, int16_t* goal) {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, TAG("fCal"), TAG("FORM")) != 0 || !f) return false;
    SetNumber(f, TAG("cals"), need);
    SetNumber(f, TAG("gol1"), FoodSlowLossGoal(need));
    SetNumber(f, TAG("gol2"), FoodQuickLossGoal(need));
    uint32_t result = GUI_DialogRun(f, nullptr, 0, -1, 0);
    // Each closing button maps to the field whose value it accepts. Other results give 0, which
    // counts as not chosen and leaves *goal untouched.
    Tag field = result == TAG("mntn") ? TAG("cals") : result == TAG("slow") ? TAG("gol1")
              : result == TAG("fast") ? TAG("gol2") : 0;
    bool chosen = field != 0;
    // Takes the number from the field's text, so this has to happen before the form is closed.
    if (chosen) *goal = ToInt16(STR_ToLong(FieldText(f, field)));
    GUI_FormClose(&f);
    return chosen;
}

// ---- fGol ----

void ShowChoice(Form* f, Tag trigger, Tag listTag, int16_t index) {
    Control* list = CTL_Find(f, listTag);
    Control* trig = CTL_Find(f, trigger);
    if (!list || !trig) return;
    // An index outside the list, such as a stored activity level with no row, falls back to the
    // first row.
    if (index < 0 || index >= CTL_GetCount(list)) index = 0;
    CTL_SetValue(list, index);
    CTL_SetText(trig, 0, CTL_GetItemText(list, index));
    CTL_Draw(trig);
}

// Finds the row by comparing the trigger's text with the list's texts, the reverse of ShowChoice.
// The first match wins, and row 0 stands in when nothing matches.
int16_t ChoiceIndex(Form* f, Tag trigger, Tag listTag) {
    Control* list = CTL_Find(f, listTag);
    const char* shown = FieldText(f, trigger);
    for (int16_t i = 0; list && i < CTL_GetCount(list); ++i)
        if (!std::strcmp(CTL_GetItemText(list, i), shown)) return i;
    return 0;
}

void BmrShow(Form* f) {
    SavedPrefs& p = App().prefs;
    AppShowDate(f, TAG("bday"), TAG("dats"), p.birthDate);
    ShowChoice(f, TAG("sex0"), TAG("sexl"), p.gender ? 1 : 0);
    char text[24] = "";
    // A weight that was never entered leaves the field empty instead of showing a placeholder
    // number.
    if (!DietIsNoValue(p.bodyWeight)) DEC_ToShortText(&p.bodyWeight, text, int16_t(sizeof text));
    SetFieldText(f, TAG("wate"), text);
    if (p.heightUnit) {
        SetNumber(f, TAG("feet"), p.height);
    } else {
        // Without the centimetre unit the height is kept in inches and split here: 70 shows as 5
        // and 10. BmrStore joins them again as 12 * 5 + 10.
        SetNumber(f, TAG("feet"), p.height / 12);
        SetNumber(f, TAG("inch"), p.height % 12);
    }
    ShowChoice(f, TAG("actv"), TAG("actl"), p.activityLevel);
}

// Reads the form into the preferences; false (nothing stored) when a field
// does not hold a number.
bool BmrStore(Form* f) {
    // All fields that can be refused are read into locals first. Keep the assignments to p after
    // the last check, or a refused field would leave the preferences half updated.
    SavedPrefs& p = App().prefs;
    int32_t feet = 0, inch = 0;
    if (!ReadWhole(f, TAG("feet"), "Height", &feet)) return false;
    if (!p.heightUnit && !ReadWhole(f, TAG("inch"), "Height (in)", &inch)) return false;
    Decimal weight = p.bodyWeight;
    if (DietReadField(FieldText(f, TAG("wate")), &weight) == -1) {
        GUI_AlertArgs(TAG("gNum"), 0, "Weight");
        CTL_SetFocus(f, 1, TAG("wate"));
        return false;
    }
    p.height = ToInt16(p.heightUnit ? feet : 12 * feet + inch);
    p.gender = uint8_t(ChoiceIndex(f, TAG("sex0"), TAG("sexl")));
    p.bodyWeight = weight;
    p.activityLevel = ChoiceIndex(f, TAG("actv"), TAG("actl"));
    return true;
}

int16_t FoodBmrHandler(Tag, Form* f, intptr_t, uint32_t* result, int16_t event, EventArgs a) {
    SavedPrefs& p = App().prefs;
    switch (event) {
    case formevt::open: BmrShow(f); return 0;
    case formevt::select:
        switch (Tag(a[0])) {
        case TAG("bday"):
            // The birth date goes into the preferences as soon as it is picked, so BmrStore does
            // not read it from the form.
            p.birthDate = DietPickDate("Birth Date", p.birthDate);
            AppShowDate(f, TAG("bday"), TAG("dats"), p.birthDate);
            return 1;
        case TAG("calc"): {
            // On a refused field the event still counts as handled, but *result stays unset and no
            // estimate is made.
            if (!BmrStore(f)) return 1;
            // Built from the preferences BmrStore has just written, so the estimate uses what the
            // form shows now.
            FoodBmrInputs in{p.gender, p.bodyWeight, p.height, p.birthDate, TIM_Now(), p.activityLevel,
                             p.weightUnit != 0, p.heightUnit != 0};
            int16_t goal = 0;
            // The goal changes only when an objective was chosen; *result is set either way.
            if (ChooseObjective(FoodDailyNeed(in), &goal)) p.calorieGoal = goal;
            *result = TAG("calc");
            return 1;
        }
        default: return 0;
        }
    default: return 0;
    }
}

// ---- fPln ----

void ShowCalories(Form* f) {
    int16_t c = App().prefs.calorieGoal;
    if (c == -999) SetFieldText(f, TAG("cals"), "");
    else SetNumber(f, TAG("cals"), c);
}

// Frame lines around the plan rows.
void FramePlans(Form* f) {
    Control* first = CTL_Find(f, TAG("norm"));
    Control* last = CTL_Find(f, TAG("plnb"));
    if (!first || !last) return;
    AppDrawSurface surface(f);
    Surface* s = surface.get();
    if (!s) return;
    DrawState st;
    GFX_DrawStateInit(&st);
    // Clear of the rings a control's redraw erases around it, at every scale.
    const int16_t gap = GFX_DisplayPixels(3);
    // Control bounds are relative to the form, so its origin is added to the position but cancels
    // out of the size. With a gap of 3, a row 200 wide gets a frame 206 wide that starts 3 to its
    // left.
    int16_t x = int16_t(f->bounds.x + first->bounds.x - gap);
    int16_t y = int16_t(f->bounds.y + first->bounds.y - gap);
    int16_t w = int16_t(last->bounds.x + last->bounds.w - first->bounds.x + 2 * gap);
    int16_t h = int16_t(last->bounds.y + last->bounds.h - first->bounds.y + 2 * gap);
    GFX_FrameRect(s, &st, x, y, w, h, int32_t(f->colors[fcFrame]));
}

void PlanOpen(Form* f) {
    ShowCalories(f);
    Tag chosen = App().prefs.foodPlan;
    bool known = false;
    for (const Plan& plan : kPlans) known |= plan.tag == chosen;
    // A stored tag that is not in kPlans selects norm, so the form opens with a plan marked.
    if (!known) chosen = TAG("norm");
    if (Control* c = CTL_Find(f, chosen)) CTL_SetValue(c, 1);
}

bool PlanInsert(Form* f) {
    SavedPrefs& p = App().prefs;
    int32_t calories = 0;
    if (!ReadWhole(f, TAG("cals"), "Calories", &calories)) return false;
    p.calorieGoal = ToInt16(calories);
    // Clears the previous plan's shares first; if no plan control is on, they stay -999 while
    // foodPlan keeps its old value.
    for (int16_t& share : p.planAmounts) share = -999;
    for (const Plan& plan : kPlans) {
        Control* c = CTL_Find(f, plan.tag);
        // If several controls were on, the last one in kPlans order would win.
        if (!c || !CTL_GetValue(c)) continue;
        std::copy(std::begin(plan.shares), std::end(plan.shares), p.planAmounts);
        p.foodPlan = plan.tag;
    }
    return true;
}

int16_t FoodPlanHandler(Tag, Form* f, intptr_t, uint32_t* result, int16_t event, EventArgs a) {
    switch (event) {
    case formevt::open:
        PlanOpen(f);
        // The tip may have drawn the form already, before this handler was set.
        if (f->loaded && !f->drawPending) FramePlans(f);
        return 0;
    case formevt::drawn: FramePlans(f); return 0;
    case formevt::drawAfter:
        // The frame's last corner lies beside the last plan row.
        if (Tag(a[0]) == TAG("plnb")) FramePlans(f);
        return 0;
    case formevt::select:
        switch (Tag(a[0])) {
        case TAG("calc"):
            FoodBmrOpen();
            // FoodBmrOpen hands the new goal back through the preferences, so the field is filled
            // from there again.
            ShowCalories(f);
            return 1;
        case TAG("OKAY"):
            if (!PlanInsert(f)) return 1;
            *result = TAG("OKAY");
            return 1;
        default: return 0;
        }
    default: return 0;
    }
}

}  // namespace

// Counts completed years, because the division truncates: 946702080 seconds give 30, one second
// less gives 29.
int32_t FoodAgeYears(uint32_t birthDate, uint32_t now) { return int32_t((now - birthDate) / kSecondsPerYear); }

// Returns hundredths of a calorie per day. The formula works in pounds and inches, so metric
// inputs are converted first: 80 kg becomes 176 and 178 cm becomes 70.
int32_t FoodBasalRate100(const FoodBmrInputs& in) {
    // 64-bit intermediates: absurd inputs must not overflow; every division
    // still truncates toward zero as the formula's 32-bit arithmetic does.
    int64_t wp = DEC_ToLongRounded(&in.bodyWeight);
    if (in.kilograms) wp = wp * 220462 / 100000;
    int64_t hi = in.height;
    if (in.centimetres) hi = hi * 100 / 254;
    int64_t age = FoodAgeYears(in.birthDate, in.now);
    // A nonzero gender takes the men's formula. For 176 lb, 70 in and 30 years: 109600 + 88900 -
    // 20400 + 6600 = 184700, or 1847 calories.
    int64_t b = in.gender ? wp * 13700 / 22 + 1270 * hi - 680 * age + 6600
                          : wp * 9600 / 22 + hi * 4572 / 10 - 470 * age + 65500;
    return int32_t(std::clamp<int64_t>(b, INT32_MIN, INT32_MAX));
}

int32_t FoodDailyNeed(const FoodBmrInputs& in) {
    // A level outside the table counts as the lowest one, which keeps the index within
    // kActivityMultiplier.
    int16_t level = in.activityLevel >= 0 && in.activityLevel < 5 ? in.activityLevel : int16_t(0);
    // Rate and multiplier are both in hundredths, hence the 10000: 184700 * 115 / 10000 gives
    // 2124.
    return int32_t(int64_t(FoodBasalRate100(in)) * kActivityMultiplier[level] / 10000);
}

// The reductions are 15 and 20 percent, each truncated before it is subtracted: a need of 2124
// gives 2124 - 318 = 1806 here and 2124 - 424 = 1700 below.
int32_t FoodSlowLossGoal(int32_t need) { return int32_t(need - int64_t(15) * need / 100); }
int32_t FoodQuickLossGoal(int32_t need) { return int32_t(need - int64_t(2) * need / 10); }

// For an unknown tag it returns false and leaves shares as it was. On success a share can still be
// -999, as the first two of keto are.
bool FoodPlanShares(Tag plan, int16_t shares[3]) {
    for (const Plan& p : kPlans)
        if (p.tag == plan) {
            std::copy(std::begin(p.shares), std::end(p.shares), shares);
            return true;
        }
    return false;
}

int16_t FoodPlanOpen() {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, TAG("fPln"), TAG("FORM")) != 0 || !f) return 0;
    GUI_Tip(kTipGoalCalcForm, &App().prefs.tipFlags, kTipGoalCalc);
    GUI_DialogRun(f, FoodPlanHandler, 0, -1, 0);
    GUI_FormClose(&f);
    return 0;
}

// Returns -1 only when the form cannot be loaded. 0 does not mean that a goal was chosen.
int16_t FoodBmrOpen() {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, TAG("fGol"), TAG("FORM")) != 0 || !f) return -1;
    const SavedPrefs& p = App().prefs;
    if (Control* c = CTL_Find(f, TAG("uWei"))) CTL_SetText(c, 0, p.weightUnit ? "Kg" : "lbs");
    if (Control* c = CTL_Find(f, TAG("uHei"))) CTL_SetText(c, 0, p.heightUnit ? "cm" : "ft");
    if (!p.heightUnit) {
        if (Control* c = CTL_Find(f, TAG("inch"))) CTL_Show(c, false);
        if (Control* c = CTL_Find(f, TAG("uHe2"))) CTL_Show(c, false);
    }
    GUI_DialogRun(f, FoodBmrHandler, 0, -1, 0);
    GUI_FormClose(&f);
    return 0;
}
