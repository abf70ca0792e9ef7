// Bitmap resources (BMAP): reading the entries, choosing one for a surface,
// and drawing it.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vrax/graphics/gfx_internal.h"
#include "vrax/graphics/resource_access.h"

using namespace gfx;

namespace {

// Parse drops BENT items past this count instead of failing, so the array in Bitmap never
// overruns.
constexpr int kMaxEntries = 32;

// One image of the bitmap at its own size and depth. rows points into the resource bytes rather
// than a copy, so an Entry must not outlive the data given to Parse.
struct Entry {
    int width = 0, height = 0, depth = 0;
    const uint8_t* rows = nullptr;  // null when the image data is missing or short
    uint32_t rowBytes = 0;
};

struct Bitmap {
    int width = 0, height = 0;
    Entry entries[kMaxEntries];
    int count = 0;
};

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// Walks the items of a tagged stream: a tag followed by "#_" and a 16-bit
// number, by a 32-bit word (Tagg), or by a length and a payload.
template <class Fn>
void WalkItems(const uint8_t* p, uint32_t size, Fn&& fn) {
    // i never passes size, because a payload length is cut to what is left; the unsigned size - i
    // therefore cannot wrap. A tail of fewer than 8 bytes is ignored.
    uint32_t i = 0;
    while (size - i >= 8) {
        Tag tag = Be32(p + i);
        const uint8_t* q = p + i + 4;
        if (q[0] == '#' && q[1] == '_') {
            fn(tag, int32_t(Be16(q + 2)), nullptr, 0u);
            i += 8;
        } else if (tag == TAG("Tagg")) {
            fn(tag, int32_t(Be32(q)), nullptr, 0u);
            i += 8;
        } else {
            uint32_t len = Be32(q);
            uint32_t avail = size - i - 8;
            if (len > avail) len = avail;  // a short chunk keeps what is there
            fn(tag, 0, q + 4, len);
            i += 8 + len;
        }
    }
}

bool validDepth(int d) { return d == 1 || d == 2 || d == 4 || d == 8 || d == 16; }

bool Parse(const uint8_t* data, uint32_t size, Bitmap* bm) {
    *bm = Bitmap{};
    if (!data || size < 8 || Be32(data) != TAG("BMAP")) return false;
    // A length field larger than the data is cut to the bytes present; the check above makes size
    // - 8 non-negative.
    uint32_t len = std::min(Be32(data + 4), size - 8);
    WalkItems(data + 8, len, [&](Tag tag, int32_t value, const uint8_t* payload, uint32_t plen) {
        if (tag == TAG("Bwid")) bm->width = value;
        else if (tag == TAG("Bhei")) bm->height = value;
        else if (tag == TAG("BENT") && payload && bm->count < kMaxEntries) {
            Entry e;
            const uint8_t* d = nullptr;
            uint32_t dlen = 0;
            WalkItems(payload, plen, [&](Tag t, int32_t v, const uint8_t* p, uint32_t n) {
                if (t == TAG("Ewid")) e.width = v;
                else if (t == TAG("Ehei")) e.height = v;
                else if (t == TAG("Edep")) e.depth = v;
                else if (t == TAG("Edat") && p && n >= 16) {
                    d = p;
                    dlen = n;
                }
            });
            // The pixels are checked against the entry's final size and depth
            // (they may come before or after its data in a damaged entry), and
            // depth and width before they are multiplied: both may hold any
            // 16-bit value.
            if (d && validDepth(e.depth) && e.width > 0 && e.height > 0) {
                // The n >= 16 test above makes d[9] readable. Data of 16 to 23 bytes that calls
                // for the 24-byte header fails the need test below, so rows stays null.
                uint32_t header = d[9] >= 3 ? 24 : 16;
                // Rows are padded to 16 bits: 17 pixels at depth 1 give (17 + 15) / 16 = 2 words,
                // 4 bytes.
                e.rowBytes = uint32_t((int64_t(e.depth) * e.width + 15) / 16) * 2;
                uint64_t need = uint64_t(header) + uint64_t(e.rowBytes) * uint32_t(e.height);
                if (need <= dlen) e.rows = d + header;
            }
            // An entry without usable pixels is still stored: its depth shows in the depth mask of
            // GFX_BitmapInfoData, while Choose passes over it.
            bm->entries[bm->count++] = e;
        }
    });
    return true;
}

// The entry that suits a surface of depth S at target density D; -1 when none.
// Away from 100 %, an entry that the target density is a whole multiple of
// comes before a nearer one, so that its pixels stay even.
int Choose(const Bitmap& bm, int S, int D) {
    if (bm.width <= 0 || bm.height <= 0) return -1;
    const bool whole = GFX_DisplayScale() != 100;
    int best = -1, bestScore = 0;
    for (int i = 0; i < bm.count; ++i) {
        const Entry& e = bm.entries[i];
        if (!e.rows || e.depth > S) continue;
        if ((e.width * 256 - 256) / bm.width > D) continue;
        int d = e.width * 256 / bm.width;
        int score = std::abs(D - d) / 20 - e.depth + S;
        if (whole && d > 0 && D % d != 0) score += 1000;
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Between whole multiples of the display scale (125 %, 150 %): the least
// dense entry of the same kind that is denser than the target, -1 when there
// is none. Drawn smaller with each pixel the average of what it covers, it
// stays even where a less dense entry, stretched, would show rows of two sizes.
int Denser(const Bitmap& bm, const Entry& chosen, int S, int D) {
    int best = -1, bestD = 0;
    for (int i = 0; i < bm.count; ++i) {
        const Entry& e = bm.entries[i];
        if (!e.rows || e.depth > S || (e.depth == 8) != (chosen.depth == 8)) continue;
        const int d = e.width * 256 / bm.width;
        if (d <= D || (best >= 0 && d >= bestD)) continue;
        best = i;
        bestD = d;
    }
    return best;
}

uint32_t EntryPixel(const Entry& e, int x, int y) {
    PixelView v{const_cast<uint8_t*>(e.rows), int32_t(e.rowBytes), e.width, e.height, e.depth, false, false};
    return GetPixel(v, x, y);
}

// 8-bit entries follow the current palette, so the same bitmap changes colour with GFX_SetPalette;
// the default palette serves when there is none.
Color EntryColor(const Entry& e, uint32_t v) {
    if (e.depth == 8) {
        const Color* pal = GFX_GetPalette();
        return (pal ? pal : kDefaultPalette)[v & 0xFF];
    }
    return GFX_PixelToColor(v, int16_t(e.depth), nullptr);
}

// Draws a platform entry (white transparent) into the box bx, by, bw x bh of a
// true-colour view: each pixel takes the average colour of 4 x 4 samples of
// the entry over it, blended with what is there by the share of samples that
// are not transparent.
void DrawAveraged(const PixelView& v, const Box& clip, const Entry& e, int bx, int by, int bw, int bh) {
    constexpr int kSide = 4, kSamples = kSide * kSide;
    for (int j = 0; j < bh; ++j) {
        const int dy = by + j;
        if (dy < clip.y0 || dy >= clip.y1) continue;
        for (int i = 0; i < bw; ++i) {
            const int dx = bx + i;
            if (dx < clip.x0 || dx >= clip.x1) continue;
            int n = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSide; ++sy) {
                const int ey = int((int64_t(j) * kSide * 2 + sy * 2 + 1) * e.height / (int64_t(bh) * kSide * 2));
                for (int sx = 0; sx < kSide; ++sx) {
                    const int ex = int((int64_t(i) * kSide * 2 + sx * 2 + 1) * e.width / (int64_t(bw) * kSide * 2));
                    const Color c = EntryColor(e, EntryPixel(e, ex, ey));
                    if (c == 0xFFFFFF) continue;
                    ++n;
                    r += int(c >> 16 & 0xFF);
                    g += int(c >> 8 & 0xFF);
                    b += int(c & 0xFF);
                }
            }
            if (n == 0) continue;
            const Color under = n == kSamples ? 0 : ValueToColor(v, GetPixel(v, dx, dy));
            auto mix = [&](int sum, int shift) {
                const int behind = int(under >> shift & 0xFF) * (kSamples - n);
                return Color(((sum + behind) * 2 + kSamples) / (kSamples * 2)) << shift;
            };
            PutPixel(v, dx, dy, ColorToValue(v.depth, mix(r, 16) | mix(g, 8) | mix(b, 0)));
        }
    }
}

}  // namespace

// Bits are added to *depthMask without clearing it, so the caller must set it first. Depth n sets
// bit n - 1: an 8-bit entry adds 0x80.
Err GFX_BitmapInfoData(const uint8_t* data, uint32_t size, uint16_t* width, uint16_t* height, uint32_t* depthMask) {
    Bitmap bm;
    if (!Parse(data, size, &bm)) return gfxerr::window;
    if (width) *width = uint16_t(bm.width);
    if (height) *height = uint16_t(bm.height);
    if (depthMask)
        for (int i = 0; i < bm.count; ++i)
            if (bm.entries[i].depth >= 1 && bm.entries[i].depth <= 32) *depthMask |= 1u << (bm.entries[i].depth - 1);
    return 0;
}

Err GFX_BitmapInfo(uint32_t idOrTag, uint16_t* width, uint16_t* height, uint32_t* depthMask, uint32_t* reserved) {
    if (reserved) *reserved = 0;
    HeldResource res(TAG("BMAP"), idOrTag);
    if (!res) return gfxerr::window;
    return GFX_BitmapInfoData(res.data(), res.size(), width, height, depthMask);
}

// The draw state is ignored. res must stay in scope until the drawing returns, since the parsed
// entries point into its bytes.
Err GFX_DrawBitmap(Surface* s, const DrawState*, uint32_t idOrTag, int16_t x, int16_t y, uint32_t options) {
    if (!Globals()) return gfxerr::notStarted;
    HeldResource res(TAG("BMAP"), idOrTag);
    if (!res) return gfxerr::failed;
    return GFX_DrawBitmapData(s, res.data(), res.size(), x, y, options);
}

Err GFX_DrawBitmapData(Surface* s, const uint8_t* data, uint32_t size, int16_t x16, int16_t y16, uint32_t options) {
    if (!Globals()) return gfxerr::notStarted;
    PixelView v;
    if (!s || !View(s, &v)) return gfxerr::failed;
    Bitmap bm;
    if (!Parse(data, size, &bm)) return gfxerr::failed;
    int x = x16 + s->drawWindow.x, y = y16 + s->drawWindow.y;
    int S = s->depth, D0 = s->density;
    int scaleBase = int(GFX_GetMetric(267));
    int D = (options & GFX_BitmapScaled) ? D0 * scaleBase / 256 : D0;
    const bool display = (options & GFX_BitmapDisplay) && !(options & GFX_BitmapScaled);
    if (display) D = D * GFX_DisplayScale() / 100;
    int chosen = Choose(bm, S, D);
    if (chosen < 0) return gfxerr::failed;
    const Entry& e = bm.entries[chosen];
    // Half the drawn size: at the framework scale, at the display scale, or as stored.
    auto half = [&](int n) {
        return (options & GFX_BitmapScaled) ? n * scaleBase / 512 : display ? n * GFX_DisplayScale() / 200 : n / 2;
    };
    if (options & GFX_BitmapCentreX) x -= half(bm.width);
    if (options & GFX_BitmapCentreY) y -= half(bm.height);
    int d = e.width * 256 / bm.width;
    if (d <= 0) return gfxerr::failed;
    Box clip = DrawBox(s, v);
    WindowGlobals* g = Globals();

    // Destination box in device pixels, and how entry pixels land in it.
    int bx = Scale(s, x), by = Scale(s, y), bw, bh;
    bool platform = e.depth == 8 || (e.depth == 1 && s->isWindow);
    if (platform) {
        // Stretched to the target density; white pixels stay transparent.
        bw = Scale(s, e.width * D / d);
        bh = Scale(s, e.height * D / d);
        // Away from 100 %, a whole multiple of the entry keeps its pixels
        // even: it is drawn centred in the target box when it fills at
        // least three quarters of it.
        const int m = std::max(D / d, 1);
        if (GFX_DisplayScale() != 100 && D % d != 0 && m * d * 4 >= D * 3) {
            const int mw = Scale(s, e.width * m), mh = Scale(s, e.height * m);
            bx += (bw - mw) / 2;
            by += (bh - mh) / 2;
            bw = mw;
            bh = mh;
        }
    } else {
        int sw = e.width * 256 / D0, sh = e.height * 256 / D0;
        int tw = bm.width * D / D0, th = bm.height * D / D0;
        if (sw + 1 < tw * 3 / 4) {
            bw = Scale(s, tw);
            bh = Scale(s, th);
        } else {
            bx = Scale(s, x + (tw - sw) / 2);
            by = Scale(s, y + (th - sh) / 2);
            bw = Scale(s, sw);
            bh = Scale(s, sh);
        }
    }
    if (bw <= 0 || bh <= 0) return 0;
    if (platform && v.depth > 16 && GFX_DisplayScale() != 100 && D % d != 0) {
        const int k = Denser(bm, e, S, D);
        if (k >= 0) {
            const Entry& big = bm.entries[k];
            const int dk = big.width * 256 / bm.width;
            bx = Scale(s, x);
            by = Scale(s, y);
            bw = Scale(s, big.width * D / dk);
            bh = Scale(s, big.height * D / dk);
            DrawAveraged(v, clip, big, bx, by, bw, bh);
            Touched(s);
            return 0;
        }
    }
    for (int j = 0; j < bh; ++j) {
        int dy = by + j;
        if (dy < clip.y0 || dy >= clip.y1) continue;
        int ey = j * e.height / bh;
        for (int i = 0; i < bw; ++i) {
            int dx = bx + i;
            if (dx < clip.x0 || dx >= clip.x1) continue;
            uint32_t pv = EntryPixel(e, i * e.width / bw, ey);
            if (platform || v.depth > 16) {
                Color c = EntryColor(e, pv);
                bool transparent = platform ? c == 0xFFFFFF
                                            : (e.depth == 8 && pv == 0) || (e.depth == 16 && pv == 0xFFFF);
                if (!transparent) PutPixel(v, dx, dy, ColorToValue(v.depth, c));
            } else {
                uint32_t out = 0;
                if (ConvertValue(pv, e.depth, v.depth, g->rgb555, nullptr, e.depth >= 8 ? 2 : 0, &out))
                    PutPixel(v, dx, dy, out);
            }
        }
    }
    Touched(s);
    return 0;
}
