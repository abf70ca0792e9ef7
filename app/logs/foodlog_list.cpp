// The food log's meal list: the rows of the four meals drawn into the hot
// spot `food`, taps on headers, rows and scroll arrows, and the up and down
// keys.
#include <algorithm>
#include <cstring>

#include "app/core/appstrings.h"
#include "app/core/globals.h"
#include "app/core/listdraw.h"
#include "app/logs/foodlog_internal.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/history.h"
#include "vrax/controls/controls.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/modules.h"
#include "vrax/support/strings.h"
#include "vrax/text/text.h"

namespace {

// Shows a day's four meals as an expandable list and turns taps and keys into selection, expansion
// and scrolling. FoodLogDrawList is the hub: it rebuilds the rows from the log, applies a pending
// tap to them, settles the selection, paints, and records what is visible in the state and the
// hidden lists. The key and scroll functions work on the rows left by the last drawing, change the
// state and draw again, so a drawing has to come before them. The selected entry's record index is
// shared with the other commands through App().logSelected.
constexpr uint32_t kListBack = 0xCCFF99;
constexpr uint32_t kListText = 0x006666;
constexpr uint32_t kHeaderFont = 1;
constexpr uint32_t kEntryFont = 129;

// Headers and entries use different fonts but share one height, the taller font's. A tap can
// therefore be turned into a row with a single division.
int16_t RowHeight() {
    return int16_t(std::max(FNT_LineHeight(kHeaderFont), FNT_LineHeight(kEntryFont)) + GFX_DisplayPixels(2));
}

// The list's frame is a line weight wide; the rows start a pixel of the
// design inside it.
int16_t RowsTop() { return int16_t(GFX_LineWeight() + GFX_DisplayPixels(1)); }

// Every row of the list for the date with the meals' expanded flags.
void BuildRows(FoodLogState* st, FileRec* log, uint32_t date, int16_t first) {
    // A collapsed meal gives only its header. With only Lunch open and entries at records 40 and
    // 42, the rows are header 0, header 1, 40, 42, header 2, header 3. A negative first index
    // means the day has no entries.
    st->rows.clear();
    int16_t count = DietDbCount(log);
    for (int16_t meal = 0; meal < 4; ++meal) {
        st->rows.push_back({meal, kRowHeader, 0});
        if (!st->expanded[meal]) continue;
        bool any = false;
        for (int16_t i = first; i >= 0 && i < count; ++i) {
            FoodEntry e{};
            // An unreadable record is passed over, while another date ends the scan, because the
            // entries of one day lie together in the log.
            if (FoodEntryRead(log, i, &e) != 0) continue;
            if (e.date != date) break;
            // FoodMealCount maps the meal the same way, so the number in a header agrees with the
            // rows below it.
            if (DietFixMeal(e.meal) != meal) continue;
            st->rows.push_back({meal, i, e.foodId});
            any = true;
        }
        if (!any) st->rows.push_back({meal, kRowNoEntries, 0});
    }
}

// Row numbers change whenever a meal opens or closes, so a row is found again by meal and kind.
// The meal is needed because all headers share one value of what, as do all empty rows. The result
// is -1 when the row has gone, for instance into a collapsed meal.
int16_t FindRow(const FoodLogState* st, int16_t meal, int16_t what) {
    for (size_t i = 0; i < st->rows.size(); ++i)
        if (st->rows[i].meal == meal && st->rows[i].what == what) return int16_t(i);
    return -1;
}

// Changes the selected row and App().logSelected together. A row out of range clears both but
// leaves selMeal and selWhat as they were, so those two count only while selRow is 0 or more.
// Headers and empty rows give kNoIndex, since they have no record.
void Select(FoodLogState* st, int16_t row) {
    AppGlobals& g = App();
    st->selRow = row;
    if (row < 0 || row >= int16_t(st->rows.size())) {
        st->selRow = -1;
        g.logSelected = kNoIndex;
        return;
    }
    st->selMeal = st->rows[size_t(row)].meal;
    st->selWhat = st->rows[size_t(row)].what;
    g.logSelected = st->selWhat >= 0 ? st->selWhat : kNoIndex;
}

struct Geometry {
    Rect area;       // window coordinates
    int16_t rowH;
    int16_t rows;    // rows that fit
    Rect up, down;   // the arrows, form coordinates
};

Geometry GeometryOf(Form* f, Control* list) {
    Geometry g{};
    g.area = AppWindowBounds(f, list);
    g.rowH = RowHeight();
    const int16_t lw = GFX_LineWeight();
    // The frame margin is taken off at top and bottom: a height of 150, a margin of 2 and rows of
    // 16 give 146 / 16 = 9 rows. At least one row is assumed, which also keeps the paging steps
    // from going negative.
    g.rows = int16_t(std::max(1, (list->bounds.h - 2 * RowsTop()) / g.rowH));
    int16_t aw = AppListArrowWidth();
    g.up = Rect{int16_t(list->bounds.x + list->bounds.w - aw - lw), int16_t(list->bounds.y + lw), aw, g.rowH};
    g.down = Rect{g.up.x, int16_t(list->bounds.y + list->bounds.h - g.rowH - lw), aw, g.rowH};
    return g;
}

// The right and bottom edges are outside: x 10 with width 5 covers 10 to 14.
bool Inside(const Rect& r, int16_t x, int16_t y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// The hidden lists ids1 and recn hold, per visible row, the food code and the
// record index ("NONE" and "-999" for headers and empty meals).
void FillHiddenLists(Form* f, const FoodLogState* st) {
    Control* ids = CTL_Find(f, TAG("ids1"));
    Control* recn = CTL_Find(f, TAG("recn"));
    int16_t n = 0;
    // Item 0 stands for the first visible row, not for row 0 of the list. visibleRows must already
    // be that of the current drawing.
    for (int16_t r = st->firstRow; r < int16_t(st->rows.size()) && n < st->visibleRows; ++r, ++n) {
        const FoodLogRow& row = st->rows[size_t(r)];
        char id[8] = "NONE", index[8] = "-999";
        if (row.what >= 0) {
            STR_Format(id, "%t", row.foodId);
            STR_Format(index, "%hd", row.what);
        }
        if (ids) CTL_SetText(ids, n, id);
        if (recn) CTL_SetText(recn, n, index);
    }
    // Leftover items of a longer earlier fill are removed from the end; a null text deletes the
    // item.
    for (Control* c : {ids, recn})
        while (c && CTL_GetCount(c) > n) CTL_SetText(c, int16_t(CTL_GetCount(c) - 1), nullptr);
}

void DrawText(Surface* s, DrawState* st, uint32_t font, const char* text, int16_t x, int16_t y, int16_t width,
              uint32_t fore) {
    GFX_SetFontId(st, font);
    GFX_SetForeColor(st, fore);
    // A negative width would wrap to a huge unsigned one, -5 becoming 65531, so at least 1 is
    // used.
    GFX_SetTextWidth(st, uint16_t(std::max<int16_t>(width, 1)));
    GFX_SetTextFlags(st, txtflag::transparent | txtflag::ellipsis);
    TXT_DrawText(s, st, text, int16_t(std::strlen(text)), x, y);
    GFX_SetTextFlags(st, 0);
    GFX_SetTextWidth(st, 0);
}

// The 9 x 9 expander box: a minus sign when expanded, a plus when collapsed.
// An entry's row within `width`: when it does not fit, the food's name is
// shortened with "..." and the quantity in parentheses at its end stays whole.
void DrawEntryText(Surface* s, DrawState* st, const char* text, int16_t x, int16_t y, int16_t width, uint32_t fore) {
    // The font is set before measuring, because the widths below depend on it.
    GFX_SetFontId(st, kEntryFont);
    const int16_t len = int16_t(std::strlen(text));
    // The last parenthesis is taken, so a name with its own, as in "Milk (skim) (1 cup)", still
    // gives "(1 cup)" as the quantity.
    const char* open = std::strrchr(text, '(');
    if (!open || open == text || TXT_GetWidth(st, text, len) <= width) {
        DrawText(s, st, kEntryFont, text, x, y, width, fore);
        return;
    }
    const int16_t suffix = int16_t(len - (open - text));
    // What remains for the name: a width of 200 with a quantity of 60 and dots of 12 leaves 128.
    // If nothing remains, keep falls to 0 and only the dots and the quantity are drawn.
    const int16_t room = int16_t(width - TXT_GetWidth(st, open, suffix) - TXT_GetWidth(st, "... ", 4));
    int16_t keep = int16_t(open - text);
    while (keep > 0 && TXT_GetWidth(st, text, keep) > room) --keep;
    while (keep > 0 && text[keep - 1] == ' ') --keep;
    // The caller's text has at most kFoodNameSize + 63 characters; the four added ones and the
    // terminator make kFoodNameSize + 68, which fits.
    char shown[kFoodNameSize + 72];
    std::memcpy(shown, text, size_t(keep));
    std::memcpy(shown + keep, "... ", 4);
    std::memcpy(shown + keep + 4, open, size_t(suffix));
    shown[keep + 4 + suffix] = 0;
    DrawText(s, st, kEntryFont, shown, x, y, width, fore);
}

// Its side at the display scale: 9 pixels at 100 %, always odd so that the
// sign has a middle.
int16_t ExpanderSide() { return int16_t((9 * GFX_DisplayScale() / 100) | 1); }

void DrawExpander(Surface* s, DrawState* st, int16_t x, int16_t y, bool expanded, uint32_t color, uint32_t back) {
    const int16_t n = ExpanderSide(), w = GFX_LineWeight();
    // With a side of 9 and a line weight of 1, the strokes start 2 pixels in, are 5 long and cross
    // at offset 4.
    const int16_t mid = int16_t((n - w) / 2), inset = int16_t(2 * w), len = int16_t(n - 2 * inset);
    GFX_FillRect(s, st, x, y, n, n, int32_t(back), 0);
    GFX_FrameRect(s, st, x, y, n, n, int32_t(color));
    GFX_FillRect(s, st, int16_t(x + inset), int16_t(y + mid), len, w, int32_t(color), 0);
    if (!expanded) GFX_FillRect(s, st, int16_t(x + mid), int16_t(y + inset), w, len, int32_t(color), 0);
}

}  // namespace

// The state is registered on the first call and found by its id afterwards. The result is null
// when registering fails, so callers have to test it.
FoodLogState* FoodLogGetState() {
    constexpr uint16_t kFoodLogModuleId = 0x0131;  // the food log's list state
    FoodLogState* st = MOD_Get<FoodLogState>(kFoodLogModuleId);
    if (!st && MOD_Register(&st, kFoodLogModuleId) != 0) st = nullptr;
    return st;
}

// Record indexes shift when entries are added or removed. Resetting logFirst makes the next
// drawing look the day's first entry up again.
void FoodLogClearSelection(FoodLogState* st) {
    App().logFirst = kNoIndex;
    App().logSelected = kNoIndex;
    if (st) st->selRow = -1;
}

int16_t FoodLogFirstEntry(FileRec* log, uint32_t date) {
    int16_t insert = 0;
    int16_t first = DietFindRange(log, date, date, &insert, false);
    return first >= 0 ? first : kNoIndex;
}

void FoodLogDrawList(Form* f, FoodLogState* st, uint32_t date) {
    AppGlobals& g = App();
    Control* list = f ? CTL_Find(f, TAG("food")) : nullptr;
    if (!list || !st) return;
    date = DietMidnight(date);
    // A new date starts at the top with nothing selected. The cached logFirst is not reset here,
    // so whoever changes the date has to call FoodLogClearSelection first.
    if (date != st->listDate) {
        st->firstRow = 0;
        st->selRow = -1;
        g.logSelected = kNoIndex;
        st->listDate = date;
    }
    DietDb log(DietHistoryDbName(kLogFood, date).c_str(), kDietModeRead);
    if (g.logFirst == kNoIndex && log) g.logFirst = FoodLogFirstEntry(log.get(), date);
    BuildRows(st, log.get(), date, log ? g.logFirst : kNoIndex);
    Geometry geo = GeometryOf(f, list);
    int16_t total = int16_t(st->rows.size());
    // The list may have become shorter since the last drawing: a first row of 12 with 8 rows left
    // becomes 7.
    st->firstRow = std::clamp<int16_t>(st->firstRow, 0, int16_t(std::max(0, total - 1)));

    // The selected row found again by what it is.
    int16_t before = st->selRow >= 0 ? FindRow(st, st->selMeal, st->selWhat) : int16_t(-1);
    bool focusAfter = false;
    if (st->tapPending) {
        st->tapPending = false;
        // An arrow takes taps only while rows are hidden on its side; otherwise its area belongs
        // to the row beneath it.
        bool hiddenAbove = st->firstRow > 0;
        bool hiddenBelow = st->firstRow + geo.rows < total;
        if (hiddenAbove && Inside(geo.up, st->tapX, st->tapY)) {
            // Paging moves one row less than fits, so one row stays in view as an anchor: with 9
            // rows, from 8 back to 0.
            st->firstRow = int16_t(std::max(0, st->firstRow - (geo.rows - 1)));
        } else if (hiddenBelow && Inside(geo.down, st->tapX, st->tapY)) {
            st->firstRow = int16_t(std::min<int>(st->firstRow + geo.rows - 1, total - 1));
        } else {
            int16_t hit = int16_t(st->firstRow + (st->tapY - list->bounds.y - RowsTop()) / geo.rowH);
            // Division rounds towards zero, so a tap just above the rows would count as the first
            // one without the test on tapY.
            if (st->tapY >= list->bounds.y + RowsTop() && hit < total && hit < st->firstRow + geo.rows) {
                // A copy, because BuildRows empties the vector this row lives in.
                FoodLogRow row = st->rows[size_t(hit)];
                if (row.what == kRowHeader) {
                    st->expanded[row.meal] = st->expanded[row.meal] ? 0 : 1;
                    BuildRows(st, log.get(), date, log ? g.logFirst : kNoIndex);
                    total = int16_t(st->rows.size());
                }
                // The index is still right after a header was toggled, since only rows below that
                // header come or go.
                before = hit;
                focusAfter = true;
            }
        }
    }
    Select(st, before);

    // Drawing.
    AppDrawSurface surface(f);
    Surface* s = surface.get();
    // The tap is used up and the selection set by now, so without a surface only the painting, the
    // visible-row records and the focus change are skipped.
    if (!s) return;
    DrawState ds;
    GFX_DrawStateInit(&ds);
    const Rect& a = geo.area;
    GFX_FillRect(s, &ds, a.x, a.y, a.w, a.h, int32_t(kListBack), 0);
    GFX_FrameRect(s, &ds, a.x, a.y, a.w, a.h, int32_t(kListText));
    int16_t aw = AppListArrowWidth();
    const int16_t lw = GFX_LineWeight(), px2 = GFX_DisplayPixels(2), px4 = GFX_DisplayPixels(4);
    int16_t textRight = int16_t(a.x + a.w - aw - px4);
    const int16_t entryIndent = GFX_DisplayPixels(22);
    int16_t shown = 0;
    for (int16_t r = st->firstRow; r < total && shown < geo.rows; ++r, ++shown) {
        const FoodLogRow& row = st->rows[size_t(r)];
        int16_t y = int16_t(a.y + RowsTop() + shown * geo.rowH);
        bool selected = r == st->selRow;
        uint32_t fore = selected ? kListBack : kListText, back = selected ? kListText : kListBack;
        if (selected)
            GFX_FillRect(s, &ds, int16_t(a.x + lw), y, int16_t(textRight - a.x + px2), geo.rowH, int32_t(back), 0);
        if (row.what == kRowHeader) {
            const int16_t side = ExpanderSide(), indent = int16_t(side + GFX_DisplayPixels(9));
            DrawExpander(s, &ds, int16_t(a.x + px4), int16_t(y + (geo.rowH - side) / 2), st->expanded[row.meal] != 0,
                         fore, back);
            char text[96];
            FoodLogRowText(log.get(), st, r, text);
            DrawText(s, &ds, kHeaderFont, text, int16_t(a.x + indent), int16_t(y + GFX_DisplayPixels(1)),
                     int16_t(textRight - a.x - indent), fore);
        } else {
            char text[kFoodNameSize + 64];
            // The whole text is requested instead of the default 80 characters, because
            // DrawEntryText shortens the name by measured width and needs the quantity at the end.
            FoodLogRowText(log.get(), st, r, text, sizeof text - 1);
            int16_t ey = int16_t(y + (geo.rowH - FNT_LineHeight(kEntryFont)) / 2);
            DrawEntryText(s, &ds, text, int16_t(a.x + entryIndent), ey, int16_t(textRight - a.x - entryIndent), fore);
        }
    }
    st->visibleRows = shown;
    st->moreBelow = st->firstRow + shown < total;
    // The arrow boxes are in form coordinates, unlike the rows, so the form's origin is passed
    // with them.
    if (st->firstRow > 0) AppDrawListArrow(s, &ds, geo.up, f->bounds.x, f->bounds.y, true, kListBack, kListText);
    if (st->moreBelow) AppDrawListArrow(s, &ds, geo.down, f->bounds.x, f->bounds.y, false, kListBack, kListText);
    log.close();
    FillHiddenLists(f, st);

    if (focusAfter) st->tapped = true;
    if (st->tapped && focusAfter && st->selRow >= 0) {
        // A tapped entry moves the focus to info and an empty meal to addd; a header leaves it
        // where it was.
        if (st->selWhat >= 0) CTL_SetFocus(f, 0, TAG("info"));
        else if (st->selWhat == kRowNoEntries) CTL_SetFocus(f, 0, TAG("addd"));
    }
}

void FoodLogRowText(FileRec* log, const FoodLogState* st, int16_t index, char* out, size_t limit) {
    out[0] = 0;
    if (!st || index < 0 || index >= int16_t(st->rows.size())) return;
    const FoodLogRow& row = st->rows[size_t(index)];
    if (row.what == kRowHeader) {
        // The count uses the date and first entry of the last drawing; a first entry of kNoIndex
        // gives 0.
        int16_t n = log ? FoodMealCount(log, row.meal, st->listDate, App().logFirst) : int16_t(0);
        STR_Printf(out, 80, "%s (%hd)", App().mealNames[row.meal], n);
    } else if (row.what == kRowNoEntries) {
        AppString(TAG("noEn"), "No Entries", out, 81);
    } else {
        FoodEntry e{};
        if (log && FoodEntryRead(log, row.what, &e) == 0) FoodEntryRowText(e, out, limit);
        else STR_Printf(out, 80, "%s", "ERROR");
    }
}

// The count stops at the first entry of another date, so first must be the day's first entry or
// the result is too small. A negative first gives 0.
int16_t FoodMealCount(FileRec* log, int16_t meal, uint32_t date, int16_t first) {
    int16_t n = 0, count = DietDbCount(log);
    for (int16_t i = first; i >= 0 && i < count; ++i) {
        FoodEntry e{};
        if (FoodEntryRead(log, i, &e) != 0) continue;
        if (e.date != date) break;
        if (DietFixMeal(e.meal) == meal) ++n;
    }
    return n;
}

void FoodLogSelectRow(Form* f, FoodLogState* st) {
    if (!st) return;
    // With no valid selection the key only selects the top visible row; a second press acts on it.
    if (st->selRow < 0 || st->selRow >= int16_t(st->rows.size())) {
        if (st->firstRow < int16_t(st->rows.size())) Select(st, st->firstRow);
        FoodLogDrawList(f, st, App().logDate);
        return;
    }
    FoodLogRow row = st->rows[size_t(st->selRow)];
    if (row.what == kRowHeader) {
        st->expanded[row.meal] = st->expanded[row.meal] ? 0 : 1;
        FoodLogDrawList(f, st, App().logDate);
    } else if (row.what == kRowNoEntries) {
        FoodLogAdd(f, st, row.meal);
    } else {
        FoodLogEditSelected(f);
    }
}

bool FoodLogScroll(Form* f, FoodLogState* st, int rows) {
    Control* list = f ? CTL_Find(f, TAG("food")) : nullptr;
    if (!st || !list || rows == 0) return false;
    Geometry geo = GeometryOf(f, list);
    int16_t total = int16_t(st->rows.size());
    // The last page stays full: with 20 rows of which 9 fit, the first row goes no further than
    // 11.
    int16_t first = int16_t(std::clamp<int>(st->firstRow + rows, 0, std::max(0, total - geo.rows)));
    if (first == st->firstRow) return false;
    st->firstRow = first;
    FoodLogDrawList(f, st, App().logDate);
    return true;
}

bool FoodLogEdgeKey(Form* f, FoodLogState* st, bool end) {
    Control* list = f ? CTL_Find(f, TAG("food")) : nullptr;
    if (!st || !list || st->rows.empty()) return false;
    // The key counts as used even though nothing moves, because the failed save has already shown
    // its alert.
    if (!FoodLogSaveGoals(f)) return true;
    Geometry geo = GeometryOf(f, list);
    int16_t total = int16_t(st->rows.size());
    Select(st, end ? int16_t(total - 1) : int16_t(0));
    st->firstRow = end ? int16_t(std::max(0, total - geo.rows)) : int16_t(0);
    FoodLogDrawList(f, st, App().logDate);
    return true;
}

bool FoodLogListKey(Form* f, FoodLogState* st, int direction) {
    Control* list = f ? CTL_Find(f, TAG("food")) : nullptr;
    if (!st || !list || st->selRow < 0) return false;
    Geometry geo = GeometryOf(f, list);
    int16_t total = int16_t(st->rows.size());
    int16_t lastVisible = int16_t(st->firstRow + st->visibleRows - 1);
    if (direction > 0) {
        if (st->selRow < lastVisible) {
            if (!FoodLogSaveGoals(f)) return true;
            Select(st, int16_t(st->selRow + 1));
        } else if (lastVisible + 1 < total) {
            // At the bottom the last visible row becomes the top one and stays selected: with rows
            // 0 to 8 shown, row 8 moves to the top.
            st->firstRow = lastVisible;
            Select(st, lastVisible);
        } else {
            return false;
        }
    } else {
        if (st->selRow > st->firstRow) {
            if (!FoodLogSaveGoals(f)) return true;
            Select(st, int16_t(st->selRow - 1));
        } else if (st->firstRow > 0) {
            // The selection keeps its row, which is now the bottom one: with 9 rows and row 8 on
            // top, the list goes back to 0 and row 8 is last.
            st->firstRow = int16_t(std::max(0, st->firstRow - (geo.rows - 1)));
        } else {
            return false;
        }
    }
    FoodLogDrawList(f, st, App().logDate);
    return true;
}
