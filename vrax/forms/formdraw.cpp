// Drawing forms: frame, title, background, objects, and the timer bar.
#include <cstring>

#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"
#include "host/host.h"
#include "vrax/graphics/graphics.h"

namespace {

// Paints a form on the window's surface: the title area, the background below it, then the visible
// controls, with the countdown bar as an entry point of its own. The surface is looked up on first
// use and kept in the form for later calls. Title and background use window coordinates with no
// draw window set, while controls and countdown bar are placed relative to the form's bounds. The
// title's right edge goes back to the full draw, which fills what remains of that row.
Surface* WindowSurface(Form* f) {
    if (!f->surface) {
        Surface* s = nullptr;
        if (GFX_SurfaceOfWindow(&s) != 0) return nullptr;
        f->surface = s;
    }
    Surface* s = static_cast<Surface*>(f->surface);
    GFX_SetDrawWindow(s, nullptr);
    return s;
}

// Mixes each 8-bit channel on its own in steps of 1/128: i = 0 gives a, and i = 64 turns channels
// 255 and 0 into 255 * 64 / 128 = 127.
uint32_t Blend(uint32_t a, uint32_t b, int i) {
    auto ch = [&](int sh) { return ((((a >> sh) & 0xFF) * uint32_t(128 - i) + ((b >> sh) & 0xFF) * uint32_t(i)) / 128) << sh; };
    return ch(16) | ch(8) | ch(0);
}

// Right edge (window x) of the title tab or bar.
int16_t DrawTitleArea(Form* f, Surface* s) {
    const Rect& b = f->bounds;
    int16_t sc = CtlScale();
    int16_t th = f->titleHeight;
    uint32_t titleCol = f->colors[fcTitle], back = f->colors[fcBackground];
    uint32_t textCol = CTL_UiColor(f, 23);
    const char* title = f->title ? f->title : "";
    int32_t len = int32_t(std::strlen(title));
    int16_t tw = CtlTextWidth(1, title, len);
    int16_t lh = CtlLineHeight(1);
    if (f->flags & formflag::modal) {
        // The rings lie 1 to 4 pixels outside the bounds, so a modal form paints beyond its own
        // rectangle. The title colour comes last because it shares its rectangle with the second
        // background ring.
        GFX_FrameRect(s, nullptr, int16_t(b.x - 1), int16_t(b.y - 1), int16_t(b.w + 2), int16_t(b.h + 2), int32_t(back));
        GFX_FrameRect(s, nullptr, int16_t(b.x - 2), int16_t(b.y - 2), int16_t(b.w + 4), int16_t(b.h + 4), int32_t(back));
        GFX_FrameRect(s, nullptr, int16_t(b.x - 4), int16_t(b.y - 4), int16_t(b.w + 8), int16_t(b.h + 8), 0x404050);
        GFX_FrameRect(s, nullptr, int16_t(b.x - 3), int16_t(b.y - 3), int16_t(b.w + 6), int16_t(b.h + 6), 0x000000);
        GFX_FrameRect(s, nullptr, int16_t(b.x - 2), int16_t(b.y - 2), int16_t(b.w + 4), int16_t(b.h + 4), int32_t(titleCol));
        if (!(f->flags & formflag::titled)) return b.x;
        GFX_FillRect(s, nullptr, b.x, b.y, b.w, th, int32_t(titleCol), 0);
        // Over the bar already filled: the text's line is taller than the bar,
        // and a background of its own would cut into the frame above it.
        CtlDrawText(s, 1, int16_t(b.x + (b.w - tw) / 2), int16_t(b.y + (th - lh) / 2), title, len, textCol, -1);
        return int16_t(b.x + b.w);
    }
    if (!(f->flags & formflag::titled)) return b.x;
    int16_t right;
    int16_t minTab = int16_t(tw + th);
    // The scale is 8.8 fixed point: at 512, forms up to 640 pixels wide get the tab.
    if (b.w <= 320 * sc / 256) {
        GFX_FillRect(s, nullptr, b.x, b.y, minTab, th, int32_t(back), 0);
        // Twice the title height, so that the lower rounded corners fall below the title row. The
        // background fill that follows removes that half and leaves a tab rounded only at the top.
        CtlFillRound(s, nullptr, b.x, b.y, minTab, int16_t(2 * th), int16_t(5 * sc / 256), int32_t(titleCol),
                          GFX_ShapeGradient);
        CtlFrameRound(s, nullptr, b.x, b.y, minTab, int16_t(2 * th), int16_t(5 * sc / 256), int32_t(titleCol), 0);
        GFX_FillRect(s, nullptr, b.x, int16_t(b.y + th), minTab, th, int32_t(back), 0);
        CtlDrawText(s, 1, int16_t(th / 2), int16_t(b.y + (th - lh) / 2), title, len, textCol, -1);
        right = int16_t(b.x + minTab);
    } else {
        // A bar that ends before the first object standing in the title row.
        int16_t barW = b.w;
        for (Control* c = CTL_First(f); c; c = CTL_Next(c)) {
            if (!CTL_IsVisible(c) || c->bounds.y >= th || c->bounds.x < minTab) continue;
            int16_t w = int16_t(c->bounds.x - 5 * sc / 256);
            if (w > minTab && w < barW) barW = w;
        }
        GFX_FillRect(s, nullptr, b.x, b.y, minTab, th, int32_t(titleCol), 0);
        int16_t rest = int16_t(barW - minTab);
        // Neighbouring strips share an edge, so rounding leaves no gaps. With rest below 128 some
        // strips are empty and skipped: for rest = 64, strip 0 runs from 0 to 0.
        for (int i = 0; i < 128 && rest > 0; ++i) {
            int16_t x0 = int16_t(minTab + rest * i / 128), x1 = int16_t(minTab + rest * (i + 1) / 128);
            if (x1 > x0) GFX_FillRect(s, nullptr, int16_t(b.x + x0), b.y, int16_t(x1 - x0), th, int32_t(Blend(titleCol, back, i)), 0);
        }
        CtlDrawText(s, 1, int16_t(b.x + 5), int16_t(b.y + (th - lh) / 2), title, len, textCol, int32_t(titleCol));
        right = int16_t(b.x + barW);
    }
    GFX_DrawLine(s, nullptr, b.x, int16_t(b.y + th - 2), int16_t(b.x + b.w + 4), int16_t(b.y + th - 2), int32_t(titleCol));
    GFX_DrawLine(s, nullptr, b.x, int16_t(b.y + th - 1), int16_t(b.x + b.w + 4), int16_t(b.y + th - 1), int32_t(titleCol));
    return right;
}

}  // namespace

void GUI_FormDrawTitle(Form* f, const char* title) {
    if (!f) f = GUI_FormGetForm(0);
    if (!f) return;
    if (title) {
        // Copied before the old title is freed, so title may be f->title itself, and a null copy
        // keeps the old text.
        char* copy = CtlDup(title, -1);
        if (copy) {
            CtlFree(&f->title);
            f->title = copy;
        }
    }
    if (Surface* s = WindowSurface(f)) DrawTitleArea(f, s);
}

void GUI_FormDraw(Form* f, bool complete) {
    if (!f) f = GUI_FormGetForm(0);
    if (!f) return;
    // Set before the surface is requested, so the form counts as drawn even when there is none.
    f->loaded = 1;
    f->drawPending = 0;
    Surface* s = WindowSurface(f);
    if (!s) return;
    if (complete) {
        const Rect& b = f->bounds;
        uint32_t back = f->colors[fcBackground];
        // Called for untitled forms too, because it also paints the modal frame.
        int16_t right = DrawTitleArea(f, s);
        bool titled = f->flags & formflag::titled;
        int16_t th = titled ? f->titleHeight : 0;
        if (titled && !(f->flags & formflag::modal) && right < b.x + b.w)
            GFX_FillRect(s, nullptr, right, b.y, int16_t(b.x + b.w - right), int16_t(th - 2), int32_t(back), 0);
        FormRunGlobals* g = GUI_FormRunGlobals();
        // The form with serial 1 clears the full parent width down to the parent's bottom, not
        // just its own bounds.
        if (f->serial == 1 && g) {
            GFX_FillRect(s, nullptr, 0, int16_t(b.y + th), g->parent.w, int16_t(g->parent.h - b.y - th), int32_t(back), 0);
        } else {
            GFX_FillRect(s, nullptr, b.x, int16_t(b.y + th), b.w, int16_t(b.h - th), int32_t(back), 0);
        }
    }
    GFX_SetDrawWindow(s, &f->bounds);
    GFX_BeginBatch(s);
    // List order decides overlaps: a later control paints over an earlier one.
    for (Control* c = CTL_First(f); c; c = CTL_Next(c))
        if (CTL_IsVisible(c)) CTL_Draw(c);
    GFX_EndBatch(s);
    HOST_DisplayInvalidate();
}

void GUI_FormDrawTimerBar(Form* f) {
    // A zero interval must stop here, since it is the divisor below.
    if (!f || !f->timerInterval) return;
    int16_t sc = CtlScale();
    // Default place, 4 scaled units from the right and bottom edges: at scale 512 a 400 x 200 form
    // gets x 342, y 170, 50 x 22. A TMBR control's bounds replace it.
    Rect r{int16_t(f->bounds.w - 29 * sc / 256), int16_t(f->bounds.h - 15 * sc / 256), int16_t(25 * sc / 256),
           int16_t(11 * sc / 256)};
    if (Control* bar = CTL_Find(f, TAG("TMBR"))) r = bar->bounds;
    Surface* s = static_cast<Surface*>(f->surface);
    if (!s && GFX_SurfaceOfWindow(&s) == 0) f->surface = s;
    if (!s) return;
    GFX_SetDrawWindow(s, &f->bounds);
    GFX_FrameRect(s, nullptr, r.x, r.y, r.w, r.h, 0x000000);
    int32_t inner = r.w - 4;
    // The remaining time's share of the inner width: interval 1000, elapsed 250 and inner 46 give
    // 750 * 46 / 1000 = 34 pixels, leaving 12 for the background.
    int32_t left = int32_t(f->timerInterval - f->timerElapsed) * inner / int32_t(f->timerInterval);
    if (left > 0) GFX_FillRect(s, nullptr, int16_t(r.x + 2), int16_t(r.y + 2), int16_t(left), int16_t(r.h - 4), 0x0080FF, 0);
    if (inner - left > 0)
        GFX_FillRect(s, nullptr, int16_t(r.x + 2 + left), int16_t(r.y + 2), int16_t(inner - left), int16_t(r.h - 4),
                     int32_t(f->colors[fcBackground]), 0);
}
