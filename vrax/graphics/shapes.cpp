// Rounded rectangles, ellipses and polygons.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "vrax/graphics/gfx_internal.h"

using namespace gfx;

namespace {

// Weights out of 16 for blending a gradient fill, one per band from top to bottom; GFX_RoundShape
// mixes the first seven bands towards 0xF0 and the rest towards 0.
constexpr int kGradient[16] = {16, 10, 6, 5, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 4};

// Left end of row y of a rounded shape w x h whose corner radii are a and b
// (the right end mirrors it). Offsets are measured in half pixels from the
// corner ellipse's centre so that even and odd sizes stay symmetric.
int RowStart(int y, int h, int a, int b) {
    if (a <= 0 || b <= 0) return 0;
    // Rows in the lower corners are mirrored onto the upper ones; the straight middle gets -1 and
    // starts at column 0.
    int yy = y < b ? y : (y >= h - b ? h - 1 - y : -1);
    if (yy < 0) return 0;
    // 64-bit because the test multiplies four of these doubled radii: radii of 128 already give
    // 256^4 = 2^32.
    int64_t A = 2 * a, B = 2 * b, DY = 2 * yy + 1 - B;
    for (int x = 0; x < a; ++x) {
        int64_t DX = 2 * x + 1 - A;
        // The ellipse equation multiplied out to stay in integers. With a = b = 2 and y = 0, DY is
        // -3: x = 0 gives 288 > 256, x = 1 gives 160, so the row starts at 1.
        if (DX * DX * B * B + DY * DY * A * A <= A * A * B * B) return x;
    }
    return a;
}

}  // namespace

Err GFX_RoundShape(Surface* s, const DrawState* st, int16_t x16, int16_t y16, int16_t w16, int16_t h16,
                   int16_t iw16, int16_t ih16, int32_t color, int fill, uint32_t options) {
    PixelView v;
    if (!View(s, &v)) return 0;
    DrawState t = PrepareState(st, color);
    bool device = options & GFX_ShapeDevice;
    auto sc = [&](int n) { return device ? n : Scale(s, n); };
    int x = sc(x16) + Scale(s, s->drawWindow.x), y = sc(y16) + Scale(s, s->drawWindow.y);
    int w = sc(w16), h = sc(h16), iw = sc(iw16), ih = sc(ih16);
    int pen = t.penWidth ? t.penWidth : (device ? 1 : std::max(1, s->density / 256));
    // Shrinks the box by pen - 1, which the ring loop adds back for outlines: w = 20 with pen 3
    // becomes 18, and the rings are 20, 18 and 16 wide. Fills keep the smaller box.
    w += 1 - pen;
    h += 1 - pen;
    if (w <= 0 || h <= 0) return 0;
    Box clip = DrawBox(s, v);
    bool gradient = (options & GFX_ShapeGradient) && fill;
    uint32_t values[16];
    uint32_t value = StateValue(t, v.depth, true);
    if (gradient) {
        Color c = color >= 0 ? Color(color) : t.fore;
        for (int k = 0; k < 16; ++k) {
            int wk = kGradient[k], a = k < 7 ? 0xF0 : 0;
            Color out = 0;
            for (int sh = 16; sh >= 0; sh -= 8) {
                // Dropping the low four bits keeps the sum below a multiple of 16, so the division
                // is exact. A channel of 0x80 becomes 240 in band 0 and 128 * 14 / 16 = 112 in
                // band 7.
                int bc = int((c >> sh) & 0xF0);
                out |= Color((a * wk + bc * (16 - wk)) / 16) << sh;
            }
            values[k] = ColorToValue(v.depth, out);
        }
    }
    int a = std::max(0, (w - iw) / 2), b = std::max(0, (h - ih) / 2);
    // Caps a radius at half the box, rounded up: w = 10 with iw = -6 asks for 8 and gets 5.
    a = std::min(a, w / 2 + (w & 1));
    b = std::min(b, h / 2 + (h & 1));
    auto span = [&](int px0, int px1, int row, uint32_t val) {  // inclusive ends, shape coordinates
        int yy = y + row;
        if (yy < clip.y0 || yy >= clip.y1) return;
        int xa = std::max(x + px0, clip.x0), xb = std::min(x + px1, clip.x1 - 1);
        if (xa <= xb) Span(v, xa, yy, xb - xa + 1, val, false);
    };
    for (int ring = 0; ring < (fill ? 1 : pen); ++ring) {
        // Nested outlines make a wide pen; each ring is one pixel inside the last.
        int rx = ring, ry = ring, rw = w + (pen - 1) - 2 * ring, rh = h + (pen - 1) - 2 * ring;
        if (fill) {
            rx = ry = 0;
            rw = w;
            rh = h;
        }
        if (rw <= 0 || rh <= 0) break;
        int ra = std::max(0, a - ring), rb = std::max(0, b - ring);
        int prevStart = 0;  // start of the row drawn before (none yet: very large)
        // From the middle row outwards, so that outline pixels can be joined to the row before.
        for (int half = 0; half < 2; ++half) {
            prevStart = 1 << 20;
            // Five rows are visited as 2, 1, 0 and then 3, 4, so no row is drawn twice.
            int mid = half == 0 ? (rh - 1) / 2 : (rh - 1) / 2 + 1;
            int end = half == 0 ? -1 : rh;
            int step = half == 0 ? -1 : 1;
            for (int r = mid; r != end; r += step) {
                int start = RowStart(r, rh, ra, rb);
                int left = rx + start, right = rx + rw - 1 - start;
                if (fill) {
                    span(left, right, ry + r, gradient ? values[std::min(15, r * 16 / rh)] : value);
                } else if (r == 0 || r == rh - 1) {
                    int from = std::min(start, prevStart + 1);
                    span(rx + from, rx + rw - 1 - from, ry + r, value);
                } else {
                    // Pixels passed over since the row before keep the outline connected.
                    int from = std::min(start, prevStart + 1);
                    // If the row before started at 0 and this one at 4, columns 1 to 4 are drawn;
                    // column 4 alone would leave a gap.
                    span(rx + from, left, ry + r, value);
                    span(right, rx + rw - 1 - from, ry + r, value);
                }
                prevStart = start;
            }
        }
    }
    Touched(s);
    return 0;
}

Err GFX_FrameEllipse(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color,
                     uint32_t options) {
    return GFX_RoundShape(s, st, x, y, w, h, 0, 0, color, 0, options);
}

Err GFX_FillEllipse(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color,
                    uint32_t options) {
    return GFX_RoundShape(s, st, x, y, w, h, 0, 0, color, 1, options);
}

Err GFX_EraseEllipse(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int32_t color,
                     uint32_t options) {
    // A negative color means the background, resolved here because the gradient in GFX_RoundShape
    // takes the fore colour for negative values.
    if (color < 0) color = st ? int32_t(st->back & 0xFFFFFF) : 0xFFFFFF;
    return GFX_RoundShape(s, st, x, y, w, h, 0, 0, color, 1, options);
}

Err GFX_FrameRoundRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int16_t radius,
                       int32_t color, uint32_t options) {
    // The radius is passed as an inner size, which GFX_RoundShape halves back: with a one-pixel
    // pen, w = 100 and radius 10 give 80, then (100 - 80) / 2 = 10. Without a radius the options
    // are not used.
    if (radius >= 1)
        return GFX_RoundShape(s, st, x, y, w, h, int16_t(w - 2 * radius), int16_t(h - 2 * radius), color, 0, options);
    return GFX_FrameRect(s, st, x, y, w, h, color);
}

Err GFX_FillRoundRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int16_t radius,
                      int32_t color, uint32_t options) {
    // A gradient needs GFX_RoundShape even with square corners; radius 0 there makes each row
    // start at column 0.
    if (radius < 1 && !(options & GFX_ShapeGradient)) return GFX_FillRect(s, st, x, y, w, h, color, 0);
    int r = std::max<int>(radius, 0);
    return GFX_RoundShape(s, st, x, y, w, h, int16_t(w - 2 * r), int16_t(h - 2 * r), color, 1, options);
}

Err GFX_EraseRoundRect(Surface* s, const DrawState* st, int16_t x, int16_t y, int16_t w, int16_t h, int16_t radius,
                       int32_t color, uint32_t options) {
    if (radius < 1) return GFX_EraseRect(s, st, x, y, w, h, color, options);
    if (color < 0) color = st ? int32_t(st->back & 0xFFFFFF) : 0xFFFFFF;
    return GFX_FillRoundRect(s, st, x, y, w, h, radius, color, options);
}

namespace {
// One polygon side while it is scanned: x is its column on the current row, moved by step plus,
// when error turns positive, one more in dir; rows counts the rows left.
struct Edge {
    int x, firstRow, step, dir, error, inc, den, rows;
};
constexpr int kMaxPolygonPoints = 500;
}  // namespace

Err GFX_FillPolygon(Surface* s, const DrawState* st, const GfxPoint* pts, int16_t count, int16_t dx, int16_t dy,
                    uint32_t, int32_t color) {
    if (!pts || count < 3) return 0;
    PixelView v;
    if (!View(s, &v)) return gfxerr::window;
    if (count > kMaxPolygonPoints) return gfxerr::failed;
    DrawState t = PrepareState(st, color);
    uint32_t value = StateValue(t, v.depth, true);
    int ox = dx + s->drawWindow.x, oy = dy + s->drawWindow.y;
    Box clip = DrawBox(s, v);
    // Edges, each oriented downwards; horizontal edges are left out.
    std::array<Edge, kMaxPolygonPoints> edges;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const GfxPoint& p0 = pts[i == 0 ? count - 1 : i - 1];
        const GfxPoint& p1 = pts[i];
        int x0 = Scale(s, p0.x + ox), y0 = Scale(s, p0.y + oy), x1 = Scale(s, p1.x + ox), y1 = Scale(s, p1.y + oy);
        // A level side crosses no row and would give a zero divisor below.
        if (y0 == y1) continue;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        Edge& e = edges[size_t(n++)];
        int ddy = y1 - y0, adx = std::abs(x1 - x0);
        e.x = x0;
        e.firstRow = y0;
        e.dir = x1 < x0 ? -1 : 1;
        e.step = adx > ddy ? e.dir * (adx / ddy) : 0;
        e.inc = adx > ddy ? adx % ddy : adx;
        // The starting error makes both directions round up to the next column. From (0,0) to
        // (10,3), step is 3 and inc 1, so x runs 0, 4, 7 for exact values 0, 3.33, 6.67.
        e.error = e.dir < 0 ? 1 - ddy : 0;
        e.den = ddy;
        // The bottom row is left out, so a corner where one side ends and the next begins is
        // counted once and the active sides stay paired.
        e.rows = ddy;
    }
    if (n == 0) return 0;
    std::array<Edge*, kMaxPolygonPoints> waiting, active;
    for (int i = 0; i < n; ++i) waiting[size_t(i)] = &edges[size_t(i)];
    std::sort(waiting.begin(), waiting.begin() + n, [](const Edge* a, const Edge* b) {
        return a->firstRow != b->firstRow ? a->firstRow < b->firstRow : a->x < b->x;
    });
    int nw = 0, na = 0;
    for (int row = waiting[0]->firstRow; nw < n || na > 0; ++row) {
        while (nw < n && waiting[size_t(nw)]->firstRow == row) active[size_t(na++)] = waiting[size_t(nw++)];
        std::stable_sort(active.begin(), active.begin() + na, [](const Edge* a, const Edge* b) { return a->x < b->x; });
        if (row >= clip.y0 && row < clip.y1) {
            // Even-odd rule: the area between the first and second side is filled, between the
            // second and third it is not. Column xb itself is not painted.
            for (int i = 0; i + 1 < na; i += 2) {
                int xa = std::max(active[size_t(i)]->x, clip.x0), xb = std::min(active[size_t(i + 1)]->x, clip.x1);
                if (xa < xb) Span(v, xa, row, xb - xa, value, false);
            }
        }
        int kept = 0;
        for (int i = 0; i < na; ++i) {
            Edge* e = active[size_t(i)];
            // Runs for clipped rows too, since each x is built from the row before.
            e->x += e->step;
            e->error += e->inc;
            if (e->error > 0) {
                e->x += e->dir;
                e->error -= e->den;
            }
            if (--e->rows > 0) active[size_t(kept++)] = e;
        }
        na = kept;
        if (na == 0 && nw < n) row = waiting[size_t(nw)]->firstRow - 1;
    }
    Touched(s);
    return 0;
}

Err GFX_FramePolygon(Surface* s, const DrawState* st, const GfxPoint* pts, int16_t count, int16_t dx, int16_t dy,
                     uint32_t, int32_t color, uint32_t) {
    if (!pts || count < 1) return 0;
    for (int i = 0; i < count; ++i) {
        const GfxPoint& a = pts[i];
        const GfxPoint& b = pts[(i + 1) % count];
        GFX_DrawLine(s, st, int16_t(a.x + dx), int16_t(a.y + dy), int16_t(b.x + dx), int16_t(b.y + dy), color);
    }
    return 0;
}
