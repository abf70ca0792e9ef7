// Pixel code: reading and writing pixels of every depth, colour and value
// conversions, and the row converter.
#include <algorithm>
#include <cstring>
#include <vector>

#include "host/host.h"
#include "vrax/graphics/gfx_internal.h"

namespace gfx {

// Turns a surface into the raw view that the pixel functions work on. The view only points into
// the surface's or the host's memory, so it must not be used after that memory goes away. When the
// surface has no pixels it returns false and leaves an empty view; with a null argument nothing is
// written.
bool View(Surface* s, PixelView* v) {
    if (!s || !v) return false;
    *v = PixelView{};
    if (s->isWindow) {
        int w = 0, h = 0, stride = 0;
        uint32_t* px = HOST_DisplayPixels(&w, &h, &stride);
        if (!px) return false;
        v->bits = reinterpret_cast<uint8_t*>(px);
        // The host's stride counts 32-bit pixels, while rowBytes counts bytes.
        v->rowBytes = stride * 4;
        // Taking the smaller of both sizes keeps drawing inside the host's pixels when the surface
        // record and the display differ in size.
        v->width = std::min<int>(w, s->width);
        v->height = std::min<int>(h, s->height);
        v->depth = 32;
        return true;
    }
    if (!s->bits) return false;
    v->bits = s->bits;
    v->rowBytes = s->rowBytes;
    // The stored size is in units of density 256; the view is in device pixels. A width of 160 at
    // density 512 gives 160 * 512 / 256 = 320.
    v->width = s->width * s->density / 256;
    v->height = s->height * s->density / 256;
    v->depth = s->depth;
    v->lsbFirst = (s->flags & GFX_SurfaceNative) && s->depth < 8;
    v->little16 = (s->flags & GFX_SurfaceNative) != 0;
    return true;
}

void Touched(Surface* s) {
    if (s && s->isWindow) HOST_DisplayInvalidate();
}

namespace {
// Bit position of pixel x within its byte, for depths 1, 2 and 4. At depth 1, x = 2 gives 8 - 1 -
// 2 = 5 normally and 2 when the least significant bits come first.
inline int Shift(const PixelView& v, int x) {
    int ppb = 8 / v.depth, i = x % ppb;
    return v.lsbFirst ? i * v.depth : 8 - v.depth - i * v.depth;
}
}  // namespace

// Coordinates out of range read as 0, which is also a valid pixel value, so a caller that must
// tell the two apart has to test the range itself.
uint32_t GetPixel(const PixelView& v, int x, int y) {
    if (x < 0 || y < 0 || x >= v.width || y >= v.height) return 0;
    uint8_t* row = v.bits + ptrdiff_t(y) * v.rowBytes;
    switch (v.depth) {
        case 1: case 2: case 4: {
            uint8_t b = row[x * v.depth / 8];
            return (b >> Shift(v, x)) & ((1u << v.depth) - 1);
        }
        case 8: return row[x];
        case 16: {
            uint8_t* p = row + x * 2;
            return v.little16 ? uint32_t(p[0] | (p[1] << 8)) : uint32_t((p[0] << 8) | p[1]);
        }
        case 24: {
            uint8_t* p = row + x * 3;
            return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
        case 32: {
            uint32_t c;
            // memcpy works for any row alignment; the mask drops the unused top byte.
            std::memcpy(&c, row + x * 4, 4);
            return c & 0xFFFFFF;
        }
        default: return 0;
    }
}

void PutPixel(const PixelView& v, int x, int y, uint32_t value) {
    if (x < 0 || y < 0 || x >= v.width || y >= v.height) return;
    uint8_t* row = v.bits + ptrdiff_t(y) * v.rowBytes;
    switch (v.depth) {
        case 1: case 2: case 4: {
            uint8_t& b = row[x * v.depth / 8];
            int sh = Shift(v, x);
            uint8_t mask = uint8_t(((1u << v.depth) - 1) << sh);
            // Only this pixel's bits change. The mask also cuts off value bits above the depth, so
            // they cannot spill into neighbouring pixels.
            b = uint8_t((b & ~mask) | ((value << sh) & mask));
            break;
        }
        case 8: row[x] = uint8_t(value); break;
        case 16: {
            uint8_t* p = row + x * 2;
            if (v.little16) {
                p[0] = uint8_t(value);
                p[1] = uint8_t(value >> 8);
            } else {
                p[0] = uint8_t(value >> 8);
                p[1] = uint8_t(value);
            }
            break;
        }
        case 24: {
            uint8_t* p = row + x * 3;
            p[0] = uint8_t(value >> 16);
            p[1] = uint8_t(value >> 8);
            p[2] = uint8_t(value);
            break;
        }
        case 32: {
            uint32_t c = value & 0xFFFFFF;
            std::memcpy(row + x * 4, &c, 4);
            break;
        }
        default: break;
    }
}

void Span(const PixelView& v, int x, int y, int n, uint32_t value, bool grey) {
    if (y < 0 || y >= v.height) return;
    // The part left of the surface is cut off: x = -3 with n = 10 becomes x = 0 with n = 7. A span
    // starting past the right edge gets a negative n below and is dropped.
    if (x < 0) {
        n += x;
        x = 0;
    }
    n = std::min(n, v.width - x);
    if (n <= 0) return;
    if (!grey && v.depth < 8) {
        // Whole bytes in the middle, masked partial bytes at both ends.
        int ppb = 8 / v.depth;
        uint8_t fill = 0;
        // Repeats the value across one byte: value 2 at depth 2 gives 10101010 in binary. All
        // pixels in the byte are equal, so the result holds for either bit order.
        for (int i = 0; i < ppb; ++i) fill = uint8_t((fill << v.depth) | (value & ((1u << v.depth) - 1)));
        int end = x + n;
        while (x < end && x % ppb) PutPixel(v, x++, y, value);
        uint8_t* row = v.bits + ptrdiff_t(y) * v.rowBytes;
        // x is now on a byte boundary or the span has ended. With depth 1, x = 5 and n = 20, three
        // single pixels lead to x = 8, then two whole bytes lead to 24, and one pixel is left.
        int whole = (end - x) / ppb;
        if (whole > 0) {
            std::memset(row + x / ppb, fill, size_t(whole));
            x += whole * ppb;
        }
        while (x < end) PutPixel(v, x++, y, value);
        return;
    }
    if (!grey && v.depth == 32) {
        uint32_t c = value & 0xFFFFFF;
        uint8_t* p = v.bits + ptrdiff_t(y) * v.rowBytes + ptrdiff_t(x) * 4;
        // The fast fill needs an aligned address; otherwise each pixel is copied bytewise.
        if (reinterpret_cast<uintptr_t>(p) % alignof(uint32_t) == 0) {
            std::fill_n(reinterpret_cast<uint32_t*>(p), n, c);
            return;
        }
        for (int i = 0; i < n; ++i) std::memcpy(p + i * 4, &c, 4);
        return;
    }
    // Handles grey spans of every depth and plain ones at 8, 16 and 24 bits. The thinning depends
    // on the device position i, not on the distance from the span's start, so spans drawn
    // separately join without a break in the pattern. The blank value is 0 up to depth 8, but all
    // ones for direct colour.
    for (int i = x; i < x + n; ++i) {
        uint32_t val = value;
        if (grey) {
            switch (v.depth) {
                case 1: if ((i % 8) % 4 >= 2) val = 0; break;   // byte pattern masked with 0xCC
                case 2: val &= 2; break;                          // only each pixel's high bit
                case 4: if (i % 2 == 0) val = 0; break;           // first pixel of each byte white
                case 8: if ((i + y) & 1) val = 0; break;
                case 16: if ((i + y) & 1) val = 0xFFFF; break;
                default: if ((i + y) & 1) val = 0xFFFFFF; break;
            }
        }
        PutPixel(v, i, y, val);
    }
}

// Each depth has its own precomputed field in the draw state, so no colour conversion is done
// while drawing.
uint32_t StateValue(const DrawState& st, int depth, bool fore) {
    switch (depth) {
        case 1: return fore ? st.foreBit : st.backBit;
        case 2: return fore ? st.foreGrey2 : st.backGrey2;
        case 4: return fore ? st.foreGrey4 : st.backGrey4;
        // The index is a signed 16-bit field; the cast brings it into 0..255.
        case 8: return uint8_t(fore ? st.foreIndex : st.backIndex);
        case 16: return fore ? st.fore555 : st.back555;
        default: return (fore ? st.fore : st.back) & 0xFFFFFF;
    }
}

Color ValueToColor(const PixelView& v, uint32_t value) {
    // Handled here because GFX_PixelToColor without a table would return the bare index.
    if (v.depth == 8) {
        const Color* pal = GFX_GetPalette();
        return (pal ? pal : kDefaultPalette)[value & 0xFF];
    }
    return GFX_PixelToColor(value, int16_t(v.depth == 32 ? 24 : v.depth), nullptr);
}

uint32_t ColorToValue(int depth, Color c) {
    if (depth >= 24) return c & 0xFFFFFF;
    // For depth 8 this picks an index by the default-palette rule, whereas ValueToColor looks
    // indexes up in the current palette, so a round trip need not return the same colour.
    return GFX_ColorToPixel(c, int16_t(depth));
}

// The caller's state is never changed; the colour goes into a copy. With no state and colour -1
// the result is the freshly initialised state.
DrawState PrepareState(const DrawState* st, int32_t color) {
    if (st && color < 0) return *st;
    DrawState t;
    GFX_DrawStateInit(&t);
    if (st) t = *st;
    if (color >= 0) GFX_SetForeColor(&t, Color(color));
    return t;
}

// The box can come out empty or reversed (x1 <= x0) when the draw window lies off the surface.
Box DrawBox(const Surface* s, const PixelView& v) {
    Box b;
    b.x0 = std::max(0, Scale(s, s->drawWindow.x));
    b.y0 = std::max(0, Scale(s, s->drawWindow.y));
    // The far edge is scaled as a sum, so adjoining windows meet exactly. At density 384, x = 1
    // and w = 1 end at 2 * 384 / 256 = 3, where the next window starts; scaling x and w separately
    // would end at 2.
    b.x1 = std::min(v.width, Scale(s, s->drawWindow.x + s->drawWindow.w));
    b.y1 = std::min(v.height, Scale(s, s->drawWindow.y + s->drawWindow.h));
    return b;
}

bool PlatformPath(const Surface* s) { return s && s->windowHandle; }

namespace {
// Weighted mean with green counted twice: (r + 2g + b) / 4, so white gives 1020 / 4 = 255.
uint8_t Brightness(int index) {
    Color c = kDefaultPalette[index & 0xFF];
    return uint8_t((((c >> 16) & 0xFF) + 2 * ((c >> 8) & 0xFF) + (c & 0xFF)) / 4);
}
// Default-palette indexes for 2-bit and 4-bit values; ConvertValue also uses them as a step on the
// way to 16 bits.
constexpr uint8_t k2to8[4] = {0, 221, 218, 255};
constexpr uint8_t k4to8[16] = {0, 224, 223, 25, 222, 221, 50, 220, 219, 165, 218, 217, 190, 216, 215, 255};

// 16 -> 8 and 24 -> 8: a colour onto the default palette.
bool ColorTo8(Color c, uint32_t flags, uint32_t* out) {
    if (c == 0) {
        *out = 255;
        return true;
    }
    if (c >= 0xF8F8F8) {
        // With flag 2 white is left out: false tells the caller not to write the pixel.
        if (flags & 2) return false;
        *out = 0;
        return true;
    }
    unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    // Dividing by 45 puts each component on a level 0..5, which fits the six entries of kBlueStep.
    // Equal levels count as grey and use the finer scale r / 16, 0..15. Otherwise the levels are
    // subtracted from 215: 0x00FF00 has green level 5 and gives 210 - kBlueStep[0].
    if (r / 45 == g / 45 && g / 45 == b / 45) *out = kGreyIndex[r / 16];
    else *out = 215 - 18 * (r / 45) - kBlueStep[b / 45] - g / 45;
    return true;
}
}  // namespace

// Every pair of depths without a case returns false and leaves out unset, so out may be read only
// after true.
bool ConvertValue(uint32_t v, int src, int dst, const uint16_t* rgb555, const uint8_t* brightness, uint32_t flags,
                  uint32_t* out) {
    // The caller's table wins; without one the default palette is converted entry by entry.
    auto t555 = [&](int index) -> uint32_t { return rgb555 ? rgb555[index & 0xFF] : Rgb555(kDefaultPalette[index & 0xFF]); };
    if (src == dst) {
        // Flag 2 skips white here too: index 0 at 8 bits, 0xFFFF at 16 bits. Other equal depths
        // are copied whole.
        if ((flags & 2) && src == 8 && v == 0) return false;
        if ((flags & 2) && src == 16 && v == 0xFFFF) return false;
        *out = v;
        return true;
    }
    switch (src) {
        case 1:
            switch (dst) {
                case 2: *out = v ? 3 : 0; return true;
                case 4: *out = v ? 15 : 0; return true;
                case 8: *out = v ? 255 : 0; return true;
                case 16: *out = v ? 0x0000 : 0xFFFF; return true;
            }
            return false;
        case 2:
            switch (dst) {
                case 1: *out = (v >> 1) & 1; return true;
                case 4: *out = v * 4; return true;
                case 8: *out = k2to8[v & 3]; return true;
                case 16: *out = t555(k2to8[v & 3]); return true;
            }
            return false;
        case 4:
            switch (dst) {
                case 1: *out = (v >> 3) & 1; return true;
                case 2: *out = v / 4; return true;
                case 8: *out = k4to8[v & 15]; return true;
                case 16: *out = t555(k4to8[v & 15]); return true;
            }
            return false;
        case 8: {
            // The caller's brightness table serves only the 1-bit result; the grey depths use the
            // default palette.
            uint8_t g = (dst == 1 && brightness) ? brightness[v & 0xFF] : Brightness(int(v));
            switch (dst) {
                // High packed values are dark, so brightness is inverted before its top bits are
                // kept. Brightness 100 leaves 155, which gives 1, 2 and 9 for depths 1, 2 and 4.
                case 1: *out = (255u - g) >> 7; return true;
                case 2: *out = (255u - g) >> 6; return true;
                case 4: *out = (255u - g) >> 4; return true;
                case 16:
                    if ((flags & 2) && v == 0) return false;
                    *out = t555(int(v));
                    return true;
            }
            return false;
        }
        case 16: {
            // Green alone stands for the brightness in the 2-bit and 4-bit results: G = 20 gives 3
            // - 2 = 1 and 15 - 10 = 5.
            unsigned G = (v >> 5) & 31;
            switch (dst) {
                // 0x4210 holds the top bit of each 5-bit component, so one component of 16 or more
                // is enough for white.
                case 1: *out = (v & 0x4210) ? 0 : 1; return true;
                case 2: *out = 3 - G / 8; return true;
                case 4: *out = 15 - G / 2; return true;
                case 8: {
                    // Components move to the top five bits of each byte, so white 0x7FFF becomes
                    // 0xF8F8F8, exactly the limit ColorTo8 tests.
                    Color c = (((v >> 10) & 31) << 19) | (G << 11) | ((v & 31) << 3);
                    return ColorTo8(c, flags, out);
                }
            }
            return false;
        }
        case 24: {
            unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            switch (dst) {
                // A sum of 384 gives 1 here but 0 in GFX_ColorToPixel, so the two are not
                // interchangeable.
                case 1: *out = (r + g + b < 385) ? 1 : 0; return true;
                case 2: *out = 3 - g / 64; return true;
                case 4: *out = 15 - g / 16; return true;
                case 8: return ColorTo8(v & 0xFFFFFF, flags, out);
                case 16: *out = Rgb555(v); return true;
            }
            return false;
        }
        default: return false;
    }
}

}  // namespace gfx

using namespace gfx;

// Converts one row by treating source and destination as views one pixel high. It returns 0 in all
// cases, also when arguments are refused and nothing is written. The destination needs room for
// every source pixel: 8 to 16 bits takes twice srcBytes.
Err GFX_ConvertPixels(uint8_t* dest, const uint8_t* src, int16_t destDepth, int16_t srcDepth, int32_t srcBytes,
                      uint32_t, const uint16_t* rgb555, const uint8_t* brightness, uint32_t flags) {
    auto valid = [](int d) { return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 24; };
    if (!dest || !src || srcBytes <= 0 || !valid(srcDepth) || !valid(destDepth)) return 0;
    if (destDepth == 24) return 0;  // not a conversion this converter makes
    // Left-over bytes that do not fill a pixel are ignored: 10 bytes at 24 bits make 3 pixels.
    int count = srcDepth == 24 ? srcBytes / 3 : srcBytes * 8 / srcDepth;
    bool swap = (flags & 4) != 0;
    PixelView in{const_cast<uint8_t*>(src), srcBytes, count, 1, srcDepth, false, swap};
    // A 16 -> 16 copy swaps once, not on both sides.
    PixelView out{dest, 1 << 30, count, 1, destDepth, false, swap && srcDepth != 16};
    for (int i = 0; i < count; ++i) {
        uint32_t v = 0;
        // A false result leaves the destination pixel as it was, which is how flag 2 lets a
        // background show through.
        if (ConvertValue(GetPixel(in, i, 0), srcDepth, destDepth, rgb555, brightness, flags, &v))
            PutPixel(out, i, 0, v);
    }
    return 0;
}

uint32_t GFX_ColorToPixel(Color c, int16_t depth) {
    c &= 0xFFFFFF;
    unsigned s = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
    switch (depth) {
        case 1: return s < 384 ? 1 : 0;
        // The sum runs from 0 to 765, so dividing by 768 keeps the step below 4 or 16. A sum of
        // 384 gives 3 - 2 = 1 here and 15 - 8 = 7 at depth 4.
        case 2: return 3 - s * 4 / 768;
        case 4: return 15 - s * 16 / 768;
        case 8: return ColorIndex(c);
        case 16: return Rgb555(c);
        default: return c;
    }
}

Color GFX_PixelToColor(uint32_t p, int16_t depth, const Color* table) {
    switch (depth) {
        case 1: return p ? 0 : 0xFFFFFF;
        case 2: {
            static constexpr Color k[4] = {0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000};
            return k[p & 3];
        }
        // Each step darkens all components by 0x11: value 5 gives 0xAAAAAA.
        case 4: return 0xFFFFFF - 0x111111 * (p & 15);
        case 8: return table ? table[p & 0xFF] & 0xFFFFFF : p;
        // The low three bits of each component stay 0, so 16-bit white comes back as 0xF8F8F8.
        case 16: return (((p >> 10) & 31) << 19) | (((p >> 5) & 31) << 11) | ((p & 31) << 3);
        default: return p;
    }
}

Color GFX_GetPixelColor(Surface* s, int x, int y) {
    PixelView v;
    if (!View(s, &v)) return 0;
    // Tested here because GetPixel's 0 would otherwise be turned into a colour, white at depth 1
    // for example.
    if (x < 0 || y < 0 || x >= v.width || y >= v.height) return 0;
    return ValueToColor(v, GetPixel(v, x, y));
}

namespace {

// The colours of an area of a surface (the window's when s is null, all of it
// when area is null), clipped to the surface, row by row.
Err AreaColors(Surface* s, const Rect* area, std::vector<uint32_t>* px, int* w, int* h) {
    // Stays null when the caller gave a surface, so the destroy call at the end releases only a
    // surface made here.
    Surface* temp = nullptr;
    if (!s) {
        if (Err e = GFX_SurfaceOfWindow(&temp)) return e;
        s = temp;
    }
    PixelView v;
    Err result = gfxerr::failed;
    if (View(s, &v) && v.width > 0 && v.height > 0) {
        int x0 = 0, y0 = 0;
        *w = v.width;
        *h = v.height;
        if (area) {
            x0 = std::clamp<int>(area->x, 0, v.width);
            y0 = std::clamp<int>(area->y, 0, v.height);
            *w = std::clamp<int>(area->w, 0, v.width - x0);
            *h = std::clamp<int>(area->h, 0, v.height - y0);
        }
        // An empty area keeps the failure result and leaves px untouched.
        if (*w > 0 && *h > 0) {
            px->resize(size_t(*w) * size_t(*h));
            for (int y = 0; y < *h; ++y)
                for (int x = 0; x < *w; ++x)
                    (*px)[size_t(y) * size_t(*w) + size_t(x)] = ValueToColor(v, GetPixel(v, x0 + x, y0 + y));
            result = 0;
        }
    }
    GFX_SurfaceDestroy(&temp);
    return result;
}

}  // namespace

Err GFX_SurfaceWritePng(Surface* s, const char* hostPath) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (Err e = AreaColors(s, nullptr, &px, &w, &h)) return e;
    // The pixels are packed without gaps, so the row stride equals the width.
    return HOST_WritePng(hostPath, px.data(), w, h, w) ? 0 : gfxerr::failed;
}

Err GFX_SurfaceEncodePng(Surface* s, const Rect* area, std::vector<uint8_t>* out) {
    if (!out) return gfxerr::failed;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (Err e = AreaColors(s, area, &px, &w, &h)) return e;
    return HOST_EncodePng(px.data(), w, h, w, out) ? 0 : gfxerr::failed;
}
