// Drawing controls.
#include <algorithm>
#include <cstring>

#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/text/text.h"

namespace {

// Fixed 0xRRGGBB colours, used mostly for focus and pressed looks; unlike f->colors they stay the
// same whatever palette the form has.
constexpr uint32_t kOrange = 0xFF9C00, kLightBlue = 0xC0DCF0, kRed = 0xFF0000, kGlow = 0xFFA0A0,
                   kGlowLight = 0xFFE0E0, kWhite = 0xFFFFFF, kBlack = 0x000000, kHotFrame = 0xCCCCCC;

// The surface is cached on the form at the first successful call; a failure is not cached, so the
// next draw asks again.
Surface* SurfaceOf(Form* f, bool wholeWindow = false) {
    if (!f) return nullptr;
    if (!f->surface) {
        Surface* s = nullptr;
        if (GFX_SurfaceOfWindow(&s) != 0) return nullptr;
        f->surface = s;
    }
    Surface* s = static_cast<Surface*>(f->surface);
    // Set on each call, not only when the surface is created: a popped list leaves the draw window
    // on the whole window, and the next control needs form coordinates again.
    GFX_SetDrawWindow(s, wholeWindow ? nullptr : &f->bounds);
    return s;
}

// A ring n line weights outside the rectangle b (n = 1: just outside it), as
// thick as a line, so that rings and the frame inside them never overlap.
void FrameAround(Surface* s, const Rect& b, int n, int32_t color) {
    // With a line weight of 2, a 50 x 20 rectangle at (10, 10) gets ring 1 at (8, 8) sized 54 x 24
    // and ring 2 at (6, 6) sized 58 x 28.
    const int w = GFX_LineWeight(), d = n * w;
    GFX_FrameRect(s, nullptr, int16_t(b.x - d), int16_t(b.y - d), int16_t(b.w + 2 * d), int16_t(b.h + 2 * d), color);
}
// Must keep the same geometry as FrameAround: CtlEraseOuterRings paints over these grey rings with
// FrameAround at the same n.
void FrameGreyAround(Surface* s, const Rect& b, int n, int32_t color) {
    const int w = GFX_LineWeight(), d = n * w;
    GFX_FrameGreyRect(s, nullptr, int16_t(b.x - d), int16_t(b.y - d), int16_t(b.w + 2 * d), int16_t(b.h + 2 * d),
                      color);
}

// The check box's side: 12 pixels at 100 %.
int16_t CheckBoxSide() { return GFX_DisplayPixels(12); }

// Weighted mean per channel, rounded down; wa + wb must not be 0. White and black at 3:1 give 255
// * 3 / 4 = 191 in each channel, so 0xBFBFBF.
uint32_t Mix(uint32_t a, uint32_t b, int wa, int wb) {
    auto ch = [&](int shift) {
        return ((((a >> shift) & 0xFF) * uint32_t(wa) + ((b >> shift) & 0xFF) * uint32_t(wb)) / uint32_t(wa + wb)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// The colours resolved for one drawing of one control. ColorsFor fills it from the form's palette,
// the region under the control and the control's flags, so the drawing functions need not look at
// regions themselves.
struct Colors {
    uint32_t back, face, text, frame, selFill, selText, mixed;
    bool focused;
    int depth;
};

// The colour of the form's coloured region (a BACK object with a colour of
// its own, drawn before the control) that holds the whole control; the last
// one in form order lies on top.
bool RegionColor(const Control* c, uint32_t* out) {
    // The loop goes on after a hit so that a later region overwrites an earlier one. It stops at
    // the control itself, so regions further on in the list do not count.
    bool found = false;
    const Rect& b = c->bounds;
    for (Control* r = CTL_First(c->form); r && r != c; r = CTL_Next(r)) {
        if (r->kind != ctlkind::back || !(r->word & 0x80000000u) || !CTL_IsVisible(r)) continue;
        const Rect& z = r->bounds;
        // Shared edges still count as inside, but a control that sticks out by one pixel is not
        // held by the region.
        if (b.x >= z.x && b.y >= z.y && b.x + b.w <= z.x + z.w && b.y + b.h <= z.y + z.h) {
            *out = r->word & 0xFFFFFF;
            found = true;
        }
    }
    return found;
}

Colors ColorsFor(Control* c) {
    Form* f = c->form;
    Colors k{};
    // A depth of 0 is treated as 32 bits, so an unset value gets the full-colour look.
    k.depth = f->screenDepth ? f->screenDepth : 32;
    k.back = f->colors[fcBackground];
    // A control that ends above the 17-unit title strip takes the title colour. At scale 256 a
    // bottom edge of 16 qualifies and one of 17 does not.
    if ((f->flags & formflag::titled) && c->bounds.y + c->bounds.h < 17 * CtlScale() / 256)
        k.back = f->colors[fcTitle];
    k.text = f->colors[fcText];
    uint32_t region = 0;
    // Runs after the title test, so a region's colour wins over the title colour. BACK objects are
    // left out and fall back to the form's colour.
    if (c->kind != ctlkind::back && RegionColor(c, &region)) {
        k.back = region;
        // Labels and hot spots on a dark region are written in white.
        uint32_t sum = ((region >> 16) & 0xFF) + ((region >> 8) & 0xFF) + (region & 0xFF);
        // The limit is about half of the largest sum, 765: 0x7F7F7F sums to 381 and gets white
        // text, 0x808080 sums to 384 and keeps the form's.
        if ((c->kind == ctlkind::labl || c->kind == ctlkind::hots) && sum < 384) k.text = kWhite;
    }
    // Pop-up triggers and frameless controls blend into what is behind them. This needs the final
    // k.back, so it has to follow the title and region steps.
    k.face = (c->kind == ctlkind::ptrg || (c->flags & ctlflag::noFrame)) ? k.back : f->colors[fcFace];
    k.frame = f->colors[fcFrame];
    k.selFill = f->colors[fcSelFill];
    k.selText = f->colors[fcSelText];
    // One-bit screens cannot show a blend, so the face colour stands in for it.
    k.mixed = k.depth <= 1 ? k.face : Mix(k.face, k.frame, 3, 1);
    k.focused = CtlNamed(c, f->focus);
    return k;
}

// Bit 31 of word says that the low 24 bits are a colour, which lets black (0x80000000) differ from
// no colour (0). Not for lists, whose word is the index of the top row.
uint32_t Custom(const Control* c, uint32_t fallback) {
    return (c->word & 0x80000000u) ? (c->word & 0xFFFFFF) : fallback;
}

constexpr uint32_t kCentred = GFX_BitmapScaled | GFX_BitmapCentreX | GFX_BitmapCentreY;

// A control with a bitmap shows it centred in its bounds at the framework's
// scale; a bitmap that cannot be drawn leaves a grey frame instead.
void DrawCentredBitmap(Surface* s, Control* c, uint32_t frame) {
    if (!c->bitmap) return;
    const Rect& b = c->bounds;
    // The centring options make the given point the middle of the bitmap, hence the half width and
    // height. A non-zero answer means that nothing usable was drawn.
    if (GFX_DrawBitmap(s, nullptr, c->bitmap, int16_t(b.x + b.w / 2), int16_t(b.y + b.h / 2), kCentred) != 0)
        GFX_FrameGreyRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(frame));
}

// Label text over the control's fill; `back` is the colour behind it (the
// mnemonic's underline mixes with it). Texts go over fills that are already
// drawn, so they are drawn transparently: the text engine's own background
// box is taller than a row and would cover the neighbouring rows.
void DrawLabelText(Surface* s, Control* c, const Rect& r, uint32_t color, int32_t back, bool centre) {
    // A missing text arrives as "", so strlen needs no null check here.
    const char* text = CTL_GetItemText(c, 0);
    int32_t len = int32_t(std::strlen(text));
    int16_t lh = CtlLineHeight(c->font);
    int16_t w = CtlTextWidth(c->font, text, len);
    // Text wider than the rectangle starts at its left edge, so that CtlDrawTextFit shortens it at
    // the end. A 40-pixel text in a 100-pixel rectangle starts 30 pixels in.
    int16_t x = centre && w < r.w ? int16_t(r.x + (r.w - w) / 2) : r.x;
    int16_t y = int16_t(r.y + (r.h - lh) / 2);
    CtlDrawTextFit(s, c->font, x, y, r.w, text, len, color, -1);
    // A negative position means no mnemonic; the upper bound guards against a text shorter than
    // the stored position.
    if (c->mnemonicPos >= 0 && c->mnemonicPos < len) {
        int16_t mx = int16_t(x + CtlTextWidth(c->font, text, c->mnemonicPos));
        int16_t mw = CtlTextWidth(c->font, text + c->mnemonicPos, 1);
        Form* f = c->form;
        // The half-and-half mix needs at least 8 bits of depth and a known background. Callers
        // that pass back as -1, such as DrawCheck, get a black underline.
        uint32_t under = (f->screenDepth == 0 || f->screenDepth >= 8) && back >= 0 ? Mix(color, uint32_t(back), 1, 1) : kBlack;
        // Just under the baseline, where the letter's underline belongs; the
        // foot of the line box lies below the descenders and the margin.
        int16_t uy = std::min<int16_t>(int16_t(y + FNT_Ascent(uint32_t(c->font)) + 1), int16_t(y + lh - 1));
        GFX_DrawLine(s, nullptr, mx, uy, int16_t(mx + mw - 1), uy, int32_t(under));
    }
}

// Painted from the bottom up: fill, outer frame, bevel, inner ring, text, bitmap. Each layer may
// overlap the one before, so the order matters.
void DrawButton(Surface* s, Control* c, const Colors& k) {
    Rect b = c->bounds;
    bool pressed = c->value != 0;
    bool framed = !(c->flags & ctlflag::noFrame);
    uint32_t fill, text;
    if (pressed && k.focused) fill = kOrange, text = kWhite;
    else if (k.focused) fill = framed ? kLightBlue : kWhite, text = kBlack;
    else if (pressed) fill = k.selFill, text = k.selText;
    else fill = framed ? Custom(c, k.face) : Custom(c, k.face), text = k.text;
    int16_t lh = CtlLineHeight(c->font);
    if (framed) {
        uint32_t opts = k.depth >= 4 ? GFX_ShapeGradient : 0;
        CtlFillRound(s, nullptr, b.x, b.y, b.w, b.h, 2, int32_t(fill), opts);
        // The frame lies one pixel outside the fill, with a radius larger by one to follow its
        // corners.
        CtlFrameRound(s, nullptr, int16_t(b.x - 1), int16_t(b.y - 1), int16_t(b.w + 2), int16_t(b.h + 2), 3,
                           int32_t(k.focused && !pressed ? kRed : k.frame), 0);
        // The bevel is drawn only when the height leaves 4 pixels beyond the text line: with a
        // line height of 11, from a height of 15 on.
        if (!pressed && b.h >= lh + 4) {
            // Rounds each channel down to a multiple of 8 and adds 4, so 0xFF becomes 0xFC and
            // 0x00 becomes 0x04. No channel can carry into its neighbour.
            auto low = [](uint32_t v) { return (v & 0xF8F8F8) + 0x040404; };
            CtlFrameRound(s, nullptr, b.x, b.y, b.w, int16_t(b.h - 1), 2,
                               int32_t(k.focused ? kGlowLight : Mix(low(k.frame), low(k.face), 1, 3)), 0);
            CtlFrameRound(s, nullptr, b.x, b.y, int16_t(b.w - 1), int16_t(b.h - 1), 2,
                               int32_t(k.focused ? 0xF0C0C0 : Mix(low(k.face), low(k.frame), 7, 1)), 0);
        }
        // This ring shares its top and left edges with the two bevel frames and is drawn last, so
        // it wins there. A focused button gets it at any height; below 8 bits of depth it is plain
        // red instead of the glow.
        if (!pressed && (k.focused || b.h >= lh + 2))
            CtlFrameRound(s, nullptr, b.x, b.y, b.w, b.h, 2,
                               int32_t(k.focused ? (k.depth < 8 ? kRed : kGlow) : k.mixed), 0);
    } else {
        CtlFillRound(s, nullptr, b.x, b.y, b.w, b.h, 3, int32_t(fill), 0);
    }
    DrawLabelText(s, c, b, text, int32_t(fill), true);
    DrawCentredBitmap(s, c, k.frame);
}

// The outer frame is drawn in the same place with and without the focus, so an ordinary redraw
// replaces the red one; that is why CtlEraseOuterRings can skip this kind.
void DrawPush(Surface* s, Control* c, const Colors& k) {
    Rect b = c->bounds;
    bool pressed = c->value != 0;
    uint32_t fill = pressed && k.focused ? kOrange : k.focused ? kLightBlue : pressed ? k.selFill : k.face;
    uint32_t text = pressed && k.focused ? kWhite : k.focused ? kBlack : pressed ? k.selText : k.text;
    GFX_FillRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(fill), 0);
    if (c->flags & ctlflag::rounded) {
        // Tab style: open at the bottom.
        uint32_t col = k.focused ? kRed : k.frame;
        // Left, top and right edges one pixel outside the bounds. The top line runs from x + 1 to
        // x + w - 2 and the sides start at y + 1, which leaves the corners open and looks rounded.
        GFX_DrawLine(s, nullptr, int16_t(b.x - 1), int16_t(b.y + b.h - 1), int16_t(b.x - 1), int16_t(b.y + 1), int32_t(col));
        GFX_DrawLine(s, nullptr, int16_t(b.x + 1), int16_t(b.y - 1), int16_t(b.x + b.w - 2), int16_t(b.y - 1), int32_t(col));
        GFX_DrawLine(s, nullptr, int16_t(b.x + b.w), int16_t(b.y + 1), int16_t(b.x + b.w), int16_t(b.y + b.h - 1), int32_t(col));
    } else {
        FrameAround(s, b, 1, int32_t(k.focused ? kRed : k.frame));
    }
    if (k.focused)
        GFX_FrameGreyRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(pressed ? kOrange : kRed));
    DrawLabelText(s, c, b, text, int32_t(fill), true);
    DrawCentredBitmap(s, c, k.frame);
}

void DrawCheck(Surface* s, Control* c, const Colors& k) {
    Rect b = c->bounds;
    int16_t sc = CtlScale();
    GFX_FillRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(k.focused ? kWhite : k.back), 0);
    // u is the display scale in percent, so n * u / 100 turns a measure at 100 % into pixels.
    const int16_t box = CheckBoxSide(), u = int16_t(GFX_DisplayScale());
    int16_t bx = int16_t(b.x + 4), by = int16_t(b.y + b.h / 2 - box / 2);
    // The bitmap for the checked or unchecked state is tried first; if it cannot be drawn, the box
    // and its tick are built from lines.
    if (GFX_DrawBitmap(s, nullptr, c->value ? 10011 : 10010, bx, by, GFX_BitmapDisplay) != 0) {
        GFX_FillRect(s, nullptr, bx, by, box, box, int32_t(kWhite), 0);
        GFX_FrameRect(s, nullptr, bx, by, box, box, int32_t(k.frame));
        if (c->value) {
            // The tick is two strokes that meet at the bottom. At 150 % they run from (3, 9) to
            // (7, 13) and on to (15, 3), relative to the box.
            GFX_DrawLine(s, nullptr, int16_t(bx + 2 * u / 100), int16_t(by + 6 * u / 100), int16_t(bx + 5 * u / 100),
                         int16_t(by + 9 * u / 100), int32_t(kBlack));
            GFX_DrawLine(s, nullptr, int16_t(bx + 5 * u / 100), int16_t(by + 9 * u / 100), int16_t(bx + 10 * u / 100),
                         int16_t(by + 2 * u / 100), int32_t(kBlack));
        }
    }
    // The text starts 15 scaled units in, 30 pixels at scale 512, and loses the same width, so its
    // right edge stays at the control's.
    Rect t{int16_t(b.x + sc * 15 / 256), b.y, int16_t(b.w - sc * 15 / 256), b.h};
    DrawLabelText(s, c, t, k.text, -1, false);
    // This ring lies outside the bounds and a redraw does not cover it, so CtlEraseOuterRings has
    // to remove it when the focus leaves.
    if (k.focused) FrameGreyAround(s, b, 1, int32_t(kRed));
}

// Two looks share this function: ptrg is an arrow with left-aligned text and no frame, while strg
// is a filled, centred and framed box.
void DrawTrigger(Surface* s, Control* c, const Colors& k) {
    Rect b = c->bounds;
    bool pressed = c->value != 0;
    int16_t sc = CtlScale();
    if (c->kind == ctlkind::ptrg) {
        uint32_t fill = pressed && k.focused ? kOrange : k.focused ? kWhite : pressed ? k.selFill : k.back;
        GFX_FillRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(fill), 0);
        // The down arrow at the left, 7 x 4 pixels at 100 %, filled row by row.
        const int16_t ah = int16_t(std::max(4 * sc / 512, 4)), aw = int16_t(2 * ah - 1);
        int16_t ax = int16_t(b.x + 3 * sc / 512), ay = int16_t(b.y + b.h / 2 - ah / 2);
        for (int16_t i = 0; i < ah; ++i)
            GFX_FillRect(s, nullptr, int16_t(ax + i), int16_t(ay + i), int16_t(aw - 2 * i), 1, int32_t(k.frame), 0);
        Rect t{int16_t(b.x + sc * 15 / 256), b.y, int16_t(b.w - sc * 15 / 256), b.h};
        DrawLabelText(s, c, t, pressed && k.focused ? kWhite : k.frame, int32_t(fill), false);
        if (k.focused) FrameGreyAround(s, b, 1, int32_t(kRed));
        return;
    }
    uint32_t fill = pressed && k.focused ? kOrange : k.focused ? kLightBlue : pressed ? k.selFill : k.face;
    GFX_FillRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(fill), 0);
    DrawLabelText(s, c, b, pressed && k.focused ? kWhite : k.focused ? kBlack : k.text, int32_t(fill), true);
    DrawCentredBitmap(s, c, k.frame);
    if (k.focused) FrameAround(s, b, 1, int32_t(kRed));
    else FrameGreyAround(s, b, 1, int32_t(k.frame));
}

void DrawHotSpot(Surface* s, Control* c, const Colors& k) {
    Rect b = c->bounds;
    // True for a bitmap alone as well; the focus rings below test textCount only, so a hot spot
    // with just a bitmap still gets them.
    bool hasText = c->textCount > 0 || c->bitmap;
    bool custom = c->word & 0x80000000u;
    uint32_t fill = custom ? (c->word & 0xFFFFFF) : (k.focused ? kLightBlue : k.face);
    // With no colour, text or bitmap nothing is filled, so whatever lies under the hot spot stays
    // visible.
    if (custom || hasText) GFX_FillRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(fill), 0);
    if (k.focused && hasText && !custom) GFX_FillRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(kGlowLight), 0);
    // On a custom colour the text takes the complement: a fill of 0x202020 gives text in 0xDFDFDF.
    if (c->textCount > 0)
        DrawLabelText(s, c, b, custom ? (0xFFFFFF - fill) : kBlack, int32_t(fill), true);
    DrawCentredBitmap(s, c, kHotFrame);
    if (!(c->flags & ctlflag::noFrame)) {
        uint32_t col = k.focused ? kLightBlue : (c->flags & ctlflag::blackFrame) ? kBlack : kHotFrame;
        if (c->flags & ctlflag::rounded) CtlFrameRound(s, nullptr, b.x, b.y, b.w, b.h, 3, int32_t(col), 0);
        else GFX_FrameRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(col));
    }
    // The condition on textCount must match the one in CtlEraseOuterRings, which removes these two
    // rings.
    if (k.focused && !c->textCount) {
        FrameAround(s, b, 1, int32_t(kRed));
        FrameAround(s, b, 2, int32_t(kGlow));
    }
}

void DrawList(Surface* s, Control* c, const Colors& k) {
    Rect b = c->bounds;
    int16_t lh = LST_LineHeight(c), rows = LST_Rows(c);
    // For lists, word holds the index of the first visible item rather than a colour.
    int32_t top = int32_t(c->word);
    bool clst = c->kind == ctlkind::clst;
    const bool scrolls = c->textCount > rows;
    GFX_FillRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(kWhite), 0);
    for (int16_t r = 0; r < rows; ++r) {
        int32_t i = top + r;
        if (i >= c->textCount) break;
        int16_t y = int16_t(b.y + r * lh);
        // Compares the item index, not the row, so a selection that is scrolled out of view
        // highlights nothing.
        bool sel = i == c->value;
        uint32_t fill = sel ? (k.focused ? kOrange : k.selFill) : kWhite;
        uint32_t text = sel ? (k.focused ? kWhite : k.selText) : k.text;
        GFX_FillRect(s, nullptr, b.x, y, b.w, lh, int32_t(fill), 0);
        int16_t tx = int16_t(b.x + 2);
        if (clst) {
            const int16_t box = CheckBoxSide(), u = int16_t(GFX_DisplayScale());
            int16_t bx = int16_t(b.x + 4), by = int16_t(y + lh / 2 - box / 2);
            // A list without a checks array shows its items as unchecked.
            bool on = c->checks && c->checks[i];
            if (GFX_DrawBitmap(s, nullptr, on ? 10011 : 10010, bx, by, GFX_BitmapDisplay) != 0) {
                GFX_FillRect(s, nullptr, bx, by, box, box, int32_t(kWhite), 0);
                GFX_FrameRect(s, nullptr, bx, by, box, box, int32_t(k.frame));
                if (on) {
                    GFX_DrawLine(s, nullptr, int16_t(bx + 2 * u / 100), int16_t(by + 6 * u / 100),
                                 int16_t(bx + 5 * u / 100), int16_t(by + 9 * u / 100), int32_t(kBlack));
                    GFX_DrawLine(s, nullptr, int16_t(bx + 5 * u / 100), int16_t(by + 9 * u / 100),
                                 int16_t(bx + 10 * u / 100), int16_t(by + 2 * u / 100), int32_t(kBlack));
                }
            }
            tx = int16_t(b.x + CtlScale() * 15 / 256);
        }
        const char* t = CTL_GetItemText(c, int16_t(i));
        int16_t font = c->font;
        bool underline = false;
        // The tags are recognised only in this order: "<b><u>Total" is bold and underlined, while
        // "<u><b>Total" is underlined and shows "<b>Total". Bold means font 1 in place of the
        // control's own.
        if (std::strncmp(t, "<b>", 3) == 0) t += 3, font = 1;
        if (std::strncmp(t, "<u>", 3) == 0) t += 3, underline = true;
        // A row shows its first line; what follows a line feed is data kept
        // with the item (a code, for instance). It stays clear of the scroll
        // arrows' column when the list scrolls.
        int16_t right = int16_t(b.x + b.w - 2 - (scrolls ? lh : 0));
        CtlDrawTextFit(s, font, tx, y, int16_t(right - tx), t, int32_t(std::strcspn(t, "\n")), text, -1);
        if (underline) GFX_DrawLine(s, nullptr, b.x, int16_t(y + lh - 1), int16_t(b.x + b.w - 1), int16_t(y + lh - 1), int32_t(k.frame));
        // Scroll arrows in the rightmost column.
        int16_t ax = int16_t(b.x + b.w - lh + lh / 2), half = int16_t(lh / 4);
        if (r == 0 && top > 0) {
            uint32_t col = (c->flags & ctlflag::upPressed) ? kOrange : k.frame;
            // Each line is two pixels wider than the one above, 1, 3, 5, 7 for half = 3; the down
            // arrow runs the same widths in reverse.
            for (int16_t d = 0; d <= half; ++d)
                GFX_DrawLine(s, nullptr, int16_t(ax - d), int16_t(y + lh / 3 + d), int16_t(ax + d), int16_t(y + lh / 3 + d), int32_t(col));
        }
        // Shown only while items remain below: with 5 rows and 12 items it disappears at top = 7.
        if (r == rows - 1 && top + rows < c->textCount) {
            uint32_t col = (c->flags & ctlflag::downPressed) ? kOrange : k.frame;
            for (int16_t d = 0; d <= half; ++d)
                GFX_DrawLine(s, nullptr, int16_t(ax - half + d), int16_t(y + lh / 3 + d), int16_t(ax + half - d), int16_t(y + lh / 3 + d), int32_t(col));
        }
    }
    if (k.focused) {
        FrameAround(s, b, 1, int32_t(kRed));
        GFX_FrameGreyRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(kWhite));
    } else if (!(c->flags & ctlflag::noFrame)) {
        FrameAround(s, b, 1, int32_t(k.frame));
    }
}

void DrawField(Surface* s, Control* c, const Colors& k) {
    Rect b = c->bounds;
    Form* f = c->form;
    // Follows the text focus, which the form keeps apart from the navigation focus in k.focused.
    // The tag test keeps an untagged field from matching a focusField of 0.
    bool focusedField = c->tag && f->focusField == c->tag;
    uint32_t fill = Custom(c, kWhite);
    if (c->flags & ctlflag::readOnly) fill = Custom(c, k.back);
    GFX_FillRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(fill), 0);
    const char* t = FLD_Text(c);
    int16_t len = int16_t(std::strlen(t));
    int16_t lh = CtlLineHeight(c->font);
    int16_t starts[512];
    int16_t n = FLD_LineStarts(c, starts, 512);
    FieldEdit* e = c->edit;
    int16_t first = 0;
    for (int16_t i = 0; e && i < n; ++i)
        if (starts[i] <= e->firstVisible) first = i;
    int16_t selA = e ? e->selStart : 0, selB = e ? int16_t(e->selStart + e->selLen) : 0;
    for (int16_t line = first; line < n; ++line) {
        int16_t y = int16_t(b.y + (line - first) * lh);
        // Later lines are drawn only when they fit whole, but the first one is drawn even in a
        // field lower than a line, so the field is never left without its text.
        if (y + lh > b.y + b.h && line > first) break;
        int16_t from = starts[line];
        // A single-line field scrolls sideways, so its line begins at the first visible character;
        // multi-line fields show their lines from the start.
        if (!(c->flags & ctlflag::multiLine) && e) from = std::max(from, e->firstVisible);
        int16_t to = line + 1 < n ? starts[line + 1] : len;
        int16_t shown = to;
        // The line feed belongs to the line's range but must not be drawn.
        if (shown > from && t[shown - 1] == '\n') --shown;
        if (c->flags & ctlflag::masked) {
            // Masked input shows a bullet per character.
            for (int16_t i = from; i < shown; ++i)
                CtlDrawText(s, c->font, int16_t(b.x + 1 + CtlTextWidth(c->font, t, i - from)), y, "*", 1, k.text, -1);
        } else {
            CtlDrawText(s, c->font, int16_t(b.x + 1), y, t + from, shown - from, k.text, -1);
        }
        // Selection and caret.
        if (focusedField && e) {
            // Clips the half-open selection to this line: a selection of 5 to 30 on a line
            // covering 20 to 45 paints 20 to 30.
            int16_t a = std::max(selA, from), z = std::min(selB, shown);
            if (e->selLen > 0 && a < z) {
                int16_t x0 = int16_t(b.x + 1 + CtlTextWidth(c->font, t + from, a - from));
                int16_t x1 = int16_t(b.x + 1 + CtlTextWidth(c->font, t + from, z - from));
                // The line has already been drawn in its normal colours, so the selected part is
                // filled over and written again.
                GFX_FillRect(s, nullptr, x0, y, int16_t(x1 - x0), lh, int32_t(k.selFill), 0);
                CtlDrawText(s, c->font, x0, y, t + a, z - a, k.selText, -1);
            }
            // An offset equal to the next line's start belongs to that line; only the last line
            // accepts the end of the text. In "ab\ncd" offset 2 puts the caret after "b", 3 before
            // "c" and 5 after "d".
            bool caretHere = e->selLen == 0 && selA >= from && (selA < to || line == n - 1) && (selA <= shown);
            if (caretHere && f->caretPhase) {
                int16_t x = int16_t(b.x + 1 + CtlTextWidth(c->font, t + from, selA - from));
                GFX_DrawLine(s, nullptr, x, y, x, int16_t(y + lh - 1), int32_t(kBlack));
            }
        }
        if (c->flags & ctlflag::underlined)
            GFX_DrawLine(s, nullptr, b.x, int16_t(y + lh - 1), int16_t(b.x + b.w - 1), int16_t(y + lh - 1), int32_t(k.frame));
    }
    if (!(c->flags & (ctlflag::readOnly | ctlflag::noFrame)))
        GFX_FrameRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(k.frame));
    if (focusedField) {
        FrameGreyAround(s, b, 1, int32_t(kRed));
        FrameAround(s, b, 2, int32_t(kGlow));
    }
    // The whole field has just been painted, so no changed range is left pending.
    if (e) e->changedFirst = e->changedLast = -1;
}

void DrawDrag(Surface* s, Control* c, const Colors& k) {
    Rect b = c->bounds;
    bool vertical = c->kind == ctlkind::vdrg;
    DragGeometry d = CtlDragGeometry(c);
    static const uint8_t kHalf[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    static const uint8_t kDense[8] = {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB};
    // The two pressed flags are reused here: downPressed changes the pattern of the track,
    // upPressed the fill of the thumb.
    const uint8_t* pat = (c->flags & ctlflag::downPressed) ? kDense : kHalf;
    GFX_FillRectEx(s, nullptr, b.x, b.y, b.w, b.h, int32_t(k.frame), int32_t(k.face), pat, 0);
    // thumbPos counts from the start of the bar along its direction: a vertical bar at y = 40 with
    // thumbPos 12 and thumbLen 20 has its thumb on rows 52 to 71. Across the bar the thumb takes
    // the full size.
    Rect t = vertical ? Rect{b.x, int16_t(b.y + d.thumbPos), b.w, d.thumbLen}
                      : Rect{int16_t(b.x + d.thumbPos), b.y, d.thumbLen, b.h};
    GFX_FillRect(s, nullptr, t.x, t.y, t.w, t.h, int32_t((c->flags & ctlflag::upPressed) ? k.selFill : k.face), 0);
    GFX_FrameRect(s, nullptr, t.x, t.y, t.w, t.h, int32_t(k.frame));
    GFX_FrameRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(k.frame));
}

// A table: its area, its frame, and the members that show in it.
void DrawTable(Surface* s, Control* c, const Colors& k) {
    const Rect& b = c->bounds;
    GFX_FillRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(k.back), 0);
    if (!(c->flags & ctlflag::noFrame))
        FrameAround(s, b, 1, int32_t(k.frame));
    // Members are drawn after the area fill, which would otherwise cover them. The m != c test
    // stops a table that names itself from recursing without end, and the tag test keeps an
    // untagged table from claiming objects with no table. CTL_Draw opens its own batch, so batches
    // nest here.
    for (Control* m = CTL_First(c->form); m; m = CTL_Next(m))
        if (m != c && c->tag && m->tableTag == c->tag && CTL_IsVisible(m)) CTL_Draw(m);
}

// The alert's icon left of its message, lower for messages taller than the
// smallest message height.
void DrawAlertIcon(Surface* s, Control* c) {
    const Form* f = c->form;
    // If several alert flags are set, the first in this order decides the icon.
    uint32_t icon = (f->flags & formflag::alertInfo)    ? 10004
                    : (f->flags & formflag::alertConf)  ? 10005
                    : (f->flags & formflag::alertWarn)  ? 10006
                    : (f->flags & formflag::alertError) ? 10007
                                                        : 0;
    if (!icon) return;
    int16_t sc = CtlScale();
    // The position is relative to the form, not to the message. At scale 256 a message higher than
    // 20 puts the icon at y = 21, otherwise at 15.
    int16_t y = int16_t(c->bounds.h > 20 * sc / 256 ? 21 * sc / 256 : 15 * sc / 256);
    GFX_DrawBitmap(s, nullptr, icon, int16_t(5 * sc / 256), y, GFX_BitmapScaled);
}

}  // namespace

// Draws one control in fixed steps: visibility and bounds checks, the handler's chance to take
// over, surface, colours, the function for its kind, then the drawn mark and the closing
// notification. It returns -1 when the control leaves the form and 0 otherwise, even when nothing
// was drawn.
int16_t CTL_Draw(Control* c) {
    if (!c || !c->form || (c->flags & ctlflag::layoutHidden)) return 0;
    if (c->flags & ctlflag::hidden) return 0;
    Form* f = c->form;
    const Rect& b = c->bounds;
    // An open pop-up list may reach past its form: it is placed, and drawn,
    // in window coordinates.
    const bool popped = c->flags & ctlflag::popped;
    // One pixel of overhang is allowed at the left and top, none at the right and bottom: in a
    // form 160 wide, x = 100 with w = 60 is drawn and w = 61 is refused. Labels and BACK objects
    // are exempt.
    if (!popped && c->kind != ctlkind::labl && c->kind != ctlkind::back &&
        (b.x < -1 || b.y < -1 || b.x + b.w > f->bounds.w || b.y + b.h > f->bounds.h))
        return -1;
    // A non-zero answer means that the handler has taken over the drawing: drawn stays as it was
    // and drawAfter is not sent.
    if ((c->flags & ctlflag::userDraw) &&
        CtlNotify(f, formevt::drawBefore, intptr_t(CtlName(c)), reinterpret_cast<intptr_t>(c)))
        return 0;
    Surface* s = SurfaceOf(f, popped);
    if (!s) return 0;
    // The cases below must leave the switch by break, not return, or the batch would stay open.
    GFX_BeginBatch(s);
    Colors k = ColorsFor(c);
    switch (c->kind) {
    case ctlkind::butn:
    case ctlkind::btns:
    case ctlkind::rept: DrawButton(s, c, k); break;
    case ctlkind::push: DrawPush(s, c, k); break;
    case ctlkind::chek: DrawCheck(s, c, k); break;
    case ctlkind::ptrg:
    case ctlkind::strg: DrawTrigger(s, c, k); break;
    case ctlkind::hots: DrawHotSpot(s, c, k); break;
    case ctlkind::list:
    case ctlkind::clst: DrawList(s, c, k); break;
    case ctlkind::feld: DrawField(s, c, k); break;
    case ctlkind::vdrg:
    case ctlkind::hdrg: DrawDrag(s, c, k); break;
    case ctlkind::back:
        GFX_FillRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(Custom(c, k.back)), 0);
        break;
    case ctlkind::tabl: DrawTable(s, c, k); break;
    case ctlkind::fbmp:
        if (GFX_DrawBitmap(s, nullptr, c->bitmap, b.x, b.y, GFX_BitmapScaled) != 0)
            GFX_FrameGreyRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(k.frame));
        break;
    case ctlkind::labl:
    case ctlkind::mess:
    case ctlkind::fstr: {
        GFX_FillRect(s, nullptr, b.x, b.y, b.w, b.h, int32_t(k.back), 0);
        if (c->kind == ctlkind::mess) DrawAlertIcon(s, c);
        const char* t = CTL_GetItemText(c, 0);
        int16_t lh = CtlLineHeight(c->font);
        // Labels wrap at their width when they are tall enough for it.
        int32_t len = int32_t(std::strlen(t));
        // Right-anchored text ends at the right edge. This x serves only the single-line branch,
        // which moves it back to b.x if the text is too wide; wrapped lines start at b.x.
        int16_t x = (c->flags & ctlflag::rightAnchored) ? int16_t(b.x + b.w - CtlTextWidth(c->font, t, len)) : b.x;
        if (b.h >= 21 && len > 0) {
            int16_t y = b.y;
            const char* p = t;
            while (*p && y + lh <= b.y + b.h) {
                int32_t n = 0, lastBlank = -1;
                while (p[n] && p[n] != '\n') {
                    // The blank is noted before the width test, so a word that just fits, with its
                    // blank overflowing, stays on the line.
                    if (p[n] == ' ') lastBlank = n;
                    // The n > 0 test accepts at least one character per line, so the loop advances
                    // even when the label is narrower than a letter.
                    if (n > 0 && CtlTextWidth(c->font, p, n + 1) > b.w) break;
                    ++n;
                }
                // Breaks at the last blank, or inside the word if there is none. If only "Save all
                // f" of "Save all files" fits, n is 10 and the cut is 8: "Save all" is drawn and
                // "files" goes to the next line.
                int32_t cut = (p[n] && p[n] != '\n' && lastBlank > 0) ? lastBlank : n;
                CtlDrawText(s, c->font, b.x, y, p, cut, k.text, -1);
                p += cut;
                // Skips just one separator, so two line feeds in a row still produce an empty
                // line.
                if (*p == '\n' || *p == ' ') ++p;
                y = int16_t(y + lh);
            }
        } else {
            CtlDrawTextFit(s, c->font, x < b.x ? b.x : x, int16_t(b.y + (b.h - lh) / 2), b.w, t, len, k.text, -1);
        }
        break;
    }
    default: break;
    }
    // Tells CtlEraseOuterRings that there may be rings on the screen to remove; CTL_Erase clears
    // it.
    c->drawn = 1;
    GFX_EndBatch(s);
    // Sent after the batch is closed, so what the handler draws comes on top of the finished
    // control.
    if (c->flags & ctlflag::userDraw)
        CtlNotify(f, formevt::drawAfter, intptr_t(CtlName(c)), reinterpret_cast<intptr_t>(c));
    return 0;
}

// Call it for a control that is still visible and drawn; otherwise it does nothing. The kinds and
// ring numbers here must follow DrawField, DrawHotSpot, DrawTrigger and DrawCheck.
void CtlEraseOuterRings(Control* c) {
    if (!c || !c->form || !CTL_IsVisible(c) || !c->drawn) return;
    // Fields and hot spots without text ring themselves twice; pop-up
    // triggers and check boxes once, just outside.
    const bool two = c->kind == ctlkind::feld || (c->kind == ctlkind::hots && c->textCount == 0);
    if (!two && c->kind != ctlkind::ptrg && c->kind != ctlkind::chek) return;
    Surface* s = SurfaceOf(c->form);
    if (!s) return;
    const Rect& b = c->bounds;
    int32_t back = int32_t(ColorsFor(c).back);
    if (two) FrameAround(s, b, 2, back);
    FrameAround(s, b, 1, back);
}

// Does not ask whether the control is visible, so it also works once the control has been marked
// hidden.
void CTL_Erase(Control* c) {
    if (!c || !c->form) return;
    Surface* s = SurfaceOf(c->form);
    if (!s) return;
    const Rect& b = c->bounds;
    // The background of the region under the control, or the form's.
    const int16_t ring = int16_t(2 * GFX_LineWeight());
    // Grown by two line weights to take in the second focus ring: at weight 1 a 50 x 20 control
    // clears 54 x 24 pixels.
    GFX_FillRect(s, nullptr, int16_t(b.x - ring), int16_t(b.y - ring), int16_t(b.w + 2 * ring),
                 int16_t(b.h + 2 * ring), int32_t(ColorsFor(c).back), 0);
    c->drawn = 0;
}
