// The real window: an SDL2 window showing the back buffer through a texture.
#include <cstdio>
#include <string>

#include "host/common/cp1252.h"
#include "host/common/backbuffer.h"
#include "host/common/events.h"
#include "host/host_display.h"
#include "host/host_instance.h"
#include "host/host_text.h"
#include "host/sdl/sdl_host.h"

namespace {
struct SdlDisplay {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    bool videoInit = false;
};
SdlDisplay g_sdl;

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
            e.y = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
            e.mods = Mods();
            if (e.y) HOST_PostEvent(e);
            break;
        default:
            break;
    }
}

// Copies the back buffer into the texture and renders it (not yet presented).
void Render() {
    auto& b = host_backbuffer::Get();
    if (!g_sdl.renderer || b.width <= 0) return;
    if (!g_sdl.texture || g_sdl.texW != b.width || g_sdl.texH != b.height) {
        if (g_sdl.texture) SDL_DestroyTexture(g_sdl.texture);
        g_sdl.texture = SDL_CreateTexture(g_sdl.renderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, b.width, b.height);
        g_sdl.texW = b.width;
        g_sdl.texH = b.height;
    }
    if (!g_sdl.texture) return;
    SDL_UpdateTexture(g_sdl.texture, nullptr, b.pixels.data(), b.width * 4);
    SDL_RenderClear(g_sdl.renderer);
    SDL_Rect dst{0, 0, b.width, b.height};
    SDL_RenderCopy(g_sdl.renderer, g_sdl.texture, nullptr, &dst);
}

void Pump() {
    if (HOST_InstancePoll()) HOST_DisplayRaise();
    if (!g_sdl.window) return;
    if (host_backbuffer::Get().dirty) HOST_DisplayPresent();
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
    if (g_sdl.window) return false;
    if (!g_sdl.videoInit) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        g_sdl.videoInit = true;
    }
    g_sdl.window = SDL_CreateWindow(host_sdl::ToUtf8(title).c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
    if (!g_sdl.window) return false;
    g_sdl.renderer = SDL_CreateRenderer(g_sdl.window, -1, 0);
    if (!g_sdl.renderer) g_sdl.renderer = SDL_CreateRenderer(g_sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!g_sdl.renderer) {
        SDL_DestroyWindow(g_sdl.window);
        g_sdl.window = nullptr;
        return false;
    }
    int w = width, h = height;
    SDL_GetWindowSize(g_sdl.window, &w, &h);
    host_backbuffer::Clear();
    host_backbuffer::Resize(w, h);
    std::fill(host_backbuffer::Get().pixels.begin(), host_backbuffer::Get().pixels.end(), 0u);
    SDL_StartTextInput();
    return true;
}

void HOST_DisplayClose() {
    if (g_sdl.texture) SDL_DestroyTexture(g_sdl.texture);
    if (g_sdl.renderer) SDL_DestroyRenderer(g_sdl.renderer);
    if (g_sdl.window) SDL_DestroyWindow(g_sdl.window);
    g_sdl.texture = nullptr;
    g_sdl.renderer = nullptr;
    g_sdl.window = nullptr;
    g_sdl.texW = g_sdl.texH = 0;
    host_backbuffer::Clear();
    host_events::Reset();
    if (g_sdl.videoInit) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_sdl.videoInit = false;
    }
}

bool HOST_DisplayIsOpen() { return g_sdl.window != nullptr; }

void HOST_DisplaySetTitle(const char* title) {
    if (g_sdl.window) SDL_SetWindowTitle(g_sdl.window, host_sdl::ToUtf8(title).c_str());
}

void HOST_DisplaySetIcon(const uint32_t* argb, int width, int height) {
    if (!g_sdl.window || !argb || width <= 0 || height <= 0) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height,
                                                        32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(g_sdl.window, s);
    SDL_FreeSurface(s);
}

void HOST_DisplayResize(int width, int height) {
    if (!g_sdl.window) return;
    SDL_SetWindowSize(g_sdl.window, width, height);
    int w = width, h = height;
    SDL_GetWindowSize(g_sdl.window, &w, &h);
    host_backbuffer::ResizeAndAnnounce(w, h);
}

void HOST_DisplayRaise() {
    if (!g_sdl.window) return;
    SDL_RestoreWindow(g_sdl.window);
    SDL_RaiseWindow(g_sdl.window);
}

bool HOST_DisplayGetSize(int* width, int* height) {
    if (!g_sdl.window) return false;
    host_backbuffer::Size(width, height);
    return true;
}

uint32_t* HOST_DisplayPixels(int* width, int* height, int* stride) {
    if (!g_sdl.window) return nullptr;
    return host_backbuffer::Pixels(width, height, stride);
}

void HOST_DisplayInvalidate() {
    if (g_sdl.window) host_backbuffer::Get().dirty = true;
}

void HOST_DisplayPresent() {
    if (!g_sdl.renderer) return;
    Render();
    SDL_RenderPresent(g_sdl.renderer);
    host_backbuffer::Get().dirty = false;
}

bool HOST_DisplayReadBack(uint32_t* out, int width, int height) {
    auto& b = host_backbuffer::Get();
    if (!g_sdl.renderer || !out || width != b.width || height != b.height) return false;
    Render();
    SDL_Rect r{0, 0, width, height};
    bool ok = SDL_RenderReadPixels(g_sdl.renderer, &r, SDL_PIXELFORMAT_RGB888, out, width * 4) == 0;
    SDL_RenderPresent(g_sdl.renderer);
    b.dirty = false;
    if (ok)
        for (int i = 0; i < width * height; ++i) out[i] &= 0xFFFFFFu;
    return ok;
}

int HOST_DisplayPixelsPer25mm() {
    float h = 0;
    int index = g_sdl.window ? SDL_GetWindowDisplayIndex(g_sdl.window) : 0;
    if (SDL_GetDisplayDPI(index < 0 ? 0 : index, nullptr, &h, nullptr) != 0 || h <= 0) return 94;
    return int(h * 25.0f / 25.4f);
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
        if (g_sdl.window) {
            SDL_Event ev;
            if (SDL_WaitEventTimeout(&ev, int(wait))) Translate(ev);
        } else {
            SDL_Delay(wait);
        }
    }
}

void HOST_MessageBox(const char* caption, const char* text) {
    if (g_sdl.videoInit || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        bool own = !g_sdl.videoInit;
        int r = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, host_sdl::ToUtf8(caption).c_str(),
                                         host_sdl::ToUtf8(text).c_str(), nullptr);
        if (own) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (r == 0) return;
    }
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}
