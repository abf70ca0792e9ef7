// The text layout engine behind TXT_DrawText, TXT_GetWidth, TXT_GetHeight and
// TXT_FitText.
#include <algorithm>
#include <array>
#include <cstring>

#include "vrax/debug/debug.h"
#include "vrax/text/text_internal.h"

using namespace txt;

namespace {

// Results are written through the pointers, and a null one is skipped. A selStart of 0 or more
// marks a selection when selLength is positive and a caret when it is 0.
struct TextOptions {
    int16_t* outWidth = nullptr;
    int16_t* outHeight = nullptr;
    int16_t* outHit = nullptr;
    int32_t hitX = 0, hitY = 0;
    Color selColor = 0xFFFF00;
    int32_t selStart = -1;
    int32_t selLength = 0;
    Color dotColor = 0xAAAAAA;
    int16_t* outEnd = nullptr;
    int16_t* outCaretX = nullptr;
    int16_t* outCaretY = nullptr;
    int32_t firstDrawn = 0;
    int32_t lastDrawn = 100000;
    intptr_t word11 = -1, word12 = 0;
};

bool IsOptionTag(intptr_t tag) {
    return (tag >= 9 && tag <= 12) || (tag >= 14 && tag <= 20) || (tag >= 31 && tag <= 35);
}

void SetOption(TextOptions* o, intptr_t tag, intptr_t v) {
    // Tag values are as wide as a pointer, so an address travels as an integer. The int16_t it
    // names is written in Run and must live until the call ends.
    auto p16 = [v] { return reinterpret_cast<int16_t*>(v); };
    switch (tag) {
        case 9: o->outWidth = p16(); break;
        case 10: o->outHeight = p16(); break;
        case 11: o->word11 = v; break;
        case 12: o->word12 = v; break;
        case 14: o->selStart = int32_t(v); break;
        case 15: o->selLength = int32_t(v); break;
        case 16: o->outHit = p16(); break;
        case 17: o->hitX = int32_t(v); break;
        case 18: o->hitY = int32_t(v); break;
        case 19: o->dotColor = Color(v); break;
        case 20: o->selColor = Color(v); break;
        case 31: o->outEnd = p16(); break;
        case 32: o->outCaretX = p16(); break;
        case 33: o->outCaretY = p16(); break;
        case 34: o->firstDrawn = int32_t(v); break;
        case 35: o->lastDrawn = int32_t(v); break;
        default: break;
    }
}

// The state and options of one call from the caller's state and tag list.
Err Prepare(const char* op, const DrawState* st, const intptr_t* tags, DrawState* out, TextOptions* opt) {
    *opt = TextOptions{};
    // A state without tags is copied whole, with no need for defaults or a walk of the list. A
    // null state falls through and starts from GFX_DrawStateInit.
    if (st && (!tags || tags[0] == 0)) {
        *out = *st;
        return 0;
    }
    GFX_DrawStateInit(out);
    if (st) *out = *st;
    // The list holds pairs of tag and value and ends at a zero tag. Changes go to the copy, so the
    // caller's state stays as it was even when a bad tag ends the walk.
    for (const intptr_t* t = tags; t && t[0] != 0; t += 2) {
        if (IsOptionTag(t[0])) {
            SetOption(opt, t[0], t[1]);
        } else if (t[0] < 0 || t[0] > 0xFFFF || GFX_DrawStateApply(out, uint32_t(t[0]), t[1]) != 0) {
            DBG_Print(TAG("REPO"), 0, 0, 0, "%s: Bad parameters (non-longword aligned tag?)", op);
            return gfxerr::badTag;
        }
    }
    return 0;
}

struct Piece {
    int start, count;  // characters
    int pos;           // x within the line
    int width;
    bool tab;
};
// Also a limit on the line: FillLine stops at 64 pieces, and what follows goes to the next line.
constexpr int kMaxPieces = 64;

// Only the first count pieces are valid; the others may hold values from an earlier line, as Run
// reuses one LineFit.
struct LineFit {
    std::array<Piece, kMaxPieces> pieces;
    int count = 0;
    int end = 0;    // offset after the last character laid out
    int width = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next stop lies strictly to the right: with stops of 40, position 30 goes to 40 and position
// 40 goes to 80. A tab width of 0 or less does not move.
int NextTab(int pos, int tabWidth) { return tabWidth > 0 ? pos + tabWidth - pos % tabWidth : pos; }

// Fills one line from `start` in width W (W <= 0: unbounded, the rest of the text).
void FillLine(const RunCtx& c, const char* t, int len, int start, int W, bool wrap, LineFit* lf) {
    const DrawState& st = *c.st;
    bool symbol = c.font->symbol;
    int tw = st.tabWidth;
    lf->count = 0;
    int i = start, p = 0;
    int end = len;
    if (W <= 0 && !symbol)
        while (end > start && (t[end - 1] == '\r' || t[end - 1] == '\n')) --end;
    while (i < end && lf->count < kMaxPieces) {
        char ch = t[i];
        if (ch == '\t' && !symbol) {
            if (W > 0 && (st.textFlags & txtflag::tabEnds)) break;
            int from = p, j = i;
            p = NextTab(p, tw);
            // Adjacent tabs form one piece: two tabs at 30 with stops of 40 end at 80, a width of
            // 50.
            for (++j; j < end && t[j] == '\t'; ++j) p += tw;
            lf->pieces[size_t(lf->count++)] = {i, j - i, from, p - from, true};
            i = j;
            continue;
        }
        if (W > 0 && (ch == '\r' || ch == '\n' || ch == 0)) break;
        // The run has to stop at a bitmap further in, because RunWidth and RunFit look for one
        // only at the start.
        int runEnd = i;
        while (runEnd < end && (symbol || t[runEnd] != '\t') &&
               (W <= 0 || (t[runEnd] != '\r' && t[runEnd] != '\n' && t[runEnd] != 0))) {
            // An inline bitmap starts a run of its own.
            if (runEnd > i && t[runEnd] == '<' && IsBitmapPrefix(c, t + runEnd, end - runEnd)) break;
            ++runEnd;
        }
        int n = runEnd - i, w = 0;
        if (W > 0) {
            n = RunFit(c, t + i, runEnd - i, std::max(0, W - p), &w);
            if (n < runEnd - i && wrap && !symbol && t[i + n] != ' ') {
                // The cut fell inside a word, so back up to the last space and drop any spaces
                // before it. In "one two three" with 10 characters fitting, b stops at 7 and n
                // becomes 7, leaving "one two". A word that starts the line and has no space
                // before the cut stays cut at the character.
                int b = i + n - 1;
                while (b >= i && t[b] != ' ') --b;
                if (b >= i) {
                    int e = b;
                    while (e > i && t[e - 1] == ' ') --e;
                    if (e > i) n = e - i;
                } else if (lf->count > 0) {
                    // A word after a tab that does not fit goes to the next line.
                    n = 0;
                    // Taking the tabs back moves i to the first of them. Consume then passes over
                    // them as blanks, so the word starts the next line at its left edge.
                    while (lf->count > 0 && lf->pieces[size_t(lf->count - 1)].tab) {
                        --lf->count;
                        p = lf->pieces[size_t(lf->count)].pos;
                        i = lf->pieces[size_t(lf->count)].start;
                    }
                    break;
                }
            }
            w = RunWidth(c, t + i, n);
        } else {
            w = RunWidth(c, t + i, n);
        }
        if (n > 0) {
            lf->pieces[size_t(lf->count++)] = {i, n, p, w, false};
            p += w;
            i += n;
        }
        // A run cut short means the line is full; otherwise the loop goes on with the tab or
        // bitmap that ended the run.
        if (i < runEnd) break;
    }
    lf->end = i;
    lf->width = p;
}

// Offset just past the line's characters, following blanks and one line end.
int Consume(const RunCtx& c, const char* t, int len, int start, int end) {
    int i = end;
    if (!c.font->symbol) {
        while (i < len && (t[i] == ' ' || t[i] == '\t')) ++i;
        if (i < len && (t[i] == '\r' || t[i] == '\n')) {
            char first = t[i++];
            // Two different line-end characters count as one line end and two equal ones as two:
            // CR LF is swallowed whole, while LF LF leaves the second for a blank line.
            if (i < len && (t[i] == '\r' || t[i] == '\n') && t[i] != first) ++i;
        }
    }
    // At least one character is used up even when none fitted, or Run would loop for ever at the
    // same position.
    if (i == start && start < len) i = start + 1;
    return i;
}

// st and opt are references and c holds pointers, so what Layout built must stay alive while the
// engine runs. x and y are relative to the surface's drawWindow.
struct Engine {
    Surface* s;             // null when measuring
    RunCtx c;
    const DrawState& st;
    TextOptions& opt;
    const char* t;
    int len;
    int x, y;
};

// x within the line of a character offset.
int OffsetX(const Engine& e, const LineFit& lf, int offset) {
    // The first piece that ends after the offset holds it; an offset past the last piece gives the
    // right edge of the line. An offset inside a tab group gives the group's left edge.
    for (int k = 0; k < lf.count; ++k) {
        const Piece& p = lf.pieces[size_t(k)];
        if (offset < p.start + p.count || k == lf.count - 1) {
            if (offset <= p.start) return p.pos;
            if (p.tab) return offset >= p.start + p.count ? p.pos + p.width : p.pos;
            return p.pos + RunWidth(e.c, e.t + p.start, std::min(offset, p.start + p.count) - p.start);
        }
    }
    return 0;
}

void DrawCaret(const Engine& e, int cx, int top) {
    int y0 = e.y + top, y1 = e.y + top + e.c.lineH - 2;
    GFX_DrawLine(e.s, nullptr, int16_t(cx), int16_t(y0), int16_t(cx), int16_t(y1), 0);
    GFX_DrawLine(e.s, nullptr, int16_t(cx + 1), int16_t(y0), int16_t(cx + 1), int16_t(y1), 0);
    if (e.opt.outCaretX) *e.opt.outCaretX = int16_t(cx);
    if (e.opt.outCaretY) *e.opt.outCaretY = int16_t(e.y + top);
}

void DrawLine(const Engine& e, const LineFit& lf, int place, int top, bool ellipsis) {
    bool inverse = e.st.textFlags & txtflag::inverse;
    bool transparent = e.st.textFlags & txtflag::transparent;
    Color text = (inverse ? e.st.back : e.st.fore) & 0xFFFFFF;
    Color back = (inverse ? e.st.fore : e.st.back) & 0xFFFFFF;
    int selS = e.opt.selLength > 0 ? e.opt.selStart : -1;
    int selE = selS >= 0 ? selS + e.opt.selLength : -1;
    int ly = e.y + top;
    auto selected = [&](int i) { return selS >= 0 && i >= selS && i < selE; };
    // Both bounds are inclusive. A hidden character is not drawn but keeps its room, since
    // positions are measured from the start of the piece.
    auto shown = [&](int i) { return i >= e.opt.firstDrawn && i <= e.opt.lastDrawn; };
    int tm = e.c.g->topMargin;
    for (int k = 0; k < lf.count; ++k) {
        const Piece& p = lf.pieces[size_t(k)];
        int px = place + p.pos;
        if (p.tab) {
            if (!transparent && shown(p.start))
                GFX_FillRect(e.s, nullptr, int16_t(px), int16_t(ly - tm), int16_t(p.width), int16_t(e.c.lineH),
                             int32_t(selected(p.start) ? e.opt.selColor : back), 0);
            continue;
        }
        // Groups of characters alike in selection and visibility.
        int i = p.start, endp = p.start + p.count;
        // Selecting 2 characters from offset 2 of "abcdef" gives the groups ab, cd and ef, each
        // drawn with one background.
        while (i < endp) {
            int j = i + 1;
            while (j < endp && selected(j) == selected(i) && shown(j) == shown(i)) ++j;
            if (shown(i)) {
                int gx = px + RunWidth(e.c, e.t + p.start, i - p.start);
                bool sel = selected(i);
                // A selected group is filled even when the text is transparent, or the selection
                // would not show.
                DrawRun(e.s, e.c, e.t + i, j - i, gx, ly, text, sel ? e.opt.selColor : back, sel || !transparent);
            }
            i = j;
        }
    }
    if (ellipsis) DrawRun(e.s, e.c, "...", 3, place + lf.width, ly, text, back, !transparent);
}

// Lays the text out; draws when e.s is set. Returns the total height.
int Run(Engine& e) {
    const DrawState& st = e.st;
    uint32_t flags = st.textFlags;
    int W = st.textWidth;
    bool drawing = e.s != nullptr;
    int lineH = e.c.lineH;
    // Tight spacing takes its pixel off before the doubling: 22 gives 21, or 42 with both flags.
    if (flags & txtflag::tight) lineH -= 1;
    if (flags & txtflag::doubleSpace) lineH *= 2;
    bool multi = flags & txtflag::multiLine;
    bool wrap = multi && !e.c.font->symbol;
    int dwH = drawing ? e.s->drawWindow.h : 0;
    int dwX = drawing ? e.s->drawWindow.x : 0, dwY = drawing ? e.s->drawWindow.y : 0;
    int ellW = 0;
    int top = 0, widest = 0, pos = 0;
    bool hitActive = e.opt.outHit != nullptr;
    bool caretDone = false;
    // Saved now because the same variable receives the result: an entry value of 100 and a hit at
    // offset 5 give 105.
    int16_t hitBase = e.opt.outHit ? *e.opt.outHit : 0;
    LineFit lf;
    while (pos < e.len) {
        // Only lines that fit whole are drawn: in a window 50 high with y at 0 and lines of 22,
        // the third would end at 66 and is left out. Measuring has no such limit.
        if (drawing && top + lineH + e.y > dwH) break;
        FillLine(e.c, e.t, e.len, pos, W, wrap, &lf);
        int next = Consume(e.c, e.t, e.len, pos, lf.end);
        bool ellipsis = false;
        // The ellipsis goes on a single line, or on the last of several that has room, and only
        // when more than blanks is left over. In a window 50 high with lines of 22, the second
        // line qualifies, as 22 + 44 is 66.
        if ((flags & txtflag::ellipsis) && W > 0 && drawing && next < e.len &&
            (!multi || top + 2 * lineH + e.y >= dwH)) {
            bool onlyBlanks = true;
            for (int i = lf.end; i < e.len && onlyBlanks; ++i) onlyBlanks = IsBlank(e.t[i]) || e.t[i] == 0;
            if (!onlyBlanks) {
                if (!ellW) ellW = RunWidth(e.c, "...", 3);
                // The line is filled again to leave room for the dots. The width is held at 1 or
                // more because 0 would mean unbounded.
                FillLine(e.c, e.t, e.len, pos, std::max(1, W - ellW), wrap, &lf);
                ellipsis = true;
            }
        }
        int lineW = lf.width + (ellipsis ? ellW : 0);
        widest = std::max(widest, lineW);
        int place = e.x;
        // x is the middle or the right edge for these flags. For a width of 10, centreLow moves 4
        // to the left and centre 5.
        if (flags & txtflag::centreLow) place = e.x - (lineW - 1) / 2;
        else if (flags & txtflag::centre) place = e.x - (lineW + 1) / 2;
        else if (flags & txtflag::right) place = e.x - lineW;
        if (drawing) {
            DrawLine(e, lf, place, top, ellipsis);
            int ly = e.y + top;
            Color back = ((flags & txtflag::inverse) ? st.fore : st.back) & 0xFFFFFF;
            int span = W > 0 ? W : 10000;
            if (flags & txtflag::underline)
                GFX_DrawLine(e.s, nullptr, int16_t(place), int16_t(ly + lineH - 1), int16_t(place + lineW),
                             int16_t(ly + lineH - 1), int32_t(st.fore & 0xFFFFFF));
            if (flags & txtflag::fillRest) {
                int h = (flags & txtflag::dotted) ? lineH - 1 : lineH;
                int tm = e.c.g->topMargin;
                // Right-aligned text leaves its gap on the left: with x 200, W 100 and a line of
                // 60, the fill covers 40 pixels from 100.
                if (flags & txtflag::right)
                    GFX_FillRect(e.s, nullptr, int16_t(e.x - span), int16_t(ly - tm), int16_t(span - lineW), int16_t(h),
                                 int32_t(back), 0);
                else
                    GFX_FillRect(e.s, nullptr, int16_t(place + lineW), int16_t(ly - tm), int16_t(span - lineW),
                                 int16_t(h), int32_t(back), 0);
            }
            if (flags & txtflag::dotted)
                GFX_DrawGreyLine(e.s, nullptr, int16_t(e.x), int16_t(ly + lineH - 1), int16_t(e.x + span - 1),
                                 int16_t(ly + lineH - 1), int32_t(e.opt.dotColor & 0xFFFFFF));
            // A caret offset can be both the end of one line and the start of the next; caretDone
            // keeps it on the first.
            if (e.opt.selStart >= 0 && e.opt.selLength == 0 && !caretDone && e.opt.selStart >= pos &&
                e.opt.selStart <= lf.end) {
                DrawCaret(e, place + OffsetX(e, lf, e.opt.selStart), top);
                caretDone = true;
            }
        }
        if (hitActive) {
            int hy = e.opt.hitY - dwY;
            if (lf.end == pos && hy >= e.y + top) {
                *e.opt.outHit = int16_t(hitBase + pos);  // a hit below a blank line ends here
                hitActive = false;
            } else if (hy < e.y + top + lineH) {
                // A hit above the first line also lands here, since only the lower edge is tested.
                // To the right of the text the offset stays at the line's end. With characters of
                // 8, a hit 20 pixels into a piece gives its offset 2.
                int hx = e.opt.hitX - dwX - place, offset = lf.end;
                for (int k = 0; k < lf.count; ++k) {
                    const Piece& p = lf.pieces[size_t(k)];
                    if (hx < p.pos + p.width) {
                        offset = p.tab || hx <= p.pos ? p.start
                                                      : p.start + RunFit(e.c, e.t + p.start, p.count, hx - p.pos, nullptr);
                        break;
                    }
                }
                *e.opt.outHit = int16_t(hitBase + offset);
                hitActive = false;
            }
        }
        pos = next;
        top += lineH;
        if (!multi) break;
    }
    // A hit below everything laid out gets the position where the layout stopped.
    if (hitActive) *e.opt.outHit = int16_t(hitBase + pos);
    // A caret after a final line end sits at the start of the empty line below.
    if (drawing && e.opt.selStart >= 0 && e.opt.selLength == 0 && !caretDone && e.opt.selStart == e.len &&
        e.len > 0 && (e.t[e.len - 1] == '\n' || e.t[e.len - 1] == '\r') && (multi || top == 0) &&
        top + lineH + e.y <= dwH + lineH)
        DrawCaret(e, e.x, top);
    if (e.opt.outEnd) *e.opt.outEnd = int16_t(pos);
    if (e.opt.outWidth) *e.opt.outWidth = int16_t(widest);
    // The pixel saved by tight spacing is given back once at the end: three lines of 22 give 3 *
    // 21 + 1 = 64.
    int total = top + ((flags & txtflag::tight) ? 1 : 0);
    if (e.opt.outHeight) *e.opt.outHeight = int16_t(total);
    return total;
}

// Shared entry: prepares state, font and options, then runs the engine.
Err Layout(const char* op, Surface* s, const DrawState* st, const char* text, int16_t length, int16_t x, int16_t y,
           const intptr_t* tags, int16_t* width, int16_t* height) {
    GraphicsGlobals* g = Globals();
    DrawState state;
    TextOptions opt;
    if (Err e = Prepare(op, st, tags, &state, &opt)) return e;
    if (width) opt.outWidth = width;
    if (height) opt.outHeight = height;
    int len = length > 0 ? length : (text ? int(std::strlen(text)) : 0);
    if (len > 0x7FFF) len = 0x7FFF;
    if (!text || len == 0) {
        // Empty text is one line high and 0 wide; the hit, end and caret results are left
        // untouched.
        if (opt.outHeight) *opt.outHeight = FNT_LineHeight(state.fontId);
        if (opt.outWidth) *opt.outWidth = 0;
        return 0;
    }
    int16_t savedFont = g->currentFont;
    g->currentFont = int16_t(state.fontId);
    FontRef font(*g, state.fontId);
    RunCtx c{g, &state, &font, FNT_LineHeight(state.fontId)};
    bool drawing = s && !(state.textFlags & txtflag::measureOnly);
    int yy = y;
    if (drawing && (state.textFlags & (txtflag::middle | txtflag::bottom))) {
        // The height must be known before the first line is placed, so a pass without a surface
        // measures it. It gets blank options, or it would write the caller's results and change
        // the hit base before the drawing pass. A height of 66 at y 100 starts at 67 for middle
        // and 34 for bottom.
        TextOptions none;
        Engine m{nullptr, c, state, none, text, len, x, y};
        int total = Run(m);
        yy -= (state.textFlags & txtflag::middle) ? total / 2 : total;
    }
    Engine e{drawing ? s : nullptr, c, state, opt, text, len, x, yy};
    Run(e);
    g->currentFont = savedFont;
    return 0;
}

}  // namespace

Err TXT_DrawTextList(Surface* s, const DrawState* st, const char* text, int16_t length, int16_t x, int16_t y,
                     const intptr_t* tags) {
    if (!Globals()) return gfxerr::textNotStarted;
    return Layout("TXT_DrawText", s, st, text, length, x, y, tags, nullptr, nullptr);
}

int16_t TXT_GetWidthList(const DrawState* st, const char* text, int16_t length, const intptr_t* tags) {
    if (!Globals()) return 0;
    int16_t w = 0;
    if (Layout("TXT_GetWidth", nullptr, st, text, length, 0, 0, tags, &w, nullptr) != 0) return 0;
    return w;
}

int16_t TXT_GetHeightList(const DrawState* st, const char* text, int16_t length, const intptr_t* tags) {
    if (!Globals()) return 0;
    int16_t h = 0;
    if (Layout("TXT_GetHeight", nullptr, st, text, length, 0, 0, tags, nullptr, &h) != 0) return 0;
    return h;
}

int16_t TXT_FitTextList(const DrawState* st, const char* text, int16_t length, int16_t width, int wordWrap,
                        int16_t* outChars, int16_t* outWidth, const intptr_t* tags) {
    GraphicsGlobals* g = Globals();
    if (!g) return int16_t(gfxerr::fitNotStarted);
    DrawState state;
    TextOptions opt;
    if (Prepare("TXT_FitText", st, tags, &state, &opt) != 0) return 0;
    int len = length > 0 ? length : (text ? int(std::strlen(text)) : 0);
    if (len > 0x7FFF) len = 0x7FFF;
    FontRef font(*g, state.fontId);
    RunCtx c{g, &state, &font, FNT_LineHeight(state.fontId)};
    // RunFit gives tabs no width, so with tabs among the characters n is only an upper bound,
    // corrected below.
    int n = text ? RunFit(c, text, len, width, nullptr) : 0;
    if (!font.symbol && text) {
        // Tabs among the characters that fit: end there, or measure with tab stops.
        int tab = -1;
        for (int i = n - 1; i >= 0; --i)
            if (text[i] == '\t') {
                tab = i;
                break;
            }
        if (tab >= 0) {
            if (state.textFlags & txtflag::tabEnds) {
                n = tab;
            } else {
                // A copy with no width keeps the measured text unbroken. Characters come off the
                // end until the width with tab stops fits; the loop must end at 0, as a length of
                // 0 would measure the whole string.
                DrawState plain = state;
                plain.textWidth = 0;
                const intptr_t none[] = {0, 0};
                while (n > 0 && TXT_GetWidthList(&plain, text, int16_t(n), none) > width) --n;
            }
        }
        // A cut inside a word moves back to the last blank and over the blanks before it. With no
        // blank to go back to, the word stays cut where it was.
        if (wordWrap && n < len && !IsBlank(text[n]) && text[n] != 0) {
            int b = n - 1;
            while (b >= 0 && !IsBlank(text[b])) --b;
            if (b >= 0) {
                int e = b;
                while (e > 0 && IsBlank(text[e - 1])) --e;
                if (e > 0) n = e;
            }
        }
    }
    if (outChars) *outChars = int16_t(n);
    if (outWidth) {
        // Measured again because n may have shrunk. An n of 0 is answered directly, since a length
        // of 0 stands for the whole string.
        DrawState plain = state;
        plain.textWidth = 0;
        const intptr_t none[] = {0, 0};
        *outWidth = n > 0 ? TXT_GetWidthList(&plain, text, int16_t(n), none) : 0;
    }
    return n == len ? 1 : 0;
}
