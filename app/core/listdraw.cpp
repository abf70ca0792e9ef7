/*
 * Finds a surface to draw on, places controls on it in window coordinates and paints list arrows
 * there.
 */
#include "app/core/listdraw.h"

#include "vrax/controls/control.h"
#include "vrax/text/text.h"

namespace {
constexpr uint32_t kArrowFont = 5;   // its glyphs 1 and 2 are the up and down arrows
}

AppDrawSurface::AppDrawSurface(Form* f) {
    surface_ = f ? static_cast<Surface*>(f->surface) : nullptr;
    if (!surface_) {
        if (GFX_SurfaceOfWindow(&surface_) != 0) surface_ = nullptr;
        // Only a surface obtained here is released by the destructor; the form's own stays with
        // the form.
        release_ = surface_ != nullptr;
    }
    if (surface_) GFX_SetDrawWindow(surface_, nullptr);
}

AppDrawSurface::~AppDrawSurface() {
    if (release_) GFX_SurfaceDestroy(&surface_);
}

Rect AppWindowBounds(const Form* f, const Control* c) {
    Rect r = c->bounds;
    r.x = int16_t(r.x + f->bounds.x);
    r.y = int16_t(r.y + f->bounds.y);
    return r;
}

int16_t AppListArrowWidth() { return int16_t(FNT_LineHeight(kArrowFont) + GFX_DisplayPixels(6)); }

void AppDrawListArrow(Surface* s, DrawState* ds, const Rect& r, int16_t fx, int16_t fy, bool up, uint32_t fore,
                      uint32_t back) {
    GFX_FillRect(s, ds, int16_t(r.x + fx), int16_t(r.y + fy), r.w, r.h, int32_t(back), 0);
    GFX_SetFontId(ds, kArrowFont);
    GFX_SetForeColor(ds, fore);
    GFX_SetBackColor(ds, back);
    // Over its fill: the glyph's own text box is taller than the arrow's box.
    GFX_SetTextFlags(ds, txtflag::transparent);
    const char glyph[2] = {char(up ? 1 : 2), 0};
    int16_t gw = TXT_GetWidth(ds, glyph, 1);
    // Half the spare room goes on each side: a width of 20 and a glyph of 8 give 6. A line height
    // of 16 in a box of 10 gives -3, so the text box overhangs evenly.
    TXT_DrawText(s, ds, glyph, 1, int16_t(r.x + fx + (r.w - gw) / 2),
                 int16_t(r.y + fy + (r.h - FNT_LineHeight(kArrowFont)) / 2));
    // The flags go back to 0, but the arrow font and colours stay set in `ds`.
    GFX_SetTextFlags(ds, 0);
}
