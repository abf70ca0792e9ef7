// Starting SDL's video: connecting to the window system costs about as much
// as everything else before the first frame (Xlib reads the input method's
// compose table), so it runs on a thread while the program loads and lays
// out its first form; the first call that needs the window system waits for it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/host_instance.h"
#include "host/posix/posix_host.h"
#include "host/sdl/sdl_host.h"

namespace {
enum class VideoState { Off, Starting, Ready, Failed };
struct Video {
    VideoState state = VideoState::Off;
    std::thread starter;
    bool ok = false;        // written by the starter, read after joining it
    std::string reason;     // why it failed
};
Video g_video;

bool HasText(const char* var) {
    const char* v = std::getenv(var);
    return v && *v;
}
}  // namespace

namespace host_sdl {

bool VideoBegin(std::string* reason) {
    if (g_video.state == VideoState::Starting || g_video.state == VideoState::Ready) return true;
    g_video = Video{};
    // A driver the user chose is taken as it is. Otherwise only a real window
    // system will do: SDL would fall back to an off-screen driver and the
    // program would run where nobody can see it.
    if (!HasText("SDL_VIDEODRIVER")) {
        if (!HasText("DISPLAY") && !HasText("WAYLAND_DISPLAY")) {
            g_video.state = VideoState::Failed;
            g_video.reason = "no display to show it on (DISPLAY is not set)";
            if (reason) *reason = g_video.reason;
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    }
    // The window surface must be a plain one: SDL would otherwise probe the
    // GPU stack for an accelerated stand-in.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    // A diet log has no business keeping the screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    g_video.state = VideoState::Starting;
    g_video.starter = std::thread([] {
        host_posix::QuietStderr quiet;
        g_video.ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (g_video.ok) return;
        // SDL only says that no driver is available; the X display named is
        // what the user can check.
        if (!HasText("SDL_VIDEODRIVER") && HasText("DISPLAY") && !HasText("WAYLAND_DISPLAY"))
            g_video.reason = std::string("cannot connect to the X display \"") + std::getenv("DISPLAY") + "\"";
        else
            g_video.reason = SDL_GetError();
    });
    return true;
}

bool VideoReady() {
    if (g_video.state == VideoState::Starting) {
        g_video.starter.join();
        g_video.state = g_video.ok ? VideoState::Ready : VideoState::Failed;
        if (g_video.ok) {
            SDL_StartTextInput();
        } else {
            if (g_video.reason.empty()) g_video.reason = "the window system did not answer";
            std::fprintf(stderr, "brisquel: cannot open a window: %s\n", g_video.reason.c_str());
            HOST_InstanceAbandon();
            std::_Exit(1);
        }
    }
    return g_video.state == VideoState::Ready;
}

bool VideoStarting() { return g_video.state == VideoState::Starting; }

void VideoEnd() {
    const bool started = VideoReady();
    g_video = Video{};
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace host_sdl
