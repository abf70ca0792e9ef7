// The pop-up list: a list shown over the form until an item is chosen.
#include <algorithm>

#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/input/input.h"

int16_t LST_Popup(Control* c) {
    FormRunGlobals* g = GUI_FormRunGlobals();
    if (!c || !c->form || !g || c->textCount <= 0) return -1;
    Form* f = c->form;
    // Keep the list within the window.
    Rect saved = c->bounds;
    Rect& b = c->bounds;
    int16_t winW = g->parent.w, winH = g->parent.h;
    if (f->bounds.x + b.x + b.w > winW) b.x = int16_t(winW - f->bounds.x - b.w);
    if (f->bounds.y + b.y + b.h > winH) b.y = int16_t(winH - f->bounds.y - b.h);
    if (f->bounds.x + b.x < 0) b.x = int16_t(-f->bounds.x);
    if (f->bounds.y + b.y < 0) b.y = int16_t(-f->bounds.y);
    Rect area{int16_t(f->bounds.x + b.x - 2), int16_t(f->bounds.y + b.y - 2), int16_t(b.w + 4), int16_t(b.h + 4)};
    Surface* under = nullptr;
    GFX_SaveBits(&under, &area);
    uint32_t oldFlags = c->flags;
    uint32_t oldFocus = f->focus;
    c->flags &= ~(ctlflag::hidden | ctlflag::layoutHidden);
    f->focus = CtlName(c);
    int16_t start = c->value;
    LST_ShowSelection(c);
    CTL_Draw(c);

    int16_t result = -2;  // still running
    g->tracking = 1;
    bool wasDown = g->penDown;
    while (result == -2) {
        GUI_FormDispatch(50);
        g = GUI_FormRunGlobals();
        if (!g || g->quit) {
            result = -1;
            break;
        }
        if (g->penDown && !wasDown) {
            int16_t x = g->penX, y = g->penY;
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
    c->bounds = saved;
    f->focus = oldFocus;
    if (under) GFX_RestoreBits(&under, area.x, area.y);
    GUI_FormRedrawAll();
    return result;
}
