// The mouse wheel and double clicks: what lies under the pointer takes them,
// whether or not it has the focus.
#include <algorithm>

#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"

namespace {

bool Inside(const Rect& r, int16_t x, int16_t y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

bool IsList(const Control* c) { return c->kind == ctlkind::list || c->kind == ctlkind::clst; }

bool Scrolls(const Control* c) {
    return IsList(c) || c->kind == ctlkind::tabl || (c->kind == ctlkind::feld && (c->flags & ctlflag::multiLine));
}

// The first shown control at the point (in list order, as taps find them).
Control* ShownAt(Form* f, int16_t x, int16_t y, bool (*want)(const Control*)) {
    for (Control* c = CTL_First(f); c; c = CTL_Next(c))
        if (CTL_IsVisible(c) && Inside(c->bounds, x, y) && (!want || want(c))) return c;
    return nullptr;
}

}  // namespace

Control* GUI_FormWheelTarget(Form* f, int16_t x, int16_t y) {
    if (!f) return nullptr;
    for (Control* c = CTL_First(f); c; c = CTL_Next(c)) {
        if (!CTL_IsVisible(c) || !Inside(c->bounds, x, y)) continue;
        if (Scrolls(c)) return c;
        // A row of a table scrolls its table.
        if (Control* table = TBL_Of(c)) return table;
    }
    return nullptr;
}

bool GUI_FormWheel(Form* f, int16_t x, int16_t y, int notches) {
    if (!f || notches == 0) return false;
    Control* target = GUI_FormWheelTarget(f, x, y);
    Control* under = target ? target : ShownAt(f, x, y, nullptr);
    if (GUI_FormSendEvent(f, formevt::wheel, under ? intptr_t(CtlName(under)) : 0, reinterpret_cast<intptr_t>(under),
                          notches, x, y))
        return true;
    if (!target) return false;
    int32_t amount = notches * GUI_WheelRows;
    if (target->kind == ctlkind::feld) {
        FLD_Init(target);
        if (!target->edit) return false;
        // A text scrolls no further than its last line at the bottom (a text
        // that fits stays where it is), as its page buttons go.
        int16_t starts[512];
        int16_t lines = FLD_LineStarts(target, starts, 512), first = 0;
        for (int16_t i = 0; i < lines; ++i)
            if (starts[i] <= target->edit->firstVisible) first = i;
        int16_t rows = int16_t(std::max(1, target->bounds.h / std::max<int16_t>(1, CtlLineHeight(target->font))));
        amount = std::clamp<int32_t>(first + amount, 0, std::max(0, lines - rows)) - first;
        if (amount == 0) return false;
    }
    if (CTL_Scroll(target, 0, amount, true) != 0) return false;
    // A text keeps its page buttons to the directions it can still go, as
    // after its page buttons scrolled it.
    if (target->kind == ctlkind::feld)
        GUI_FormSendEvent(f, formevt::select, intptr_t(CtlName(target)), reinterpret_cast<intptr_t>(target),
                          intptr_t(target->kind), -1, -1, target->value);
    return true;
}

bool GUI_FormDoubleTap(Form* f, int16_t x, int16_t y) {
    if (!f) return false;
    Control* c = ShownAt(f, x, y, [](const Control* k) { return IsList(k) || k->kind == ctlkind::hots; });
    if (!c) return false;
    int32_t row = -1;
    if (IsList(c)) {
        const int16_t lh = LST_LineHeight(c), rows = LST_Rows(c);
        const int32_t shown = (y - c->bounds.y) / lh, top = int32_t(c->word);
        // A scroll arrow is no row: the first row's right end while rows lie
        // above, the last one's while rows lie below (as a tap takes them).
        if (x >= c->bounds.x + c->bounds.w - lh &&
            ((shown == 0 && top > 0) || (shown == rows - 1 && top + rows < c->textCount)))
            return false;
        row = top + shown;
        if (row < 0 || row >= c->textCount) return false;
        // The first click chose the row (and may have flipped its check):
        // the row is chosen, and checked in a check list.
        c->value = int16_t(row);
        if (c->kind == ctlkind::clst && c->checks) c->checks[row] = 1;
        CtlRedraw(c);
    }
    if (GUI_FormSendEvent(f, formevt::doubleTap, intptr_t(CtlName(c)), reinterpret_cast<intptr_t>(c), row, x, y))
        return true;
    if (row < 0 || f->defaultButton == 0 || f->defaultButton == FORM_None) return false;
    Control* button = CTL_Find(f, f->defaultButton);
    if (!button || !CTL_IsVisible(button)) return false;
    GUI_FormActivate(f, button);
    return true;
}
