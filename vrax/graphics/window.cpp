// The window module (0xF700): the main window, the palette, draw states and
// the list of surfaces.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "vrax/graphics/gfx_internal.h"
#include "vrax/graphics/resource_access.h"
#include "vrax/graphics/instance.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"

namespace gfx {

namespace {
// Keeps the window module's shared state, registered under modid::window and reached through
// Globals(): palette, display scale, batch depth, main window and surface list. GFX_WindowStart
// registers that state before anything else and opens the display; GFX_WindowStop destroys the
// listed surfaces, closes the display and unregisters the state. Surfaces either own a pixel
// buffer or stand for the window, and both kinds join the list so that they can be found and
// destroyed later. Draw states hold each colour in several ready-made forms, recomputed when a
// colour is set.
constexpr uint8_t kCube[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x11};
// These become palette entries 216 to 229. Their order matters, because kGreyIndex names the greys
// among them by position: 216 is 0x222222 and 224 is 0xEEEEEE.
constexpr Color kExtra[14] = {0x222222, 0x444444, 0x555555, 0x777777, 0x888888, 0xAAAAAA, 0xBBBBBB,
                              0xDDDDDD, 0xEEEEEE, 0xCCCCCC, 0x880000, 0x880088, 0x008800, 0x008888};

struct PaletteTable {
    Color c[256];
};
constexpr PaletteTable MakeDefaultPalette() {
    PaletteTable t{};
    for (int i = 0; i < 216; ++i) {
        // Green changes fastest, then three steps of blue, then red; the second block of 108
        // entries repeats this with the three darker blues. Entry 130 has half 1, r 1, b 3 and g
        // 4, which gives 0xCC3366.
        int half = i / 108, j = i % 108, r = j / 18, k = j % 18, b = half * 3 + k / 6, g = k % 6;
        t.c[i] = (Color(kCube[r]) << 16) | (Color(kCube[g]) << 8) | kCube[b];
    }
    for (int i = 0; i < 14; ++i) t.c[216 + i] = kExtra[i];
    for (int i = 230; i < 256; ++i) t.c[i] = 0;
    return t;
}
constexpr PaletteTable kDefault = MakeDefaultPalette();
// Pins one step along each axis and the last cube entry. ColorIndex computes positions from this
// layout, so a reordered cube must fail to compile rather than give wrong colours.
static_assert(kDefault.c[0] == 0xFFFFFF && kDefault.c[1] == 0xFFCCFF && kDefault.c[6] == 0xFFFFCC &&
              kDefault.c[18] == 0xCCFFFF && kDefault.c[215] == 0x111111);

constexpr int kWindowWidth = 800;   // 533 x 295 dialog units
constexpr int kWindowHeight = 480;
constexpr char kDefaultTitle[] = "Hollyrade";

// Called with a node that is really a Surface, so the node must stay that structure's first
// member. It frees the pixel buffer if the surface owns one, and leaves the node's own memory
// alone.
Err DestroySurfaceNode(Node* node, uint32_t) {
    auto* s = reinterpret_cast<Surface*>(node);
    if (s->ownBuffer) {
        void* p = s->ownBuffer;
        MEM_Free(&p, 0);
        s->ownBuffer = nullptr;
        s->bits = nullptr;
    }
    return 0;
}

// A 48 x 48 icon drawn from the bitmap resource of id 1 when it exists (white
// is its transparent colour), otherwise a plain mark: a green disc with a
// darker stalk.
void SetIcon() {
    constexpr int n = 48;
    uint32_t px[n * n];
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Coordinates are doubled so that the centre can lie between two pixels of the
            // even-sized icon: x = 23 gives -1 and x = 24 gives 1. The + 3 puts the centre one
            // pixel higher than the icon's middle.
            int dx = 2 * x - n + 1, dy = 2 * y - n + 3;
            bool disc = dx * dx + dy * dy <= (n - 2) * (n - 2);
            bool leaf = x >= 22 && x <= 25 && y >= 1 && y <= 9;
            px[y * n + x] = leaf ? 0xFF2E7D32u : disc ? 0xFF4CAF50u : 0u;
        }
    Surface* s = nullptr;
    if (GFX_SurfaceCreate(&s, n, n, 8, 256, false, 0) == 0) {
        // Filled white first, so that pixels the bitmap doesn't cover end up transparent. The
        // drawn mark in px is replaced only if the bitmap succeeds.
        GFX_FillRect(s, nullptr, 0, 0, n, n, 0xFFFFFF, 0);
        if (GFX_DrawBitmap(s, nullptr, 1, 0, 0, 0) == 0) {
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    Color c = GFX_GetPixelColor(s, x, y);
                    px[y * n + x] = c == 0xFFFFFF ? 0u : (0xFF000000u | c);
                }
        }
        GFX_SurfaceDestroy(&s);
    }
    HOST_DisplaySetIcon(px, n, n);
}
}  // namespace

// Spells out the table computed at compile time as a plain array: four blocks of 64 entries make
// 256.
const Color kDefaultPalette[256] = {
#define P(i) kDefault.c[i]
#define P8(i) P(i), P(i + 1), P(i + 2), P(i + 3), P(i + 4), P(i + 5), P(i + 6), P(i + 7)
#define P64(i) P8(i), P8(i + 8), P8(i + 16), P8(i + 24), P8(i + 32), P8(i + 40), P8(i + 48), P8(i + 56)
    P64(0), P64(64), P64(128), P64(192)
#undef P64
#undef P8
#undef P
};
// Indexed by the high four bits of a grey level. Values up to 215 are greys that the cube already
// holds, such as 50 for 0x999999; 255 is black and 0 is white.
const uint8_t kGreyIndex[16] = {255, 215, 216, 190, 217, 218, 165, 219, 220, 50, 221, 222, 25, 223, 224, 0};
// Distance in the palette for each blue level, counted from the dark end. The jump from 12 to 108
// crosses from one half of the cube to the other.
const uint8_t kBlueStep[6] = {0, 6, 12, 108, 114, 120};

// Yields null before GFX_WindowStart and after GFX_WindowStop, which is why callers test the
// result.
WindowGlobals* Globals() { return MOD_Get<WindowGlobals>(modid::window); }

uint8_t ColorIndex(Color c) {
    c &= 0xFFFFFF;
    if (c == 0) return 255;
    unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    // Greys must be caught before the cube formula, since the cube alone has only six of them:
    // 0x7F7F7F goes to entry 219, 0x777777.
    if (r == g && g == b) return kGreyIndex[r >> 4];
    // Inverse of MakeDefaultPalette, counting down from the darkest cube entry. For 0xCC3366 the
    // levels are 4, 1 and 2, so 215 - 72 - 12 - 1 gives 130. It holds for the default palette
    // only.
    return uint8_t(215 - 18 * (r / 45) - kBlueStep[b / 45] - g / 45);
}

}  // namespace gfx

using namespace gfx;

Err GFX_WindowStart() {
    WindowGlobals* g = nullptr;
    if (MOD_Register(&g, modid::window) != 0 || !g) return errc::noMemory;
    // The list must be set up before GFX_SetPalette, which walks it.
    NODE_ListInit(&g->surfaces);
    GFX_SetPalette(nullptr);

    char title[51];
    if (ResourceString(TAG("NAME"), title, sizeof title) <= 0) std::strcpy(title, kDefaultTitle);

    // A second copy asks the running one to come forward and ends.
    if (GFX_InstanceCheck() == InstanceCheck::Other) {
        MOD_Unregister(modid::window);
        return gfxerr::failed;
    }
    if (!HOST_DisplayOpen(title, kWindowWidth, kWindowHeight)) {
        GFX_InstanceAbandon();
        MOD_Unregister(modid::window);
        return gfxerr::window;
    }
    // Points at the globals themselves: the field serves as a non-null mark that the window
    // exists. It is set before SetIcon so that the icon's surface is created under the platform
    // rules.
    g->mainWindow = g;
    SetIcon();
    // The desktop's scale until the application says otherwise; the window
    // opens at its size times the scale.
    GFX_SetDisplayScale(int16_t(HOST_DisplayScaleHint()));
    const int pct = GFX_DisplayScale();
    // The display was opened at the unscaled size, so it is resized only for other scales: 125
    // percent gives 1000 x 600.
    if (pct != 100) HOST_DisplayPlace(-1, -1, kWindowWidth * pct / 100, kWindowHeight * pct / 100);
    char wid[51], hei[51];
    // Both sizes must be present and lie between 1 and 9999, or the default size stays. They are
    // unscaled too, and the upper limit keeps the multiplication by at most 400 within int.
    if (ResourceString(TAG("SWID"), wid, sizeof wid) > 0 && ResourceString(TAG("SHEI"), hei, sizeof hei) > 0) {
        long w = std::strtol(wid, nullptr, 10), h = std::strtol(hei, nullptr, 10);
        if (w > 0 && h > 0 && w < 10000 && h < 10000)
            HOST_DisplayPlace(-1, -1, int(w) * pct / 100, int(h) * pct / 100);
    }
    HOST_DisplaySetTitle(title);
    return 0;
}

const char* GFX_WindowOpenError() { return HOST_DisplayOpenError(); }

Err GFX_WindowStop() {
    WindowGlobals* g = Globals();
    if (!g) return 0;
    // Surfaces go first, while the module state holding their list is still registered. A second
    // call finds no globals and does nothing.
    NODE_DestroyAll(&g->surfaces, true, 0);
    if (g->mainWindow) HOST_DisplayClose();
    GFX_InstanceRelease();
    MOD_Unregister(modid::window);
    return 0;
}

void GFX_SetPalette(const Color* table) {
    WindowGlobals* g = Globals();
    if (!g) return;
    const Color* src = table ? table : kDefaultPalette;
    // The palette and its 16-bit form are rebuilt together so that the two agree. The top byte of
    // each entry is dropped.
    for (int i = 0; i < 256; ++i) {
        g->palette[i] = src[i] & 0xFFFFFF;
        g->rgb555[i] = Rgb555(g->palette[i]);
    }
    // Tells Derive that ColorIndex no longer describes the palette.
    g->customPalette = table ? 1 : 0;
    // 8-bit surfaces with a platform bitmap carry the palette as colour table.
    auto* sentinel = reinterpret_cast<Node*>(&g->surfaces);
    // The list head doubles as the end mark, so the walk ends on returning to it. Only the colour
    // tables change; pixels keep their indices and so take on the new colours.
    for (Node* n = g->surfaces.next; n && n != sentinel; n = n->next) {
        auto* s = reinterpret_cast<Surface*>(n);
        if (s->depth == 8 && s->dibHandle && s->colorTable)
            for (int i = 0; i < 256; ++i) s->colorTable[i] = g->palette[i];
    }
}

int16_t GFX_DisplayScale() {
    WindowGlobals* g = Globals();
    return g && g->displayScale > 0 ? g->displayScale : int16_t(100);
}

void GFX_SetDisplayScale(int16_t percent) {
    WindowGlobals* g = Globals();
    if (!g) return;
    // Rounds to the nearest step of 25, then clamps: 112 becomes 100, 113 becomes 125, and 0
    // becomes 100.
    const int p = std::clamp((int(percent) + 12) / 25 * 25, 100, 400);
    g->displayScale = int16_t(p);
}

// Whole hundreds only, so lines stay one pixel thick up to 175 percent and become two thick at
// 200.
int16_t GFX_LineWeight() { return int16_t(GFX_DisplayScale() / 100); }

int16_t GFX_DisplayPixels(int n) {
    const int v = n * GFX_DisplayScale() / 100;
    return int16_t(n > 0 && v < 1 ? 1 : v);
}

const Color* GFX_GetPalette() {
    WindowGlobals* g = Globals();
    return g ? g->palette : nullptr;
}

uint32_t GFX_GetMetric(uint16_t item) {
    WindowGlobals* g = Globals();
    int w = 0, h = 0;
    // The size is asked for only when a main window exists; otherwise the items that depend on it
    // return fixed fallbacks.
    bool open = g && g->mainWindow && HOST_DisplayGetSize(&w, &h);
    switch (item) {
        case 1: return 24;
        case 3: return open ? (w != h ? 1 : 0) : 1;
        case 256: return open ? uint32_t(w) : 320;
        case 257: return open ? uint32_t(h) : 480;
        case 258: return 256;
        case 259: case 264: return 32768;
        case 260: return 1;
        case 262: case 263: case 265: return 1;
        // Grows with the display scale and sets the default tab width in GFX_DrawStateInit: 512
        // gives 40, and 768 at 150 percent gives 60.
        case 267: return uint32_t(512 * GFX_DisplayScale() / 100);
        case 269: return open ? uint32_t(HOST_DisplayPixelsPer25mm()) : 42;
        default: return 0;
    }
}

// Draw states.

Err GFX_DrawStateNew(DrawState** out) {
    if (!out) return errc::badParams;
    *out = nullptr;
    void* p = nullptr;
    if (Err e = MEM_Alloc(&p, sizeof(DrawState), 0, MEM_Clear, 0, __FILE__, __LINE__)) return e;
    *out = static_cast<DrawState*>(p);
    GFX_DrawStateInit(*out);
    return 0;
}

// Black on white, written out in each stored form. The grey fields run from light to dark, so
// black has the highest value and white is 0.
void GFX_DrawStateInit(DrawState* st) {
    if (!st) return;
    *st = DrawState{};
    st->back = 0xFFFFFF;
    st->back555 = 0xFFFF;
    st->fore555 = 0;
    st->foreIndex = 255;
    st->backIndex = 0;
    st->foreGrey4 = 15;
    st->foreGrey2 = 3;
    st->foreBit = 1;
    st->foreAvg = 0;
    st->backGrey4 = st->backGrey2 = st->backBit = 0;
    st->backAvg = 255;
    st->tabWidth = uint16_t(GFX_GetMetric(267) * 20 / 256);
}

void GFX_DrawStateCopy(DrawState* dest, const DrawState* src) {
    if (dest && src) *dest = *src;
}

namespace {
void Derive(Color c, int16_t* index, uint16_t* g4, uint16_t* g2, uint16_t* bit, uint16_t* avg, uint16_t* c555) {
    WindowGlobals* g = Globals();
    // With a custom palette the index is left as it was, because the formula fits only the default
    // one.
    if (!g || !g->customPalette) *index = ColorIndex(c);
    // The sum runs from 0 to 765, and the divisors split it into 16, 4 and 2 levels, inverted so
    // that dark is high. For 0x808080 the sum is 384, which gives 7, 1 and 0, with an average of
    // 128.
    unsigned s = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
    *g4 = uint16_t(15 - s / 48);
    *g2 = uint16_t(3 - s / 192);
    *bit = uint16_t(1 - s / 384);
    *avg = uint16_t(s / 3);
    *c555 = Rgb555(c);
}
}  // namespace

void GFX_SetForeColor(DrawState* st, Color c) {
    if (!st) return;
    // Stored as passed, top byte included; the derived forms use only the low 24 bits.
    st->fore = c;
    Derive(c & 0xFFFFFF, &st->foreIndex, &st->foreGrey4, &st->foreGrey2, &st->foreBit, &st->foreAvg, &st->fore555);
}

void GFX_SetBackColor(DrawState* st, Color c) {
    if (!st) return;
    st->back = c;
    Derive(c & 0xFFFFFF, &st->backIndex, &st->backGrey4, &st->backGrey2, &st->backBit, &st->backAvg, &st->back555);
}

// These accessors accept a null state: getters return 0 and setters do nothing.
uint32_t GFX_GetFontId(const DrawState* st) { return st ? st->fontId : 0; }
void GFX_SetFontId(DrawState* st, uint32_t font) { if (st) st->fontId = font; }
uint16_t GFX_GetTextWidth(const DrawState* st) { return st ? st->textWidth : 0; }
void GFX_SetTextWidth(DrawState* st, uint16_t w) { if (st) st->textWidth = w; }
uint32_t GFX_GetTextFlags(const DrawState* st) { return st ? st->textFlags : 0; }
void GFX_SetTextFlags(DrawState* st, uint32_t f) { if (st) st->textFlags = f; }
uint8_t GFX_GetTransferMode(const DrawState* st) { return st ? st->transferMode : 0; }
void GFX_SetTransferMode(DrawState* st, uint8_t m) { if (st) st->transferMode = m; }
uint16_t GFX_GetPenWidth(const DrawState* st) { return st ? st->penWidth : 0; }
void GFX_SetPenWidth(DrawState* st, uint16_t w) { if (st) st->penWidth = w; }

Err GFX_DrawStateApply(DrawState* st, uint32_t tag, intptr_t value) {
    if (!st) return errc::badParams;
    switch (tag) {
        case 2: st->fontId = uint32_t(value); return 0;
        case 3: GFX_SetForeColor(st, Color(value)); return 0;
        case 4: GFX_SetBackColor(st, Color(value)); return 0;
        // Sets the width together with flag 0x40, while tag 7 sets the width alone.
        case 5: st->textWidth = uint16_t(value); st->textFlags |= 0x40; return 0;
        // Flags are added to those already set; clearing one takes GFX_SetTextFlags.
        case 6: st->textFlags |= uint32_t(value); return 0;
        case 7: st->textWidth = uint16_t(value); return 0;
        case 8:
            // Only 0 and 2 set a flag; other values are accepted without effect.
            if (value == 0) st->textFlags |= 0x100;
            else if (value == 2) st->textFlags |= 0x200;
            return 0;
        case 13: st->tabWidth = uint16_t(value); return 0;
        default: return gfxerr::badTag;
    }
}

// Surfaces.

Err GFX_SurfaceCreate(Surface** out, int16_t width, int16_t height, int16_t depth, int16_t density,
                      bool withColorTable, uint32_t flags) {
    if (!out) return errc::badParams;
    *out = nullptr;
    WindowGlobals* g = Globals();
    if (!g) return gfxerr::notStarted;
    if (width < 0 || height < 0 ||
        !(depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32))
        return errc::badParams;
    if (density <= 0) density = 256;
    uint32_t tableBytes = withColorTable ? (4u << depth) : 0;
    if (withColorTable && depth > 8) return errc::badParams;
    Node* node = nullptr;
    // The colour table shares the surface's allocation and lies right behind the structure, so it
    // is released with it and must not be freed separately.
    if (Err e = NODE_New(&node, sizeof(Surface) + tableBytes, DestroySurfaceNode)) return e;
    auto* s = reinterpret_cast<Surface*>(node);
    s->width = width;
    s->height = height;
    s->depth = depth;
    s->density = density;
    s->flags = flags;
    s->colorTable = withColorTable ? reinterpret_cast<uint32_t*>(s + 1) : nullptr;
    s->isColor = depth >= 8;
    s->drawWindow = Rect{0, 0, width, height};
    s->module = g;
    // Width and height are in units, while the buffer is in device pixels: 100 units at density
    // 512 need 200 pixels.
    int32_t scaledW = int32_t(width) * density / 256;
    int32_t scaledH = int32_t(height) * density / 256;
    int32_t rowBytes = (scaledW * depth + 7) / 8;
    // Rows have an even length: 17 pixels of depth 1 need 3 bytes and get 4.
    rowBytes = (rowBytes + 1) & ~1;
    // While the window exists, surfaces of the depths a platform bitmap can
    // have are drawn with the platform rules, with rows aligned to 4 bytes.
    if (g->mainWindow && depth != 2) {
        rowBytes = (rowBytes + 3) & ~3;
        s->windowHandle = g->mainWindow;
        s->memoryContext = s;
        s->dibHandle = s;
        if (depth >= 16) s->flags |= GFX_SurfaceNative;
        if (s->colorTable && depth == 8)
            for (int i = 0; i < 256; ++i) s->colorTable[i] = g->palette[i];
    }
    // The row length is kept in 16 bits. At depth 32, 8191 pixels take 32764 bytes and fit; 8192
    // do not.
    if (rowBytes > 0x7FFF) {
        // The node isn't in the list yet, so its memory is freed directly.
        void* p = s;
        MEM_Free(&p, 0);
        return gfxerr::noPixels;
    }
    s->rowBytes = int16_t(rowBytes);
    uint32_t bytes = uint32_t(rowBytes) * uint32_t(std::max<int32_t>(scaledH, 0));
    void* bits = nullptr;
    // A surface of zero area is valid: it gets no buffer and its bits stay null.
    if (bytes > 0 && MEM_Alloc(&bits, bytes, 0, MEM_Clear, 0, __FILE__, __LINE__) != 0) {
        void* p = s;
        MEM_Free(&p, 0);
        return gfxerr::noPixels;
    }
    s->ownBuffer = bits;
    s->bits = static_cast<uint8_t*>(bits);
    // Inserted last, when nothing more can fail, so the list holds only finished surfaces.
    NODE_Insert(&g->surfaces, node, false);
    *out = s;
    return 0;
}

// Each call makes a new surface that the caller must destroy. It records the window's size at that
// moment and doesn't follow later resizing.
Err GFX_SurfaceOfWindow(Surface** out) {
    if (!out) return errc::badParams;
    *out = nullptr;
    WindowGlobals* g = Globals();
    if (!g) return gfxerr::notStarted;
    if (!g->mainWindow) return gfxerr::noWindowSurface;
    Node* node = nullptr;
    if (Err e = NODE_New(&node, sizeof(Surface), DestroySurfaceNode)) return e;
    auto* s = reinterpret_cast<Surface*>(node);
    int w = 0, h = 0;
    HOST_DisplayGetSize(&w, &h);
    s->isWindow = 1;
    s->isColor = 1;
    s->flags = GFX_SurfaceIsWindow | GFX_SurfaceNative;
    s->windowHandle = g->mainWindow;
    s->width = int16_t(w);
    s->height = int16_t(h);
    s->depth = int16_t(GFX_GetMetric(1));
    s->rowBytes = int16_t(w * s->depth / 8);
    s->density = int16_t(GFX_GetMetric(258));
    s->drawWindow = Rect{0, 0, s->width, s->height};
    s->module = g;
    NODE_Insert(&g->surfaces, node, false);
    *out = s;
    return 0;
}

void GFX_SurfaceDestroy(Surface** surface) {
    if (!surface || !*surface) return;
    Node* n = &(*surface)->node;
    NODE_Destroy(&n, true, 0);
    *surface = nullptr;
}

// The count goes up even when the surface has no pixels and null is returned, so the caller still
// owes an unlock.
uint8_t* GFX_SurfaceLock(Surface* s) {
    if (!s || !Globals()) return nullptr;
    ++s->lockCount;
    return s->bits;
}

void GFX_SurfaceUnlock(Surface* s) {
    if (s && s->lockCount > 0) --s->lockCount;
}

void GFX_GetDrawWindow(const Surface* s, Rect* out) {
    if (s && out) *out = s->drawWindow;
}

void GFX_SetDrawWindow(Surface* s, const Rect* r) {
    if (!s) return;
    // The default is the whole surface in units, not device pixels.
    s->drawWindow = r ? *r : Rect{0, 0, s->width, s->height};
}

Err GFX_SurfaceGetInfo(Surface* s, int16_t* width, int16_t* height, int16_t* depth, int16_t* density,
                       uint32_t* colorTable, uint32_t* flags, int16_t* rowBytes) {
    Surface* temp = nullptr;
    if (!s) {
        // A null surface asks about the window through a temporary one. For a given surface temp
        // stays null, and the destroy at the end does nothing.
        if (GFX_SurfaceOfWindow(&temp) != 0) return gfxerr::noWindowSurface;
        s = temp;
    }
    if (width) *width = s->width;
    if (height) *height = s->height;
    if (depth) *depth = s->depth;
    if (density) *density = s->density;
    // The caller's buffer must hold two to the power of depth entries: 1024 bytes at depth 8.
    if (colorTable && s->colorTable && s->depth <= 8)
        std::memcpy(colorTable, s->colorTable, size_t(4) << s->depth);
    if (flags) *flags = s->flags;
    if (rowBytes) *rowBytes = s->rowBytes;
    GFX_SurfaceDestroy(&temp);
    return 0;
}

Err GFX_SaveBits(Surface** out, const Rect* r) {
    if (!out) return errc::badParams;
    *out = nullptr;
    Surface* win = nullptr;
    if (GFX_SurfaceOfWindow(&win) != 0) return gfxerr::window;
    Rect area = r ? *r : Rect{0, 0, win->width, win->height};
    // The copy has the window's depth, so its pixels move unconverted. On success the caller owns
    // it until GFX_RestoreBits.
    Err e = GFX_SurfaceCreate(out, area.w, area.h, win->depth, 256, false, 0);
    if (e == 0) GFX_CopyRect(*out, nullptr, 0, 0, area.x, area.y, area.w, area.h, win, 0, 0);
    GFX_SurfaceDestroy(&win);
    return e ? gfxerr::window : 0;
}

void GFX_RestoreBits(Surface** saved, int16_t x, int16_t y) {
    if (!saved || !*saved) return;
    Surface* win = nullptr;
    if (GFX_SurfaceOfWindow(&win) == 0) {
        GFX_CopyRect(win, nullptr, x, y, 0, 0, (*saved)->width, (*saved)->height, *saved, 0, 0);
        GFX_SurfaceDestroy(&win);
    }
    // Released even if the window surface couldn't be had, so a saved area can be restored only
    // once and the caller's pointer ends up null.
    GFX_SurfaceDestroy(saved);
}

void* GFX_GetDC(Surface* s) {
    // The result is borrowed from the surface or the globals, so GFX_ReleaseDC has nothing to give
    // back.
    if (s) return s->memoryContext ? s->memoryContext : s;
    WindowGlobals* g = Globals();
    return g ? g->mainWindow : nullptr;
}

void GFX_ReleaseDC(Surface*, void*) {}

void GFX_BeginBatch(Surface* s) {
    WindowGlobals* g = Globals();
    // Only drawing to the window is batched, so a surface with a memory context is not counted.
    // GFX_EndBatch uses the same test to keep the count balanced.
    if (g && (!s || !s->memoryContext)) ++g->batchDepth;
}

void GFX_EndBatch(Surface* s) {
    WindowGlobals* g = Globals();
    if (!g || (s && s->memoryContext) || g->batchDepth <= 0) return;
    // Only the outermost end refreshes the display: two nested batches cause one refresh. An end
    // without a begin is ignored above.
    if (--g->batchDepth == 0) HOST_DisplayInvalidate();
}
