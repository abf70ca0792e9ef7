// Text measuring and drawing for controls, and the click sound.
// STAND-IN: fixed-width measures and no glyphs until the text engine
// (vrax/text) is on main; replace with FNT_LineHeight, the text width and
// TXT_DrawText.
#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"

int16_t CtlLineHeight(int16_t font) {
    int16_t s = CtlScale();
    int16_t base = (font == 2 || font == 7) ? 14 : 11;
    return int16_t(base * s / 256);
}

int16_t CtlTextWidth(int16_t font, const char*, int32_t length) {
    return int16_t(length * CtlLineHeight(font) / 2);
}

void CtlDrawText(Surface*, int16_t, int16_t, int16_t, const char*, int32_t, uint32_t, int32_t) {}

void CtlClick(const Form* form, const Control* c) {
    if ((form && form->muted) || (c && (c->flags & ctlflag::silent))) return;
    CtlSound(0, 0);
}

int16_t CtlScale() {
    FormRunGlobals* g = GUI_FormRunGlobals();
    return g && g->scale > 0 ? g->scale : 512;
}

// STAND-IN until the rounded shapes and sounds of the graphics module are on
// main: square corners and silence. Replace with GFX_FillRoundRect,
// GFX_FrameRoundRect and SND_Play.
Err CtlFillRound(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int16_t,
                 int32_t color, uint32_t) {
    return GFX_FillRect(s, st, x, y, w, h, color, 0);
}
Err CtlFrameRound(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int16_t,
                  int32_t color, uint32_t) {
    return GFX_FrameRect(s, st, x, y, w, h, color);
}
void CtlSound(int16_t, uint32_t) {}
