// SDL takes over the window made before it started (host/sdl/x11_window.h):
// from then on input and drawing go through SDL as for a window it made.
#if BRISQUEL_HAVE_X11
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdint>

#include "host/sdl/sdl_host.h"
#include "host/sdl/x11_window.h"

namespace host_sdl {

SDL_Window* AdoptX11Window(std::string* why) {
    // Drops are not taken. SDL would otherwise name the window a drop target,
    // and the drop messages, sent to the window's maker, would go unanswered.
    for (Uint32 type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE}) SDL_EventState(type, SDL_DISABLE);
    const uint32_t id = host_x11::Window();
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(uintptr_t(id)));
    if (!window) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    // Its size, smallest size and place stay with the early window's own
    // connection: SDL, which learns a window's place only from its later
    // moves, would move it to where it believes it is whenever it changed them.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        // The events SDL asks for on a window it makes itself.
        ::Display* display = info.info.x11.display;
        const ::Window xid = info.info.x11.window;
        XSelectInput(display, xid,
                     FocusChangeMask | EnterWindowMask | LeaveWindowMask | ExposureMask | ButtonPressMask |
                         ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask | PropertyChangeMask |
                         StructureNotifyMask | KeymapStateMask);
        XSync(display, False);
        // A focus given before SDL listened would never be announced to it:
        // the keyboard and the input method would not follow the window.
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == xid) {
            XEvent e{};
            e.xfocus.type = FocusIn;
            e.xfocus.display = display;
            e.xfocus.window = xid;
            e.xfocus.mode = NotifyNormal;
            e.xfocus.detail = NotifyNonlinear;
            XSendEvent(display, xid, False, FocusChangeMask, &e);
            XFlush(display);
        }
    }
    return window;
}

}  // namespace host_sdl
#endif
