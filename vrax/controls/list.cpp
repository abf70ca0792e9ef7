// Lists and check lists: rows, scrolling and the pop-up list's keys.
#include <algorithm>

#include "vrax/controls/ctl_internal.h"
#include "vrax/input/input.h"

namespace {


// Keeps a list's selected row (value) and its first visible row (word) in step, and turns the
// pop-up's keys into a row or a closing code. Letters are compared with a to z folded to capitals.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

int16_t LST_LineHeight(const Control* c) {
    int16_t font = (c->kind == ctlkind::clst && c->font == 129) ? 0 : c->font;
    return std::max<int16_t>(1, CtlLineHeight(font));
}

int16_t LST_Rows(const Control* c) { return std::max<int16_t>(1, int16_t(c->bounds.h / LST_LineHeight(c))); }

// Scrolls just far enough to show the selection; one outside the items leaves the scroll position
// alone.
void LST_ShowSelection(Control* c) {
    int16_t rows = LST_Rows(c);
    int32_t top = int32_t(c->word), sel = c->value;
    if (sel < 0 || sel >= c->textCount) return;
    if (sel < top) top = sel;
    else if (sel >= top + rows) top = sel - rows + 1;
    top = std::clamp<int32_t>(top, 0, std::max(0, c->textCount - rows));
    c->word = uint32_t(top);
}

// The reverse of LST_ShowSelection: the rows stay and the selection moves to the nearest visible
// one.
void LST_SelectionIntoView(Control* c) {
    int16_t rows = LST_Rows(c);
    int32_t top = int32_t(c->word);
    if (c->textCount <= 0) return;
    int32_t sel = c->value;
    if (sel < top) sel = top;
    if (sel >= top + rows) sel = top + rows - 1;
    c->value = int16_t(std::min<int32_t>(sel, c->textCount - 1));
}

// Returns the row to select, -2 to accept the current one or -3 to close without choosing. It
// changes nothing itself.
int16_t LST_PopupKey(Control* c, uint32_t key) {
    int16_t n = c->textCount, sel = c->value;
    bool noMove = c->flags & ctlflag::noTap;
    if (n <= 0) return -3;
    if (key == TAG("SLCT") || key == 13 || key == 10) return -2;
    if (key == TAG("MVLF") || key == TAG("MVRT") || key == TAG("BACK") || key == TAG("MENU") ||
        key == 27 || key == 8)
        return -3;
    if (key == TAG("MVUP") || key == TAG("SCUP") || INP_WheelSteps(key) < 0) {
        if (noMove) return sel;
        return sel <= 0 ? int16_t(n - 1) : int16_t(sel - 1);
    }
    if (key == TAG("MVDN") || key == TAG("SCDN") || INP_WheelSteps(key) > 0) {
        if (noMove) return sel;
        return (sel < 0 || sel >= n - 1) ? int16_t(0) : int16_t(sel + 1);
    }
    if (key >= 32 && key < 256) {
        char k = Upper(char(key));
        for (int16_t i = 1; i <= n; ++i) {
            // Starts behind the selection and wraps, so repeating a letter walks through its
            // matches: from row 2 of 5 it tries 3, 4, 0, 1, 2.
            int16_t idx = int16_t(((sel < 0 ? -1 : sel) + i) % n);
            if (idx < 0) idx = int16_t(idx + n);
            if (Upper(CTL_GetItemText(c, idx)[0]) == k) return idx;
        }
    }
    return sel;
}
