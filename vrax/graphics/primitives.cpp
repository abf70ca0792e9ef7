// Lines, frames, filled rectangles with patterns, copies and stretches.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "vrax/graphics/gfx_internal.h"

using namespace gfx;

namespace {

// Draws lines, frames, fills, copies and stretches straight into surface pixels, under one of two
// rule sets picked by PlatformPath. Lines and fills take surface units, add the draw window's
// origin, turn the result into device pixels with Scale and clip it to the box from DrawBox.
// Frames are built from lines, so they follow the same path. Copies and stretches map a source
// view to a destination view and hand each pixel to PixelCopier. Touched is called on the drawn
// surface once its pixels are written. Boxes are half open: x0 and y0 are inside, x1 and y1 are
// not.
inline bool Inside(const Box& b, int x, int y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }

// Platform rules: horizontal and vertical lines include their last pixel, a
// diagonal line does not, and a line from a point to itself draws nothing.
// A grey line is a white line with every other pixel then set in the colour.
void PlatformLine(const PixelView& v, const Box& clip, int x1, int y1, int x2, int y2, uint32_t value,
                  uint32_t white, bool grey) {
    if (x1 == x2 && y1 == y2) return;
    // The loop below stops before its end point, so a level or upright line has its end pushed one
    // pixel further to keep its last pixel. From (2,5) to (5,5) the excluded end is (6,5) and
    // pixels 2 to 5 are drawn. A diagonal keeps ex and ey at 0 and so loses its last pixel.
    int ex = 0, ey = 0;
    if (y1 == y2) ex = x2 > x1 ? 1 : -1;
    else if (x1 == x2) ey = y2 > y1 ? 1 : -1;
    int tx = x2 + ex, ty = y2 + ey;  // end point, excluded
    // Integer error stepping: dy is held negative, and err tells whether x, y or both move next.
    // From (0,0) to (3,1), dx is 3, dy is -1 and err starts at 2, which gives pixels (0,0), (1,0)
    // and (2,1).
    int dx = std::abs(tx - x1), dy = -std::abs(ty - y1);
    int sx = x1 < tx ? 1 : -1, sy = y1 < ty ? 1 : -1;
    int err = dx + dy, x = x1, y = y1;
    // The counter i also advances over pixels outside the clip, so the grey pattern stays tied to
    // the line's start and doesn't shift when part of the line is cut off.
    for (int i = 0; x != tx || y != ty; ++i) {
        if (Inside(clip, x, y)) PutPixel(v, x, y, grey && (i & 1) ? white : value);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Pixel rules: both end points drawn, as horizontal runs pen-width thick.
void PixelLine(const PixelView& v, const Box& clip, int x1, int y1, int x2, int y2, int pen, uint32_t value,
               bool grey) {
    // Draws one level stretch of the line, pen rows downwards and pen - 1 pixels further to the
    // right. The swap is needed because a line going left hands over its ends in reverse. Each row
    // is clipped by itself, so a thick pen may be partly visible at an edge.
    auto run = [&](int xa, int xb, int y) {
        if (xa > xb) std::swap(xa, xb);
        for (int k = 0; k < pen; ++k) {
            int yy = y + k;
            if (yy < clip.y0 || yy >= clip.y1) continue;
            int a = std::max(xa, clip.x0), b = std::min(xb + pen - 1, clip.x1 - 1);
            if (a <= b) Span(v, a, yy, b - a + 1, value, grey);
        }
    };
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, x = x1, y = y1, start = x1;
    // Pixels on the same row are gathered from start and drawn as one run when y is about to
    // change. From (0,0) to (3,1) with pen 1 this gives a run 0 to 1 on row 0 and a run 2 to 3 on
    // row 1. The end test comes first, so a line from a point to itself still draws one run.
    for (;;) {
        if (x == x2 && y == y2) {
            run(start, x, y);
            break;
        }
        int e2 = 2 * err;
        int nx = x, ny = y;
        if (e2 >= dy) {
            err += dy;
            nx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ny += sy;
        }
        if (ny != y) {
            run(start, x, y);
            start = nx;
        }
        x = nx;
        y = ny;
    }
}

Err Line(Surface* s, const DrawState* st, int x1, int y1, int x2, int y2, int32_t color, bool grey) {
    PixelView v;
    // A surface that yields no view is not an error here: nothing is drawn and the caller sees
    // success.
    if (!View(s, &v)) return 0;
    DrawState t = PrepareState(st, color);
    Box clip = DrawBox(s, v);
    // The draw window's origin is in surface units, so it must be added before scaling, not after.
    x1 = Scale(s, x1 + s->drawWindow.x);
    x2 = Scale(s, x2 + s->drawWindow.x);
    y1 = Scale(s, y1 + s->drawWindow.y);
    y2 = Scale(s, y2 + s->drawWindow.y);
    uint32_t value = StateValue(t, v.depth, true);
    if (PlatformPath(s)) {
        PlatformLine(v, clip, x1, y1, x2, y2, value, ColorToValue(v.depth, 0xFFFFFF), grey);
    } else {
        // A pen width of 0, as in a fresh draw state, counts as 1. The pen is used on this path
        // only; PlatformLine takes no width.
        int pen = t.penWidth ? t.penWidth : 1;
        PixelLine(v, clip, x1, y1, x2, y2, pen, value, grey);
    }
    Touched(s);
    return 0;
}

// A line as thick as the display scale's line weight: the one-pixel line
// repeated downwards when it runs more across than up or down (a level line
// among them), to the right otherwise.
Err WeightedLine(Surface* s, const DrawState* st, int x1, int y1, int x2, int y2, int32_t color, bool grey) {
    const int weight = GFX_LineWeight();
    if (weight <= 1) return Line(s, st, x1, y1, x2, y2, color, grey);
    // The direction is judged once from the original end points, so the copies stay parallel. At
    // weight 2, a line from (0,0) to (10,3) is drawn again from (0,1) to (10,4); an exact 45
    // degree line also repeats downwards.
    const bool level = std::abs(x2 - x1) >= std::abs(y2 - y1);
    for (int k = 0; k < weight; ++k) {
        const int dx = level ? 0 : k, dy = level ? k : 0;
        Line(s, st, x1 + dx, y1 + dy, x2 + dx, y2 + dy, color, grey);
    }
    return 0;
}

// A frame as thick as the line weight, grown inwards, so that it keeps to
// its rectangle as a one-pixel frame does.
void Frame(Surface* s, const DrawState* st, int x, int y, int w, int h, int32_t color, bool grey) {
    const int weight = GFX_LineWeight();
    for (int k = 0; k < std::max(weight, 1); ++k) {
        // The outermost ring is drawn without a size check; inner rings stop once no width or
        // height is left. With w = 3 the second ring still has one column, with w = 2 it has none.
        if (k > 0 && (w - 2 * k <= 0 || h - 2 * k <= 0)) break;
        // Right and bottom are the last pixels inside the rectangle, hence the - 1. For x = 0 and
        // w = 10 the first ring spans 0 to 9 and the second 1 to 8.
        const int l = x + k, t = y + k, r = x + w - 1 - k, b = y + h - 1 - k;
        Line(s, st, l, t, r, t, color, grey);
        Line(s, st, l, t, l, b, color, grey);
        Line(s, st, r, t, r, b, color, grey);
        Line(s, st, l, b, r, b, color, grey);
    }
}

}  // namespace

Err GFX_DrawLine(Surface* s, const DrawState* st, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t color) {
    return WeightedLine(s, st, x1, y1, x2, y2, color, false);
}

Err GFX_DrawGreyLine(Surface* s, const DrawState* st, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                     int32_t color) {
    return WeightedLine(s, st, x1, y1, x2, y2, color, true);
}

Err GFX_FrameRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color) {
    Frame(s, st, x, y, w, h, color, false);
    return 0;
}

Err GFX_FrameGreyRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color) {
    // Unlike GFX_FrameRect, this draws on window surfaces only; for others it returns success
    // without drawing.
    if (!s || !s->isWindow) return 0;
    Frame(s, st, x, y, w, h, color, true);
    return 0;
}

Err GFX_FillRectEx(Surface* s, const DrawState* st, int16_t x16, int16_t y16, int16_t w16, int16_t h16,
                   int32_t fore, int32_t back, const uint8_t* pattern, uint32_t options) {
    PixelView v;
    if (!View(s, &v)) return 0;
    DrawState t;
    // The state is copied so that colours passed in don't leak into the caller's. A negative
    // colour means "keep the one in the state". The other branch initialises first, so t is
    // complete even when st is null.
    if (st && fore < 0 && back < 0) {
        t = *st;
    } else {
        GFX_DrawStateInit(&t);
        if (st) t = *st;
        if (fore >= 0) GFX_SetForeColor(&t, Color(fore));
        if (back >= 0) GFX_SetBackColor(&t, Color(back));
    }
    int x = x16, y = y16, w = w16, h = h16;
    int density = s->density;
    bool aligned = (options & 1) && density > 256;
    if (aligned) {
        // Odd edges of a double-density area are drawn as lines first so that
        // the rest divides evenly into device pixels.
        auto hline = [&](int yy) {
            GFX_DrawLine(s, &t, int16_t(x), int16_t(yy), int16_t(x + w - 1), int16_t(yy), -1);
        };
        auto vline = [&](int xx) {
            GFX_DrawLine(s, &t, int16_t(xx), int16_t(y), int16_t(xx), int16_t(y + h - 1), -1);
        };
        if (y & 1) { hline(y); ++y; --h; }
        if (h <= 0) return 0;
        if (h & 1) { hline(y + h - 1); --h; }
        if (h <= 0) return 0;
        if (x & 1) { vline(x); ++x; --w; }
        if (w <= 0) return 0;
        if (w & 1) { vline(x + w - 1); --w; }
        if (w <= 0) return 0;
        // Turns device pixels back into surface units for the common path below: at density 512 an
        // x of 10 becomes 5.
        x = x * 256 / density;
        y = y * 256 / density;
        w = w * 256 / density;
        h = h * 256 / density;
    }
    // Cuts to the draw window while still in units relative to it: x = -3 with w = 10 becomes x =
    // 0 with w = 7. A rectangle with nothing left here returns an error, while one lost only to
    // the later clip in device pixels returns 0.
    if (x < 0) { w += x; x = 0; }
    if (y < 0) { h += y; y = 0; }
    if (x + w > s->drawWindow.w) w = s->drawWindow.w - x;
    if (y + h > s->drawWindow.h) h = s->drawWindow.h - y;
    if (w < 1 || h < 1) return gfxerr::failed;
    x += s->drawWindow.x;
    y += s->drawWindow.y;
    // Device pixels.
    int dx0 = Scale(s, x), dy0 = Scale(s, y), dx1 = Scale(s, x + w), dy1 = Scale(s, y + h);
    Box clip = DrawBox(s, v);
    dx0 = std::max(dx0, clip.x0);
    dy0 = std::max(dy0, clip.y0);
    dx1 = std::min(dx1, clip.x1);
    dy1 = std::min(dy1, clip.y1);
    if (dx1 <= dx0 || dy1 <= dy0) return 0;
    uint32_t fv = StateValue(t, v.depth, true), bv = StateValue(t, v.depth, false);
    bool platform = PlatformPath(s) && (s->isWindow || s->depth >= 8);
    if (!pattern) {
        for (int yy = dy0; yy < dy1; ++yy) Span(v, dx0, yy, dx1 - dx0, fv, false);
    } else {
        // The platform aligns patterns to the surface; the pixel code to the rectangle.
        int ox = platform ? 0 : Scale(s, x), oy = platform ? 0 : Scale(s, y);
        for (int yy = dy0; yy < dy1; ++yy) {
            // The double remainder keeps the index in 0 to 7 even for a negative offset: -3 gives
            // 5. Bit 0x80 is the leftmost pixel of a pattern row.
            uint8_t bits = pattern[((yy - oy) % 8 + 8) % 8];
            for (int xx = dx0; xx < dx1; ++xx)
                PutPixel(v, xx, yy, (bits & (0x80 >> (((xx - ox) % 8 + 8) % 8))) ? fv : bv);
        }
    }
    Touched(s);
    return 0;
}

Err GFX_FillRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color,
                 uint32_t options) {
    return GFX_FillRectEx(s, st, x, y, w, h, color, -1, nullptr, options);
}

Err GFX_EraseRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color,
                  uint32_t options) {
    // A negative colour would make the fill use the state's foreground, so the background is put
    // in its place, masked to 24 bits to keep it from being negative.
    if (color < 0) color = st ? int32_t(st->back & 0xFFFFFF) : 0xFFFFFF;
    return GFX_FillRectEx(s, st, x, y, w, h, color, -1, nullptr, options);
}

namespace {
// Copies one pixel between views: by the row converter's rules between plain
// memory surfaces, by colour otherwise.
struct PixelCopier {
    const PixelView& src;
    const PixelView& dst;
    bool byColor;
    const uint16_t* rgb555;
    void operator()(int sx, int sy, int dx, int dy) const {
        uint32_t v = GetPixel(src, sx, sy), out = 0;
        if (src.depth == dst.depth) {
            PutPixel(dst, dx, dy, v);
        } else if (byColor || src.depth > 24 || dst.depth > 16) {
            PutPixel(dst, dx, dy, ColorToValue(dst.depth, ValueToColor(src, v)));
        } else if (ConvertValue(v, src.depth, dst.depth, rgb555, nullptr, 0, &out)) {
            PutPixel(dst, dx, dy, out);
        }
    }
};
}  // namespace

Err GFX_CopyRect(Surface* dest, const DrawState*, int16_t dx16, int16_t dy16, int16_t sx16, int16_t sy16,
                 int16_t w16, int16_t h16, Surface* src, uint8_t, uint32_t convert) {
    PixelView dv, sv;
    if (!View(dest, &dv) || !View(src, &sv)) return 0;
    bool pixelPath = !PlatformPath(dest) && !PlatformPath(src);
    int dx = dx16, dy = dy16, sx = sx16, sy = sy16, w = w16, h = h16;
    // The pixel rules don't convert between densities here, so such a copy is refused unless the
    // caller sets convert.
    if (pixelPath && dest->density != src->density && !convert) return gfxerr::noWindowSurface;
    // Device pixels of each side.
    int sw = Scale(src, w), sh = Scale(src, h);
    sx = Scale(src, sx);
    sy = Scale(src, sy);
    dx = Scale(dest, dx);
    dy = Scale(dest, dy);
    // The smaller of the two scaled sizes wins, because this call copies pixel for pixel and
    // doesn't stretch.
    w = std::min(sw, Scale(dest, w));
    h = std::min(sh, Scale(dest, h));
    // Clip to both surfaces.
    if (sx < 0) { w += sx; dx -= sx; sx = 0; }
    if (sy < 0) { h += sy; dy -= sy; sy = 0; }
    // Whatever is cut from one side must move the other by the same amount to keep the pixels
    // matched: dx = -4 raises sx by 4 and lowers w by 4.
    if (dx < 0) { w += dx; sx -= dx; dx = 0; }
    if (dy < 0) { h += dy; sy -= dy; dy = 0; }
    w = std::min({w, sv.width - sx, dv.width - dx});
    h = std::min({h, sv.height - sy, dv.height - dy});
    if (w < 1 || h < 1) return 0;
    WindowGlobals* g = Globals();
    PixelCopier copy{sv, dv, !pixelPath, g ? g->rgb555 : nullptr};
    // Overlapping copies within one surface run in the safe direction.
    bool same = sv.bits == dv.bits;
    bool backY = same && dy > sy, backX = same && dx > sx;
    std::vector<uint32_t> tmp;
    for (int j = 0; j < h; ++j) {
        int r = backY ? h - 1 - j : j;
        for (int i = 0; i < w; ++i) {
            int c = backX ? w - 1 - i : i;
            copy(sx + c, sy + r, dx + c, dy + r);
        }
    }
    Touched(dest);
    return 0;
}

Err GFX_StretchRect(Surface* dest, const DrawState*, int16_t dx16, int16_t dy16, int16_t dw16, int16_t dh16,
                    int16_t sx16, int16_t sy16, int16_t sw16, int16_t sh16, Surface* src, int, uint32_t options) {
    PixelView dv, sv;
    if (!View(dest, &dv) || !View(src, &sv)) return gfxerr::window;
    int dx = dx16, dy = dy16, dw = dw16, dh = dh16, sx = sx16, sy = sy16, sw = sw16, sh = sh16;
    // Option bit 1 says the coordinates are device pixels already, so scaling is skipped.
    if (!(options & 1)) {
        sx = Scale(src, sx); sy = Scale(src, sy); sw = Scale(src, sw); sh = Scale(src, sh);
        dx = Scale(dest, dx); dy = Scale(dest, dy); dw = Scale(dest, dw); dh = Scale(dest, dh);
    }
    Box clip = DrawBox(dest, dv);
    // Must come before the cuts, which divide by the destination size.
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1) return gfxerr::window;
    // Cuts on the destination move and shrink the source in proportion.
    auto cut = [](int& d, int& dsize, int lo, int hi, int& s, int& ssize) {
        int full = dsize, sfull = ssize;
        if (d < lo) {
            int c = lo - d;
            s += sfull * c / full;
            ssize -= sfull * c / full;
            dsize -= c;
            d = lo;
        }
        if (d + dsize > hi) {
            int c = d + dsize - hi;
            ssize -= sfull * c / full;
            dsize -= c;
        }
    };
    cut(dx, dw, clip.x0, clip.x1, sx, sw);
    cut(dy, dh, clip.y0, clip.y1, sy, sh);
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1) return gfxerr::window;
    WindowGlobals* g = Globals();
    bool pixelPath = !PlatformPath(dest) && !PlatformPath(src);
    PixelCopier copy{sv, dv, !pixelPath, g ? g->rgb555 : nullptr};
    // Nearest neighbour with integer error terms.
    int ey = dh, py = sy;
    for (int j = 0; j < dh; ++j) {
        int ex = dw, px = sx;
        for (int i = 0; i < dw; ++i) {
            // Only the destination was clipped, so source positions are checked one by one; those
            // outside leave the destination pixel as it was.
            if (px >= 0 && px < sv.width && py >= 0 && py < sv.height) copy(px, py, dx + i, dy + j);
            ex -= sw;
            // Moves on in the source each time the error term runs out. Stretching 2 to 4 pixels
            // reads columns 0, 0, 1, 1; shrinking 5 to 2 reads 0 and 2, which is why this is a
            // loop and not a single test.
            while (ex < 1) {
                ex += dw;
                ++px;
            }
        }
        ey -= sh;
        while (ey < 1) {
            ey += dh;
            ++py;
        }
    }
    Touched(dest);
    return 0;
}
