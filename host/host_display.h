// The program's one window: a 32-bit back buffer that the framework draws into,
// shown by the host, and the queue of input and window events.
#pragma once
#include <cstddef>
#include <cstdint>

// Events delivered by HOST_PollEvent / HOST_WaitEvent. Key numbers are Windows
// virtual-key numbers (0x41 'A', 0x0D Return, 0x25 Left ...).
enum class HostEventKind : uint8_t {
    None,
    KeyDown,     // key: virtual key; repeat set for auto-repeat
    KeyUp,       // key: virtual key
    Char,        // ch: one Windows-1252 character typed
    MouseDown,   // x, y, button; clicks 2 for the second press of a double click
    MouseUp,     // x, y, button
    MouseMove,   // x, y, buttons held in `button` (bit 0 left, bit 1 right, bit 2 middle)
    MouseWheel,  // wheel: notches, positive away from the user; x, y: the pointer
    Timer,       // timerId
    Paint,       // the window needs redrawing
    Size,        // x, y: the new client width and height (back buffer already resized)
    Close,       // the user asked to close the window
};

constexpr uint16_t HOST_ModShift = 1;
constexpr uint16_t HOST_ModCtrl = 2;
constexpr uint16_t HOST_ModAlt = 4;

struct HostEvent {
    HostEventKind kind = HostEventKind::None;
    uint16_t key = 0;
    uint8_t ch = 0;
    uint8_t button = 0;    // 1 left, 2 right, 3 middle (MouseDown/Up)
    uint8_t clicks = 1;    // presses in quick succession at one place (MouseDown)
    int16_t wheel = 0;     // notches (MouseWheel)
    uint16_t mods = 0;     // HOST_Mod* held when the event happened
    bool repeat = false;
    int32_t x = 0, y = 0;
    uint32_t timerId = 0;
};

// Window. Opening prepares the window with a client area of width x height
// and a zeroed (black) back buffer; the window itself appears with the first
// frame shown (HOST_DisplayPresent, or the next poll after a change), so the
// user never sees it empty or at another size or place.
// False when the program cannot have a window (no display to show it on, or
// the window system does not answer); HOST_DisplayOpenError then says why.
bool HOST_DisplayOpen(const char* title, int width, int height);
// Why the last HOST_DisplayOpen failed, in plain words; empty after one that
// succeeded.
const char* HOST_DisplayOpenError();
void HOST_DisplayClose();
bool HOST_DisplayIsOpen();
// Title text in Windows-1252.
void HOST_DisplaySetTitle(const char* title);
// Icon pixels 0xAARRGGBB, top row first.
void HOST_DisplaySetIcon(const uint32_t* argb, int width, int height);
// Resizes the client area (the back buffer keeps its overlapping contents;
// new parts are white). Queues Size and Paint events.
void HOST_DisplayResize(int width, int height);
// Where the window appears: x, y is its frame's top-left corner on the screen
// (negative: the window system chooses) and width x height its client size.
// Before the window is first shown this only decides how it will be made, and
// queues nothing; afterwards the window moves, and a new size is announced as
// HOST_DisplayResize does.
void HOST_DisplayPlace(int x, int y, int width, int height);
// The window's place and client size as HOST_DisplayPlace takes them; false
// when no window is open. x and y are -1 while the window system chooses.
bool HOST_DisplayGetPlace(int* x, int* y, int* width, int* height);
// Whether the window has been shown yet.
bool HOST_DisplayIsShown();
// Brings the window to the front (used when a second copy of the program starts).
void HOST_DisplayRaise();
// Client size; false when no window is open.
bool HOST_DisplayGetSize(int* width, int* height);
// The back buffer: pixels 0x00RRGGBB, top row first, stride in pixels.
// Null when no window is open. Drawing into it must be followed by
// HOST_DisplayInvalidate so that the change is shown.
uint32_t* HOST_DisplayPixels(int* width, int* height, int* stride);
void HOST_DisplayInvalidate();
// Shows the back buffer now (otherwise it is shown when events are next polled).
void HOST_DisplayPresent();
// Copies what the window shows (after presenting) into out (width x height,
// 0x00RRGGBB); false when no window is open or the sizes differ.
bool HOST_DisplayReadBack(uint32_t* out, int width, int height);
// Pixels per 25 millimetres of the screen (horizontal).
int HOST_DisplayPixelsPer25mm();
// The display scale the desktop asks for, in percent (100: one window pixel
// for each pixel of the design; 200 on a high-density display): from
// BRISQUEL_SCALE, then GDK_SCALE (times GDK_DPI_SCALE and Xft.dpi / 96 when
// GDK_DPI_SCALE is set, as GTK sizes its text), then the X resource
// Xft.dpi / 96, then the display's own dots per inch / 96; a multiple of 25
// within 100..400. The headless host asks only BRISQUEL_SCALE.
int HOST_DisplayScaleHint();
// The client size a window on the display it is (or will be) shown on can
// have at most: the display without its panels, less the window's frame
// where that is known. False when unknown.
bool HOST_DisplayUsableSize(int* width, int* height);
// The smallest client size the user may give the window (0, 0: no limit).
// A smaller size asked for later, by the user or by HOST_DisplayResize and
// HOST_DisplayPlace, becomes this one.
void HOST_DisplaySetMinimumSize(int width, int height);

// Events. HOST_PostEvent appends an event to the queue (scripted input, or
// synthetic events of the framework); Paint events already queued are merged.
void HOST_PostEvent(const HostEvent& event);
bool HOST_PollEvent(HostEvent* event);
// Waits up to timeoutMs for an event (timers included); false on timeout.
bool HOST_WaitEvent(HostEvent* event, uint32_t timeoutMs);
// Periodic timers delivered as Timer events; setting an existing id restarts it.
void HOST_SetTimer(uint32_t id, uint32_t intervalMs);
void HOST_KillTimer(uint32_t id);
// Whether a virtual key is held down now.
bool HOST_KeyIsDown(uint16_t vk);

// A modal message box with one OK button (stderr when there is no display).
void HOST_MessageBox(const char* caption, const char* text);
