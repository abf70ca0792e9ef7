// Fonts and the text layout engine: drawing, measuring, fitting and hit
// testing of 8-bit (Windows-1252) text on drawing surfaces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "vrax/graphics/graphics.h"

namespace gfxerr {
constexpr Err textNotStarted = 0xF503;
constexpr Err fitNotStarted = 0xF400;
}  // namespace gfxerr

// Text flags of a draw state (set with tag 6).
namespace txtflag {
constexpr uint32_t centre = 0x1, middle = 0x2, right = 0x4, bottom = 0x8, inverse = 0x10, ellipsis = 0x20,
                   multiLine = 0x40, tight = 0x100, doubleSpace = 0x200, underline = 0x400, tabEnds = 0x800,
                   fillRest = 0x1000, dotted = 0x2000, centreLow = 0x4000, transparent = 0x10000,
                   inlineBitmaps = 0x80000, measureOnly = 0x100000;
}

// Tags of a text call's tag list (besides the draw-state tags 2-8 and 13).
namespace txttag {
constexpr uint32_t outWidth = 9, outHeight = 10, out11 = 11, out12 = 12, selStart = 14, selLength = 15,
                   outHit = 16, hitX = 17, hitY = 18, dotColor = 19, selColor = 20, outEnd = 31,
                   outCaretX = 32, outCaretY = 33, firstDrawn = 34, lastDrawn = 35;
}

// Module 0xF500: fonts and text metrics.
Err GFX_GraphicsStart();
Err GFX_GraphicsStop();
int16_t FNT_LineHeight(uint32_t font);
// Pixels from the y a text is drawn at (its glyph cell's top) down to the
// baseline; the line's margins lie outside the cell.
int16_t FNT_Ascent(uint32_t font);
// The margin a line box has above its glyph cell (it grows with the display
// scale): a text drawn at y has its box from y minus this margin.
int16_t FNT_TopMargin();
// Option 1: the "Fancy system fonts" preference (kept only); option 2: the
// font scale percentage (setting it empties the font cache).
void FNT_SetOption(int16_t option, int32_t value);
int32_t FNT_GetOption(int16_t option);
// Takes the window module's display scale (GFX_DisplayScale): the font scale
// percentage becomes it, symbol glyphs and line margins follow it, and the
// font cache is emptied.
void FNT_FollowDisplayScale();

namespace vrax_detail {
template <class T>
constexpr intptr_t TagValue(T v) {
    if constexpr (std::is_same_v<T, std::nullptr_t>) return 0;
    else if constexpr (std::is_pointer_v<T>) return reinterpret_cast<intptr_t>(v);
    else return static_cast<intptr_t>(v);
}
}  // namespace vrax_detail

// Tag lists: (tag, value) pairs ended by a 0 tag, as an array.
Err TXT_DrawTextList(Surface* s, const DrawState* st, const char* text, int16_t length, int16_t x, int16_t y,
                     const intptr_t* tags);
int16_t TXT_GetWidthList(const DrawState* st, const char* text, int16_t length, const intptr_t* tags);
int16_t TXT_GetHeightList(const DrawState* st, const char* text, int16_t length, const intptr_t* tags);
int16_t TXT_FitTextList(const DrawState* st, const char* text, int16_t length, int16_t width, int wordWrap,
                        int16_t* outChars, int16_t* outWidth, const intptr_t* tags);

// The calls with their tag lists written out: TXT_DrawText(s, st, "Hi", 0, x, y, 9, &w, 0).
template <class... A>
Err TXT_DrawText(Surface* s, const DrawState* st, const char* text, int16_t length, int16_t x, int16_t y, A... tags) {
    const intptr_t list[] = {vrax_detail::TagValue(tags)..., 0, 0};
    return TXT_DrawTextList(s, st, text, length, x, y, list);
}
template <class... A>
int16_t TXT_GetWidth(const DrawState* st, const char* text, int16_t length, A... tags) {
    const intptr_t list[] = {vrax_detail::TagValue(tags)..., 0, 0};
    return TXT_GetWidthList(st, text, length, list);
}
template <class... A>
int16_t TXT_GetHeight(const DrawState* st, const char* text, int16_t length, A... tags) {
    const intptr_t list[] = {vrax_detail::TagValue(tags)..., 0, 0};
    return TXT_GetHeightList(st, text, length, list);
}
template <class... A>
int16_t TXT_FitText(const DrawState* st, const char* text, int16_t length, int16_t width, int wordWrap,
                    int16_t* outChars, int16_t* outWidth, A... tags) {
    const intptr_t list[] = {vrax_detail::TagValue(tags)..., 0, 0};
    return TXT_FitTextList(st, text, length, width, wordWrap, outChars, outWidth, list);
}
