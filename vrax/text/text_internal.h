// Internals shared by the font module and the layout engine.
#pragma once
#include <cstdint>

#include "host/host.h"
#include "vrax/text/text.h"

struct GraphicsGlobals {
    HostFont* fonts[16];
    int16_t cells[16];
    bool tried[16];
    // Ids from 16 on all use the small font: one face of the cell and weight
    // last asked for serves them.
    HostFont* other;
    int16_t otherCell;
    bool otherBold;
    bool otherTried;
    int16_t currentFont;
    int32_t option1;
    int16_t topMargin, bottomMargin;
    int16_t scaleBase;
    int32_t option2;
};

namespace txt {

GraphicsGlobals* Globals();
inline bool IsSymbol(uint32_t font) { return font >= 3 && font <= 5; }
// Cell height of a text font at the current scale.
int CellHeight(const GraphicsGlobals& g, uint32_t font);

// The platform font of a font id for the length of one call, from the
// module's font cache.
class FontRef {
public:
    FontRef(GraphicsGlobals& g, uint32_t font);
    ~FontRef();
    FontRef(const FontRef&) = delete;
    FontRef& operator=(const FontRef&) = delete;
    HostFont* font = nullptr;
    int cell = 0;
    bool symbol = false;
    uint32_t id = 0;
};

struct RunCtx {
    GraphicsGlobals* g;
    const DrawState* st;
    FontRef* font;
    int lineH;  // the font's line height
};

int CharWidth(const RunCtx& c, uint8_t ch);
// Whether the text begins with an inline bitmap ("<bm=" tag ">") that the flags let through.
bool IsBitmapPrefix(const RunCtx& c, const char* t, int n);
// Width of a run (no tabs) with its inline-bitmap or connector prefix.
int RunWidth(const RunCtx& c, const char* t, int n);
// Characters of a run that fit in width (stops at NUL, CR, LF); their width.
int RunFit(const RunCtx& c, const char* t, int n, int width, int* outWidth);
// Draws a run at (x, y) relative to the surface's draw window, y the cell top.
void DrawRun(Surface* s, const RunCtx& c, const char* t, int n, int x, int y, Color text, Color back, bool fillBack);
// A symbol glyph (font x 256 + character) in its box at (x, y - top margin).
void DrawSymbol(Surface* s, const RunCtx& c, int code, int x, int y, Color fore, Color back);

}  // namespace txt
