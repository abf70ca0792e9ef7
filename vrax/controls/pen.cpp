// Pen handling of controls: pressing, tracking until release, and the
// notification and default action that follow.
#include <algorithm>

#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"

namespace {

// Carries a pen press on a control from the first touch to its release. CTL_PenTrack applies the
// press according to the control's kind, Track then dispatches the form's events and reports
// moves, and Select notifies and, if that does not handle the tap, runs the object's command.
// Sliders take a path of their own through DragTrack, and hot spots act at once without tracking.
// The tracking flag in the form globals is set while Track's loop runs.
bool Inside(const Rect& r, int16_t x, int16_t y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

bool IsMomentary(Tag k) {
    return k == ctlkind::butn || k == ctlkind::btns || k == ctlkind::ptrg || k == ctlkind::strg ||
           k == ctlkind::rept;
}

bool HasNeighbours(const Control* c) { return c->tabL || c->tabU || c->tabR || c->tabD; }

// Follows the pen until it is released; calls fn(x, y) after every move.
template <class Fn>
void Track(Fn fn) {
    FormRunGlobals* g = GUI_FormRunGlobals();
    if (!g) return;
    g->tracking = 1;
    for (;;) {
        GUI_FormDispatch(20);
        // Fetched again after each dispatch, since the events handled there may have ended the
        // form run. The release itself is not passed to fn.
        g = GUI_FormRunGlobals();
        if (!g || !g->penDown || g->quit) break;
        fn(g->penX, g->penY);
    }
    if (g) g->tracking = 0;
}

void Select(Control* c, int16_t x, int16_t y) {
    if (!CtlNotifySelect(c, x, y, c->value)) GUI_FormObjectCommand(c->form, c);
}

// Returns what was done: 1 or 2 for a page back or on in a vertical slider, 3 or 4 in a horizontal
// one, 5 for a thumb drag, and 0 when the thumb fills the track.
int16_t DragTrack(Control* c, int16_t x, int16_t y) {
    bool vertical = c->kind == ctlkind::vdrg;
    DragGeometry d = CtlDragGeometry(c);
    int16_t p = vertical ? int16_t(y - c->bounds.y) : int16_t(x - c->bounds.x);
    int32_t max = std::max<int32_t>(c->limit, 0);
    if (p < d.thumbPos || p >= d.thumbPos + d.thumbLen) {
        bool before = p < d.thumbPos;
        // One press beside the thumb moves one page, within the range: from 10 with a page of 8
        // and a maximum of 15, it stops at 15.
        int32_t v = std::clamp<int32_t>(c->value + (before ? -c->pageSize : c->pageSize), 0, max);
        c->value = int16_t(v);
        c->flags |= ctlflag::downPressed;
        CtlRedraw(c);
        Track([](int16_t, int16_t) {});
        c->flags &= ~ctlflag::downPressed;
        CtlRedraw(c);
        return int16_t(vertical ? (before ? 1 : 2) : (before ? 3 : 4));
    }
    if (d.thumbLen >= d.track - 2) return 0;
    int16_t start = c->value;
    int32_t span = std::max(1, d.track - d.thumbLen - 2);
    c->flags |= ctlflag::upPressed;
    CtlRedraw(c);
    Track([&](int16_t px, int16_t py) {
        int16_t q = vertical ? int16_t(py - c->bounds.y) : int16_t(px - c->bounds.x);
        // Computed from the value and point at the press, so rounding does not add up over the
        // moves. With a span of 80 and a maximum of 40, a drag of 10 adds 5.
        int32_t v = std::clamp<int32_t>(start + int32_t(q - p) * max / span, 0, max);
        // Several pen positions can give the same value; only a new one is drawn and reported.
        if (v != c->value) {
            c->value = int16_t(v);
            CtlRedraw(c);
            CtlNotify(c->form, formevt::drag, intptr_t(CtlName(c)), reinterpret_cast<intptr_t>(c),
                      intptr_t(c->kind), px, py, c->value);
        }
    });
    c->flags &= ~ctlflag::upPressed;
    CtlRedraw(c);
    return 5;
}

}  // namespace

// Works out the thumb and also writes to the control: it corrects a negative value and stores the
// thumb's place and length.
DragGeometry CtlDragGeometry(Control* c) {
    DragGeometry d{};
    bool vertical = c->kind == ctlkind::vdrg;
    d.track = vertical ? c->bounds.h : c->bounds.w;
    int32_t max = std::max<int32_t>(c->limit, 0), page = std::max<int16_t>(c->pageSize, 0);
    // A value far below zero, as an int16_t has after running past 32767, becomes the maximum; one
    // slightly below becomes 0.
    if (c->value < -16384) c->value = int16_t(std::min<int32_t>(max, 32767));
    else if (c->value < 0) c->value = 0;
    // The thumb's share of the track is page / (max + page), rounded down to even: a track of 100,
    // a maximum of 30 and a page of 10 give 25, hence 24.
    int32_t thumb = (max + page) > 0 ? (int32_t(d.track) * page / (max + page)) & ~1 : d.track;
    thumb = std::max<int32_t>(thumb, CtlScale() * 15 / 256);
    thumb = std::min<int32_t>(thumb, d.track);
    int32_t pos = max > 0 ? (std::min<int32_t>(c->value, max) * (d.track - thumb) / max) & ~1 : 0;
    // Sets a value other than 0 visibly apart from the start; the next line then keeps the thumb
    // inside the track.
    if (c->value != 0 && pos < 2) pos = 2;
    if (pos + thumb > d.track) pos = d.track - thumb;
    d.thumbPos = int16_t(std::max<int32_t>(pos, 0));
    d.thumbLen = int16_t(thumb);
    c->thumbPos = d.thumbPos;
    c->thumbLen = d.thumbLen;
    return d;
}

void CTL_PenTrack(Control* c, int16_t x, int16_t y) {
    Form* f = c->form;
    if (!f) return;
    if (c->kind == ctlkind::hots) {
        if (!(c->flags & ctlflag::silent)) CtlClick(f, c);
        if (!CtlNotifySelect(c, x, y, 0)) GUI_FormObjectCommand(f, c);
        return;
    }
    if (c->kind == ctlkind::vdrg || c->kind == ctlkind::hdrg) {
        CtlClick(f, c);
        int16_t result = DragTrack(c, x, y);
        CtlNotifySelect(c, x, y, result);
        return;
    }
    bool momentary = IsMomentary(c->kind);
    bool arrowTap = false;
    Rect b = c->bounds;
    if (c->kind == ctlkind::feld) {
        FLD_Init(c);
        if (!c->edit) return;
        bool focused = c->tag && f->focusField == c->tag;
        // The first tap into a number selects it, so that what is typed
        // replaces it (a "0" does not become "05"); a second tap places the
        // caret. A text field takes the caret where it is tapped.
        if (!focused && (c->flags & (ctlflag::selectAll | ctlflag::numeric))) {
            FLD_SetSelection(c, 0, FLD_Length(c));
            CTL_SetFocus(f, 1, c->tag);
        } else {
            int16_t at = FLD_OffsetAt(c, int16_t(x - b.x), int16_t(y - b.y));
            FLD_SetSelection(c, at, at);
            c->edit->anchor = at;
            c->edit->tracking = 1;  // the tap's caret stays where it is
            if (!focused) CTL_SetFocus(f, 1, c->tag);
        }
    } else if (c->kind == ctlkind::chek) {
        c->value = c->value ? 0 : 1;
    } else if (c->kind == ctlkind::push) {
        // A limit of 0 makes a button that toggles alone. Other limits are group numbers: pressing
        // one button clears the others of that group.
        if (c->limit == 0) {
            c->value = c->value ? 0 : 1;
        } else {
            c->value = 1;
            for (Control* p = CTL_First(f); p; p = CTL_Next(p))
                if (p != c && p->kind == ctlkind::push && p->limit == c->limit && p->value) {
                    p->value = 0;
                    CtlRedraw(p);
                }
        }
    } else if (c->kind == ctlkind::list || c->kind == ctlkind::clst) {
        int16_t lh = LST_LineHeight(c), rows = LST_Rows(c);
        int16_t row = int16_t((y - b.y) / lh);
        int32_t top = int32_t(c->word), count = c->textCount;
        // The arrows take a strip one line height wide at the right edge, and only in the first
        // and last rows when there is more to show that way.
        bool arrowColumn = x >= b.x + b.w - lh;
        if (arrowColumn && row == 0 && top > 0) {
            c->word = uint32_t(std::max<int32_t>(0, top - rows));
            c->flags |= ctlflag::upPressed;
            arrowTap = true;
        } else if (arrowColumn && row == rows - 1 && top + rows < count) {
            // Pages down without running past the last full page: with 5 rows, 12 items and top at
            // 5, the new top is 7.
            c->word = uint32_t(std::min<int32_t>(count - rows, top + rows));
            c->flags |= ctlflag::downPressed;
            arrowTap = true;
        } else if (top + row < count) {
            c->value = int16_t(top + row);
            // With checkColumn set, only a tap within two line heights of the left edge toggles
            // the check; otherwise the whole row does.
            if (c->kind == ctlkind::clst && c->checks &&
                (x < b.x + 2 * lh || !(c->flags & ctlflag::checkColumn)))
                c->checks[c->value] = c->checks[c->value] ? 0 : 1;
        }
    } else if (momentary) {
        c->value = 1;
    }

    if (HasNeighbours(c) && !CtlNamed(c, f->focus)) CTL_SetFocus(f, 0, CtlName(c));
    else CtlRedraw(c);
    CtlClick(f, c);

    bool released = false;
    int16_t lastX = x, lastY = y;
    Track([&](int16_t px, int16_t py) {
        lastX = px;
        lastY = py;
        if (c->kind == ctlkind::feld && c->edit && c->edit->tracking) {
            int16_t at = FLD_OffsetAt(c, int16_t(px - b.x), int16_t(py - b.y));
            // Kept aside because FLD_SetSelection puts the anchor at the lower end, which is wrong
            // while dragging to the left.
            int16_t a = c->edit->anchor;
            if (at != c->edit->selStart + c->edit->selLen || at < a) {
                FLD_SetSelection(c, std::min(a, at), std::max(a, at));
                c->edit->anchor = a;
                CtlRedraw(c);
            }
        }
        // Leaving the button cancels the press for good; moving back onto it does not press it
        // again.
        if (momentary && !released && !Inside(b, px, py)) {
            released = true;
            c->value = 0;
            CtlRedraw(c);
        }
    });
    if (c->edit) c->edit->tracking = 0;
    if (c->kind == ctlkind::list || c->kind == ctlkind::clst) {
        c->flags &= ~(ctlflag::upPressed | ctlflag::downPressed);
        CtlRedraw(c);
    }
    // A cancelled press and a scroll by arrow choose nothing, so neither is notified.
    if (released || arrowTap) return;
    if (momentary) {
        // Reset before Select, so the notification for a momentary button carries the value 0.
        c->value = 0;
        CtlRedraw(c);
    }
    (void)lastX;
    (void)lastY;
    Select(c, x, y);
}
