// Text measuring and drawing for controls through the text engine, rounded
// shapes, and the click sound.
#include <algorithm>

#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/text/text.h"

namespace {

// Measures and draws control text in a given font, and passes rounded shapes and the click sound
// on to the graphics and sound calls. Each text call builds its own draw state, so no font, colour
// or flag carries over to the next. CtlDrawTextFit measures first and hands text that fits to
// CtlDrawText.
DrawState StateFor(int16_t font) {
    DrawState st{};
    GFX_DrawStateInit(&st);
    GFX_SetFontId(&st, uint32_t(font));
    return st;
}

}  // namespace

int16_t CtlLineHeight(int16_t font) {
    int16_t h = FNT_LineHeight(uint32_t(font));
    // When the font reports no height, 11 units are scaled instead, where 256 means a factor of
    // one: at scale 512 that gives 22 pixels.
    return h > 0 ? h : int16_t(11 * CtlScale() / 256);
}

int16_t CtlTextWidth(int16_t font, const char* text, int32_t length) {
    // A length of 0 asks the text engine for the whole text, so it is answered here.
    if (!text || length <= 0) return 0;
    DrawState st = StateFor(font);
    // The engine takes a 16-bit length, so longer text is cut at 32767 rather than wrapping to a
    // negative count.
    return TXT_GetWidth(&st, text, int16_t(std::min<int32_t>(length, 32767)));
}

void CtlDrawText(Surface* s, int16_t font, int16_t x, int16_t y, const char* text, int32_t length, uint32_t color,
                 int32_t back) {
    if (!s || !text || length <= 0) return;
    DrawState st = StateFor(font);
    GFX_SetForeColor(&st, color);
    // A negative back means no background colour: the text is drawn transparently over what is
    // there.
    if (back >= 0) GFX_SetBackColor(&st, Color(back));
    else GFX_SetTextFlags(&st, GFX_GetTextFlags(&st) | txtflag::transparent);
    TXT_DrawText(s, &st, text, int16_t(std::min<int32_t>(length, 32767)), x, y);
}

void CtlDrawTextFit(Surface* s, int16_t font, int16_t x, int16_t y, int16_t width, const char* text,
                    int32_t length, uint32_t color, int32_t back) {
    if (!s || !text || length <= 0 || width <= 0) return;
    if (CtlTextWidth(font, text, length) <= width) {
        CtlDrawText(s, font, x, y, text, length, color, back);
        return;
    }
    DrawState st = StateFor(font);
    GFX_SetForeColor(&st, color);
    // Only text that is too wide gets here; the ellipsis flag needs the width set below to know
    // where to cut.
    uint32_t flags = GFX_GetTextFlags(&st) | txtflag::ellipsis;
    if (back >= 0) GFX_SetBackColor(&st, Color(back));
    else flags |= txtflag::transparent;
    GFX_SetTextFlags(&st, flags);
    GFX_SetTextWidth(&st, uint16_t(width));
    TXT_DrawText(s, &st, text, int16_t(std::min<int32_t>(length, 32767)), x, y);
}

void CtlClick(const Form* form, const Control* c) {
    // Either the form or the control can silence the click, and both may be null.
    if ((form && form->muted) || (c && (c->flags & ctlflag::silent))) return;
    CtlSound(0, 0);
}

int16_t CtlScale() {
    FormRunGlobals* g = GUI_FormRunGlobals();
    return g && g->scale > 0 ? g->scale : 512;
}

Err CtlFillRound(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int16_t radius,
                 int32_t color, uint32_t options) {
    return GFX_FillRoundRect(s, st, x, y, w, h, radius, color, options);
}
Err CtlFrameRound(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int16_t radius,
                  int32_t color, uint32_t options) {
    return GFX_FrameRoundRect(s, st, x, y, w, h, radius, color, options);
}

void CtlSound(int16_t sound, uint32_t reserved) { SND_Play(sound, reserved); }
