// Drawing surfaces, colours, draw states and the drawing primitives; bitmaps,
// pictures and sounds; rounded shapes and polygons.
#pragma once
#include <cstdint>
#include <vector>

#include "vrax/support/nodes.h"
#include "vrax/support/types.h"

// 0x00RRGGBB. Arguments that take a colour as int32_t accept -1 for "the draw
// state's colour".
using Color = uint32_t;

namespace gfxerr {
constexpr Err window = 0xF700;          // main window not created; screen save failed; nothing left after clipping
constexpr Err noWindowSurface = 0xF701; // no window surface; incompatible densities in a copy
constexpr Err notStarted = 0xF703;      // window module not started
constexpr Err noPixels = 0xF704;        // pixel memory not allocated
constexpr Err badTag = 0xF501;          // unknown draw-state tag
constexpr Err failed = 0xFFFF;          // -1
}  // namespace gfxerr

struct DrawState {
    Color fore;
    Color back;
    uint32_t fontId;
    uint16_t textWidth;
    uint32_t textFlags;
    uint8_t transferMode;
    int16_t foreIndex, backIndex;
    uint16_t foreGrey4, backGrey4, foreGrey2, backGrey2, foreBit, backBit, foreAvg, backAvg;
    uint16_t fore555, back555;
    uint16_t penWidth;
    uint16_t tabWidth;
};

// Surface flags.
constexpr uint32_t GFX_SurfaceIsWindow = 0x1000;
constexpr uint32_t GFX_SurfaceNative = 0x2000;  // little-endian 16-bit pixels, LSB-first packed pixels

struct Surface {
    Node node;
    uint8_t isWindow;
    uint8_t isColor;
    uint16_t lockCount;
    Rect drawWindow;
    int16_t width, height, depth, rowBytes, density;
    uint8_t* bits;
    uint32_t flags;
    uint32_t* colorTable;
    void* ownBuffer;
    // Non-null when the surface is drawn with the platform rules (the window,
    // and off-screen surfaces made while the window exists).
    void* windowHandle;
    void* memoryContext;
    void* dibHandle;
    void* module;
};

// Window module (0xF700) and palette. Starting fails with gfxerr::window when
// no window can be had (no display); GFX_WindowOpenError then says why, in
// plain words (empty otherwise).
Err GFX_WindowStart();
Err GFX_WindowStop();
const char* GFX_WindowOpenError();
void GFX_SetPalette(const Color* table);
// The current palette (256 entries), or null when the module is not started.
const Color* GFX_GetPalette();
uint32_t GFX_GetMetric(uint16_t item);
// The display scale in percent, 100 until set (and without the window
// module). The framework's sizes follow it: metric 267 is 512 x it / 100.
int16_t GFX_DisplayScale();
// Sets the display scale: a multiple of 25 within 100..400 (other values are
// brought to the nearest such one). Only the window module's own value: the
// form runtime's GUI_SetDisplayScale tells the rest of the framework.
void GFX_SetDisplayScale(int16_t percent);
// Width in pixels of lines and frames at the display scale: the scale's whole
// multiple of 100 (1 up to 175 %, 2 from 200 %, 3 from 300 %).
int16_t GFX_LineWeight();
// n pixels of the design (at 100 %) at the display scale, for pieces drawn by
// hand (offsets, marks, bars); 1 stays at least 1.
int16_t GFX_DisplayPixels(int n);

// Draw states.
Err GFX_DrawStateNew(DrawState** out);
void GFX_DrawStateInit(DrawState* state);
void GFX_DrawStateCopy(DrawState* dest, const DrawState* src);
void GFX_SetForeColor(DrawState* state, Color color);
void GFX_SetBackColor(DrawState* state, Color color);
uint32_t GFX_GetFontId(const DrawState* state);
void GFX_SetFontId(DrawState* state, uint32_t font);
uint16_t GFX_GetTextWidth(const DrawState* state);
void GFX_SetTextWidth(DrawState* state, uint16_t width);
uint32_t GFX_GetTextFlags(const DrawState* state);
void GFX_SetTextFlags(DrawState* state, uint32_t flags);
uint8_t GFX_GetTransferMode(const DrawState* state);
void GFX_SetTransferMode(DrawState* state, uint8_t mode);
uint16_t GFX_GetPenWidth(const DrawState* state);
void GFX_SetPenWidth(DrawState* state, uint16_t width);
Err GFX_DrawStateApply(DrawState* state, uint32_t tag, intptr_t value);

// Surfaces.
Err GFX_SurfaceCreate(Surface** out, int16_t width, int16_t height, int16_t depth, int16_t density,
                      bool withColorTable, uint32_t flags);
Err GFX_SurfaceOfWindow(Surface** out);
void GFX_SurfaceDestroy(Surface** surface);
uint8_t* GFX_SurfaceLock(Surface* surface);
void GFX_SurfaceUnlock(Surface* surface);
void GFX_GetDrawWindow(const Surface* surface, Rect* out);
void GFX_SetDrawWindow(Surface* surface, const Rect* r);
Err GFX_SurfaceGetInfo(Surface* surface, int16_t* width, int16_t* height, int16_t* depth,
                       int16_t* density, uint32_t* colorTable, uint32_t* flags, int16_t* rowBytes);
Err GFX_SaveBits(Surface** out, const Rect* r);
void GFX_RestoreBits(Surface** saved, int16_t x, int16_t y);
// Drawing context of a surface (null: the main window); kept for callers that
// bracket platform drawing. On this host it is the surface's own record.
void* GFX_GetDC(Surface* surface);
void GFX_ReleaseDC(Surface* surface, void* context);
void GFX_BeginBatch(Surface* surface);
void GFX_EndBatch(Surface* surface);
// The colour of one pixel (relative to the surface, not its draw window);
// 0 outside the surface. For tests and screenshots.
Color GFX_GetPixelColor(Surface* surface, int x, int y);
// Writes the surface (null: the window) as a PNG file at a host path.
Err GFX_SurfaceWritePng(Surface* surface, const char* hostPath);
// A rectangle of the surface (null: the whole surface; null surface: the
// window) as the bytes of a PNG file.
Err GFX_SurfaceEncodePng(Surface* surface, const Rect* area, std::vector<uint8_t>* out);

// Primitives (coordinates relative to the draw window).
Err GFX_DrawLine(Surface* s, const DrawState* st, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t color);
Err GFX_DrawGreyLine(Surface* s, const DrawState* st, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                     int32_t color);
Err GFX_FrameRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color);
Err GFX_FrameGreyRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color);
Err GFX_FillRectEx(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t fore,
                   int32_t back, const uint8_t* pattern, uint32_t options);
Err GFX_FillRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color,
                 uint32_t options);
Err GFX_EraseRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color,
                  uint32_t options);
Err GFX_CopyRect(Surface* dest, const DrawState* st, int16_t dx, int16_t dy, int16_t sx, int16_t sy, int16_t w,
                 int16_t h, Surface* src, uint8_t transferMode, uint32_t convert);

// Bitmaps, pixels and pictures.
constexpr uint32_t GFX_BitmapScaled = 0x40000000;
constexpr uint32_t GFX_BitmapCentreX = 0x10000000;
constexpr uint32_t GFX_BitmapCentreY = 0x20000000;
// Drawn at the display scale (GFX_DisplayScale): at 100 % as without it.
constexpr uint32_t GFX_BitmapDisplay = 0x08000000;
Err GFX_BitmapInfo(uint32_t idOrTag, uint16_t* width, uint16_t* height, uint32_t* depthMask, uint32_t* reserved);
Err GFX_DrawBitmap(Surface* s, const DrawState* st, uint32_t idOrTag, int16_t x, int16_t y, uint32_t options);
// The same from the bytes of a BMAP resource.
Err GFX_BitmapInfoData(const uint8_t* data, uint32_t size, uint16_t* width, uint16_t* height,
                       uint32_t* depthMask);
Err GFX_DrawBitmapData(Surface* s, const uint8_t* data, uint32_t size, int16_t x, int16_t y, uint32_t options);
Err GFX_ConvertPixels(uint8_t* dest, const uint8_t* src, int16_t destDepth, int16_t srcDepth, int32_t srcBytes,
                      uint32_t reserved, const uint16_t* rgb555, const uint8_t* brightness, uint32_t flags);
Err GFX_StretchRect(Surface* dest, const DrawState* st, int16_t dx, int16_t dy, int16_t dw, int16_t dh, int16_t sx,
                    int16_t sy, int16_t sw, int16_t sh, Surface* src, int convert, uint32_t options);
uint32_t GFX_ColorToPixel(Color color, int16_t depth);
Color GFX_PixelToColor(uint32_t pixel, int16_t depth, const Color* colorTable);

// Sounds: 0 click, 1 asterisk, 2 hand, 3 alarm, 4 question.
Err SND_Play(int16_t sound, uint32_t reserved);

// Rounded shapes and polygons.
struct GfxPoint {
    int16_t x, y;
};
constexpr uint32_t GFX_ShapeDevice = 1;
constexpr uint32_t GFX_ShapeGradient = 4;
Err GFX_RoundShape(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int16_t innerW,
                   int16_t innerH, int32_t color, int fill, uint32_t options);
Err GFX_FrameEllipse(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color,
                     uint32_t options);
Err GFX_FillEllipse(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color,
                    uint32_t options);
Err GFX_EraseEllipse(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color,
                     uint32_t options);
Err GFX_FrameRoundRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int16_t radius,
                       int32_t color, uint32_t options);
Err GFX_FillRoundRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int16_t radius,
                      int32_t color, uint32_t options);
Err GFX_EraseRoundRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int16_t radius,
                       int32_t color, uint32_t options);
Err GFX_FillPolygon(Surface* s, const DrawState* st, const GfxPoint* points, int16_t count, int16_t dx, int16_t dy,
                    uint32_t reserved, int32_t color);
Err GFX_FramePolygon(Surface* s, const DrawState* st, const GfxPoint* points, int16_t count, int16_t dx, int16_t dy,
                     uint32_t reserved, int32_t color, uint32_t options);
