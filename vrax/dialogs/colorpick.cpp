// The palette colour picker: a grid of the palette's colours in the hot spot
// COLR of form 10001; a tap chooses a cell, OK reports it.
#include <algorithm>

#include "vrax/controls/ctl_internal.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"

namespace {

struct ColorPick {
    int16_t depth;   // the screen depth, capped at 8
    int16_t chosen;  // palette index of the chosen cell; -1 while nothing is chosen
};

}  // namespace

ColorGrid GUI_ColorGridOf(Rect hot, int16_t depth) {
    ColorGrid g{};
    depth = std::clamp<int16_t>(depth, 0, 8);
    g.count = int16_t(1 << depth);
    g.columns = depth == 0 ? 1 : depth == 1 ? 2 : depth < 8 ? 4 : 18;
    g.rows = int16_t((g.count + g.columns - 1) / g.columns);
    g.cell = int16_t(hot.w / g.columns);
    // Deep palettes with few columns would run out of the hot spot; the
    // cells shrink so that every row stays inside it.
    if (g.rows > 0 && g.cell * g.rows > hot.h) g.cell = int16_t(hot.h / g.rows);
    g.x = int16_t(hot.x + (hot.w - g.cell * g.columns) / 2);
    g.y = int16_t(hot.y + (hot.h - g.cell * g.rows) / 2);
    return g;
}

int16_t GUI_ColorGridHit(const ColorGrid& g, int16_t x, int16_t y) {
    if (g.cell <= 0 || x < g.x || y < g.y) return -1;
    int col = (x - g.x) / g.cell, row = (y - g.y) / g.cell;
    if (col >= g.columns || row >= g.rows) return -1;
    int index = row * g.columns + col;
    return index < g.count ? int16_t(index) : int16_t(-1);
}

namespace {

Color PaletteColor(int index) {
    const Color* palette = GFX_GetPalette();
    return palette ? (palette[index & 0xFF] & 0xFFFFFF) : 0;
}

void DrawGrid(Form* f, const ColorPick* p) {
    Control* hot = CTL_Find(f, TAG("COLR"));
    Surface* s = static_cast<Surface*>(f->surface);
    if (!hot || !s || !CTL_IsVisible(hot)) return;
    const Rect& b = hot->bounds;
    ColorGrid g = GUI_ColorGridOf(b, p->depth);
    GFX_BeginBatch(s);
    Color fill = p->chosen >= 0 ? PaletteColor(p->chosen) : f->colors[fcBackground];
    GFX_FillRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(fill), 0);
    int16_t size = int16_t(std::max(1, g.cell - 1));
    int chosenIndex = p->chosen;
    for (int i = 0; i < g.count; ++i) {
        int16_t x = int16_t(g.x + (i % g.columns) * g.cell), y = int16_t(g.y + (i / g.columns) * g.cell);
        GFX_FillRect(s, nullptr, x, y, size, size, int32_t(PaletteColor(i)), 0);
    }
    if (chosenIndex >= 0 && chosenIndex < g.count) {
        int16_t x = int16_t(g.x + (chosenIndex % g.columns) * g.cell);
        int16_t y = int16_t(g.y + (chosenIndex / g.columns) * g.cell);
        GFX_FrameRect(s, nullptr, x, y, size, size, 0xFFFFFF);
        GFX_FrameRect(s, nullptr, int16_t(x - 1), int16_t(y - 1), int16_t(size + 2), int16_t(size + 2), 0x000000);
    }
    GFX_EndBatch(s);
}

int16_t PickHandler(Tag, Form* f, intptr_t user, uint32_t*, int16_t event, EventArgs args) {
    ColorPick* p = reinterpret_cast<ColorPick*>(user);
    if (!p) return 0;
    if (event == formevt::drawn) {
        DrawGrid(f, p);
        return 0;
    }
    if (event == formevt::select && uint32_t(args[0]) == TAG("COLR")) {
        Control* hot = CTL_Find(f, TAG("COLR"));
        if (!hot) return 1;
        int16_t i = GUI_ColorGridHit(GUI_ColorGridOf(hot->bounds, p->depth), int16_t(args[3]), int16_t(args[4]));
        if (i >= 0) {
            p->chosen = i;
            DrawGrid(f, p);
        }
        return 1;
    }
    return 0;
}

}  // namespace

int16_t GUI_PickColor(int16_t* index, Color* color, int16_t depth, const char* title) {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, dlgform::colorPicker, TAG("FORM")) != 0 || !f) return -1;
    if (title && *title) {
        CtlFree(&f->title);
        f->title = CtlDup(title, -1);
    }
    ColorPick p{std::clamp<int16_t>(depth, 0, 8), -1};
    // The caller's colour (or index) starts as the chosen cell when the
    // palette shown holds it.
    int16_t count = int16_t(1 << p.depth);
    if (color) {
        for (int16_t i = 0; i < count && p.chosen < 0; ++i)
            if (PaletteColor(i) == (*color & 0xFFFFFF)) p.chosen = i;
    }
    if (p.chosen < 0 && index && *index >= 0 && *index < count) p.chosen = *index;
    uint32_t result = GUI_DialogRun(f, PickHandler, reinterpret_cast<intptr_t>(&p), -1, 1);
    GUI_FormClose(&f);
    if (result == TAG("OKAY") && p.chosen >= 0) {
        // The chosen value: the colour with the palette index in its top byte.
        uint32_t value = (PaletteColor(p.chosen) & 0xFFFFFF) | (uint32_t(p.chosen) << 24);
        if (index) *index = int16_t(value >> 24);
        if (color) *color = value & 0xFFFFFF;
    }
    return 0;
}
