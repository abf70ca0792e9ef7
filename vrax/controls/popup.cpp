// The pop-up list: a list shown over the form until an item is chosen.
#include <algorithm>

#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/input/input.h"

namespace {

// Places an open pop-up list in window coordinates: at its own place when it
// fits, otherwise moved (and, when taller than the window, cut to whole rows)
// so that all of it lies inside the window.
Rect PopupPlace(const Control* c, const Rect& formBounds, int16_t winW, int16_t winH) {
    Rect r{int16_t(formBounds.x + c->bounds.x), int16_t(formBounds.y + c->bounds.y), c->bounds.w, c->bounds.h};
    const int16_t margin = 2;  // the frame drawn around the list
    int16_t lh = LST_LineHeight(c);
    int16_t room = int16_t(std::max(lh, int16_t(winH - 2 * margin)));
    // As many rows as items, at least kMinRows when there are that many
    // (lists filled at run time were laid out before they had items), and no
    // more than the window holds.
    constexpr int32_t kMinRows = 12;
    int32_t rows = std::min<int32_t>(std::max<int32_t>(c->textCount, 1), std::max<int32_t>(c->bounds.h / lh, kMinRows));
    r.h = int16_t(std::min<int32_t>(rows * lh, room / lh * lh));
    r.w = std::min<int16_t>(r.w, int16_t(std::max(1, winW - 2 * margin)));
    r.x = std::clamp<int16_t>(r.x, margin, int16_t(std::max<int>(margin, winW - margin - r.w)));
    r.y = std::clamp<int16_t>(r.y, margin, int16_t(std::max<int>(margin, winH - margin - r.h)));
    return r;
}

}  // namespace

int16_t LST_Popup(Control* c) {
    FormRunGlobals* g = GUI_FormRunGlobals();
    if (!c || !c->form || !g || c->textCount <= 0) return -1;
    Form* f = c->form;
    // While open, the list's bounds are window coordinates and it is drawn
    // over the whole window, so that it is never cut off by a smaller form.
    Rect saved = c->bounds;
    Rect& b = c->bounds;
    b = PopupPlace(c, f->bounds, g->parent.w, g->parent.h);
    // The list with its two rings, each a line weight wide.
    const int16_t ring = int16_t(2 * GFX_LineWeight());
    Rect area{int16_t(b.x - ring), int16_t(b.y - ring), int16_t(b.w + 2 * ring), int16_t(b.h + 2 * ring)};
    Surface* under = nullptr;
    GFX_SaveBits(&under, &area);
    uint32_t oldFlags = c->flags;
    uint32_t oldFocus = f->focus;
    c->flags &= ~(ctlflag::hidden | ctlflag::layoutHidden);
    c->flags |= ctlflag::popped;
    f->focus = CtlName(c);
    int16_t start = c->value;
    LST_ShowSelection(c);
    CTL_Draw(c);

    int16_t result = -2;  // still running
    g->tracking = 1;
    bool wasDown = g->penDown;
    const int16_t winW = g->parent.w, winH = g->parent.h;
    uint32_t redraws = g->redraws;
    bool relaid = false;
    while (result == -2) {
        GUI_FormDispatch(50);
        g = GUI_FormRunGlobals();
        if (!g || g->quit) {
            result = -1;
            break;
        }
        // A new window size lays the forms out again (this list included):
        // the list closes, keeping its new place.
        if (g->parent.w != winW || g->parent.h != winH) {
            relaid = true;
            result = -1;
            break;
        }
        // The forms were drawn again (the window was uncovered): the list
        // goes back on top of them.
        if (g->redraws != redraws) {
            redraws = g->redraws;
            GFX_SurfaceDestroy(&under);
            GFX_SaveBits(&under, &area);
            CTL_Draw(c);
        }
        if (g->penDown && !wasDown) {
            // The pen is reported relative to the top form.
            int16_t x = int16_t(g->penX + f->bounds.x), y = int16_t(g->penY + f->bounds.y);
            bool inside = x >= b.x && y >= b.y && x < b.x + b.w && y < b.y + b.h;
            if (!inside) {
                result = -1;
            } else {
                int16_t lh = LST_LineHeight(c), rows = LST_Rows(c);
                int16_t row = int16_t((y - b.y) / lh);
                int32_t top = int32_t(c->word);
                bool arrow = x >= b.x + b.w - lh;
                if (arrow && row == 0 && top > 0) {
                    CTL_Scroll(c, 1, -1, true);
                } else if (arrow && row == rows - 1 && top + rows < c->textCount) {
                    CTL_Scroll(c, 1, 1, true);
                } else if (top + row < c->textCount) {
                    c->value = int16_t(top + row);
                    CTL_Draw(c);
                    result = c->value;
                }
            }
        }
        if (g) wasDown = g->penDown;
        uint32_t key = 0;
        while (result == -2 && INP_GetKey(&key, nullptr, nullptr, 0, INP_NoMap) == 0) {
            int16_t r = LST_PopupKey(c, key);
            if (r == -2) {
                CtlClick(f, c);
                result = c->value;
            } else if (r == -3) {
                CtlClick(f, c);
                result = -1;
            } else if (r != c->value) {
                c->value = r;
                LST_ShowSelection(c);
                CTL_Draw(c);
            }
        }
    }
    // Wait for the pen to come up so that the tap does not reach the form.
    while ((g = GUI_FormRunGlobals()) && g->penDown && !g->quit) GUI_FormDispatch(20);
    if (g) g->tracking = 0;
    if (result < 0) c->value = start;
    c->flags = oldFlags;
    if (!relaid) c->bounds = saved;
    f->focus = oldFocus;
    if (under && !relaid) GFX_RestoreBits(&under, area.x, area.y);
    GFX_SurfaceDestroy(&under);
    GUI_FormRedrawAll();
    return result;
}
