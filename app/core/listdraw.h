// Drawing shared by the screens that draw lists and graphs into a form's
// gadget themselves: the surface to draw on, where a control is on it, and
// the scroll arrows of a list.
#pragma once
#include <cstdint>

#include "vrax/forms/form.h"
#include "vrax/graphics/graphics.h"

// The form's surface or, when it has none yet, a surface of the window made
// for this drawing and released at its end; either way with no draw window,
// so that window coordinates reach the whole window. Null when there is none.
class AppDrawSurface {
public:
    explicit AppDrawSurface(Form* f);
    ~AppDrawSurface();
    AppDrawSurface(const AppDrawSurface&) = delete;
    AppDrawSurface& operator=(const AppDrawSurface&) = delete;
    Surface* get() const { return surface_; }
    explicit operator bool() const { return surface_ != nullptr; }

private:
    Surface* surface_ = nullptr;
    bool release_ = false;
};

// A control's bounds in window coordinates (drawing on the surface).
Rect AppWindowBounds(const Form* f, const Control* c);

// The width of a list's column of scroll arrows.
int16_t AppListArrowWidth();
// A scroll arrow (a glyph of the arrow font) centred on `r`, a rectangle in
// form coordinates of a form at fx, fy, in `fore` on `back`.
void AppDrawListArrow(Surface* s, DrawState* ds, const Rect& r, int16_t fx, int16_t fy, bool up, uint32_t fore,
                      uint32_t back);
