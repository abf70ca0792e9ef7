// Glyphs of the system's sans-serif font (regular and bold), anti-aliased.
#pragma once
#include <cstddef>
#include <cstdint>

struct HostFont;

// A font whose cell (ascent + descent) is cellHeight pixels. Null when no font
// could be found or loaded.
HostFont* HOST_FontOpen(int cellHeight, bool bold);
void HOST_FontClose(HostFont* font);

struct HostFontMetrics {
    int ascent;      // pixels from the cell top to the baseline
    int descent;     // pixels below the baseline
    int cellHeight;  // ascent + descent
};
void HOST_FontGetMetrics(HostFont* font, HostFontMetrics* out);

// Advance width of a character in whole pixels; widths add up exactly.
int HOST_GlyphAdvance(HostFont* font, uint32_t codepoint);

// An anti-aliased glyph image: coverage 0..255, placed relative to the pen
// position at the cell's top-left corner. Valid until the font is closed.
struct HostGlyph {
    const uint8_t* coverage;
    int width, height, pitch;
    int left, top;  // offset of the image from (pen x, cell top)
    int advance;
};
bool HOST_GlyphGet(HostFont* font, uint32_t codepoint, HostGlyph* out);

// Windows-1252 mapping: byte to Unicode (undefined bytes map to themselves),
// and Unicode to a byte (-1 when the character has none).
uint32_t HOST_Cp1252ToUnicode(uint8_t byte);
int HOST_UnicodeToCp1252(uint32_t codepoint);
