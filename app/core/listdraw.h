// Drawing shared by the screens that draw lists and graphs into a form's
// gadget themselves: the surface to draw on and the scroll arrows of a list.
#pragma once
#include <cstdint>

#include "vrax/forms/form.h"
#include "vrax/graphics/graphics.h"

// The surface of the form, or while the form has none (it is not shown in a
// window of its own) the window's surface, released again at the end of the
// drawing; drawing is not clipped to a window. Null when neither is there.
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

// The width of a list's column of scroll arrows.
int16_t AppListArrowWidth();
// A scroll arrow (a glyph of the arrow font) centred on `r`, a rectangle in
// form coordinates of a form at fx, fy, in `fore` on `back`.
void AppDrawListArrow(Surface* s, DrawState* ds, const Rect& r, int16_t fx, int16_t fy, bool up, uint32_t fore,
                      uint32_t back);
