// The window made on X before SDL starts (host-private). SDL's video start
// (its extensions, the input method reading the compose table) takes longer
// than everything else before the first frame; the window is therefore made
// and shown with its first frame over a plain X connection, and SDL then takes
// it over (SDL_CreateWindowFrom) for input and drawing. This connection stays
// the window's owner: the window manager's close request, sent to the window's
// maker, arrives here and is passed on to SDL, and the window's place on the
// screen is read here (SDL does not learn it for a window it did not make).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host_x11 {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// One monitor: its place on the screen, the part of it not taken by panels,
// and its horizontal dots per inch (0 when unknown), as SDL reckons them.
struct Monitor {
    Rect bounds;
    Rect usable;
    float hdpi = 0;
};

// Connects to the X display named by DISPLAY. False, with the reason in plain
// words, when it cannot be reached; also false (with no reason) when the
// screen's pixels are not 32-bit 0x00RRGGBB, which the early window needs:
// SDL then makes the window as usual.
bool Connect(std::string* why);
bool Connected();
// The first screen's resource database text (RESOURCE_MANAGER: Xft.dpi):
// the answer to the question sent at connection time, later ones asked anew;
// without a connection (SDL makes the window) over one of its own.
std::string Resources();
// The monitors, the primary one first; never empty while connected.
const std::vector<Monitor>& Monitors();
// The monitor holding the point (the first when none does).
int MonitorAt(int x, int y);

struct WindowSpec {
    std::string title;              // UTF-8
    int x = -1, y = -1;             // frame's top-left; -1: centred on the first monitor
    int width = 0, height = 0;      // client size
    int minW = 0, minH = 0;         // smallest client size the user may give it
    const uint32_t* icon = nullptr; // 0xAARRGGBB
    int iconW = 0, iconH = 0;
};
// Makes the window (not shown) and shows it with pixels (0x00RRGGBB, stride
// in pixels, width x height) as its content from the moment it is mapped.
bool Show(const WindowSpec& spec, const uint32_t* pixels, int stride);
// The window's X id (0 when none).
uint32_t Window();
// The frame the window manager put around the window (0 without one).
void Borders(int* top, int* left, int* bottom, int* right);
// The client area's top-left corner on the screen.
bool Origin(int* x, int* y);
// Moves the window's frame to x, y.
void Move(int x, int y);
// Asks for a new client size (the window system's answer comes as SDL's
// resize event).
void Resize(int width, int height);
// The smallest client size the window manager lets the user give it.
void SetMinimumSize(int width, int height);
// Before SDL listens to the window: this connection stops listening, and
// the keys and buttons that came meanwhile are kept for HandOver. (Only one
// client may listen for button presses: SDL's asking would fail before this.)
void StopListening();
// Once SDL has taken the window over and listens: the keys and buttons kept
// by StopListening are sent to it, the first frame stops being its
// background (a resize or exposure would otherwise show it again), and the
// messages sent to the window's maker are passed on to SDL from a thread of
// this module's own.
void HandOver();
// Destroys the window and closes the connection.
void Disconnect();

}  // namespace host_x11
