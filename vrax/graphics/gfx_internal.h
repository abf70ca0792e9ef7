// Shared internals of the drawing modules: the window module's globals and the
// pixel code that writes into surfaces of every depth.
#pragma once
#include <cstdint>

#include "vrax/graphics/graphics.h"

struct WindowGlobals {
    NodeList surfaces;
    uint8_t customPalette;
    Color palette[256];
    uint16_t rgb555[256];
    void* mainWindow;   // non-null while the host window is open
    int batchDepth;
    int16_t displayScale;  // percent; 0 until set (100)
};

namespace gfx {

WindowGlobals* Globals();
extern const Color kDefaultPalette[256];
extern const uint8_t kGreyIndex[16];
extern const uint8_t kBlueStep[6];

inline uint16_t Rgb555(Color c) {
    return uint16_t(((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F));
}
// The default-palette index rule for a colour.
uint8_t ColorIndex(Color c);

// Device pixels of a surface. The window is seen as depth 32 (0x00RRGGBB).
struct PixelView {
    uint8_t* bits = nullptr;
    int32_t rowBytes = 0;
    int width = 0, height = 0;
    int depth = 0;
    bool lsbFirst = false;   // packed pixels from the least significant bits
    bool little16 = false;   // 16-bit pixels low byte first
};
bool View(Surface* s, PixelView* v);
// Marks the window as changed after drawing into it.
void Touched(Surface* s);

uint32_t GetPixel(const PixelView& v, int x, int y);
void PutPixel(const PixelView& v, int x, int y, uint32_t value);
// Writes n pixels of one value from (x, y); in grey mode the value is thinned.
void Span(const PixelView& v, int x, int y, int n, uint32_t value, bool grey);

// The value a draw state gives for a view's depth.
uint32_t StateValue(const DrawState& st, int depth, bool fore);
// Pixel value <-> colour for a view depth (8-bit through the current palette).
Color ValueToColor(const PixelView& v, uint32_t value);
uint32_t ColorToValue(int depth, Color c);

// A draw state made from an optional caller state and a colour (-1: keep).
DrawState PrepareState(const DrawState* st, int32_t color);

// Clip rectangle of the draw window in device pixels.
struct Box {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};
Box DrawBox(const Surface* s, const PixelView& v);
inline int Scale(const Surface* s, int v) { return s->density == 256 ? v : v * s->density / 256; }
bool PlatformPath(const Surface* s);

// One source pixel converted between depths by the row converter's rules;
// false when the destination pixel stays as it is.
bool ConvertValue(uint32_t v, int srcDepth, int dstDepth, const uint16_t* rgb555, const uint8_t* brightness,
                  uint32_t flags, uint32_t* out);

}  // namespace gfx
