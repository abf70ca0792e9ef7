// The real window: an SDL2 window showing the back buffer through its window
// surface, updated with the changed rectangles. SDL is kept off the GPU
// stack: the framework draws every pixel itself, and a plain surface shows
// them with less start-up time and memory than a renderer would.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/common/cp1252.h"
#include "host/common/backbuffer.h"
#include "host/common/events.h"
#include "host/common/scale_hint.h"
#include "host/common/window_fit.h"
#include "host/host_display.h"
#include "host/host_instance.h"
#include "host/host_text.h"
#include "host/sdl/sdl_host.h"

#if BRISQUEL_HAVE_X11
#include "host/sdl/x11_window.h"
#endif

namespace {
struct SdlDisplay {
    bool open = false;           // HOST_DisplayOpen succeeded
    bool videoInit = false;
    bool early = false;          // the window is made over X before SDL starts (host_x11)
    SDL_Window* window = nullptr;  // made with the first frame
    bool makeFailed = false;
    bool shown = false;
    std::string title;           // UTF-8
    int x = -1, y = -1;          // frame's top-left; -1: the window system chooses
    int minW = 0, minH = 0;      // smallest client size the user may give the window
    std::vector<uint32_t> icon;  // 0xAARRGGBB
    int iconW = 0, iconH = 0;
    SDL_Surface* surface = nullptr;  // the window surface last shown into
    void* surfacePixels = nullptr;
    bool surfaceStale = true;    // the surface does not hold the last frame
};
SdlDisplay g_sdl;
std::string g_openError;  // why the last HOST_DisplayOpen failed

uint16_t Mods() {
    SDL_Keymod m = SDL_GetModState();
    uint16_t r = 0;
    if (m & KMOD_SHIFT) r |= HOST_ModShift;
    if (m & KMOD_CTRL) r |= HOST_ModCtrl;
    if (m & KMOD_ALT) r |= HOST_ModAlt;
    return r;
}

uint8_t Button(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        default: return 0;
    }
}

void PostChar(uint8_t ch) {
    HostEvent e;
    e.kind = HostEventKind::Char;
    e.ch = ch;
    e.mods = Mods();
    HOST_PostEvent(e);
}

// UTF-8 text input, one Char event per character that Windows-1252 can hold.
void PostText(const char* utf8) {
    for (char c : host_text::Utf8ToCp1252(utf8)) PostChar(uint8_t(c));
}

void Translate(const SDL_Event& ev) {
    HostEvent e;
    switch (ev.type) {
        case SDL_QUIT:
            e.kind = HostEventKind::Close;
            HOST_PostEvent(e);
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // A new size makes a new window surface.
                g_sdl.surfaceStale = true;
                int w = 0, h = 0;
                SDL_GetWindowSize(g_sdl.window, &w, &h);
                auto& b = host_backbuffer::Get();
                if (w != b.width || h != b.height) {
                    host_backbuffer::Resize(w, h);
                    e.kind = HostEventKind::Size;
                    e.x = host_backbuffer::Get().width;
                    e.y = host_backbuffer::Get().height;
                    HOST_PostEvent(e);
                    e = HostEvent{};
                }
                e.kind = HostEventKind::Paint;
                HOST_PostEvent(e);
            } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // The surface still holds the frame the window system lost.
                if (g_sdl.window && !g_sdl.surfaceStale) SDL_UpdateWindowSurface(g_sdl.window);
                e.kind = HostEventKind::Paint;
                HOST_PostEvent(e);
            } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                e.kind = HostEventKind::Close;
                HOST_PostEvent(e);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            e.kind = ev.type == SDL_KEYDOWN ? HostEventKind::KeyDown : HostEventKind::KeyUp;
            e.key = host_sdl::VirtualKey(ev.key.keysym.sym);
            e.repeat = ev.key.repeat != 0;
            e.mods = Mods();
            if (e.key == 0) break;
            HOST_PostEvent(e);
            // Keys that produce control characters on Windows also send them.
            if (ev.type == SDL_KEYDOWN) {
                uint16_t k = e.key;
                if (k == 0x08 || k == 0x09 || k == 0x0D || k == 0x1B) PostChar(uint8_t(k));
                else if ((e.mods & HOST_ModCtrl) && !(e.mods & HOST_ModAlt) && k >= 'A' && k <= 'Z')
                    PostChar(uint8_t(k - 0x40));
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (!(Mods() & HOST_ModCtrl) || (Mods() & HOST_ModAlt)) PostText(ev.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? HostEventKind::MouseDown : HostEventKind::MouseUp;
            e.button = Button(ev.button.button);
            e.clicks = ev.button.clicks;
            e.x = ev.button.x;
            e.y = ev.button.y;
            e.mods = Mods();
            if (e.button) HOST_PostEvent(e);
            break;
        case SDL_MOUSEMOTION:
            e.kind = HostEventKind::MouseMove;
            e.x = ev.motion.x;
            e.y = ev.motion.y;
            e.button = uint8_t(((ev.motion.state & SDL_BUTTON_LMASK) ? 1 : 0) |
                               ((ev.motion.state & SDL_BUTTON_RMASK) ? 2 : 0) |
                               ((ev.motion.state & SDL_BUTTON_MMASK) ? 4 : 0));
            e.mods = Mods();
            HOST_PostEvent(e);
            break;
        case SDL_MOUSEWHEEL:
            e.kind = HostEventKind::MouseWheel;
            e.wheel = int16_t(ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y);
#if SDL_VERSION_ATLEAST(2, 26, 0)
            // Where the pointer was when the wheel turned, not after later events.
            e.x = ev.wheel.mouseX;
            e.y = ev.wheel.mouseY;
#else
            SDL_GetMouseState(&e.x, &e.y);
#endif
            e.mods = Mods();
            if (e.wheel) HOST_PostEvent(e);
            break;
        default:
            break;
    }
}

// The displays' usable areas (their bounds where that is unknown), the one
// the window is on, the window's client position and its frame: from the
// early window's own connection when it made the window (SDL does not learn
// the place of a window it did not make until it moves), from SDL otherwise.
int DisplayCount() {
#if BRISQUEL_HAVE_X11
    if (g_sdl.early) return int(host_x11::Monitors().size());
#endif
    return SDL_GetNumVideoDisplays();
}

bool DisplayArea(int i, host_fit::Box* out) {
#if BRISQUEL_HAVE_X11
    if (g_sdl.early) {
        const auto& ms = host_x11::Monitors();
        if (i < 0 || size_t(i) >= ms.size()) return false;
        const host_x11::Rect& r = ms[size_t(i)].usable.w > 0 ? ms[size_t(i)].usable : ms[size_t(i)].bounds;
        *out = host_fit::Box{r.x, r.y, r.w, r.h};
        return true;
    }
#endif
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) return false;
    *out = host_fit::Box{r.x, r.y, r.w, r.h};
    return true;
}

void WindowPosition(int* x, int* y) {
#if BRISQUEL_HAVE_X11
    if (g_sdl.early) {
        if (!host_x11::Origin(x, y)) *x = *y = 0;
        return;
    }
#endif
    SDL_GetWindowPosition(g_sdl.window, x, y);
}

bool WindowBorders(int* top, int* left, int* bottom, int* right) {
#if BRISQUEL_HAVE_X11
    if (g_sdl.early) {
        host_x11::Borders(top, left, bottom, right);
        return true;
    }
#endif
    return SDL_GetWindowBordersSize(g_sdl.window, top, left, bottom, right) == 0;
}

int WindowDisplay() {
#if BRISQUEL_HAVE_X11
    if (g_sdl.early) {
        if (!host_x11::Window()) return 0;
        int x = 0, y = 0, w = 0, h = 0;
        WindowPosition(&x, &y);
        host_backbuffer::Size(&w, &h);
        return host_x11::MonitorAt(x + w / 2, y + h / 2);
    }
#endif
    return g_sdl.window ? SDL_GetWindowDisplayIndex(g_sdl.window) : 0;
}

// Puts the client area's top-left corner at x, y.
void SetWindowPosition(int x, int y) {
#if BRISQUEL_HAVE_X11
    if (g_sdl.early) {
        int top = 0, left = 0;
        host_x11::Borders(&top, &left, nullptr, nullptr);
        host_x11::Move(x - left, y - top);
        return;
    }
#endif
    SDL_SetWindowPosition(g_sdl.window, x, y);
}

// The display's horizontal dots per inch; false when unknown.
bool DisplayDpi(float* dpi) {
#if BRISQUEL_HAVE_X11
    if (g_sdl.early) {
        const auto& ms = host_x11::Monitors();
        const int i = WindowDisplay();
        if (ms.empty() || ms[size_t(i)].hdpi <= 0) return false;
        *dpi = ms[size_t(i)].hdpi;
        return true;
    }
#endif
    if (!g_sdl.videoInit) return false;
    const int index = WindowDisplay();
    return SDL_GetDisplayDPI(index < 0 ? 0 : index, nullptr, dpi, nullptr) == 0;
}

// Whether a window whose frame's corner is at x, y shows enough of itself (its
// title bar's first 100 x 40 pixels) on one of the displays there are now: a
// place saved on a display that has since gone is not used. -1: no place.
bool OnSomeDisplay(int x, int y, int width, int height) {
    if (x < 0 || y < 0) return true;
    const int n = DisplayCount();
    const int w = std::min(width, 100), h = std::min(height, 40);
    for (int i = 0; i < n; ++i) {
        host_fit::Box r;
        if (!DisplayArea(i, &r)) continue;
        if (x >= r.x && y >= r.y && x + w <= r.x + r.w && y + h <= r.y + r.h) return true;
    }
    return n <= 0;  // nothing known of the displays: keep the place
}

// Gives the window the client size w x h, cut to the usable part of its
// display and moved no more than needed to lie on it: a window grown by a new
// display scale, or saved on a larger screen, would otherwise run off a small
// one, its lower buttons out of reach.
// Returns the size the window now has (or, for the early window, was asked to
// have: the window system's answer comes as a resize event).
void KeepOnDisplay(int w, int h, int* outW, int* outH) {
    host_fit::Box at{0, 0, w, h}, area{};
    host_fit::Borders b;
    WindowPosition(&at.x, &at.y);
    WindowBorders(&b.top, &b.left, &b.bottom, &b.right);
    const int display = WindowDisplay();
    if (display >= 0) DisplayArea(display, &area);
    const host_fit::Box fit = host_fit::Fit(at, b, area, std::max(g_sdl.minW, 1), std::max(g_sdl.minH, 1));
    int nowW = 0, nowH = 0;
    SDL_GetWindowSize(g_sdl.window, &nowW, &nowH);
#if BRISQUEL_HAVE_X11
    // SDL's own resizing of a window it did not make would move it to where
    // SDL believes it is.
    if (g_sdl.early) {
        if (fit.w != nowW || fit.h != nowH) host_x11::Resize(fit.w, fit.h);
        if (fit.x != at.x || fit.y != at.y) SetWindowPosition(fit.x, fit.y);
        *outW = fit.w;
        *outH = fit.h;
        return;
    }
#endif
    if (fit.w != nowW || fit.h != nowH) SDL_SetWindowSize(g_sdl.window, fit.w, fit.h);
    if (fit.x != at.x || fit.y != at.y) SetWindowPosition(fit.x, fit.y);
    SDL_GetWindowSize(g_sdl.window, outW, outH);
}

// Whether a variable holds a usable scale: one that does not (unset, "abc",
// "0") is passed over, and the X resource is asked as if it were not there.
bool HasScale(const char* var) { return host_scale::Usable(std::getenv(var)); }

// The X resource Xft.dpi, the desktop's text scale on X; null without one.
// (The early window's connection asked for it when it was made.)
const char* XftDpi(char (&value)[32]) {
#if BRISQUEL_HAVE_X11
    return host_scale::XftDpi(host_x11::Resources().c_str(), value);
#else
    (void)value;
    return nullptr;
#endif
}

// A window that cannot be made ends the program (a Close event) rather than
// leaving it running unseen.
void WindowFailed(const std::string& why) {
    g_sdl.makeFailed = true;
    std::fprintf(stderr, "The window could not be opened: %s\n", why.c_str());
    HostEvent e;
    e.kind = HostEventKind::Close;
    HOST_PostEvent(e);
}

// The window is made hidden, at its place and size, when the first frame is
// to be shown; its surface gets that frame before it is mapped, so it appears
// once and complete. A window that cannot be made ends the program (a Close
// event) rather than leaving it running unseen.
bool MakeWindow() {
    if (g_sdl.window) return true;
    if (g_sdl.makeFailed) return false;
    auto& b = host_backbuffer::Get();
    if (!OnSomeDisplay(g_sdl.x, g_sdl.y, b.width, b.height)) g_sdl.x = g_sdl.y = -1;
    int x = g_sdl.x >= 0 ? g_sdl.x : int(SDL_WINDOWPOS_CENTERED);
    int y = g_sdl.y >= 0 ? g_sdl.y : int(SDL_WINDOWPOS_CENTERED);
    g_sdl.window = SDL_CreateWindow(g_sdl.title.c_str(), x, y, b.width, b.height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!g_sdl.window) {
        WindowFailed(SDL_GetError());
        return false;
    }
    if (g_sdl.iconW > 0) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(g_sdl.icon.data(), g_sdl.iconW, g_sdl.iconH, 32,
                                                              g_sdl.iconW * 4, SDL_PIXELFORMAT_ARGB8888);
        if (icon) {
            SDL_SetWindowIcon(g_sdl.window, icon);
            SDL_FreeSurface(icon);
        }
    }
    if (g_sdl.minW > 0 && g_sdl.minH > 0) SDL_SetWindowMinimumSize(g_sdl.window, g_sdl.minW, g_sdl.minH);
    // The window system may have refused the size (a smaller screen).
    int w = b.width, h = b.height;
    KeepOnDisplay(b.width, b.height, &w, &h);
    if (w != b.width || h != b.height) host_backbuffer::ResizeAndAnnounce(w, h);
    g_sdl.surfaceStale = true;
    return true;
}

// Copies the changed parts of the back buffer into the window surface and
// collects their rectangles (whole rows spans, merged across adjacent rows).
// The surface holds what the window shows, so it is what is compared against.
void CollectChanges(SDL_Surface* s, std::vector<SDL_Rect>& rects) {
    auto& b = host_backbuffer::Get();
    const int w = std::min(b.width, s->w), h = std::min(b.height, s->h);
    constexpr size_t kMaxRects = 64;
    auto* base = static_cast<uint8_t*>(s->pixels);
    SDL_Rect run{0, 0, 0, 0};
    bool inRun = false;
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = b.pixels.data() + size_t(y) * size_t(b.width);
        auto* dst = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(s->pitch));
        int x0 = 0;
        while (x0 < w && src[x0] == dst[x0]) ++x0;
        if (x0 == w) {
            if (inRun) rects.push_back(run);
            inRun = false;
            continue;
        }
        int x1 = w - 1;
        while (x1 > x0 && src[x1] == dst[x1]) --x1;
        std::copy(src + x0, src + x1 + 1, dst + x0);
        if (!inRun) {
            if (rects.size() >= kMaxRects) {
                // Too many pieces: the last rectangle grows to take in the rest.
                SDL_Rect& last = rects.back();
                int right = std::max(last.x + last.w, x1 + 1);
                last.x = std::min(last.x, x0);
                last.w = right - last.x;
                last.h = y + 1 - last.y;
                continue;
            }
            run = SDL_Rect{x0, y, x1 + 1 - x0, 1};
            inRun = true;
        } else {
            int right = std::max(run.x + run.w, x1 + 1);
            run.x = std::min(run.x, x0);
            run.w = right - run.x;
            run.h = y + 1 - run.y;
        }
    }
    if (inRun) rects.push_back(run);
}

#if BRISQUEL_HAVE_X11
// SDL's video started after the display was opened (the early window's
// way); a failure ends the program as a window that cannot be made does.
bool StartVideoLate() {
    std::string why;
    if (!host_sdl::VideoStart(&why)) {
        WindowFailed(why);
        return false;
    }
    g_sdl.videoInit = true;
    SDL_StartTextInput();
    return true;
}

// The first frame over X: the window is made at its place and size, shown
// with the back buffer as its content, and then handed to SDL, which starts
// only now. False when the X window could not be made (SDL then makes one).
bool ShowEarly() {
    auto& b = host_backbuffer::Get();
    if (!OnSomeDisplay(g_sdl.x, g_sdl.y, b.width, b.height)) g_sdl.x = g_sdl.y = -1;
    // Cut to the usable part of its display, as a window SDL makes is.
    host_fit::Box area;
    const auto& ms = host_x11::Monitors();
    int at = 0;
    if (g_sdl.x >= 0 && g_sdl.y >= 0) at = host_x11::MonitorAt(g_sdl.x, g_sdl.y);
    DisplayArea(at, &area);
    host_fit::Box client{g_sdl.x, g_sdl.y, b.width, b.height};
    if (client.x < 0 || client.y < 0) {
        const host_x11::Rect& r = ms.front().bounds;
        client.x = r.x + (r.w - b.width) / 2;
        client.y = r.y + (r.h - b.height) / 2;
    }
    const host_fit::Box fit =
        host_fit::Fit(client, host_fit::Borders{}, area, std::max(g_sdl.minW, 1), std::max(g_sdl.minH, 1));
    if (fit.w != b.width || fit.h != b.height) host_backbuffer::ResizeAndAnnounce(fit.w, fit.h);
    host_x11::WindowSpec spec;
    spec.title = g_sdl.title;
    spec.x = fit.x;
    spec.y = fit.y;
    spec.width = b.width;
    spec.height = b.height;
    spec.minW = g_sdl.minW;
    spec.minH = g_sdl.minH;
    if (g_sdl.iconW > 0) {
        spec.icon = g_sdl.icon.data();
        spec.iconW = g_sdl.iconW;
        spec.iconH = g_sdl.iconH;
    }
    if (!host_x11::Show(spec, b.pixels.data(), b.width)) return false;
    g_sdl.shown = true;
    b.dirty = false;
    if (!StartVideoLate()) return true;
    host_x11::StopListening();
    std::string why;
    g_sdl.window = host_sdl::AdoptX11Window(&why);
    if (!g_sdl.window) {
        WindowFailed(why);
        return true;
    }
    host_x11::HandOver();
    g_sdl.surfaceStale = true;
    return true;
}
#endif

// Shows the back buffer: only the changed rectangles when the window surface
// already holds the previous frame, the whole window otherwise.
void Show() {
    auto& b = host_backbuffer::Get();
    if (b.width <= 0 || g_sdl.makeFailed) return;
#if BRISQUEL_HAVE_X11
    // After the early window's first frame the surface SDL now draws into gets
    // the same frame, so that it holds what the window shows.
    if (g_sdl.early && !g_sdl.shown && !ShowEarly()) {
        // The X window could not be made: SDL makes one as it does elsewhere.
        host_x11::Disconnect();
        g_sdl.early = false;
        if (!StartVideoLate()) return;
    }
    if (g_sdl.early && !g_sdl.window) return;
#endif
    if (!MakeWindow()) return;
    SDL_Surface* s = SDL_GetWindowSurface(g_sdl.window);
    if (!s) return;
    if (s != g_sdl.surface || s->pixels != g_sdl.surfacePixels) g_sdl.surfaceStale = true;
    g_sdl.surface = s;
    g_sdl.surfacePixels = s->pixels;
    const bool direct = s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888;
    if (direct && !g_sdl.surfaceStale) {
        std::vector<SDL_Rect> rects;
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        CollectChanges(s, rects);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (!rects.empty()) SDL_UpdateWindowSurfaceRects(g_sdl.window, rects.data(), int(rects.size()));
    } else {
        const int w = std::min(b.width, s->w), h = std::min(b.height, s->h);
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, b.pixels.data(), b.width * 4, s->format->format, s->pixels,
                          s->pitch);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        g_sdl.surfaceStale = false;
        if (!g_sdl.shown) {
            SDL_ShowWindow(g_sdl.window);
            g_sdl.shown = true;
        }
        SDL_UpdateWindowSurface(g_sdl.window);
    }
    b.dirty = false;
}

void Pump() {
    if (HOST_InstancePoll()) HOST_DisplayRaise();
    if (!g_sdl.open) return;
    if (host_backbuffer::Get().dirty) Show();
    if (!g_sdl.videoInit) return;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) Translate(ev);
}
}  // namespace

namespace host_sdl {
std::string ToUtf8(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        uint32_t cp = HOST_Cp1252ToUnicode(uint8_t(*p));
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
}  // namespace host_sdl

bool HOST_DisplayOpen(const char* title, int width, int height) {
    if (g_sdl.open) return false;
    g_openError.clear();
    bool early = false;
#if BRISQUEL_HAVE_X11
    // On X the window is made before SDL starts, over a connection of its
    // own that also asks for the resources (see host/sdl/x11_window.h).
    if (!g_sdl.videoInit && host_sdl::VideoOnX11()) {
        if (host_x11::Connect(&g_openError)) early = true;
        else if (!g_openError.empty()) return false;
    }
#endif
    if (!early && !g_sdl.videoInit) {
        if (!host_sdl::VideoStart(&g_openError)) return false;
        g_sdl.videoInit = true;
    }
    const bool video = g_sdl.videoInit;
    g_sdl = SdlDisplay{};
    g_sdl.videoInit = video;
    g_sdl.early = early;
    g_sdl.open = true;
    g_sdl.title = host_sdl::ToUtf8(title);
    host_backbuffer::Clear();
    host_backbuffer::Reset(width, height);
    if (g_sdl.videoInit) SDL_StartTextInput();
    return true;
}

void HOST_DisplayClose() {
    if (g_sdl.window) SDL_DestroyWindow(g_sdl.window);
#if BRISQUEL_HAVE_X11
    // The early window belongs to its own connection, not to SDL.
    host_x11::Disconnect();
#endif
    const bool video = g_sdl.videoInit;
    g_sdl = SdlDisplay{};
    host_backbuffer::Clear();
    host_events::Reset();
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool HOST_DisplayIsOpen() { return g_sdl.open; }

const char* HOST_DisplayOpenError() { return g_openError.c_str(); }

void HOST_DisplaySetTitle(const char* title) {
    if (!g_sdl.open) return;
    g_sdl.title = host_sdl::ToUtf8(title);
    if (g_sdl.window) SDL_SetWindowTitle(g_sdl.window, g_sdl.title.c_str());
}

void HOST_DisplaySetIcon(const uint32_t* argb, int width, int height) {
    if (!g_sdl.open || !argb || width <= 0 || height <= 0 || width > 1024 || height > 1024) return;
    g_sdl.icon.assign(argb, argb + size_t(width) * size_t(height));
    g_sdl.iconW = width;
    g_sdl.iconH = height;
    if (!g_sdl.window) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(g_sdl.icon.data(), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(g_sdl.window, s);
    SDL_FreeSurface(s);
}

void HOST_DisplayResize(int width, int height) {
    if (!g_sdl.open) return;
    int w = std::max({width, 1, g_sdl.minW}), h = std::max({height, 1, g_sdl.minH});
    if (g_sdl.window) {
        KeepOnDisplay(w, h, &w, &h);
        g_sdl.surfaceStale = true;
    }
    host_backbuffer::ResizeAndAnnounce(w, h);
}

void HOST_DisplayPlace(int x, int y, int width, int height) {
    if (!g_sdl.open) return;
    g_sdl.x = x < 0 ? -1 : x;
    g_sdl.y = y < 0 ? -1 : y;
    if (g_sdl.window) {
        if (g_sdl.x >= 0 && g_sdl.y >= 0) {
            int top = 0, left = 0;
            WindowBorders(&top, &left, nullptr, nullptr);
            SetWindowPosition(g_sdl.x + left, g_sdl.y + top);
        }
        int w = 0, h = 0;
        host_backbuffer::Size(&w, &h);
        if (width > 0 && height > 0 && (width != w || height != h)) HOST_DisplayResize(width, height);
        return;
    }
    // Not made yet: it will be made at this size; nothing was laid out for another.
    if (width <= 0 || height <= 0) return;
    width = std::max(width, g_sdl.minW);
    height = std::max(height, g_sdl.minH);
    if (!host_backbuffer::Get().dirty) {
        host_backbuffer::Reset(width, height);  // nothing drawn yet to keep
        return;
    }
    host_backbuffer::Resize(width, height);
}

bool HOST_DisplayGetPlace(int* x, int* y, int* width, int* height) {
    if (!g_sdl.open) return false;
    int px = g_sdl.x, py = g_sdl.y;
    if (g_sdl.window) {
        WindowPosition(&px, &py);
        // The frame's corner, where the window system puts a window made there.
        int top = 0, left = 0;
        if (WindowBorders(&top, &left, nullptr, nullptr)) {
            px -= left;
            py -= top;
        }
    }
    if (x) *x = px;
    if (y) *y = py;
    host_backbuffer::Size(width, height);
    return true;
}

bool HOST_DisplayIsShown() { return g_sdl.shown; }

void HOST_DisplayRaise() {
    if (!g_sdl.window) return;
    SDL_RestoreWindow(g_sdl.window);
    SDL_RaiseWindow(g_sdl.window);
}

bool HOST_DisplayGetSize(int* width, int* height) {
    if (!g_sdl.open) return false;
    host_backbuffer::Size(width, height);
    return true;
}

uint32_t* HOST_DisplayPixels(int* width, int* height, int* stride) {
    if (!g_sdl.open) return nullptr;
    return host_backbuffer::Pixels(width, height, stride);
}

void HOST_DisplayInvalidate() {
    if (g_sdl.open) host_backbuffer::Get().dirty = true;
}

void HOST_DisplayPresent() {
    if (g_sdl.open) Show();
}

bool HOST_DisplayReadBack(uint32_t* out, int width, int height) {
    auto& b = host_backbuffer::Get();
    if (!g_sdl.open || !out || width != b.width || height != b.height) return false;
    Show();
    SDL_Surface* s = g_sdl.window ? SDL_GetWindowSurface(g_sdl.window) : nullptr;
    if (!s || s->w != width || s->h != height) return false;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    bool ok = SDL_ConvertPixels(width, height, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGB888, out,
                                width * 4) == 0;
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (ok)
        for (int i = 0; i < width * height; ++i) out[i] &= 0xFFFFFFu;
    return ok;
}

int HOST_DisplayPixelsPer25mm() {
    float h = 0;
    if (!DisplayDpi(&h) || h <= 0) return 94;
    return int(h * 25.0f / 25.4f);
}

int HOST_DisplayScaleHint() {
    host_scale::Sources s;
    s.brisquelScale = std::getenv("BRISQUEL_SCALE");
    s.gdkScale = std::getenv("GDK_SCALE");
    s.gdkDpiScale = std::getenv("GDK_DPI_SCALE");
    char xft[32];
    if (!HasScale("BRISQUEL_SCALE")) s.xftDpi = XftDpi(xft);
    if (float dpi = 0; DisplayDpi(&dpi)) s.displayDpi = dpi;
    return host_scale::Percent(s);
}

bool HOST_DisplayUsableSize(int* width, int* height) {
    if (!g_sdl.open || (!g_sdl.early && !g_sdl.videoInit)) return false;
    host_fit::Box area;
    int display = WindowDisplay();
#if BRISQUEL_HAVE_X11
    if (g_sdl.early && !host_x11::Window() && g_sdl.x >= 0 && g_sdl.y >= 0)
        display = host_x11::MonitorAt(g_sdl.x, g_sdl.y);
#endif
    if (display < 0 || !DisplayArea(display, &area) || area.w <= 0 || area.h <= 0) return false;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (g_sdl.window) WindowBorders(&top, &left, &bottom, &right);
    if (width) *width = std::max(area.w - left - right, 1);
    if (height) *height = std::max(area.h - top - bottom, 1);
    return true;
}

void HOST_DisplaySetMinimumSize(int width, int height) {
    if (!g_sdl.open) return;
    g_sdl.minW = std::max(width, 0);
    g_sdl.minH = std::max(height, 0);
#if BRISQUEL_HAVE_X11
    if (g_sdl.early && host_x11::Window()) host_x11::SetMinimumSize(g_sdl.minW, g_sdl.minH);
    else
#endif
    if (g_sdl.window) SDL_SetWindowMinimumSize(g_sdl.window, std::max(g_sdl.minW, 1), std::max(g_sdl.minH, 1));
    int w = 0, h = 0;
    host_backbuffer::Size(&w, &h);
    if (w < g_sdl.minW || h < g_sdl.minH) HOST_DisplayResize(w, h);
}

bool HOST_PollEvent(HostEvent* event) {
    Pump();
    if (host_events::Pop(event)) return true;
    return host_events::PopDueTimer(event);
}

bool HOST_WaitEvent(HostEvent* event, uint32_t timeoutMs) {
    uint32_t start = SDL_GetTicks();
    for (;;) {
        if (HOST_PollEvent(event)) return true;
        uint32_t spent = SDL_GetTicks() - start;
        if (spent >= timeoutMs) return false;
        uint32_t wait = std::min(timeoutMs - spent, host_events::NextTimerDelay());
        // Short slices so that raise requests from a second copy are seen.
        wait = std::min<uint32_t>(wait, 100);
        if (g_sdl.open && g_sdl.videoInit) {
            SDL_Event ev;
            if (SDL_WaitEventTimeout(&ev, int(wait))) Translate(ev);
        } else {
            SDL_Delay(wait);
        }
    }
}

void HOST_MessageBox(const char* caption, const char* text) {
    if (g_sdl.videoInit || host_sdl::VideoStart(nullptr)) {
        bool own = !g_sdl.videoInit;
        int r = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, host_sdl::ToUtf8(caption).c_str(),
                                         host_sdl::ToUtf8(text).c_str(), nullptr);
        if (own) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (r == 0) return;
    }
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}
