// The Nutrients form's handler: the period and the day, the rows drawn into
// the hot spot `list` (amount, target, per cent, a bar coloured by how the
// amount stands, what is unknown), and the details dialog nuDt with the top
// contributors and the personal target.
#include "app/nutrients/nutrientsform.h"

#include <algorithm>
#include <cstring>

#include "app/core/appstrings.h"
#include "app/core/datepick.h"
#include "app/core/globals.h"
#include "app/core/listdraw.h"
#include "app/main/mainscreen.h"
#include "app/records/dbset.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/modules.h"
#include "vrax/support/strings.h"
#include "vrax/text/text.h"

namespace {

constexpr uint32_t kFormId = 2800;
constexpr uint32_t kDetailsFormId = 2801;
constexpr uint16_t kNutrientsModuleId = 0x0168;   // the form's working state
constexpr uint32_t kListBack = 0xFFFFFF;
constexpr uint32_t kListText = 0x000000;
constexpr uint32_t kHeaderBack = 0x006666;
constexpr uint32_t kHeaderText = 0xFFFFFF;
constexpr uint32_t kSelectBack = 0xCCFF99;
constexpr uint32_t kBarBack = 0xE4E4E4;
constexpr uint32_t kBarFrame = 0x808080;
constexpr uint32_t kBarBelow = 0xE0A030;   // below the target: amber
constexpr uint32_t kBarMet = 0x2E9A3E;     // met: green
constexpr uint32_t kBarAbove = 0xC8302C;   // above the upper level (or a goal): red
constexpr uint32_t kRowFont = 129;
constexpr uint32_t kHeaderFont = 1;
constexpr double kBarScale = 150;   // a full bar is 150 per cent; the target mark stands at 100
constexpr int kMostContributors = 8;

// ShowStage indexes this with the stored life stage, so the order must be that of the life stage
// constants.
const char* const kStageNames[3] = {"Not pregnant", "Pregnant", "Lactating"};
// The index is the period's number: ShowPeriod compares it with Period(), so this order must
// follow the kNutrientPeriod constants.
const Tag kPeriodTags[3] = {TAG("per1"), TAG("per7"), TAG("pr30")};

// Writes the number through NutrientAmountText and adds the unit after a space; with a null or
// empty unit the number stands alone.
std::string Amount(double v, const char* unit) {
    char t[40];
    NutrientAmountText(v, t, int16_t(sizeof t));
    std::string s = t;
    if (unit && *unit) {
        s += ' ';
        s += unit;
    }
    return s;
}

// A stored period above kNutrientPeriodMonth is read as 0, the single day, so callers get one of
// the three known periods whatever the preferences hold.
uint8_t Period() { return App().prefs.nutrientPeriod <= kNutrientPeriodMonth ? App().prefs.nutrientPeriod : 0; }

// Compares first and sets the text only when it differs, so a redraw with the same words leaves
// the control alone. A control that is not found is passed over; the text must not be null,
// because strcmp reads it.
void SetText(Form* f, Tag tag, const char* text) {
    Control* c = CTL_Find(f, tag);
    if (c && std::strcmp(CTL_GetItemText(c, 0), text) != 0) CTL_SetText(c, 0, text);
}

// Sources without a word give an empty string, which the note builder in BuildShown drops.
const char* SourceWord(NutrientSource s) {
    switch (s) {
    case NutrientSource::rda: return "RDA";
    case NutrientSource::ai: return "AI";
    case NutrientSource::fiberFromCalories: return "AI from calorie goal";
    case NutrientSource::foodGoal: return "food log goal";
    case NutrientSource::personal: return "your target";
    default: return "";
    }
}

// The total handed on is known plus unknown: with 5 known and 2 unknown the text is made from 2
// and 7.
std::string UnknownNote(const NutrientRow& r) {
    if (r.unknown == 0) return "";
    return NutrientUnknownText(r.unknown, r.known + r.unknown);
}

// Turns the figures in st->rows and st->setting into finished text, one entry for each statistic.
// It must run after both are filled, as Compute does; drawing then formats no numbers.
void BuildShown(NutrientsFormState* st) {
    AppGlobals& g = App();
    st->shown.clear();
    // The first statistic with an empty name ends the list, so a gap in the names would also cut
    // off the statistics after it.
    for (int16_t s = 0; s < kNutrientSumStats && g.nutrients[s].name[0]; ++s) {
        const NutrientRow& r = st->rows[s];
        const NutrientTargetInfo& info = st->setting.info[s];
        const char* unit = NutrientShownUnit(s);
        NutrientsShownRow row;
        row.stat = s;
        row.status = r.status;
        row.name = g.nutrients[s].name;
        if (NutrientApproximate(s)) row.name += " (approx.)";
        // Three cases are kept apart: nothing was eaten ("-"), something was eaten but its content
        // is unknown ("unknown"), or there is an amount to print.
        if (r.status == NutrientStatus::noEntries) row.amount = "-";
        else if (r.status == NutrientStatus::unknown) row.amount = "unknown";
        else row.amount = Amount(r.amount, unit);
        if (info.target >= 0) row.target = Amount(info.target, unit);
        // A negative per cent means there is none, and the cell stays empty. Otherwise adding 0.5
        // before the cut to a whole number rounds it: 66.6 becomes 67.1 and prints as 67%.
        if (r.percent >= 0) {
            char t[16];
            STR_Format(t, "%ld%%", long(r.percent + 0.5));
            row.percent = t;
        }
        std::string note = UnknownNote(r);
        // Joins the parts of the note with "; " and skips empty ones, so the text neither starts
        // with a separator nor doubles it.
        auto add = [&note](const std::string& part) {
            if (part.empty()) return;
            if (!note.empty()) note += "; ";
            note += part;
        };
        // The status alone does not tell which limit was passed. The upper level is named only if
        // there is one and the amount exceeds it; in the other case it was a goal that was
        // exceeded.
        if (r.status == NutrientStatus::above) {
            if (info.upper >= 0 && r.amount > info.upper) add("above UL " + Amount(info.upper, unit));
            else add("over goal");
        }
        // Only these three sources are named in the note; a target from another source, such as an
        // RDA or a food log goal, is shown without a word about its origin.
        if (info.source == NutrientSource::personal || info.source == NutrientSource::ai ||
            info.source == NutrientSource::fiberFromCalories)
            add(SourceWord(info.source));
        row.note = note;
        st->shown.push_back(row);
    }
    // The selection is an index, so it is dropped when the rebuilt list has become too short for
    // it.
    if (st->selRow >= int16_t(st->shown.size())) st->selRow = -1;
}

// Fills the state in a fixed order: the sums and the setting first, then the rows made from both,
// then the text made from the rows. Everything that draws or opens details reads these results, so
// a change of day, period, stage or target must come through here.
void Compute(NutrientsFormState* st) {
    int32_t days = NutrientPeriodDays(Period());
    // The day shown counts as one of the days: for a week, 7 - 1 = 6 days are taken off, and for a
    // single day from equals st->day.
    uint32_t from = st->day - uint32_t(days - 1) * kSecondsPerDay;
    // The subtraction is unsigned, so passing below zero wraps to a huge number; that is how from
    // can come out later than st->day.
    if (from > st->day) from = 0;   // before the first day there is
    NutrientsSum(from, st->day, &st->sums);
    NutrientSettingFor(st->day, &st->setting);
    NutrientRowsBuild(st->sums, st->setting, st->rows);
    BuildShown(st);
}

void ShowNotes(Form* f, NutrientsFormState* st) {
    const NutrientSums& s = st->sums;
    const NutrientSetting& set = st->setting;
    char note[200] = "";
    int32_t days = NutrientPeriodDays(Period());
    // The order of the tests matters: a log that failed to read is reported first, so that it is
    // not taken for a day or period without entries.
    if (!s.logRead) STR_Format(note, "%s", "The food log cannot be read: no entries are counted.");
    else if (days == 1 && s.entries == 0) STR_Format(note, "%s", "No food entries on this day.");
    else if (days == 1) STR_Format(note, "%s", AppCountText(s.entries, "food entry", "food entries").c_str());
    else if (s.entries == 0) STR_Format(note, "No food entries in the last %ld days.", days);
    else
        STR_Format(note, "Average of the %s among the last %ld (days without entries are left out).",
                   AppCountText(s.daysWithEntries, "day with entries", "days with entries").c_str(), days);
    std::string text = note;
    // Appended to whichever note was chosen above, because left-out entries make the sums
    // incomplete in each of those cases.
    if (s.missingFoods > 0)
        text += "  " + AppCountText(s.missingFoods, "entry", "entries") + " of foods no longer in any database left out.";
    SetText(f, TAG("note"), text.c_str());
    const char* second = "Vitamin A is approximate: the foods give IU, each counted as 0.12 mcg RAE.";
    // One line holds one message, so the tests run from the gravest down: without a plausible
    // birth date no group can be chosen, whatever the table says. The vitamin A remark stays only
    // when none of them applies.
    if (!set.birthPlausible)
        second = "No reference intakes: the birth date is in the future or over 120 years ago.";
    else if (!set.tableLoaded)
        second = "The table of reference intakes cannot be read: no reference intakes.";
    else if (set.person.sex == 1 && set.person.lifeStage != kLifeStageNone)
        second = "Pregnancy and lactation apply to women only: the references are a man's.";
    SetText(f, TAG("nte2"), second);

    char person[160];
    if (!set.birthPlausible) STR_Format(person, "%s", "References for: unknown (check the birth date)");
    else {
        // Whole years only: 227 months give 18, not 19.
        int32_t years = set.person.ageMonths / 12;
        STR_Format(person, "References for: %s (age %ld)", NutrientGroupName(set.group), years);
    }
    SetText(f, TAG("prsn"), person);
}

// Geometry of the list: a header row, then the rows.
struct Geometry {
    // Two coordinate systems meet in this struct: area, col and right serve drawing in the window,
    // while up and down are compared with taps, which arrive in form coordinates. Mixing them
    // shifts things by the form's position.
    Rect area;   // window coordinates
    int16_t rowH;
    int16_t headH;
    int16_t rows;   // rows that fit below the header
    Rect up, down;  // scroll arrows, form coordinates
    int16_t col[6]; // left edges of name, amount, target, per cent, bar, note (window x)
    int16_t right;
};

// Pixel offsets are the design's (at 100 %) at the display scale.
int16_t Px(int n) { return GFX_DisplayPixels(n); }
int16_t RowHeight() { return int16_t(FNT_LineHeight(kRowFont) + Px(2)); }
int16_t HeaderHeight() { return int16_t(FNT_LineHeight(kHeaderFont) + Px(2)); }

// Computed afresh for each draw, tap and point query, so a resized window or another display scale
// needs no cached layout to be updated. The list must not be null.
Geometry GeometryOf(Form* f, Control* list) {
    Geometry g{};
    g.area = AppWindowBounds(f, list);
    g.rowH = RowHeight();
    g.headH = HeaderHeight();
    const int16_t lw = GFX_LineWeight();
    // Takes the two frame lines, the gap and the header off the height. With a height of 200, a
    // line of 1, a gap of 2, a header of 14 and rows of 13, 182 pixels remain and 14 rows fit. The
    // minimum of 1 covers a list too low for any row.
    g.rows = int16_t(std::max(1, (list->bounds.h - 2 * lw - Px(2) - g.headH) / g.rowH));
    int16_t aw = AppListArrowWidth();
    // The up arrow stands beside the first row, just under the header; the down arrow stands at
    // the bottom edge. Both are one row high.
    g.up = Rect{int16_t(list->bounds.x + list->bounds.w - aw - lw), int16_t(list->bounds.y + lw + Px(1) + g.headH), aw,
                g.rowH};
    g.down = Rect{g.up.x, int16_t(list->bounds.y + list->bounds.h - g.rowH - lw), aw, g.rowH};
    // Keeps the arrows' strip free, so that the selection and the notes end before it.
    g.right = int16_t(g.area.x + g.area.w - aw - Px(4));
    int16_t w = int16_t(g.right - g.area.x - Px(4));
    const int shares[6] = {0, 21, 32, 43, 49, 66};   // per cent of the width
    // With a width of 400 the amount column begins 84 pixels after the name column, since its
    // share is 21 per cent.
    for (int i = 0; i < 6; ++i) g.col[i] = int16_t(g.area.x + Px(4) + w * shares[i] / 100);
    return g;
}

// The left and top edges belong to the rectangle, the right and bottom ones do not, so adjoining
// rectangles do not both claim a point.
bool Inside(const Rect& r, int16_t x, int16_t y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

void DrawText(Surface* s, DrawState* ds, uint32_t font, const std::string& text, int16_t x, int16_t y, int16_t width,
              uint32_t fore, bool right = false) {
    // A width of zero or less must stop here: the cast to uint16_t below would turn -5 into 65531
    // and let the text run on.
    if (text.empty() || width <= 0) return;
    GFX_SetFontId(ds, font);
    GFX_SetForeColor(ds, fore);
    int16_t len = int16_t(text.size());
    if (right) {
        int16_t tw = TXT_GetWidth(ds, text.c_str(), len);
        // Text moves to the right edge only when it fits: 42 pixels in a width of 60 start 18
        // further on. Wider text keeps its left start, so the ellipsis cuts its end.
        if (tw < width) x = int16_t(x + width - tw);
    }
    GFX_SetTextWidth(ds, uint16_t(width));
    GFX_SetTextFlags(ds, txtflag::transparent | txtflag::ellipsis);
    TXT_DrawText(s, ds, text.c_str(), len, x, y);
    // The draw state is shared by the whole list, so flags and width go back to zero for the next
    // text.
    GFX_SetTextFlags(ds, 0);
    GFX_SetTextWidth(ds, 0);
}

// Every status other than met and above gets the amber of an amount below its target.
uint32_t BarColor(NutrientStatus s) {
    switch (s) {
    case NutrientStatus::met: return kBarMet;
    case NutrientStatus::above: return kBarAbove;
    default: return kBarBelow;
    }
}

void DrawBar(Surface* s, DrawState* ds, const NutrientRow& r, int16_t x, int16_t y, int16_t w, int16_t h) {
    const int16_t lw = GFX_LineWeight();   // the frame's width
    // Too small a space would leave no room inside the frame, so nothing is drawn.
    if (w < 8 * lw || h < 4 * lw) return;
    if (r.percent < 0 && r.status != NutrientStatus::above) return;   // nothing to measure against
    GFX_FillRect(s, ds, x, y, w, h, int32_t(kBarBack), 0);
    GFX_FrameRect(s, ds, x, y, w, h, int32_t(kBarFrame));
    const int16_t ix = int16_t(x + lw), iy = int16_t(y + lw), iw = int16_t(w - 2 * lw), ih = int16_t(h - 2 * lw);
    if (r.percent >= 0) {
        // The per cent is capped at the scale's end: with 90 pixels inside the frame, 75 per cent
        // fills 45, and both 150 and 200 per cent fill all 90.
        double share = std::min(r.percent, kBarScale) / kBarScale;
        int16_t fill = int16_t(iw * share);
        if (fill > 0) GFX_FillRect(s, ds, ix, iy, fill, ih, int32_t(BarColor(r.status)), 0);
    } else if (r.status == NutrientStatus::above && r.amount > 0) {
        // An amount can be above its upper level without having a target. There is no per cent
        // then, so the whole bar is filled in red.
        GFX_FillRect(s, ds, ix, iy, iw, ih, int32_t(kBarAbove), 0);
    }
    // The target's mark, a line weight wide, centred on its place.
    int16_t mark = int16_t(ix + iw * (100.0 / kBarScale) - (lw - 1) / 2);
    // With 90 pixels inside and a line weight of 1 the mark lies 60 pixels in, at 100 of 150. It
    // is drawn after the fill, which would cover it, and reaches one line weight beyond the frame
    // at both ends.
    GFX_DrawLine(s, ds, mark, int16_t(y - lw), mark, int16_t(y + h + lw - 1), int32_t(kListText));
}

// Draws the rows; a pending tap on an arrow scrolls, on a row selects it
// (and returns true so that the caller opens its details).
bool DrawList(Form* f, NutrientsFormState* st) {
    Control* list = f ? CTL_Find(f, TAG("list")) : nullptr;
    if (!list || !st) return false;
    Geometry geo = GeometryOf(f, list);
    int16_t total = int16_t(st->shown.size());
    // The highest first row that still fills the list: 30 rows with room for 14 give 16. The clamp
    // below pulls firstRow back when the rows have become fewer or the list taller.
    int16_t most = int16_t(std::max(0, total - geo.rows));
    st->firstRow = std::clamp<int16_t>(st->firstRow, 0, most);
    bool opened = false;
    if (st->tapPending) {
        // Cleared before it is acted on, so that one tap works once and the next redraw does not
        // repeat it.
        st->tapPending = false;
        // An arrow takes a tap only while there is something to scroll to. Otherwise the tap falls
        // through to the row beside the arrow's place.
        if (st->firstRow > 0 && Inside(geo.up, st->tapX, st->tapY)) {
            // A page is one row less than fits, which keeps one row in view for orientation: with
            // 14 rows, 20 becomes 7.
            st->firstRow = int16_t(std::max(0, st->firstRow - (geo.rows - 1)));
        } else if (st->firstRow + geo.rows < total && Inside(geo.down, st->tapX, st->tapY)) {
            st->firstRow = int16_t(std::min<int>(st->firstRow + geo.rows - 1, most));
        } else {
            int16_t rel = int16_t(st->tapY - list->bounds.y - GFX_LineWeight() - Px(1) - geo.headH);
            // The sign is tested before the division because integer division cuts towards zero: a
            // tap 5 pixels above the rows would give -5 / 13 = 0 and hit the first one. With
            // firstRow 5, a tap 30 pixels down hits row 5 + 2 = 7.
            int16_t hit = rel >= 0 ? int16_t(st->firstRow + rel / geo.rowH) : int16_t(-1);
            // Rejects the empty space below the last entry and the strip under the last row that
            // fits.
            if (hit >= 0 && hit < total && hit < st->firstRow + geo.rows) {
                st->selRow = hit;
                opened = true;
            }
        }
    }
    // Drawing starts only after the tap has been worked in, so the new scroll position or
    // selection shows in this same draw.
    AppDrawSurface surface(f);
    Surface* s = surface.get();
    if (!s) return false;
    DrawState ds;
    GFX_DrawStateInit(&ds);
    const Rect& a = geo.area;
    GFX_FillRect(s, &ds, a.x, a.y, a.w, a.h, int32_t(kListBack), 0);
    GFX_FrameRect(s, &ds, a.x, a.y, a.w, a.h, int32_t(kHeaderBack));
    // Header.
    const int16_t lw = GFX_LineWeight();
    int16_t hy = int16_t(a.y + lw);
    GFX_FillRect(s, &ds, int16_t(a.x + lw), hy, int16_t(a.w - 2 * lw), geo.headH, int32_t(kHeaderBack), 0);
    int16_t ty = int16_t(hy + (geo.headH - FNT_LineHeight(kHeaderFont)) / 2);
    const char* heads[6] = {"Nutrient", "Amount", "Target", "%", "", "Notes"};
    for (int i = 0; i < 6; ++i) {
        // Each column ends a small gap before the next one begins; the last ends at geo.right,
        // clear of the arrows.
        int16_t w = int16_t((i < 5 ? geo.col[i + 1] : geo.right) - geo.col[i] - Px(4));
        DrawText(s, &ds, kHeaderFont, heads[i], geo.col[i], ty, w, kHeaderText, i >= 1 && i <= 3);
    }
    int16_t shownRows = 0;
    for (int16_t r = st->firstRow; r < total && shownRows < geo.rows; ++r, ++shownRows) {
        const NutrientsShownRow& row = st->shown[size_t(r)];
        // Two different indexes: shown goes by position in the list, rows by statistic number, so
        // the way from one to the other is row.stat.
        const NutrientRow& data = st->rows[row.stat];
        int16_t y = int16_t(a.y + lw + Px(1) + geo.headH + shownRows * geo.rowH);
        // The selection's background has to come before the texts and the bar, which are drawn
        // over it; the texts are transparent and let it show.
        if (r == st->selRow)
            GFX_FillRect(s, &ds, int16_t(a.x + lw), y, int16_t(geo.right - a.x), geo.rowH, int32_t(kSelectBack), 0);
        int16_t y0 = int16_t(y + (geo.rowH - FNT_LineHeight(kRowFont)) / 2);
        const std::string* texts[4] = {&row.name, &row.amount, &row.target, &row.percent};
        for (int i = 0; i < 4; ++i)
            DrawText(s, &ds, kRowFont, *texts[i], geo.col[i], y0, int16_t(geo.col[i + 1] - geo.col[i] - Px(4)),
                     kListText, i >= 1);
        DrawBar(s, &ds, data, geo.col[4], int16_t(y + Px(2)), int16_t(geo.col[5] - geo.col[4] - Px(6)),
                int16_t(geo.rowH - 2 * Px(2)));
        DrawText(s, &ds, kRowFont, row.note, geo.col[5], y0, int16_t(geo.right - geo.col[5]), kListText);
    }
    // Key movement, the wheel and the point functions below rely on this count, so they follow
    // what was last drawn.
    st->visibleRows = shownRows;
    // The arrow's rectangle is in form coordinates, so the form's position goes along with it.
    if (st->firstRow > 0) AppDrawListArrow(s, &ds, geo.up, f->bounds.x, f->bounds.y, true, kHeaderText, kHeaderBack);
    if (st->firstRow + shownRows < total) AppDrawListArrow(s, &ds, geo.down, f->bounds.x, f->bounds.y, false, kHeaderText, kHeaderBack);
    return opened;
}

void ShowPeriod(Form* f) {
    // Turns the button of the current period on and the others off, and redraws only those whose
    // value changes.
    for (uint8_t p = 0; p < 3; ++p)
        if (Control* c = CTL_Find(f, kPeriodTags[p])) {
            int16_t v = p == Period() ? 1 : 0;
            if (CTL_GetValue(c) != v) {
                CTL_SetValue(c, v);
                CTL_Draw(c);
            }
        }
}

void ShowStage(Form* f) {
    uint8_t stage = App().prefs.lifeStage <= kLifeStageLactating ? App().prefs.lifeStage : 0;
    // The list keeps the choice the user makes in it (a redraw while it is
    // open must not undo it); its selection is set when the form opens.
    Control* trig = CTL_Find(f, TAG("stgt"));
    if (!trig) return;
    // Pregnancy and lactation change only women's references: a man is not
    // asked.
    if (App().prefs.gender == 1) {
        // Hides the trigger only if it is visible, so repeated redraws do not hide it again. The
        // stored life stage is left as it is.
        if (CTL_IsVisible(trig)) CTL_Hide(trig);
        return;
    }
    SetText(f, TAG("stgt"), kStageNames[stage]);
    if (!CTL_IsVisible(trig)) CTL_Show(trig, true);
    CTL_Draw(trig);
}

// Shows what was computed last: a redraw (an alert closed, the window
// resized) changes no figure.
void Show(Form* f, NutrientsFormState* st) {
    AppShowDate(f, TAG("date"), TAG("dats"), st->day);
    ShowPeriod(f);
    ShowStage(f);
    ShowNotes(f, st);
    DrawList(f, st);
}

// Computes the figures again (another day, period, life stage or target)
// and shows them.
void Refresh(Form* f, NutrientsFormState* st) {
    // Show draws what the state holds, so computing has to come first.
    Compute(st);
    Show(f, st);
}

// Declared ahead because Command opens the dialog, while the body needs the dialog's own functions
// further down.
void OpenDetails(Form* f, NutrientsFormState* st);

void MoveSelection(Form* f, NutrientsFormState* st, int direction) {
    int16_t total = int16_t(st->shown.size());
    if (total == 0) return;
    // Without a selection the first row in view is chosen, whatever the direction; with one, the
    // direction is added and the result held within the list.
    int16_t sel = st->selRow < 0 ? st->firstRow : int16_t(st->selRow + direction);
    sel = std::clamp<int16_t>(sel, 0, int16_t(total - 1));
    st->selRow = sel;
    if (sel < st->firstRow) st->firstRow = sel;
    // Scrolls just far enough to bring the row in at the bottom: with 14 rows visible from 0,
    // selecting row 14 sets firstRow to 1.
    if (st->visibleRows > 0 && sel >= st->firstRow + st->visibleRows) st->firstRow = int16_t(sel - st->visibleRows + 1);
    DrawList(f, st);
}

// Reads the state that Compute has just filled, so it must not run before the first Compute.
void WarnDamagedTargets(const NutrientsFormState* st) {
    if (st->setting.targetsState == NutrientTargetsState::unreadable) GUI_Alert(TAG("nuDm"));
    else if (st->setting.targetsState == NutrientTargetsState::damagedRecords) GUI_Alert(TAG("nuDr"));
}

// Serves both taps and menu commands; a is null for a menu command, so the cases that read it test
// it first. Returns 1 when the command was taken and 0 for an unknown tag. Writing *result reports
// the tag that ends the form.
int16_t Command(Form* f, NutrientsFormState* st, Tag tag, EventArgs a, uint32_t* result) {
    AppGlobals& g = App();
    switch (tag) {
    case TAG("LEFT"):
    case TAG("RITE"):
        st->day = DietMidnight(tag == TAG("LEFT") ? st->day - kSecondsPerDay : st->day + kSecondsPerDay);
        Refresh(f, st);
        return 1;
    case TAG("date"):
        st->day = DietMidnight(DietPickDate(nullptr, st->day));
        Refresh(f, st);
        return 1;
    case TAG("per1"):
    case TAG("per7"):
    case TAG("pr30"):
        // Goes into the preferences, where Period() reads it back; the refresh must therefore come
        // after it.
        g.prefs.nutrientPeriod = tag == TAG("per1") ? kNutrientPeriodDay : tag == TAG("per7") ? kNutrientPeriodWeek
                                                                                             : kNutrientPeriodMonth;
        Refresh(f, st);
        return 1;
    case TAG("stgl"):
        if (Control* list = CTL_Find(f, TAG("stgl"))) {
            int16_t v = CTL_GetValue(list);
            // A value outside the known stages, such as -1 for no choice, is stored as no life
            // stage.
            g.prefs.lifeStage = v >= 0 && v <= kLifeStageLactating ? uint8_t(v) : kLifeStageNone;
            Refresh(f, st);
        }
        return 1;
    case TAG("detl"):
        if (st->selRow < 0) {
            GUI_Alert(TAG("nuSl"));
            return 1;
        }
        OpenDetails(f, st);
        return 1;
    case TAG("list"): {
        int16_t x = a ? int16_t(a[3]) : -1, y = a ? int16_t(a[4]) : -1;
        if (f->focus != TAG("list")) CTL_SetFocus(f, 0, TAG("list"));
        if (x < 0) {   // the select key
            // The first press of the select key only marks a row; the next one opens its details.
            if (st->selRow < 0) MoveSelection(f, st, 0);
            else OpenDetails(f, st);
            return 1;
        }
        // The tap is passed through the state, so DrawList judges it by the same geometry that it
        // draws with. It returns true only if a row was hit, not for an arrow.
        st->tapPending = true;
        st->tapX = x;
        st->tapY = y;
        if (DrawList(f, st)) OpenDetails(f, st);
        return 1;
    }
    case TAG("OKAY"):
        if (result) *result = TAG("OKAY");
        return 1;
    default: return 0;
    }
}

// The details dialog.

std::string PeriodWords(uint8_t period) {
    if (period == kNutrientPeriodDay) return "on this day";
    char t[40];
    STR_Format(t, "over the last %ld days", NutrientPeriodDays(period));
    return t;
}

// Fills the dialog for st->detailStat, which OpenDetails sets beforehand, using the sums and
// setting last computed for the form.
void FillDetails(Form* d, NutrientsFormState* st) {
    int16_t stat = st->detailStat;
    const AppGlobals& g = App();
    const NutrientTargetInfo& info = st->setting.info[stat];
    const char* unit = NutrientShownUnit(stat);
    std::string name = g.nutrients[stat].name;
    if (NutrientApproximate(stat)) name += " (approximate: foods give IU, counted as 0.12 mcg RAE each)";
    SetText(d, TAG("name"), name.c_str());
    std::string head = "Foods that gave most of it " + PeriodWords(Period()) + ":";
    SetText(d, TAG("srch"), head.c_str());
    st->contributors = NutrientsTopContributors(st->sums, stat, kMostContributors);
    Control* list = CTL_Find(d, TAG("srcs"));
    if (list) {
        int16_t n = 0;
        for (const NutrientContributor& c : st->contributors) {
            char food[kFoodNameSize] = "";
            // When the lookup does not return 0 there is no name to show, so the food's own tag is
            // written in its place.
            if (DietFindItem(c.food, food, kKindFood, nullptr, nullptr, nullptr) != 0) STR_Format(food, "%t", c.food);
            char share[16];
            STR_Format(share, "%ld%%", long(c.share + 0.5));
            std::string row = std::string(food) + ": " + Amount(NutrientShownAmount(stat, c.amount), unit) + " (" + share + ")";
            CTL_SetText(list, n++, row.c_str());
        }
        if (n == 0) {
            // An empty list has two meanings, and the text tells them apart: foods were eaten but
            // none states a value, or no food contributed anything.
            std::string none = st->rows[stat].known == 0 && st->rows[stat].unknown > 0
                                   ? "Unknown: none of the foods gives a value."
                                   : "No food gave any " + std::string(g.nutrients[stat].name) + ".";
            // Counting this line in n keeps it from the loop below, which deletes rows from the
            // end until n are left.
            CTL_SetText(list, n++, none.c_str());
        }
        while (CTL_GetCount(list) > n) CTL_SetText(list, int16_t(CTL_GetCount(list) - 1), nullptr);
        // The rows are for reading only at first: no row starts out selected.
        list->value = -1;
        list->word = 0;
    }
    std::string ref;
    // This line explains the reference, not the target in force, so a personal target does not
    // change it. The food log's goal is tested first; statistics 0 to 3 without one are sent there
    // rather than to the table.
    if (info.referenceSource == NutrientSource::foodGoal) {
        ref = "Target: the food log's goal, " + Amount(info.reference, unit) + " a day (change it in the food log).";
    } else if (stat < 4) {
        ref = "No goal in the food log (set it there).";
    } else if (info.reference >= 0) {
        ref = "Reference: " + Amount(info.reference, unit) + " a day (" + SourceWord(info.referenceSource);
        if (info.referenceSource == NutrientSource::fiberFromCalories) ref += ": 14 g per 1,000 kcal";
        ref += std::string(", ") + NutrientGroupName(st->setting.group) + ")";
    } else if (!st->setting.birthPlausible) {
        ref = "No reference: check the birth date in Preferences.";
    } else {
        ref = "No reference intake for this statistic.";
    }
    SetText(d, TAG("refr"), ref.c_str());
    std::string upper = info.upper >= 0 ? "Upper level: " + Amount(info.upper, unit) + " a day" : std::string();
    SetText(d, TAG("uppr"), upper.c_str());
    // Statistics 0 to 3 take their goal from the food log, so the four controls of the personal
    // target are hidden for them; SaveTarget applies the same limit.
    bool editable = stat >= 4;
    for (Tag t : {TAG("lbtg"), TAG("targ"), TAG("tunt"), TAG("rset")})
        if (Control* c = CTL_Find(d, t)) {
            if (editable) CTL_Show(c, false);
            else CTL_Hide(c);
        }
    if (editable) {
        std::string text;
        if (info.target >= 0) {
            char t[40];
            // SaveTarget formats the target again with this same function to see whether the user
            // changed it. The two must stay alike, or an untouched reference would be stored as a
            // personal target.
            NutrientAmountText(info.target, t, int16_t(sizeof t));
            text = t;
        }
        SetText(d, TAG("targ"), text.c_str());
        SetText(d, TAG("tunt"), unit);
    }
}

// 0 stored (or nothing to store), 1 the dialog stays.
int16_t SaveTarget(Form* d, NutrientsFormState* st) {
    int16_t stat = st->detailStat;
    if (stat < 4) return 0;
    const NutrientTargetInfo& info = st->setting.info[stat];
    const char* text = CTL_GetItemText(CTL_Find(d, TAG("targ")), 0);
    Decimal value = DietNoValue();
    // Three outcomes matter below: -1 is text that cannot be read, -2 leads to storing no value,
    // and 0 is a number still to be checked for its range.
    int16_t r = DietReadField(text, &value);
    if (r == -1) {
        char shown[16];
        // Cut to the size of the buffer, so a long entry still fits the alert.
        STR_CopyN(shown, text, int16_t(sizeof shown));
        GUI_AlertArgs(TAG("nuTx"), 0, shown);
        // Brings the user back to the field that needs correcting.
        CTL_SetFocus(d, 0, TAG("targ"));
        CTL_SetFocus(d, 1, TAG("targ"));
        return 1;
    }
    if (r == 0 && !DietInRange(value, kDietFieldMost)) {
        GUI_Alert(TAG("nuNg"));
        CTL_SetFocus(d, 0, TAG("targ"));
        CTL_SetFocus(d, 1, TAG("targ"));
        return 1;
    }
    // Unchanged text: nothing to store (a reference stays a reference).
    char was[40] = "";
    // Without a target this stays empty, just as FillDetails left the field, so an untouched empty
    // field also counts as unchanged.
    if (info.target >= 0) NutrientAmountText(info.target, was, int16_t(sizeof was));
    if (!std::strcmp(was, text)) return 0;
    // There is no personal target to take away, so the store is not called.
    if (r == -2 && info.source != NutrientSource::personal) return 0;
    if (NutrientTargetStore(stat, r == -2 ? nullptr : &value) != 0) {
        GUI_Alert(TAG("nuSv"));
        // Keeps the dialog open with the typed text when storing fails.
        return 1;
    }
    return 0;
}

int16_t DetailsHandler(Tag, Form* d, intptr_t, uint32_t* result, int16_t event, EventArgs a) {
    NutrientsFormState* st = NutrientsGetState();
    // detailStat is -1 except while OpenDetails is at work, so events that come outside that span
    // are left alone.
    if (!st || st->detailStat < 0) return 0;
    switch (event) {
    case formevt::select:
        switch (Tag(a[0])) {
        case TAG("OKAY"):
            // The result is set only after SaveTarget returns 0; otherwise the event counts as
            // handled and the dialog goes on.
            if (SaveTarget(d, st) == 0 && result) *result = TAG("OKAY");
            return 1;
        case TAG("rset"):
            // The store is called only if a personal target is in force. Without one the button
            // simply ends the dialog.
            if (st->setting.info[st->detailStat].source == NutrientSource::personal &&
                NutrientTargetStore(st->detailStat, nullptr) != 0) {
                GUI_Alert(TAG("nuSv"));
                return 1;
            }
            if (result) *result = TAG("rset");
            return 1;
        case TAG("CANC"):
            if (result) *result = TAG("CANC");
            return 1;
        default: return 0;
        }
    case formevt::key:
        // Enter in the target field saves it, as OK does: a field takes no
        // Enter of its own.
        if (a && (a[0] == 13 || a[0] == 10) && d->focus == TAG("targ")) {
            if (SaveTarget(d, st) == 0 && result) *result = TAG("OKAY");
            return 1;
        }
        return 0;
    default: return 0;
    }
}

void OpenDetails(Form* f, NutrientsFormState* st) {
    if (st->selRow < 0 || st->selRow >= int16_t(st->shown.size())) return;
    // Must be set before the dialog is filled and run: FillDetails indexes with it, and
    // DetailsHandler ignores events while it is negative.
    st->detailStat = st->shown[size_t(st->selRow)].stat;
    Form* d = nullptr;
    if (GUI_DialogLoad(&d, kDetailsFormId, TAG("FORM")) == 0 && d) {
        FillDetails(d, st);
        GUI_DialogRun(d, DetailsHandler, 0, -1, 0);
        GUI_FormClose(&d);
    }
    st->detailStat = -1;
    // Recomputes after every closing, since a stored or reset target changes the rows, the bars
    // and the notes.
    Refresh(f, st);
}

}  // namespace

int32_t NutrientPeriodDays(uint8_t period) {
    // Any value other than week or month counts as one day.
    return period == kNutrientPeriodWeek ? 7 : period == kNutrientPeriodMonth ? 30 : 1;
}

// The first call registers the state and later calls return the same one, so the form and its
// dialog share it. Returns null if registering fails, which callers have to check.
NutrientsFormState* NutrientsGetState() {
    NutrientsFormState* st = MOD_Get<NutrientsFormState>(kNutrientsModuleId);
    if (!st && MOD_Register(&st, kNutrientsModuleId) != 0) st = nullptr;
    return st;
}

namespace {

// The state and the list's geometry of an open form; false without them.
bool ListGeometry(Form* f, NutrientsFormState** st, Geometry* geo) {
    *st = NutrientsGetState();
    Control* list = f ? CTL_Find(f, TAG("list")) : nullptr;
    if (!*st || !list) return false;
    *geo = GeometryOf(f, list);
    return true;
}

}  // namespace

bool NutrientsRowPoint(Form* f, int16_t stat, int16_t* x, int16_t* y) {
    NutrientsFormState* st = nullptr;
    Geometry geo;
    if (!ListGeometry(f, &st, &geo)) return false;
    // Searches only the rows last drawn, counted by visibleRows, so a statistic scrolled out of
    // view is not found.
    for (int16_t r = st->firstRow; r < int16_t(st->shown.size()) && r < st->firstRow + st->visibleRows; ++r)
        if (st->shown[size_t(r)].stat == stat) {
            *x = int16_t(geo.col[0] + 8);
            *y = int16_t(geo.area.y + GFX_LineWeight() + Px(1) + geo.headH + (r - st->firstRow) * geo.rowH +
                         geo.rowH / 2);
            return true;
        }
    return false;
}

bool NutrientsBarPoint(Form* f, int16_t stat, int16_t* x, int16_t* y) {
    NutrientsFormState* st = nullptr;
    Geometry geo;
    // The row lookup supplies y and the answer for a hidden row; its x is then replaced by one in
    // the bar's column.
    if (!ListGeometry(f, &st, &geo) || !NutrientsRowPoint(f, stat, x, y)) return false;
    *x = int16_t(geo.col[4] + 2 * GFX_LineWeight() + 1);   // just inside the bar's frame
    return true;
}

bool NutrientsArrowPoint(Form* f, bool down, int16_t* x, int16_t* y) {
    NutrientsFormState* st = nullptr;
    Geometry geo;
    if (!ListGeometry(f, &st, &geo)) return false;
    // The same conditions under which DrawList draws the arrows. The point is set even when the
    // answer is false, provided the list was found.
    bool shown = down ? st->firstRow + st->visibleRows < int16_t(st->shown.size()) : st->firstRow > 0;
    const Rect& r = down ? geo.down : geo.up;
    *x = int16_t(f->bounds.x + r.x + r.w / 2);
    *y = int16_t(f->bounds.y + r.y + r.h / 2);
    return shown;
}

int16_t NutrientsHandler(Tag, Form* f, intptr_t, uint32_t* result, int16_t event, EventArgs a) {
    NutrientsFormState* st = NutrientsGetState();
    if (!st) return 0;
    switch (event) {
    case formevt::open:
        // The state outlives the form, so the scroll position, the selection and a leftover tap
        // must be reset at each opening.
        st->firstRow = 0;
        st->selRow = -1;
        st->tapPending = false;
        st->firstDraw = true;
        // The form starts on the log screens' day and moves on its own: the
        // food log below keeps its day.
        st->day = DietMidnight(App().logDate);
        // The list follows the stored life stage here and is not touched by later redraws; a
        // stored value out of range shows as the first entry.
        if (Control* list = CTL_Find(f, TAG("stgl")))
            list->value = App().prefs.lifeStage <= kLifeStageLactating ? App().prefs.lifeStage : 0;
        // The figures must be ready before the first drawn event, because Show computes nothing.
        Compute(st);
        return 0;
    case formevt::drawn:
        Show(f, st);
        if (st->firstDraw) {
            // Cleared before the alert, since closing an alert causes another drawn event, which
            // would otherwise warn again.
            st->firstDraw = false;
            WarnDamagedTargets(st);
        }
        return 0;
    case formevt::drawAfter:
        // Redrawing the list's control wipes the rows, so they are drawn again on top; before the
        // first drawn event this is left to Show.
        if (a && Tag(a[0]) == TAG("list") && !st->firstDraw) DrawList(f, st);
        return 0;
    case formevt::select: return Command(f, st, Tag(a[0]), a, result);
    // A menu command carries no tap, so null is passed and the list case takes it for the select
    // key.
    case formevt::menu: return Command(f, st, Tag(a[0]), nullptr, result);
    case formevt::focusMove:
    case formevt::focusNone: {
        if (!a || Tag(a[1]) != TAG("list")) return 0;
        uint32_t key = uint32_t(a[0]);
        if (key == TAG("MVDN") || key == TAG("SCDN")) {
            // At the last row the key is reported as not handled. With no selection, selRow + 1 is
            // 0, so this stops only an empty list.
            if (st->selRow + 1 >= int16_t(st->shown.size())) return 0;
            MoveSelection(f, st, 1);
            return 1;
        }
        if (key == TAG("MVUP") || key == TAG("SCUP")) {
            // Covers both the first row and no selection at all.
            if (st->selRow <= 0) return 0;
            MoveSelection(f, st, -1);
            return 1;
        }
        return 0;
    }
    case formevt::wheel: {
        // The list is drawn by the form, so the form scrolls it.
        if (!a || Tag(a[0]) != TAG("list")) return 0;
        // With 30 rows and 14 visible the first row can go up to 16. The wheel moves only the
        // view; the selection stays on its row, even out of sight.
        int16_t most = int16_t(std::max<int>(0, int(st->shown.size()) - st->visibleRows));
        int16_t first = int16_t(std::clamp<int>(st->firstRow + int(a[2]) * GUI_WheelRows, 0, most));
        // Nothing moved, at either end of the list, so the event is left unhandled and no redraw
        // takes place.
        if (first == st->firstRow) return 0;
        st->firstRow = first;
        DrawList(f, st);
        return 1;
    }
    default: return 0;
    }
}

void NutrientsOpen() { GUI_FormDo(kFormId, {{formparam::handler, NutrientsHandler}, {formparam::tick, 100}}); }
