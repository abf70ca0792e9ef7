// The graphics module (0xF500): font cache, line heights, runs of text.
#include <algorithm>
#include <cstring>

#include "vrax/graphics/gfx_internal.h"
#include "vrax/support/modules.h"
#include "vrax/text/text_internal.h"

namespace txt {

namespace {
// Cell height in pixels at a font scale of 100 percent, and the weight to open.
struct FontSpec {
    int cell;
    bool bold;
};
FontSpec Spec(uint32_t font) {
    switch (font) {
        case 0: return {16, false};
        case 1: return {16, true};
        case 2: return {21, false};
        case 6: case 7: return {23, true};
        default: return {13, false};  // 8 and above: small
    }
}

// Clearing the tried marks matters as much as closing the faces: with a mark left set, FontRef
// would hand out the null pointer instead of opening the font at the new size.
void CloseFonts(GraphicsGlobals* g) {
    for (int i = 0; i < 16; ++i) {
        if (g->fonts[i]) HOST_FontClose(g->fonts[i]);
        g->fonts[i] = nullptr;
        g->cells[i] = 0;
        g->tried[i] = false;
    }
    if (g->other) HOST_FontClose(g->other);
    g->other = nullptr;
    g->otherTried = false;
}

}  // namespace

// The length test comes first so that t[0] to t[8] lie within the run. "<bm=Logo>" is exactly nine
// characters; OR with 0x20 accepts "<BM=" too, and a NUL among the four tag characters rejects the
// prefix.
bool IsBitmapPrefix(const RunCtx& c, const char* t, int n) {
    if (!(c.st->textFlags & txtflag::inlineBitmaps) || n < 9) return false;
    return t[0] == '<' && (t[1] | 0x20) == 'b' && (t[2] | 0x20) == 'm' && t[3] == '=' && t[4] && t[5] && t[6] &&
           t[7] && t[8] == '>';
}

namespace {
Tag BitmapTag(const char* t) { return MakeTag(t[4], t[5], t[6], t[7]); }

// Width and height an inline bitmap takes: doubled when that still fits the line.
void BitmapBox(const RunCtx& c, const char* t, int* w, int* h) {
    uint16_t bw = 0, bh = 0;
    uint32_t mask = 0;
    *w = *h = 0;
    // An unknown bitmap keeps the 0 x 0 box, so its nine characters take no width but are still
    // consumed by the callers.
    if (GFX_BitmapInfo(BitmapTag(t), &bw, &bh, &mask, nullptr) != 0) return;
    // The factor is scaleBase / 256. With scaleBase 512 and a 27-pixel line, a bitmap 12 high
    // grows to 24, while one 20 high would need 40 and keeps its own size.
    int scaledH = bh * c.g->scaleBase / 256;
    bool doubled = scaledH <= c.lineH;
    *w = doubled ? bw * c.g->scaleBase / 256 : bw;
    *h = doubled ? scaledH : bh;
}

bool IsConnector(const RunCtx& c, uint8_t ch) { return !c.font->symbol && ch >= 0x11 && ch <= 0x13; }
}  // namespace

GraphicsGlobals* Globals() { return MOD_Get<GraphicsGlobals>(modid::graphics); }

// Rounds down: font 2 at 150 percent gives 21 * 150 / 100 = 31. A tiny scale can give 0, which
// FontRef raises to 1.
int CellHeight(const GraphicsGlobals& g, uint32_t font) { return Spec(font).cell * g.option2 / 100; }

// Looks the face up in the cache and opens it on first use. Symbol fonts return early with a null
// face, so users must test symbol before reading a null font as a failed open.
FontRef::FontRef(GraphicsGlobals& g, uint32_t font) : id(font) {
    symbol = IsSymbol(font);
    if (symbol) {
        // The margins are taken off so that cell plus margins is the 11-unit box again: scaleBase
        // 256 with margins of 3 leaves a cell of 5.
        cell = 11 * g.scaleBase / 256 - g.topMargin - g.bottomMargin;
        return;
    }
    FontSpec spec = Spec(font);
    cell = std::max(1, CellHeight(g, font));
    if (font < 16) {
        // Marked before the open, so a font that fails to open is not tried again for every run;
        // it stays null until CloseFonts.
        if (!g.tried[font]) {
            g.tried[font] = true;
            g.fonts[font] = HOST_FontOpen(cell, spec.bold);
            g.cells[font] = int16_t(cell);
        }
        this->font = g.fonts[font];
    } else {
        // This single slot is reused while size and weight match; otherwise the old face is closed
        // before its replacement is opened.
        if (!g.otherTried || g.otherCell != cell || g.otherBold != spec.bold) {
            if (g.other) HOST_FontClose(g.other);
            g.other = HOST_FontOpen(cell, spec.bold);
            g.otherCell = int16_t(cell);
            g.otherBold = spec.bold;
            g.otherTried = true;
        }
        this->font = g.other;
    }
}

// Nothing to release: the cache owns the face, which a FontRef only borrows. CloseFonts ends its
// life, so it must not run while a FontRef is in use.
FontRef::~FontRef() = default;

int CharWidth(const RunCtx& c, uint8_t ch) {
    // Symbol widths are fixed boxes: at scaleBase 512, font 4 takes 16 pixels for characters above
    // 1, and the other cases take 22.
    if (c.font->symbol) return (c.font->id == 4 && ch > 1) ? 8 * c.g->scaleBase / 256 : 11 * c.g->scaleBase / 256;
    if (ch < 0x20) return 0;
    // Without a face, half the cell stands in for the advance, so layout still gets usable widths.
    if (!c.font->font) return c.font->cell / 2;
    return HOST_GlyphAdvance(c.font->font, HOST_Cp1252ToUnicode(ch));
}

// Counts exactly n characters and does not stop at a NUL. The prefix widths must match the steps
// DrawRun takes, or text after a bitmap or connector would be drawn away from where it was
// measured.
int RunWidth(const RunCtx& c, const char* t, int n) {
    int w = 0, i = 0;
    if (IsBitmapPrefix(c, t, n)) {
        int bw, bh;
        BitmapBox(c, t, &bw, &bh);
        w += bw;
        i = 9;
    } else if (n > 0 && IsConnector(c, uint8_t(t[0]))) {
        w += c.font->cell / 2;
        i = 1;
    }
    for (; i < n; ++i) w += CharWidth(c, uint8_t(t[i]));
    return w;
}

// The prefix is accepted without testing it against width, so a wide bitmap can make the returned
// width exceed the limit.
int RunFit(const RunCtx& c, const char* t, int n, int width, int* outWidth) {
    int w = 0, i = 0;
    if (IsBitmapPrefix(c, t, n)) {
        int bw, bh;
        BitmapBox(c, t, &bw, &bh);
        w += bw;
        i = 9;
    } else if (n > 0 && IsConnector(c, uint8_t(t[0]))) {
        w += c.font->cell / 2;
        i = 1;
    }
    for (; i < n; ++i) {
        uint8_t ch = uint8_t(t[i]);
        if (ch == 0 || ch == '\r' || ch == '\n') break;
        int cw = CharWidth(c, ch);
        // An exact fit is accepted: with 8-pixel characters, width 16 takes two, and so does width
        // 20.
        if (w + cw > width) break;
        w += cw;
    }
    if (outWidth) *outWidth = w;
    return i;
}

namespace {
// Blends an anti-aliased glyph into the surface.
void BlitGlyph(Surface* s, const HostGlyph& g, int x, int y, Color color) {
    gfx::PixelView v;
    if (!g.coverage || !gfx::View(s, &v)) return;
    gfx::Box clip = gfx::DrawBox(s, v);
    unsigned fr = (color >> 16) & 0xFF, fg = (color >> 8) & 0xFF, fb = color & 0xFF;
    if (v.depth == 32) {
        // The window's pixels: the clip is applied once per glyph and each
        // pixel is blended in place (the same arithmetic as below).
        const int gx = x + g.left, gy = y + g.top;
        // Turns the clip into glyph rows and columns: a glyph whose top is 3 pixels above the clip
        // starts at row 3. If nothing overlaps, the start is not below the end and the loops do
        // not run.
        const int j0 = std::max(0, clip.y0 - gy), j1 = std::min(g.height, clip.y1 - gy);
        const int i0 = std::max(0, clip.x0 - gx), i1 = std::min(g.width, clip.x1 - gx);
        for (int j = j0; j < j1; ++j) {
            const uint8_t* cov = g.coverage + ptrdiff_t(j) * g.pitch;
            uint8_t* row = v.bits + ptrdiff_t(gy + j) * v.rowBytes + ptrdiff_t(gx) * 4;
            for (int i = i0; i < i1; ++i) {
                unsigned a = cov[i];
                if (a == 0) continue;
                if (a == 255) {  // the blend below gives the colour itself
                    uint32_t value = color & 0xFFFFFF;
                    std::memcpy(row + i * 4, &value, 4);
                    continue;
                }
                uint32_t old;
                std::memcpy(&old, row + i * 4, 4);
                // Weighted mean per channel, where 127 makes the division round to nearest: colour
                // 200 over 100 at coverage 51 gives (10200 + 20400 + 127) / 255 = 120.
                unsigned r = (fr * a + ((old >> 16) & 0xFF) * (255 - a) + 127) / 255;
                unsigned gg = (fg * a + ((old >> 8) & 0xFF) * (255 - a) + 127) / 255;
                unsigned b = (fb * a + (old & 0xFF) * (255 - a) + 127) / 255;
                uint32_t value = (r << 16) | (gg << 8) | b;
                std::memcpy(row + i * 4, &value, 4);
            }
        }
        gfx::Touched(s);
        return;
    }
    for (int j = 0; j < g.height; ++j) {
        int py = y + g.top + j;
        if (py < clip.y0 || py >= clip.y1) continue;
        for (int i = 0; i < g.width; ++i) {
            int px = x + g.left + i;
            if (px < clip.x0 || px >= clip.x1) continue;
            unsigned a = g.coverage[j * g.pitch + i];
            if (a == 0) continue;
            if (v.depth <= 8) {
                // At these depths nothing is blended; a pixel takes the full colour from half
                // coverage on, so 127 leaves it alone and 128 paints it.
                if (a >= 128) gfx::PutPixel(v, px, py, gfx::ColorToValue(v.depth, color));
                continue;
            }
            Color old = gfx::ValueToColor(v, gfx::GetPixel(v, px, py));
            unsigned r = (fr * a + ((old >> 16) & 0xFF) * (255 - a) + 127) / 255;
            unsigned gg = (fg * a + ((old >> 8) & 0xFF) * (255 - a) + 127) / 255;
            unsigned b = (fb * a + (old & 0xFF) * (255 - a) + 127) / 255;
            gfx::PutPixel(v, px, py, gfx::ColorToValue(v.depth, (r << 16) | (gg << 8) | b));
        }
    }
    gfx::Touched(s);
}
}  // namespace

// Peels off a leading bitmap or connector, draws it, and calls itself for the rest with x moved
// on. Since y is the cell top, backgrounds start one top margin higher.
void DrawRun(Surface* s, const RunCtx& c, const char* t, int n, int x, int y, Color text, Color back, bool fillBack) {
    GraphicsGlobals& g = *c.g;
    int top = g.topMargin, bottom = g.bottomMargin;
    if (n <= 0) return;
    if (IsBitmapPrefix(c, t, n)) {
        int bw, bh;
        BitmapBox(c, t, &bw, &bh);
        if (fillBack) GFX_FillRect(s, nullptr, int16_t(x), int16_t(y - top), int16_t(bw), int16_t(c.lineH), int32_t(back), 0);
        // Centres the bitmap in the line box: a height of 16 in a 22-pixel line starts 3 pixels
        // below the box top.
        int by = y - top + (c.lineH - bh) / 2;
        uint16_t ow = 0, oh = 0;
        uint32_t mask = 0;
        // The stored size is needed again because BitmapBox returns only the final one; a
        // differing width is what asks for scaling.
        GFX_BitmapInfo(BitmapTag(t), &ow, &oh, &mask, nullptr);
        GFX_DrawBitmap(s, nullptr, BitmapTag(t), int16_t(x), int16_t(by), bw != ow ? GFX_BitmapScaled : 0);
        DrawRun(s, c, t + 9, n - 9, x + bw, y, text, back, fillBack);
        return;
    }
    if (IsConnector(c, uint8_t(t[0]))) {
        int h = c.font->cell / 2;
        int mid = y + c.font->cell / 2, cellBottom = y + c.font->cell - 1;
        if (fillBack) GFX_FillRect(s, nullptr, int16_t(x), int16_t(y - top), int16_t(h), int16_t(c.lineH), int32_t(back), 0);
        GFX_DrawLine(s, nullptr, int16_t(x), int16_t(mid), int16_t(x + h), int16_t(mid), int32_t(text));
        // With y 0 and cell 16 the middle is 8: 0x11 draws a vertical from 0 to 15, 0x13 from 0 to
        // 8, and 0x12, the remaining case, from 8 to 15.
        switch (t[0]) {
            case 0x11: GFX_DrawLine(s, nullptr, int16_t(x), int16_t(y), int16_t(x), int16_t(cellBottom), int32_t(text)); break;
            case 0x13: GFX_DrawLine(s, nullptr, int16_t(x), int16_t(y), int16_t(x), int16_t(mid), int32_t(text)); break;
            default: GFX_DrawLine(s, nullptr, int16_t(x), int16_t(mid), int16_t(x), int16_t(cellBottom), int32_t(text)); break;
        }
        DrawRun(s, c, t + 1, n - 1, x + h, y, text, back, fillBack);
        return;
    }
    if (c.font->symbol) {
        for (int i = 0; i < n; ++i) {
            uint8_t ch = uint8_t(t[i]);
            // The code combines font and character: font 4 with character 2 gives 1026.
            DrawSymbol(s, c, int(c.font->id * 256 + ch), x, y, text, back);
            x += CharWidth(c, ch);
        }
        return;
    }
    int w = RunWidth(c, t, n);
    // The fill is one pixel wider and taller than the measured run with its margins, and is
    // painted before the glyphs so it cannot cover them.
    if (fillBack)
        GFX_FillRect(s, nullptr, int16_t(x), int16_t(y - top), int16_t(w + 1), int16_t(c.font->cell + top + bottom + 1),
                     int32_t(back), 0);
    if (!c.font->font) return;
    // Glyphs go straight into the pixels, in device coordinates.
    int px = x + s->drawWindow.x, py = y + s->drawWindow.y;
    for (int i = 0; i < n; ++i) {
        uint8_t ch = uint8_t(t[i]);
        if (ch < 0x20) continue;
        HostGlyph glyph;
        if (!HOST_GlyphGet(c.font->font, HOST_Cp1252ToUnicode(ch), &glyph)) continue;
        // The pen position stays unscaled and is scaled afresh for each glyph, so rounding does
        // not build up along the run.
        BlitGlyph(s, glyph, gfx::Scale(s, px), gfx::Scale(s, py), text);
        px += glyph.advance;
    }
}

}  // namespace txt

using namespace txt;

Err GFX_GraphicsStart() {
    GraphicsGlobals* g = nullptr;
    if (MOD_Register(&g, modid::graphics) != 0 || !g) return errc::noMemory;
    g->option1 = 1;
    // The block starts zero-filled, so this call must supply the scale and margins before anything
    // is measured; a zero scale would give zero heights.
    FNT_FollowDisplayScale();
    return 0;
}

void FNT_FollowDisplayScale() {
    GraphicsGlobals* g = Globals();
    if (!g) return;
    const int pct = GFX_DisplayScale();
    g->option2 = pct;
    g->scaleBase = int16_t(GFX_GetMetric(267));
    // Rounds down too: 150 percent gives margins of 4.
    g->topMargin = g->bottomMargin = int16_t(3 * pct / 100);
    CloseFonts(g);
}

Err GFX_GraphicsStop() {
    GraphicsGlobals* g = Globals();
    if (!g) return 0;
    // The faces must be closed first, as their only pointers live in the block being freed.
    CloseFonts(g);
    MOD_Unregister(modid::graphics);
    return 0;
}

// Font 0 at 100 percent gives 3 + 3 + 16 = 22. Symbol fonts use fixed boxes without added margins.
int16_t FNT_LineHeight(uint32_t font) {
    GraphicsGlobals* g = Globals();
    if (!g) return 11;
    if (font == 3 || font == 4) return int16_t(11 * g->scaleBase / 256);
    if (font == 5) return int16_t(8 * g->scaleBase / 256);
    return int16_t(g->topMargin + g->bottomMargin + CellHeight(*g, font));
}

int16_t FNT_TopMargin() {
    GraphicsGlobals* g = Globals();
    return g ? g->topMargin : 3;
}

int16_t FNT_Ascent(uint32_t font) {
    GraphicsGlobals* g = Globals();
    if (!g) return 8;
    FontRef ref(*g, font);
    // Symbol fonts and fonts that failed to open have no metrics, so the baseline is put at three
    // quarters of the cell: 12 for a cell of 16.
    if (!ref.font) return int16_t(ref.cell * 3 / 4);
    HostFontMetrics m{};
    HOST_FontGetMetrics(ref.font, &m);
    return int16_t(m.ascent);
}

void FNT_SetOption(int16_t option, int32_t value) {
    GraphicsGlobals* g = Globals();
    if (!g) return;
    if (option == 1) {
        g->option1 = value;
    } else if (option == 2) {
        // Cached faces were opened for the old percentage, hence the flush. Margins and symbol
        // sizes keep their values here; FNT_FollowDisplayScale sets those.
        g->option2 = std::clamp(value, 10, 1000);
        CloseFonts(g);
    }
}

// Unknown options read as 0, as does every option while the module is not started.
int32_t FNT_GetOption(int16_t option) {
    GraphicsGlobals* g = Globals();
    if (!g) return 0;
    return option == 1 ? g->option1 : option == 2 ? g->option2 : 0;
}
