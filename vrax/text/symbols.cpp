// The symbol fonts (3, 4 and 5): check boxes and arrows drawn as shapes.
#include <initializer_list>

#include "vrax/text/text_internal.h"

namespace txt {

namespace {
// One row per glyph, looked up by `code`. The polygon's points are relative to its own offset, not
// to the box, and a row may hold at most seven, because DrawSymbol scales them into an array of
// that size.
struct Shape {
    int code;
    int boxW, boxH, lower;   // box filled first (0 x 0: none), moved down by `lower`
    GfxPoint poly[7];
    int points;
    bool outline;
    int dx, dy;               // offset of the polygon
};

// Sizes at the scale base 512.
const Shape kShapes[] = {
    {0x0307, 22, 22, 0, {{6, 1}, {6, 7}, {2, 7}, {9, 14}, {16, 7}, {12, 7}, {12, 1}}, 7, false, 2, 4},
    {0x0308, 22, 22, 0, {{6, 14}, {6, 8}, {2, 8}, {9, 1}, {16, 8}, {12, 8}, {12, 14}}, 7, false, 2, 4},
    {0x0402, 15, 20, 0, {{2, 10}, {10, 18}, {10, 2}}, 3, false, 0, 0},
    {0x0403, 14, 20, 0, {{10, 10}, {2, 18}, {2, 2}}, 3, false, 0, 0},
    {0x0405, 15, 20, 0, {{2, 10}, {10, 18}, {10, 2}}, 3, true, 0, 0},
    {0x0406, 14, 20, 0, {{10, 10}, {2, 18}, {2, 2}}, 3, true, 0, 0},
    {0x0501, 20, 12, 2, {{10, 1}, {18, 9}, {2, 9}}, 3, false, 0, 2},
    {0x0502, 20, 12, 2, {{10, 9}, {18, 1}, {2, 1}}, 3, false, 0, 2},
    {0x0503, 20, 12, 2, {{10, 1}, {18, 9}, {2, 9}}, 3, true, 0, 2},
    {0x0504, 20, 12, 2, {{10, 9}, {18, 1}, {2, 1}}, 3, true, 0, 2},
};
}  // namespace

// Three codes are drawn by hand in the switch and the others come from kShapes; a code found in
// neither draws nothing.
void DrawSymbol(Surface* s, const RunCtx& c, int code, int x, int y, Color fore, Color back) {
    int base = c.g->scaleBase;
    // Integer division rounds down: at base 256 a 15-wide box becomes 7 pixels wide.
    auto sc = [base](int v) { return v * base / 512; };
    int bx = x, by = y - c.g->topMargin;
    int32_t f = int32_t(fore), b = int32_t(back);
    auto fill = [&](int w, int h, int lower) {
        GFX_FillRect(s, nullptr, int16_t(bx), int16_t(by + lower), int16_t(sc(w)), int16_t(sc(h)), b, 0);
    };
    switch (code) {
        case 0x0309:
            // This glyph gets no background box, so what lies under it stays visible between the
            // lines.
            GFX_FrameRect(s, nullptr, int16_t(bx + sc(4)), int16_t(by + sc(4)), int16_t(sc(14)), int16_t(sc(18)), f);
            for (int yy : {8, 12, 16})
                GFX_DrawLine(s, nullptr, int16_t(bx + sc(8)), int16_t(by + sc(yy)), int16_t(bx + sc(12)),
                             int16_t(by + sc(yy)), f);
            return;
        case 0x0400:
        case 0x0401:
            fill(24, 20, 0);
            GFX_FrameRect(s, nullptr, int16_t(bx + sc(4)), int16_t(by + sc(4)), int16_t(sc(12)), int16_t(sc(12)), f);
            // The mark sits two pixels inside the frame.
            if (code == 0x0401)
                GFX_FillRect(s, nullptr, int16_t(bx + sc(4) + 2), int16_t(by + sc(4) + 2), int16_t(sc(12) - 4),
                             int16_t(sc(12) - 4), f, 0);
            return;
        default:
            break;
    }
    for (const Shape& sh : kShapes) {
        if (sh.code != code) continue;
        fill(sh.boxW, sh.boxH, sh.lower);
        GfxPoint pts[7];
        for (int i = 0; i < sh.points; ++i) pts[i] = {int16_t(sc(sh.poly[i].x)), int16_t(sc(sh.poly[i].y))};
        // `lower` is in pixels and not scaled. When it is set it replaces the scaled `dy`, so the
        // polygon moves down by the same amount as its box at every scale.
        int16_t ox = int16_t(bx + sc(sh.dx)), oy = int16_t(by + (sh.lower ? sh.lower : sc(sh.dy)));
        if (sh.outline) GFX_FramePolygon(s, nullptr, pts, int16_t(sh.points), ox, oy, 0, f, 0);
        else GFX_FillPolygon(s, nullptr, pts, int16_t(sh.points), ox, oy, 0, f);
        return;
    }
}

}  // namespace txt
