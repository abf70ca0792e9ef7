// The progress box: drawn straight over the screen (whose pixels it keeps and
// gives back), driven by the long operation that polls it for the abort button.
#include <algorithm>
#include <vector>

#include "host/host.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/debug/debug.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/resources/resources.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"
#include "vrax/text/text.h"

// One open box, allocated zeroed by GUI_DialogProgressOpenV and released by Free. The zeroes
// matter: null surfaces let Free take a half-built box, and drawnFilled starts at a width that
// DrawBar never computes.
struct ProgressBox {
    Surface* saved;    // the screen under the box
    Surface* window;
    // box leaves out the title band, which lies above it; savedRect covers both and is already
    // clipped to the window.
    Rect box, savedRect, button, bar;
    int16_t line;      // the line height
    int16_t scale;
    uint32_t options;
    // title and buttonText may point at the caller's strings, which are not copied, or into the
    // buffers below. The button is redrawn after a press, so its text must stay valid while the
    // box is open.
    const char* title;
    const char* buttonText;
    uint32_t titleId, buttonId;
    char titleBuf[100], buttonBuf[100];
    uint32_t lastUpdate;
    // automatic marks a box that byte progress opened itself; ownerUpdated is set once the opener
    // of any other box has updated it.
    uint8_t automatic, ownerUpdated;
    // The pen state lives in the box because the pen may go down during one update and reach the
    // button by a later one.
    uint8_t penDown;
    int16_t penX, penY;
    int16_t drawnFilled;  // the bar's filled width as drawn; 0 before the first
};

namespace {

struct ProgressGlobals {
    ProgressBox* box;  // the box byte progress writes into
};

ProgressGlobals* Module() { return MOD_Get<ProgressGlobals>(GUI_ProgressModule); }

// Scales a design measure by b->scale, where 256 means 1:1. With a scale of 384, S(b, 10) is 10 *
// 384 / 256 = 15.
int16_t S(const ProgressBox* b, int v) { return int16_t(v * b->scale / 256); }

// Falls back to the control layer's height when the font reports none, since the whole box layout
// is built from this value.
int16_t LineHeight() {
    int16_t h = FNT_LineHeight(1);
    return h > 0 ? h : CtlLineHeight(1);
}

DrawState TextState(uint32_t fore, uint32_t back) {
    DrawState st{};
    GFX_DrawStateInit(&st);
    GFX_SetFontId(&st, 1);
    GFX_SetForeColor(&st, fore);
    GFX_SetBackColor(&st, back);
    return st;
}

// Measures in font 1, the font TextState also gives to drawing, so centring matches what is drawn.
// The colours play no part here.
int16_t TextWidth(const char* text) {
    DrawState st = TextState(0, 0xFFFFFF);
    int16_t w = TXT_GetWidth(&st, text, int16_t(STR_Length(text)));
    return w > 0 ? w : CtlTextWidth(1, text, STR_Length(text));
}

// Labels go over fills already drawn, so they are drawn transparently: the
// text's own background box reaches its margins above and below (which grow
// with the display scale) and would cover the frames and leave the box.
void DrawLabel(Surface* s, const char* text, int16_t x, int16_t y, uint32_t fore, uint32_t back) {
    DrawState st = TextState(fore, back);
    GFX_SetTextFlags(&st, GFX_GetTextFlags(&st) | txtflag::transparent);
    TXT_DrawText(s, &st, text, int16_t(STR_Length(text)), x, y);
}


// Pressed and normal states each refill the whole button before drawing the label, so either can
// be drawn over the other.
void DrawButton(ProgressBox* b, bool pressed) {
    const Rect& r = b->button;
    if (pressed) {
        GFX_FillRoundRect(b->window, nullptr, int16_t(r.x - 1), int16_t(r.y - 1), int16_t(r.w + 2), int16_t(r.h + 2),
                          GFX_DisplayPixels(4), int32_t(CTL_UiColor(nullptr, 6)), 0);
        DrawLabel(b->window, b->buttonText, int16_t(r.x + S(b, 5)), r.y, CTL_UiColor(nullptr, 0),
                  CTL_UiColor(nullptr, 6));
        return;
    }
    GFX_FillRoundRect(b->window, nullptr, int16_t(r.x - 1), int16_t(r.y - 1), int16_t(r.w + 2), int16_t(r.h + 2),
                      GFX_DisplayPixels(4), int32_t(CTL_UiColor(nullptr, 0)), 0);
    // One-pixel rings going outwards; the corner radius grows with k so that they stay parallel.
    for (int k = 1; k <= GFX_LineWeight(); ++k)
        GFX_FrameRoundRect(b->window, nullptr, int16_t(r.x - k), int16_t(r.y - k), int16_t(r.w + 2 * k),
                           int16_t(r.h + 2 * k), int16_t(GFX_DisplayPixels(4) + k - 1), int32_t(CTL_UiColor(nullptr, 5)), 0);
    DrawLabel(b->window, b->buttonText, int16_t(r.x + S(b, 5)), r.y, CTL_UiColor(nullptr, 5), CTL_UiColor(nullptr, 0));
}

// The right and bottom edges are outside: with x = 10 and w = 5, the columns 10 to 14 count.
bool Inside(const Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// Takes the waiting pen events (the box follows the pen itself; other events
// go back to the queue in their order).
void FollowPen(ProgressBox* b) {
    // Other events are held back until the queue is empty; posting them inside the loop would make
    // the poll return them again without end.
    std::vector<HostEvent> others;
    HostEvent ev;
    while (HOST_PollEvent(&ev)) {
        switch (ev.kind) {
        case HostEventKind::MouseDown: b->penDown = 1; b->penX = int16_t(ev.x); b->penY = int16_t(ev.y); break;
        case HostEventKind::MouseMove: b->penX = int16_t(ev.x); b->penY = int16_t(ev.y); break;
        case HostEventKind::MouseUp: b->penDown = 0; break;
        default: others.push_back(ev); break;
        }
    }
    for (const HostEvent& e : others) HOST_PostEvent(e);
}

// Waits for the pen to come up (at most about a minute, so that a lost
// release cannot hang the operation).
void WaitForPenUp(ProgressBox* b) {
    std::vector<HostEvent> others;
    HostEvent ev;
    for (int waits = 0; b->penDown && waits < 600;) {
        if (!HOST_WaitEvent(&ev, 100)) {
            ++waits;
            continue;
        }
        if (ev.kind == HostEventKind::MouseUp) b->penDown = 0;
        else if (ev.kind == HostEventKind::Close) {
            // A close request ends the wait as a release would, and goes back to the queue for
            // whoever handles it.
            others.push_back(ev);
            b->penDown = 0;
        } else if (ev.kind != HostEventKind::MouseMove && ev.kind != HostEventKind::MouseDown) {
            others.push_back(ev);
        }
    }
    // Clears the state after a timeout too, so the next update does not report the same press
    // again.
    b->penDown = 0;
    for (const HostEvent& e : others) HOST_PostEvent(e);
}

// The bar: a black frame, a white one inside it (each a line weight wide),
// then the filled part in bands and the rest white.
void DrawBar(ProgressBox* b, int32_t maximum, int32_t current) {
    const Rect& r = b->bar;
    const int16_t lw = GFX_LineWeight();
    const int16_t ix = int16_t(r.x + 2 * lw), iy = int16_t(r.y + 2 * lw), iw = int16_t(r.w - 4 * lw),
                  ih = int16_t(r.h - 4 * lw);
    // One pixel is held back here and added again below, so filled runs from 1 to the full iw.
    int32_t n = iw - 1;
    if (n <= 0 || ih < lw) return;
    if (maximum < 0) maximum = 0;
    // Large counts are reduced by dividing both values by n, which keeps their ratio nearly
    // unchanged.
    if (maximum >= 0x70000000 / n) {
        maximum /= n;
        current /= n;
    }
    if (current < 0) current = 0;
    if (maximum <= 0) return;
    current = std::min(current, maximum);
    // With iw = 96 and 50 of 100 done, this is 95 * 50 / 100 + 1 = 48; at 100 of 100 it is 96, the
    // full width.
    int16_t filled = int16_t(int64_t(n) * current / maximum + 1);
    // Most updates move the bar by less than a pixel: the same pixels again.
    if (filled == b->drawnFilled) return;
    b->drawnFilled = filled;
    Surface* s = b->window;
    GFX_FrameRect(s, nullptr, r.x, r.y, r.w, r.h, 0x000000);
    GFX_FrameRect(s, nullptr, int16_t(r.x + lw), int16_t(r.y + lw), int16_t(r.w - 2 * lw), int16_t(r.h - 2 * lw),
                  0xFFFFFF);
    // Heights of the top bands. For ih = 20 and a line weight of 1 they are 1, 4 and 2 rows; the
    // fill after the loop takes the next 12 and the foot the last one.
    const int16_t bands[3] = {lw, int16_t(ih / 5), int16_t(ih / 10)};
    const uint32_t colors[3] = {0x0000CA, 0x6666FF, 0x6B6BFF};
    const int16_t foot = int16_t(iy + ih - lw);  // the darker last rows
    int16_t y = iy;
    for (int i = 0; i < 3 && y < foot; ++i) {
        // In a low bar the bands are cut at the foot, so they never run over it.
        int16_t h = std::min<int16_t>(bands[i], int16_t(foot - y));
        GFX_FillRect(s, nullptr, ix, y, filled, h, int32_t(colors[i]), 0);
        y = int16_t(y + h);
    }
    if (y < foot) GFX_FillRect(s, nullptr, ix, y, filled, int16_t(foot - y), 0x0000CA, 0);
    GFX_FillRect(s, nullptr, ix, foot, filled, lw, 0x0000A4, 0);
    if (filled < iw) GFX_FillRect(s, nullptr, int16_t(ix + filled), iy, int16_t(iw - filled), ih, 0xFFFFFF, 0);
}

// Wipes the line above the bar first, so a shorter text leaves nothing of a longer one; a null
// text only wipes.
void DrawTextLine(ProgressBox* b, const char* text) {
    const Rect& bar = b->bar;
    const int16_t y = int16_t(bar.y - b->line);
    GFX_FillRect(b->window, nullptr, bar.x, y, bar.w, b->line, 0xFFFFFF, 0);
    if (!text) return;
    // The line stays inside the box (and so inside the area the box restores
    // when it closes): a longer text ends in "...".
    const int16_t w = TextWidth(text);
    // Centres only a text narrower than the bar; a wider one would otherwise start left of it.
    int16_t x = (b->options & progopt::centre) && w < bar.w ? int16_t(bar.x + (bar.w - w) / 2) : bar.x;
    DrawState st = TextState(0x000000, 0xFFFFFF);
    GFX_SetTextFlags(&st, GFX_GetTextFlags(&st) | txtflag::ellipsis);
    GFX_SetTextWidth(&st, uint16_t(std::max<int16_t>(bar.w, 1)));
    TXT_DrawText(b->window, &st, text, int16_t(STR_Length(text)), x, y);
}

Err Draw(ProgressBox* b) {
    Surface* s = b->window;
    const uint32_t caption = CTL_UiColor(nullptr, 1);
    GFX_FillRect(s, nullptr, b->box.x, b->box.y, b->box.w, b->box.h, 0xFFFFFF, 0);
    Rect outer = b->box;
    if (b->title) {
        // The band overlaps the top two rows of the box, so it must be drawn after the white fill.
        // The saved area in GUI_DialogProgressOpenV uses the same offset and must change with it.
        Rect band{int16_t(b->box.x + 2), int16_t(b->box.y - b->line + 2), int16_t(b->box.w - 4), b->line};
        GFX_FillRect(s, nullptr, band.x, band.y, band.w, band.h, int32_t(caption), 0);
        int16_t w = TextWidth(b->title);
        DrawLabel(s, b->title, int16_t(band.x + (band.w - w) / 2), band.y, CTL_UiColor(nullptr, 0), caption);
        // Stretches the outline up to the band, so that the rings enclose title and box together.
        outer.h = int16_t(outer.h + (outer.y - band.y));
        outer.y = band.y;
    }
    // Two rings in the caption's colour, each a line weight wide.
    for (int k = 1; k <= 2 * GFX_LineWeight(); ++k)
        GFX_FrameRoundRect(s, nullptr, int16_t(outer.x - k), int16_t(outer.y - k), int16_t(outer.w + 2 * k),
                           int16_t(outer.h + 2 * k), int16_t(GFX_DisplayPixels(4) + k), int32_t(caption), 0);
    if (b->buttonText) DrawButton(b, false);
    return 0;
}

// Clears the caller's pointer and accepts a box at any stage of opening. The surfaces go first, as
// the box memory holds their pointers.
void Free(ProgressBox** pb) {
    ProgressBox* b = *pb;
    *pb = nullptr;
    if (!b) return;
    if (b->window) GFX_SurfaceDestroy(&b->window);
    if (b->saved) GFX_SurfaceDestroy(&b->saved);
    void* p = b;
    MEM_Free(&p, 0);
}

// Returns null when the resource does not exist, which leaves the box without that title or
// button. The buffer must hold 100 bytes.
const char* StringOf(uint32_t id, char* buffer) {
    void* h = nullptr;
    if (!RES_Get(&h, TAG("tSTR"), id)) return nullptr;
    RES_Release(&h);
    RES_GetString(buffer, 100, id);
    return buffer;
}

}  // namespace

Err GUI_DialogProgressOpenV(ProgressBox** out, std::span<const DlgArg> tags) {
    if (!out) return errc::badParams;
    *out = nullptr;
    FormRunGlobals* fg = GUI_FormRunGlobals();
    if (!fg) return dlgerr::notStarted;
    void* p = nullptr;
    if (Err e = MEM_Alloc(&p, sizeof(ProgressBox), 0, MEM_Clear, 0, __FILE__, __LINE__)) return e;
    ProgressBox* b = static_cast<ProgressBox*>(p);
    // The arguments are tag and value pairs, ended by a zero tag or the end of the span; a last
    // tag without a value gets 0.
    for (size_t i = 0; i < tags.size() && tags[i].value() != 0; i += 2) {
        intptr_t tag = tags[i].value();
        intptr_t v = i + 1 < tags.size() ? tags[i + 1].value() : 0;
        switch (tag) {
        case progtag::options: b->options = uint32_t(v); break;
        case progtag::title: b->title = reinterpret_cast<const char*>(v); break;
        case progtag::button: b->buttonText = reinterpret_cast<const char*>(v); break;
        case progtag::titleId: b->titleId = uint32_t(v); break;
        case progtag::buttonId: b->buttonId = uint32_t(v); break;
        default:
            DBG_Print(TAG("REPO"), 0, 0, 0, "GUI_DialogProgressOpen: Bad parameters (non-longword aligned tag?)");
            Free(&b);
            return errc::badParams;
        }
    }
    // A text given directly wins over a resource id.
    if (!b->title && b->titleId) b->title = StringOf(b->titleId, b->titleBuf);
    if (!b->buttonText && b->buttonId) b->buttonText = StringOf(b->buttonId, b->buttonBuf);
    // Empty texts become null, so the layout and drawing code need only test the pointer.
    if (b->title && !*b->title) b->title = nullptr;
    if (b->buttonText && !*b->buttonText) b->buttonText = nullptr;

    if (Err e = GFX_SurfaceOfWindow(&b->window)) {
        Free(&b);
        return e;
    }
    const int16_t W = b->window->width, H = b->window->height;
    b->scale = fg->scale > 0 ? fg->scale : 256;
    b->line = LineHeight();
    const int16_t L = b->line;
    b->box.w = std::min<int16_t>(int16_t(W - S(b, 10)), S(b, 140));
    // At scale 256 with a line height of 12 this gives 10 + 4 + 8 + 12 = 34 rows, and a button
    // adds 16 more.
    b->box.h = int16_t(S(b, 10) + 4 + 2 * S(b, 4) + L);
    if (b->buttonText) b->box.h = int16_t(b->box.h + S(b, 4) + L);
    b->box.x = int16_t(W / 2 - b->box.w / 2);
    b->box.y = int16_t(H / 2 - b->box.h / 2);
    // The line height left above the bar is where DrawTextLine writes.
    b->bar = {int16_t(b->box.x + S(b, 10)), int16_t(b->box.y + S(b, 4) + L), int16_t(b->box.w - S(b, 20)), S(b, 10)};
    if (b->buttonText) {
        int16_t tw = TextWidth(b->buttonText);
        // The button is S(b, 10) wider than its text, and DrawButton insets the label by half of
        // that. In a box 140 wide, a text of 30 gives a button of 40 with 50 on either side.
        b->button = {int16_t(b->box.x + (b->box.w - S(b, 10) - tw) / 2),
                     int16_t(b->box.y + b->box.h - S(b, 4) - L - 2), int16_t(tw + S(b, 10)), L};
    }
    // The saved area covers the title band and the two rings around the box
    // (with a pixel to spare for the smoothed edges of the rounded rings).
    int16_t top = b->title ? int16_t(b->box.y - L + 2) : b->box.y;
    const int16_t m = int16_t(2 * GFX_LineWeight() + 1);
    Rect saved{int16_t(b->box.x - m), int16_t(top - m), int16_t(b->box.w + 2 * m),
               int16_t(b->box.y + b->box.h - top + 2 * m)};
    // Clips to the window, because the box or its rings may reach past the edges on a small
    // screen.
    int16_t x0 = std::max<int16_t>(saved.x, 0), y0 = std::max<int16_t>(saved.y, 0);
    int16_t x1 = std::min<int16_t>(int16_t(saved.x + saved.w), W), y1 = std::min<int16_t>(int16_t(saved.y + saved.h), H);
    b->savedRect = {x0, y0, int16_t(std::max(0, x1 - x0)), int16_t(std::max(0, y1 - y0))};
    // Must come before Draw, or the box itself would be saved as the background.
    if (Err e = GFX_SaveBits(&b->saved, &b->savedRect)) {
        Free(&b);
        return e;
    }
    Draw(b);
    HOST_DisplayInvalidate();
    ProgressGlobals* g = Module();
    // Only a box opened while the module is unregistered becomes the one byte progress writes
    // into. A failed registration does not stop the box from opening.
    if (!g && MOD_Register(&g, GUI_ProgressModule) == 0) g->box = b;
    *out = b;
    return 0;
}

namespace {

// Returns -1 without a box or form runtime, the ABRT tag when the button was pressed, else 0. A
// negative current or a zero maximum leaves the bar as it is.
int32_t Update(ProgressBox* b, int32_t maximum, int32_t current, const char* format, std::span<const StrArg> args,
               bool automatic) {
    if (!GUI_FormRunGlobals() || !b) return -1;
    // From here on GUI_ProgressBytes changes only the text and leaves the bar to the box's owner.
    if (!automatic && !b->automatic) b->ownerUpdated = 1;
    b->lastUpdate = HOST_TickCount();
    if (current >= 0 && maximum != 0) DrawBar(b, maximum, current);
    if (format) {
        char text[101];
        STR_VPrintf(text, 100, format, args);
        DrawTextLine(b, text);
    } else if (!(b->options & progopt::keepLine)) {
        DrawTextLine(b, nullptr);
    }
    int32_t result = 0;
    // Without a button the event queue is left untouched.
    if (b->buttonText) {
        FollowPen(b);
        if (b->penDown && Inside(b->button, b->penX, b->penY)) {
            DrawButton(b, true);
            // Shows the pressed button before the wait blocks; the invalidate at the end shows it
            // released.
            HOST_DisplayInvalidate();
            WaitForPenUp(b);
            DrawButton(b, false);
            result = TAG("ABRT");
        }
    }
    HOST_DisplayInvalidate();
    return result;
}

}  // namespace

int32_t GUI_DialogProgressUpdateV(ProgressBox* b, int32_t maximum, int32_t current, const char* format,
                                  std::span<const StrArg> args) {
    return Update(b, maximum, current, format, args, false);
}

void GUI_DialogProgressClose(ProgressBox** pb) {
    if (!pb || !*pb) return;
    ProgressBox* b = *pb;
    if (b->saved) {
        GFX_RestoreBits(&b->saved, b->savedRect.x, b->savedRect.y);
        HOST_DisplayInvalidate();
    }
    ProgressGlobals* g = Module();
    // Decided before Free, after which b no longer points at a live box.
    bool held = g && g->box == b;
    Free(pb);
    // Byte progress forgets the box with it.
    if (held || (g && !g->box)) MOD_Unregister(GUI_ProgressModule);
}

// Shows progress while done is below total, opening a box if none is registered, and finishes once
// done reaches total. Failure to show a box is not reported: the result is 0 either way.
Err GUI_ProgressBytes(int32_t total, int32_t done, const char* format) {
    ProgressGlobals* g = Module();
    if (done < total) {
        ProgressBox* b = g ? g->box : nullptr;
        if (!b) {
            if (GUI_DialogProgressOpen(&b) != 0 || !b) return 0;
            b->automatic = 1;
            // Fetched again because opening the box is what registers the module.
            g = Module();
            if (!g) {
                // Without the module the next call could not find this box and would open another.
                GUI_DialogProgressClose(&b);
                return 0;
            }
            // Updates to an existing box are dropped until 200 ticks have passed since the last
            // one; a newly opened box is drawn at once.
            g->box = b;
        } else if (HOST_TickCount() - b->lastUpdate < 200) {
            return 0;
        }
        char fallback[100];
        if (!format) {
            format = "%ldk/%ldk";
            void* h = nullptr;
            if (RES_Get(&h, TAG("tSTR"), TAG("$PRO"))) {
                RES_Release(&h);
                RES_GetString(fallback, sizeof fallback, TAG("$PRO"));
                format = fallback;
            }
        }
        // Counts are given in units of 1024 bytes: 51200 of 204800 reads "50k/200k" in the
        // built-in format.
        const StrArg args[] = {done / 1024, total / 1024};
        Update(b, total, b->ownerUpdated ? -1 : done, format, args, true);
        return 0;
    }
    // Closes only a box opened here; one opened by someone else stays for its owner to close.
    if (g && g->box && g->box->automatic) {
        // A local copy, since closing clears the pointer it is given and unregisters the module
        // that holds g->box.
        ProgressBox* b = g->box;
        GUI_DialogProgressClose(&b);
    }
    return 0;
}

// For a null box the result is all zero rectangles.
void GUI_DialogProgressGeometry(const ProgressBox* b, ProgressGeometry* out) {
    if (!out) return;
    *out = {};
    if (!b) return;
    out->box = b->box;
    out->saved = b->savedRect;
    out->bar = b->bar;
    out->button = b->button;
}
