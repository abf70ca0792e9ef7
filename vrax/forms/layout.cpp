/*
 * Turns compact postfix expressions into rectangles for forms and their controls, then adjusts
 * spacing and form size until nothing collides. Each object goes through two stages: evaluation
 * leaves offsets in its bounds and mode bits in its kept expression, and placement turns these
 * into final coordinates relative to the previously placed object. A relayout places the form
 * first, because the controls are measured against its bounds, then walks the controls in list
 * order while carrying the previous one along. Fitting repeats whole relayouts with different
 * spacings and heights and keeps the best collision-free result.
 */
#include "vrax/forms/layout.h"

#include <algorithm>

#include "vrax/forms/form_loader.h"
#include "vrax/forms/form_module.h"
#include "vrax/support/memory.h"
#include "vrax/support/strings.h"

namespace {

// Evaluation stops once this many values are on the stack, leaving the remaining words unread.
constexpr int kStackMax = 19;

// Reads big-endian whatever the host order, so that a word can be compared directly with the TAG
// constants.
uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Only the first byte counts, except for '#', which also starts number words; '_' as third byte
// marks the rounding operator. The evaluator tests for numbers first.
bool IsOperator(const uint8_t* w) {
    switch (w[0]) {
    case '+': case '-': case '*': case '/': case '%': case '<': case '>': case '?': case ':':
        return true;
    case '#':
        return w[2] == '_';
    default:
        return false;
    }
}

// The mode bits override the form's spacing, and the tightest wins when operands with different
// bits were combined. The result is used as a percentage-like scale on which 100 is the standard
// size.
int16_t SizeClass(uint32_t mode, int16_t spacing) {
    if (mode & laymode::aMin) return 0;
    if (mode & laymode::aMax) return 125;
    if (mode & laymode::aStd) return 100;
    return spacing;
}

bool Is(Tag kind, std::initializer_list<Tag> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The widest text up to its first line feed; 1 without texts or when all are empty.
int32_t WidestText(char* const* texts, int16_t count, int16_t font) {
    int32_t t = 0;
    for (int16_t i = 0; i < count; ++i)
        if (texts && texts[i]) t = std::max<int32_t>(t, GUI_TextWidth(texts[i], font));
    // Never returning 0 keeps a control without text at least one pixel wide.
    return t > 0 ? t : 1;
}

constexpr Tag kTitleKind = TAG("TITL");

// Layout arithmetic wraps at 32 bits, so that a damaged expression's overflow
// gives a (useless) number instead of undefined behaviour; the division of the
// smallest number by -1, which traps on x86, wraps the same way.
int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t Sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t Mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
int32_t Div(int32_t a, int32_t b) { return b == -1 ? Sub(0, a) : a / b; }  // b is not 0
int32_t Mod(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }          // b is not 0

}  // namespace

// A scale of 256 means 1:1. Without form globals the factor is 512, so GUI_Scaled(240) gives 480.
int16_t GUI_Scaled(int32_t n) {
    FormGlobals* g = GUI_FormsGlobals();
    int32_t s = g ? g->scale : 512;
    return int16_t(n * s / 256);
}

// Only modal forms are padded. The two branches meet at 4 for spacing 100: spacing 50 gives 2, and
// spacing 200 gives 6.
int16_t GUI_FormPadding(const Form* form, int16_t p) {
    if (!(form->flags & formflag::modal)) return 0;
    return p < 100 ? int16_t(p * 4 / 100) : int16_t((2 * p - 200) / 100 + 4);
}

bool GUI_LayoutEval(Form* form, int16_t* x, int16_t* y, int16_t* w, int16_t* h, uint32_t modes[4],
                    const uint8_t** pos, const uint8_t* end, const Rect* parent, const Rect* prev,
                    int16_t spacing, bool scaling) {
    // v is the value in scaled pixels and r the same value before scaling, so that a literal can
    // serve as a length or as a plain factor. m collects the mode bits of everything that went
    // into the value.
    struct Entry {
        int32_t v, r;
        uint32_t m;
    };
    Entry st[kStackMax];
    int n = 0;
    // Mode bits wait here for the next push, which takes them over and clears them; bits with no
    // push after them are lost.
    uint32_t pending = 0;
    bool hidden = false;
    const int32_t scale = GUI_FormsGlobals() ? GUI_FormsGlobals()->scale : 512;
    const Rect none{};
    const Rect& par = parent ? *parent : none;
    const Rect& prv = prev ? *prev : none;
    auto push = [&](int32_t v, int32_t r) {
        st[n++] = {v, r, pending};
        pending = 0;
    };
    const uint8_t* p = *pos;
    // A tail shorter than four bytes is not read.
    while (p + 4 <= end && n < kStackMax) {
        const Tag word = Be32(p);
        // A literal carries 16 bits in its last two bytes. 0 and 1 are not scaled; at scale 512
        // the number 10 is pushed as v 20, r 10.
        if (p[0] == '#' && p[1] == '_' && p[2] != '_') {
            int32_t num = (p[2] << 8) | p[3];
            push(scaling && num >= 2 ? num * scale / 256 : num, num);
            p += 4;
            continue;
        }
        if (IsOperator(p)) {
            const char op = char(p[0]);
            p += 4;
            // An operator without two operands is skipped and the stack stays as it was.
            if (n < 2) continue;
            Entry& a = st[n - 2];
            const Entry& b = st[n - 1];
            switch (op) {
            case '+': a.v = Add(a.v, b.v); a.r = Add(a.r, b.r); break;
            case '-': a.v = Sub(a.v, b.v); a.r = Sub(a.r, b.r); break;
            // The scale must enter a product only once. With 3 held as v 6, r 3 and a parent width
            // of 100, "3 Parw *" uses the left r and "Parw 3 *" the right r; both give 300 rather
            // than 600.
            case '*':
                if (b.r == b.v) a.v = Mul(a.r, b.v);
                else a.v = Mul(a.v, b.r);
                a.r = Mul(a.r, b.r);
                break;
            // The divisor is always the unscaled number, so half the parent width is the same at
            // any scale.
            case '/':
                if (b.r == 0) continue;  // nothing happens, nothing is popped
                a.v = Div(a.v, b.r);
                a.r = Div(a.r, b.r);
                break;
            case '%':
                // A zero divisor leaves the left value unchanged, but unlike division the divisor
                // is still popped.
                if (b.r != 0 && b.v != 0) {
                    a.r = Mod(a.r, b.r);
                    a.v = Mod(a.v, b.v);
                }
                break;
            // Rounds towards zero to a multiple of the right value: 47 and 10 give 40. A zero
            // multiple changes nothing.
            case '#':
                if (b.v != 0) a.v = Sub(a.v, Mod(a.v, b.v));
                if (b.r != 0) a.r = Sub(a.r, Mod(a.r, b.r));
                break;
            // Comparisons look at scaled values, and their 1 or 0 is stored in both fields so that
            // it acts as an unscaled number.
            case '<': a.v = a.r = a.v < b.v ? 1 : 0; break;
            case '>': a.v = a.r = a.v > b.v ? 1 : 0; break;
            // The left value is the condition, of which the low byte counts, and the right one the
            // result if true. When false, 20000 tells the following ':' to take its alternative,
            // while a false Show (9999) turns into Hide (9998).
            case '?':
                if (a.v & 0xFF) {
                    a.v = b.v;
                    a.r = b.r;
                } else {
                    a.v = a.r = b.v == 9999 ? 9998 : 20000;
                }
                break;
            // A left value of 10000 or more means the branch was not taken, so the alternative
            // replaces it. Show and Hide then become 0, and this is the one place where Hide takes
            // effect: without a ':' 9998 stays an ordinary number.
            case ':':
                if (a.v >= 10000) {
                    a.v = b.v;
                    a.r = b.r;
                }
                if (a.v == 9999) a.v = a.r = 0;
                if (a.v == 9998) {
                    a.v = a.r = 0;
                    hidden = true;
                }
                break;
            }
            // Modes are merged from both operands, even from a branch that was not taken. "Auto 10
            // +" thus stays automatic with an offset of 10.
            a.m |= b.m;
            --n;
            continue;
        }
        int32_t measure = 0;
        bool isMeasure = true;
        switch (word) {
        case TAG("Parl"): measure = par.x; break;
        case TAG("Part"): measure = par.y; break;
        case TAG("Parw"): case TAG("Parr"): measure = par.w; break;
        case TAG("Parh"): case TAG("Parb"): measure = par.h; break;
        case TAG("Prvl"): measure = prv.x; break;
        case TAG("Prvt"): measure = prv.y; break;
        case TAG("Prvw"): measure = prv.w; break;
        case TAG("Prvh"): measure = prv.h; break;
        case TAG("Prvr"): measure = prv.x + prv.w; break;
        case TAG("Prvb"): measure = prv.y + prv.h; break;
        case TAG("Fnth"): measure = GUI_LineHeight(0); break;
        // Spacing up to 20 counts as 0 here; spacing 100 gives 80.
        case TAG("Scle"): measure = std::max(spacing - 20, 0); break;
        case TAG("Show"): measure = 9999; break;
        case TAG("Hide"): measure = 9998; break;
        default: isMeasure = false; break;
        }
        if (isMeasure) {
            push(measure, measure);
            p += 4;
            continue;
        }
        switch (word) {
        case TAG("Tagl"): case TAG("Tagt"): case TAG("Tagw"):
        case TAG("Tagh"): case TAG("Tagr"): case TAG("Tagb"): {
            p += 4;
            if (p + 4 > end) {
                p = end;  // the tag word is missing: the expression ends
                continue;
            }
            // The bounds are read as they stand now. In a relayout an object earlier in the list
            // is already placed, while a later one still has its bounds from before.
            Control* c = form ? GUI_FormGetObject(form, Be32(p)) : nullptr;
            p += 4;
            // The values that follow move down one place, since results are assigned by stack
            // position; waiting mode bits go to the next push.
            if (!c) continue;  // nothing is pushed for an unknown tag
            const Rect& r = c->bounds;
            int32_t m = word == TAG("Tagl") ? r.x : word == TAG("Tagt") ? r.y : word == TAG("Tagw") ? r.w
                      : word == TAG("Tagh") ? r.h : word == TAG("Tagr") ? r.x + r.w : r.y + r.h;
            push(m, m);
            continue;
        }
        default: break;
        }
        // Words ending in '@' only mark the next value pushed, for example an explicit coordinate
        // that is to be a right edge. The others push a zero of their own, to which an offset can
        // be added.
        uint32_t modeBits = 0;
        bool pushes = true;
        switch (word) {
        case TAG("Auto"): modeBits = 0x10; break;
        case TAG("AStd"): modeBits = 0x90; break;
        case TAG("AMin"): modeBits = 0x30; break;
        case TAG("AMax"): modeBits = 0x50; break;
        case TAG("Rght"): modeBits = 0x11; break;
        case TAG("Botm"): modeBits = 0x12; break;
        case TAG("Cntr"): modeBits = 0x14; break;
        case TAG("Midl"): modeBits = 0x18; break;
        case TAG("Rgt@"): modeBits = 0x01; pushes = false; break;
        case TAG("Bot@"): modeBits = 0x02; pushes = false; break;
        case TAG("Cen@"): modeBits = 0x04; pushes = false; break;
        case TAG("Mid@"): modeBits = 0x08; pushes = false; break;
        default: modeBits = 0; break;
        }
        // This leaves the loop with p still on the unknown word, so the caller's position shows
        // where the expression ended.
        if (modeBits == 0) break;  // any other word ends the expression
        pending |= modeBits;
        if (pushes) push(0, 0);
        p += 4;
    }
    *pos = p;
    // Results are taken from the bottom of the stack in the order x, y, width, height. Missing
    // ones become 0 without modes, and surplus values are ignored.
    int16_t* outs[4] = {x, y, w, h};
    for (int i = 0; i < 4; ++i) {
        if (outs[i]) *outs[i] = i < n ? int16_t(st[i].v) : 0;
        if (modes) modes[i] = i < n ? st[i].m : 0;
    }
    return hidden;
}

void GUI_LayoutPlace(Form* form, Tag kind, Tag prevKind, Rect* b, const Rect* q, const Rect* parent,
                     int16_t fx, int16_t fy, int16_t qfx, int16_t qfy, int16_t px, int16_t py,
                     uint32_t modes[4], char* const* texts, int16_t count, int16_t font, int16_t p) {
    using namespace laymode;
    using namespace ctlkind;
    // These are references, so step 2 changes the caller's array. Callers that need their modes
    // again must pass a copy.
    uint32_t& mx = modes[0];
    uint32_t& my = modes[1];
    uint32_t& mw = modes[2];
    uint32_t& mh = modes[3];
    const Tag formKind = TAG("FORM"), alrtKind = TAG("ALRT");
    const bool isForm = kind == formKind || kind == alrtKind;
    const Rect none{};
    const Rect& P = parent ? *parent : none;
    // For an automatic coordinate or size the incoming number is an offset that the steps mostly
    // add to; otherwise it is the value itself. The order of steps matters: filling the parent
    // needs x, wrapping text needs the width, and the anchors need the final size.
    int32_t x = b->x, y = b->y, w = b->w, h = b->h;

    // 1. Tightest size class: no padding.
    if (mx & aMin) px = 0;
    if (my & aMin) py = 0;

    // 2. Forms, alerts and button strips with an automatic y.
    if ((isForm || kind == btns) && (my & automatic)) {
        // Any offset in the y expression is dropped. A form is centred if the parent is wide
        // enough and neither right nor bottom was asked for; everything else goes to the bottom
        // edge. Later steps test bottom before middle, so bottom wins if both are set.
        y = 0;
        if (isForm && (mx & automatic) && !(mx & right) && !(my & bottom) && P.w > GUI_Scaled(240)) {
            mx |= centre;
            my |= middle;
        } else {
            my &= ~centre;
            my |= bottom;
        }
    }

    // 3. Automatic width from the texts.
    if ((mw & automatic) && Is(kind, {list, clst, btns, butn, rept, ptrg, push, strg})) {
        const int32_t t = WidestText(texts, count, font);
        // Within this block q is the size class and hides the rectangle parameter of the same
        // name; the same holds in step 4.
        const int32_t q = SizeClass(mw, p);
        if (kind == ptrg) w += GUI_Scaled(15) + t;
        else if (kind == clst) w += GUI_Scaled(15) + 4 + t;
        else if (kind == list) w += t + 4;
        else if (kind == butn || kind == btns) {
            // The margin grows from 2 at class 0 to 10 at class 100, then moves towards a minimum
            // button width reached at 200. With scale 512 and a text width of 30, a is 72: class
            // 100 gives 40, class 125 gives 48, class 200 gives 72.
            if (q < 100) w += q * 8 / 100 + 2 + t;
            else {
                const int32_t a = std::max<int32_t>(GUI_Scaled(36), GUI_Scaled(10) + t);
                w += ((a - t - 10) * (q - 100)) / 100 + 10 + t;
            }
        } else if (kind == push || kind == rept) {
            w += q < 100 ? q * 2 / 100 + t : (q - 100) * 5 / 100 + 2 + t;
        } else {  // STRG
            w += q < 100 ? q * 4 / 100 + 2 + t : 6 + t;
        }
    }
    // These kinds get a fixed automatic size that replaces the offset instead of being added to
    // it.
    if (kind == fbmp || kind == graf) {
        if (mw & automatic) w = GUI_Scaled(11);
        if (mh & automatic) h = GUI_Scaled(11);
    }

    // 4. Automatic height of the same kinds.
    if ((mh & automatic) && Is(kind, {list, clst, btns, butn, rept, ptrg, push, strg})) {
        // The first text stands for all rows: lists multiply its height by the number of texts.
        // Without a usable text the scaled 11 takes its place.
        const int32_t l = count > 0 && texts && texts[0] ? GUI_TextHeight(texts[0], font, 0, 0, nullptr) : 0;
        const int32_t q = SizeClass(mh, p);
        const int32_t s11 = GUI_Scaled(11);
        if (kind == list || kind == clst) h += l ? l * count : s11 * count;
        else if (kind == strg) h += l ? l : s11;
        else h += l >= s11 ? (q >= 100 ? l + 1 : l) : s11;
    }

    // 5. Automatic x.
    bool onRow = false;
    if (mx & automatic) {
        // True if the control with its frame ends strictly before the parent's padded right edge.
        auto fits = [&](int32_t nx) { return nx + w + fx < P.w - px; };
        // For right and centre, x is now the anchor point, not the left edge; step 9 converts it
        // once the width is known.
        if (mx & right) x += P.w - fx - px;
        else if (mx & centre) x += P.w / 2;
        else if (kind == mess) {
            // Overrides any offset in x and height. If the height is automatic, step 8 adds the
            // text height to this value.
            x = GUI_Scaled(27);
            h = GUI_Scaled(3);
        } else if ((kind == butn || kind == btns) && q && prevKind == kind && ((my & automatic) || y == q->y)) {
            const int32_t qc = SizeClass(mx, p);
            const int32_t big = std::max(fx, qfx), small = std::min(fx, qfx);
            // The gap grows from the larger frame to the sum of both frames plus 4. Frames of 2
            // and 3 give 3 at class 0, 6 at 50 and 9 from 100 on.
            const int32_t gap = qc == 0 ? big : (qc >= 100 || (mx & aMax)) ? fx + qfx + 4 : big + (small + 4) * qc / 100;
            // The lower limit keeps a negative offset from pulling the button over its
            // predecessor.
            const int32_t nx = std::max<int32_t>(q->x + q->w + gap + x, q->x + q->w);
            if (fits(nx)) {
                x = nx;
                onRow = true;
            } else {
                x += fx + px;
            }
        } else if (kind == push && q && prevKind == push && ((my & automatic) || y == q->y)) {
            const int32_t nx = q->x + q->w + std::max(fx, qfx) + x;
            if (fits(nx)) {
                x = nx;
                onRow = true;
            } else {
                x += fx + px;
            }
        } else {
            x += fx + px;
        }
    }
    (void)onRow;

    // 6. Automatic y.
    if (my & automatic) {
        const int32_t q6 = SizeClass(my, p);
        if (my & bottom) y += P.h - fy - py;
        else if (my & middle) y += P.h / 2;
        else if (Is(kind, {butn, btns, push}) && q && x >= q->x + q->w + std::max(fx, qfx)) y += q->y;
        else if (q && !isForm) {
            // Stacked objects are separated by the larger frame at class 0 and by twice the sum of
            // both at 100. Frames of 2 and 1 give 2 at class 0, 4 at 50 and 6 at 100.
            const int32_t D = 2 * (fy + qfy), m = std::max(fy, qfy);
            const int32_t v = q6 < 100 ? m + (D - m) * q6 / 100 : D + (q6 - 100) / 100;
            y += q->y + q->h + v;
            // Below the title, spacing above 100 adds further room, from nothing at 100 up to the
            // full scaled 5 or 6 at 200.
            if (prevKind == kTitleKind && q6 >= 100) {
                const bool modal = form && (form->flags & formflag::modal);
                y += (GUI_Scaled(modal ? 6 : 5) * (q6 - 100)) / 100;
            }
        } else {
            y += P.y + fy + py;
        }
    }

    // 7. Automatic width that fills the parent.
    if ((mw & automatic) && (isForm || Is(kind, {chek, feld, labl, mess}))) {
        // x is still the anchor here. A right-anchored object fills the space to its left; a
        // centred one takes twice the shorter distance to either side, so a parent width of 400
        // with x at 150 gives 300 before frames and padding.
        if (mx & right) w += x - fx - px;
        else if (mx & centre) w += 2 * std::min<int32_t>(P.w - x - px - fx, x - px - fx);
        else w += P.w - x - fx - px;
    }

    // 8. Automatic height.
    if (mh & automatic) {
        if (isForm) {
            if (my & bottom) h += y - fy - py;
            else if (my & middle) h += 2 * std::min<int32_t>(P.h - y - py - fy, y - py - fy);
            else h += P.h - y - fy - py;
        } else if (kind == feld) {
            h += GUI_LineHeight(font);
        } else if (Is(kind, {chek, labl, mess})) {
            const int32_t q8 = SizeClass(mh, p);
            // A check box loses the width of its mark before its text is wrapped. The wrap width
            // is held at 1 or more, even when no room is left.
            const int32_t box = kind == chek ? GUI_Scaled(15) : 0;
            const int16_t wrap = int16_t(std::max<int32_t>(w - box, 1));
            const uint32_t flags = TXT_MultiLine | (q8 > 50 ? TXT_Tight : 0);
            int32_t th = 0;
            if (count > 0 && texts && texts[0]) th = GUI_TextHeight(texts[0], font, wrap, flags, nullptr);
            th = std::max<int32_t>(th, 1);
            if (q8 >= 100) th += (q8 - 100) / 100;
            if (kind == mess) th = std::max<int32_t>(th, GUI_Scaled(20));
            if (kind == chek) th = std::max<int32_t>(th, GUI_Scaled(11));
            h += th;
            // Step 7 made the object fill the parent; now it shrinks to its widest wrapped line,
            // but never grows. This must precede step 9, or right-aligned and centred objects
            // would be anchored by the old width.
            if (mw & automatic) {
                int32_t widest = 0;
                for (int16_t i = 0; i < count; ++i) {
                    if (!texts || !texts[i]) continue;
                    int16_t lw = 0;
                    GUI_TextHeight(texts[i], font, wrap, flags, &lw);
                    widest = std::max<int32_t>(widest, lw);
                }
                widest = std::max<int32_t>(widest + box, 1);
                if (widest < w) w = widest;
            }
        }
    }

    // 9. Anchors.
    if (mx & right) x -= w;
    else if (mx & centre) x -= w / 2;
    if (my & bottom) y -= h;
    else if (my & middle) y -= h / 2;

    *b = {int16_t(x), int16_t(y), int16_t(w), int16_t(h)};
}

// ---------------------------------------------------------------- kept expressions

Err GUI_KeepExpression(void** keep, const uint8_t* words, uint16_t length, const uint8_t* extra,
                       uint16_t extraLength, const uint32_t defaultModes[4]) {
    // The two word sequences are stored as one expression, with the extra words last. If the
    // allocation fails, the old keep stays in place.
    const uint32_t total = uint32_t(length) + extraLength;
    void* p = nullptr;
    if (Err e = MEM_NEW(&p, uint32_t(sizeof(LayoutKeep)) + total + 4, MEM_Clear)) return e;
    auto* k = static_cast<LayoutKeep*>(p);
    // A replaced expression hands on its modes and its hidden mark, so that a control hidden by
    // the old expression can still be shown again; the defaults count only for a first expression.
    if (*keep) {
        auto* old = static_cast<LayoutKeep*>(*keep);
        for (int i = 0; i < 4; ++i) k->modes[i] = old->modes[i];
        k->hidByLayout = old->hidByLayout;
    } else if (defaultModes) {
        for (int i = 0; i < 4; ++i) k->modes[i] = defaultModes[i];
    }
    uint8_t* out = k->words();
    for (uint16_t i = 0; i < length; ++i) out[i] = words[i];
    for (uint16_t i = 0; i < extraLength; ++i) out[length + i] = extra[i];
    k->length = uint16_t(total);
    // The old keep is freed only after copying, so the words passed in may lie inside it.
    GUI_FreeKeep(keep);
    *keep = k;
    return 0;
}

// Clears the caller's pointer, so a second call does nothing.
void GUI_FreeKeep(void** keep) {
    if (*keep) MEM_Free(keep, 0);
    *keep = nullptr;
}

// ---------------------------------------------------------------- placing

LayoutPrev GUI_TitlePrevious(const Form* form) {
    // The title bar poses as a previous object without a frame, so the first control is stacked
    // below it by the ordinary rules.
    return {kTitleKind, {0, 0, form->screenW, form->titleHeight}, 0, 0};
}

void GUI_EvalObject(Form* form, Control* c, const LayoutPrev& prev, int16_t spacing) {
    auto* k = static_cast<LayoutKeep*>(c->layout);
    if (!k || (c->flags & ctlflag::fixedBounds)) return;
    // Only a hidden flag that the layout itself set is removed; one set elsewhere stays.
    if (k->hidByLayout) c->flags &= ~ctlflag::layoutHidden;
    k->hidByLayout = 0;
    // With no expression the offsets are zero and the kept modes alone decide the placement.
    if (k->length == 0) {
        c->bounds = {};
        return;
    }
    // The parent starts at 0, 0 because control coordinates are relative to the form.
    const Rect parent{0, 0, form->bounds.w, form->bounds.h};
    const uint8_t* pos = k->words();
    Rect b{};
    // The modes go into the keep, where GUI_PlaceObject picks them up.
    bool hid = GUI_LayoutEval(form, &b.x, &b.y, &b.w, &b.h, k->modes, &pos, k->words() + k->length, &parent,
                              &prev.bounds, spacing, true);
    c->bounds = b;
    if (hid) {
        k->hidByLayout = 1;
        c->flags |= ctlflag::layoutHidden;
    }
}

// Expects the offsets that GUI_EvalObject has just written to the bounds. Placing twice without
// evaluating again would add the automatic parts a second time.
void GUI_PlaceObject(Form* form, Control* c, LayoutPrev& prev, int16_t spacing) {
    auto* k = static_cast<LayoutKeep*>(c->layout);
    if (!k || (c->flags & ctlflag::fixedBounds)) return;
    const Rect parent{0, 0, form->bounds.w, form->bounds.h};
    const int16_t pad = GUI_FormPadding(form, spacing);
    // A copy, because placement may alter the modes and the kept ones must survive for later use.
    uint32_t modes[4] = {k->modes[0], k->modes[1], k->modes[2], k->modes[3]};
    Rect b = c->bounds;
    GUI_LayoutPlace(form, c->kind, prev.kind, &b, &prev.bounds, &parent, c->frameX, c->frameY, prev.fx, prev.fy,
                    pad, pad, modes, c->texts, c->textCount, c->font, spacing);
    c->bounds = b;
    // Objects hidden by layout or flagged noPrevious are passed over, so the next control follows
    // the last one that counts and no gap is left.
    if (!(c->flags & ctlflag::noPrevious) && !k->hidByLayout) prev = {c->kind, b, c->frameX, c->frameY};
}

void GUI_PlaceForm(Form* form, int16_t spacing, int16_t width, int16_t height) {
    FormGlobals* g = GUI_FormsGlobals();
    if (!g) return;
    const Rect parent{0, 0, int16_t(g->layoutParent.w - g->marginX), int16_t(g->layoutParent.h - g->marginY)};
    auto* k = static_cast<LayoutKeep*>(form->layout);
    // A form without a keep is automatic in all four values.
    uint32_t modes[4] = {0x10, 0x10, 0x10, 0x10};
    Rect b{};
    if (k) {
        for (int i = 0; i < 4; ++i) modes[i] = k->modes[i];
        if (k->length) {
            const uint8_t* pos = k->words();
            uint32_t evaluated[4];
            GUI_LayoutEval(form, &b.x, &b.y, &b.w, &b.h, evaluated, &pos, k->words() + k->length, &parent, nullptr,
                           spacing, true);
            // The keep is updated too, since the fitting search reads the height mode from it.
            for (int i = 0; i < 4; ++i) modes[i] = k->modes[i] = evaluated[i];
        }
    }
    // A given size replaces only an automatic one, and 0 means not given. Removing the automatic
    // bit stops GUI_LayoutPlace from adding the parent's space to it.
    if (width && (modes[2] & laymode::automatic)) {
        b.w = width;
        modes[2] &= ~laymode::automatic;
    }
    if (height && (modes[3] & laymode::automatic)) {
        b.h = height;
        modes[3] &= ~laymode::automatic;
    }
    GUI_LayoutPlace(form, form->resType, 0, &b, nullptr, &parent, form->frameX, form->frameY, 0, 0, 0, 0, modes,
                    nullptr, 0, 1, spacing);
    const int16_t mw = GUI_Scaled(240), mh = GUI_Scaled(200);
    // A modal form is cut down and centred only if both dimensions reach the limit, 480 by 400 at
    // scale 512; a form that is merely wide or merely tall keeps its bounds.
    if ((form->flags & formflag::modal) && b.w >= mw && b.h >= mh) {
        b.w = mw;
        b.h = mh;
        b.x = int16_t((parent.w - mw) / 2);
        b.y = int16_t((parent.h - mh) / 2);
    }
    form->bounds = b;
}

// ---------------------------------------------------------------- collisions

namespace {

// The collision test; with report set, each collision is written to the
// debug channels.
int16_t CheckLayout(Form* form, bool stopAtFirst, bool report) {
    // noPrevious and hidden exclude a control only in combination; with just one of them it is
    // still tested.
    auto takesPart = [](const Control* c) {
        const uint32_t f = c->flags;
        if (f & (ctlflag::overlap | ctlflag::layoutHidden)) return false;
        return (f & (ctlflag::noPrevious | ctlflag::hidden)) != (ctlflag::noPrevious | ctlflag::hidden);
    };
    // The list is circular and the form's own list head ends it, so an empty list leaves the loop
    // at once.
    Node* sentinel = reinterpret_cast<Node*>(&form->objects);
    int16_t count = 0;
    char line[200];
    for (Node* n = form->objects.next; n != sentinel; n = n->next) {
        auto* a = reinterpret_cast<Control*>(n);
        if (!takesPart(a)) continue;
        const Rect& r = a->bounds;
        if (r.x < a->frameX || r.y < a->frameY || r.x + r.w + a->frameX > form->bounds.w ||
            r.y + r.h + a->frameY > form->bounds.h) {
            if (report) {
                STR_Format(line, "FORMS collision: %t %t (%hd %hd %hd %hd) (%hd %hd) with Border\n", a->kind, a->tag,
                           r.x, r.y, r.w, r.h, a->frameX, a->frameY);
                GUI_FormsDebug(TAG("text"), line);
                GUI_FormsDebug(TAG("REPO"), line);
            }
            ++count;
            if (stopAtFirst) return 1;
        }
        // Starting behind the outer control tests each pair once and never a control against
        // itself.
        for (Node* m = n->next; m != sentinel; m = m->next) {
            auto* o = reinterpret_cast<Control*>(m);
            if (!takesPart(o)) continue;
            // A table holds its members.
            if ((a->kind == ctlkind::tabl && a->tag && o->tableTag == a->tag) ||
                (o->kind == ctlkind::tabl && o->tag && a->tableTag == o->tag))
                continue;
            const Rect& s = o->bounds;
            // The required distance is the larger of the two frames, not their sum. With a frame
            // of 2 and a control ending at 50, a neighbour at 52 is clear and one at 51 collides.
            const int32_t gx = std::max(a->frameX, o->frameX), gy = std::max(a->frameY, o->frameY);
            if (r.x < s.x + s.w + gx && s.x < r.x + r.w + gx && r.y < s.y + s.h + gy && s.y < r.y + r.h + gy) {
                if (report) {
                    STR_Format(line, "FORMS collision: %t %t (%hd %hd %hd %hd) (%hd %hd)...\n", a->kind, a->tag, r.x,
                               r.y, r.w, r.h, a->frameX, a->frameY);
                    GUI_FormsDebug(TAG("text"), line);
                    GUI_FormsDebug(TAG("REPO"), line);
                    STR_Format(line, "           with: %t %t (%hd %hd %hd %hd) (%hd %hd)\n", o->kind, o->tag, s.x,
                               s.y, s.w, s.h, o->frameX, o->frameY);
                    GUI_FormsDebug(TAG("text"), line);
                    GUI_FormsDebug(TAG("REPO"), line);
                }
                ++count;
                if (stopAtFirst) return 1;
            }
        }
    }
    return count;
}

}  // namespace

int16_t GUI_FormCheckLayout(Form* form, bool stopAtFirst) { return CheckLayout(form, stopAtFirst, true); }

// ---------------------------------------------------------------- re-layout and fitting

int16_t GUI_TitleHeight(const Form* form) {
    const int16_t base = GUI_Scaled((form->flags & formflag::modal) ? 12 : 15);
    // The title must hold a line of font 1 plus 2 pixels, however small the scale.
    return std::max<int16_t>(base, int16_t(GUI_LineHeight(1) + 2));
}

Err GUI_FormRelayout(Form* form, int16_t spacing, int16_t width, int16_t height) {
    FormGlobals* g = GUI_FormsGlobals();
    if (!form || !g) return errc::badParams;
    form->spacing = spacing;
    // The display scale may have changed since the form was loaded.
    if (form->titleHeight > 0) form->titleHeight = GUI_TitleHeight(form);
    // The form comes first because the controls are measured against its new bounds.
    GUI_PlaceForm(form, spacing, width, height);
    LayoutPrev prev = GUI_TitlePrevious(form);
    Node* sentinel = reinterpret_cast<Node*>(&form->objects);
    for (Node* n = form->objects.next; n != sentinel; n = n->next) {
        auto* c = reinterpret_cast<Control*>(n);
        // Each control is placed before the next is evaluated, so expressions can refer to final
        // positions of the controls before it.
        GUI_EvalObject(form, c, prev, spacing);
        GUI_PlaceObject(form, c, prev, spacing);
        // Table rows start hidden again, as when loaded: their table shows
        // the ones that fit once the form is laid out.
        if (c->tableTag) c->flags |= ctlflag::layoutHidden;
    }
    return 0;
}

namespace {

// The fitting searches. They try layouts that collide on purpose, so their
// collision tests are silent; GUI_FormFit reports what the result keeps.
void Fit(Form* form) {
    FormGlobals* g = GUI_FormsGlobals();
    if (!form || !g) return;
    constexpr int kMaxRounds = 32;  // the searches converge far sooner; a guard for odd forms
    bool colliding = CheckLayout(form, true, false) != 0;
    int16_t p = form->spacing;
    int16_t good = 0;
    // There is nothing to search if the form collides even at spacing 0 or is clear at 200.
    if (!(p == 0 && colliding) && !(p == 200 && !colliding)) {
        // Moves down while colliding and up while clear, halving the step to no less than 25. From
        // a clear 100, a collision at 150 and a clear 125 end the search with 125.
        int16_t step = 50, bad = 200;
        for (int round = 0; round < kMaxRounds; ++round) {
            p = colliding ? int16_t(std::max(p - step, 0)) : int16_t(std::min(p + step, 200));
            GUI_FormRelayout(form, p, 0, 0);
            colliding = CheckLayout(form, true, false) != 0;
            step = int16_t(std::max(step / 2, 25));
            if (p == 0 && colliding) return;  // the form keeps spacing 0 and its collisions
            if (!colliding && p > good) good = p;
            if (colliding && p < bad) bad = p;
            if (!colliding && p == 200) break;
            if (bad - good <= 25) break;
        }
        // The last spacing tried may have been a colliding one, so the best is laid out again.
        if (good != form->spacing) GUI_FormRelayout(form, good, 0, 0);
    } else {
        good = p;
    }

    const bool alert = form->resType == TAG("ALRT");
    auto* k = static_cast<LayoutKeep*>(form->layout);
    const uint32_t hmode = k ? k->modes[3] : laymode::automatic;
    // The height search is for alerts and for modal forms whose height is automatic but not set to
    // the largest class.
    const bool modalAuto = (form->flags & formflag::modal) && (hmode & laymode::automatic) && !(hmode & laymode::aMax);
    if (!alert && !modalAuto) return;
    const int32_t W = g->layoutParent.w - g->marginX, H = g->layoutParent.h - g->marginY;
    const int32_t lo = GUI_Scaled(48), hiMax = H - GUI_Scaled(20);
    if (hiMax <= lo || H <= 0) return;
    // Keeps the parent's proportions: in 800 by 600 a height of 300 gets a width of 400. In a
    // narrow parent it returns 0, which leaves the width to the form's expression.
    auto widthFor = [&](int32_t h) -> int16_t {
        if (W <= GUI_Scaled(240)) return 0;
        return int16_t(std::clamp<int32_t>(h * W / H, GUI_Scaled(160), W));
    };
    const int16_t before = form->bounds.h;
    int32_t step = (hiMax - lo) / 4;
    int32_t h = (lo + hiMax) / 2;
    GUI_FormRelayout(form, good, widthFor(h), int16_t(h));
    colliding = CheckLayout(form, true, false) != 0;
    // Both limits start just outside the range, so that bestGood above hiMax means no clear height
    // was found yet.
    int32_t bestGood = colliding ? hiMax + 1 : h, worstBad = colliding ? h : lo - 1;
    // Looks for the lowest clear height, to within 6 pixels.
    for (int round = 0; round < kMaxRounds && bestGood - worstBad > 6; ++round) {
        h = colliding ? std::min(h + step, hiMax) : std::max(h - step, lo);
        GUI_FormRelayout(form, good, widthFor(h), int16_t(h));
        colliding = CheckLayout(form, true, false) != 0;
        step = std::max<int32_t>(step / 2, 6);
        if (!colliding && h < bestGood) bestGood = h;
        if (colliding && h > worstBad) worstBad = h;
        if (h == lo && !colliding) break;
        // Even the greatest height collides, so the form goes back to the height it had before
        // this search.
        if (h == hiMax && colliding) {
            GUI_FormRelayout(form, good, widthFor(before), before);
            return;
        }
    }
    if (bestGood <= hiMax) GUI_FormRelayout(form, good, widthFor(bestGood), int16_t(bestGood));
}

}  // namespace

void GUI_FormFit(Form* form) {
    if (!form || !GUI_FormsGlobals()) return;
    Fit(form);
    // Reports each collision that remains in the final layout.
    GUI_FormCheckLayout(form, false);
}
