// Starting SDL's video: only a real window system will do, and the notes its
// libraries print outside a user session stay off the terminal.
#include <cstdlib>
#include <string>

#include "host/posix/posix_host.h"
#include "host/sdl/sdl_host.h"

namespace {
bool HasText(const char* var) {
    const char* v = std::getenv(var);
    return v && *v;
}
}  // namespace

namespace host_sdl {

bool VideoStart(std::string* reason) {
    std::string why;
    // A driver the user chose is taken as it is. Otherwise SDL would fall back
    // to an off-screen driver, and the program would run where nobody can see it.
    const bool chosen = HasText("SDL_VIDEODRIVER");
    if (!chosen) {
        if (!HasText("DISPLAY") && !HasText("WAYLAND_DISPLAY")) why = "no display to show it on (DISPLAY is not set)";
        else SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    }
    if (why.empty()) {
        // The window surface must be a plain one: SDL would otherwise probe
        // the GPU stack for an accelerated stand-in.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
        // A diet log has no business keeping the screen awake.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        host_posix::QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        // SDL only says that no driver is available; the X display named is
        // what the user can check.
        if (!chosen && HasText("DISPLAY") && !HasText("WAYLAND_DISPLAY"))
            why = std::string("cannot connect to the X display \"") + std::getenv("DISPLAY") + "\"";
        else
            why = SDL_GetError();
    }
    if (reason) *reason = why;
    return false;
}

bool VideoOnX11() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return HasText("DISPLAY") && (!driver || !*driver || std::string(driver) == "x11");
}

}  // namespace host_sdl
