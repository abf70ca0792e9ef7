// In-memory window for tests: the same back buffer and event queue as the SDL
// window, with input posted by the test (HOST_PostEvent).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/common/backbuffer.h"
#include "host/common/scale_hint.h"
#include "host/common/events.h"
#include "host/headless/headless.h"
#include "host/host_display.h"
#include "host/host_instance.h"
#include "host/host_system.h"

namespace {
struct Headless {
    bool open = false;
    bool shown = false;
    int x = -1, y = -1;
    int minW = 0, minH = 0;  // smallest client size
    std::string title;
    int iconW = 0, iconH = 0;
    std::vector<uint32_t> icon;
    int raises = 0;
    std::vector<std::string> messages;
    std::vector<std::string> sounds;
    int usableW = 0, usableH = 0;  // HOST_DisplayUsableSize; 0: unknown
    std::string failOpen;   // the reason the next open fails with
    std::string openError;  // why the last open failed
};
Headless g_display;

// A size the window may take: at least the minimum, as a window manager keeps it.
int AtLeast(int v, int min) { return std::max(v, min); }

// Runs at the start of each poll, so a request from a later copy and a freshly drawn frame take
// effect before an event is delivered.
void Pump() {
    if (HOST_InstancePoll()) HOST_DisplayRaise();
    if (host_backbuffer::Get().dirty) HOST_DisplayPresent();
}
}  // namespace

bool HOST_DisplayOpen(const char* title, int width, int height) {
    if (g_display.open) return false;
    g_display.openError = g_display.failOpen;
    if (!g_display.failOpen.empty()) return false;
    g_display.open = true;
    g_display.shown = false;
    g_display.x = g_display.y = -1;
    g_display.minW = g_display.minH = 0;
    g_display.title = title ? title : "";
    host_backbuffer::Clear();
    host_backbuffer::Reset(width, height);  // a black buffer is not a frame
    return true;
}

void HOST_DisplayClose() {
    if (!g_display.open) return;
    g_display.open = false;
    g_display.shown = false;
    host_backbuffer::Clear();
    host_events::Reset();
}

bool HOST_DisplayIsOpen() { return g_display.open; }

const char* HOST_DisplayOpenError() { return g_display.openError.c_str(); }

void HOST_HeadlessSetUsableSize(int width, int height) {
    g_display.usableW = std::max(width, 0);
    g_display.usableH = std::max(height, 0);
}

bool HOST_DisplayUsableSize(int* width, int* height) {
    if (g_display.usableW <= 0 || g_display.usableH <= 0) return false;
    if (width) *width = g_display.usableW;
    if (height) *height = g_display.usableH;
    return true;
}

void HOST_HeadlessFailDisplayOpen(const char* reason) { g_display.failOpen = reason ? reason : ""; }

void HOST_DisplaySetTitle(const char* title) { g_display.title = title ? title : ""; }

void HOST_DisplaySetIcon(const uint32_t* argb, int width, int height) {
    if (!argb || width <= 0 || height <= 0) return;
    g_display.iconW = width;
    g_display.iconH = height;
    g_display.icon.assign(argb, argb + size_t(width) * size_t(height));
}

void HOST_DisplayResize(int width, int height) {
    if (!g_display.open) return;
    host_backbuffer::ResizeAndAnnounce(AtLeast(width, g_display.minW), AtLeast(height, g_display.minH));
}

void HOST_DisplayPlace(int x, int y, int width, int height) {
    if (!g_display.open) return;
    g_display.x = x < 0 ? -1 : x;
    g_display.y = y < 0 ? -1 : y;
    int w = 0, h = 0;
    host_backbuffer::Size(&w, &h);
    if (width > 0 && height > 0) {
        width = AtLeast(width, g_display.minW);
        height = AtLeast(height, g_display.minH);
    }
    if (width <= 0 || height <= 0 || (width == w && height == h)) return;
    if (g_display.shown) {
        host_backbuffer::ResizeAndAnnounce(width, height);
        return;
    }
    if (!host_backbuffer::Get().dirty) {
        host_backbuffer::Reset(width, height);  // nothing drawn yet to keep
        return;
    }
    host_backbuffer::Resize(width, height);
}

bool HOST_DisplayGetPlace(int* x, int* y, int* width, int* height) {
    if (!g_display.open) return false;
    if (x) *x = g_display.x;
    if (y) *y = g_display.y;
    host_backbuffer::Size(width, height);
    return true;
}

bool HOST_DisplayIsShown() { return g_display.shown; }

void HOST_DisplayRaise() { ++g_display.raises; }

bool HOST_DisplayGetSize(int* width, int* height) {
    if (!g_display.open) return false;
    host_backbuffer::Size(width, height);
    return true;
}

uint32_t* HOST_DisplayPixels(int* width, int* height, int* stride) {
    if (!g_display.open) return nullptr;
    return host_backbuffer::Pixels(width, height, stride);
}

void HOST_DisplayInvalidate() {
    if (g_display.open) host_backbuffer::Get().dirty = true;
}

// No pixels are copied, since HOST_DisplayReadBack reads the back buffer itself. Clearing dirty
// keeps the next poll from presenting again, and shown makes HOST_DisplayPlace announce later size
// changes.
void HOST_DisplayPresent() {
    if (!g_display.open) return;
    host_backbuffer::Get().dirty = false;
    g_display.shown = true;
}

bool HOST_DisplayReadBack(uint32_t* out, int width, int height) {
    if (!g_display.open || !out) return false;
    auto& b = host_backbuffer::Get();
    // The sizes must match exactly because the whole buffer is copied; out needs room for width *
    // height pixels.
    if (width != b.width || height != b.height) return false;
    std::copy(b.pixels.begin(), b.pixels.end(), out);
    return true;
}

// 96 * 25 / 25.4 = 94.49, cut to 94.
int HOST_DisplayPixelsPer25mm() { return 94; }  // 96 dots per inch

// Only the program's own variable: the desktop's settings of the machine that
// runs the tests must not change what they draw.
int HOST_DisplayScaleHint() {
    host_scale::Sources s;
    s.brisquelScale = std::getenv("BRISQUEL_SCALE");
    return host_scale::Percent(s);
}

void HOST_DisplaySetMinimumSize(int width, int height) {
    if (!g_display.open) return;
    g_display.minW = std::max(width, 0);
    g_display.minH = std::max(height, 0);
    int w = 0, h = 0;
    host_backbuffer::Size(&w, &h);
    if (w >= g_display.minW && h >= g_display.minH) return;
    HOST_DisplayPlace(g_display.x, g_display.y, std::max(w, g_display.minW), std::max(h, g_display.minH));
}

bool HOST_PollEvent(HostEvent* event) {
    Pump();
    // Queued events go first; timers are looked at only when the queue gives nothing.
    if (host_events::Pop(event)) return true;
    return host_events::PopDueTimer(event);
}

namespace {
void (*g_idleHook)(uint32_t) = nullptr;
}

void HOST_HeadlessSetIdleHook(void (*hook)(uint32_t waitMs)) { g_idleHook = hook; }

// The headless host never sleeps: time passes only when the test moves the
// clock, so waiting delivers what is due now or reports a timeout at once.
// With an idle hook, an empty queue first asks the hook for more input (the
// scenario driver feeds its script this way).
bool HOST_WaitEvent(HostEvent* event, uint32_t waitMs) {
    if (HOST_PollEvent(event)) return true;
    if (!g_idleHook) return false;
    // The hook runs once per wait. If it posts nothing and makes no timer due, the second poll
    // fails and the caller sees a timeout.
    g_idleHook(waitMs);
    return HOST_PollEvent(event);
}

void HOST_MessageBox(const char* caption, const char* text) {
    g_display.messages.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
}

int HOST_HeadlessRaiseCount() { return g_display.raises; }
std::string HOST_HeadlessTitle() { return g_display.title; }
bool HOST_HeadlessIconSize(int* width, int* height) {
    // HOST_DisplaySetIcon rejects sizes below 1, so a zero width means no icon has been set; the
    // outputs are then left untouched.
    if (!g_display.iconW) return false;
    *width = g_display.iconW;
    *height = g_display.iconH;
    return true;
}
// The icon and both logs are returned by reference, so a caller that needs log entries after
// HOST_HeadlessClearLogs must copy them first.
const std::vector<uint32_t>& HOST_HeadlessIcon() { return g_display.icon; }
const std::vector<std::string>& HOST_HeadlessMessages() { return g_display.messages; }
const std::vector<std::string>& HOST_HeadlessSounds() { return g_display.sounds; }
void HOST_HeadlessClearLogs() {
    g_display.messages.clear();
    g_display.sounds.clear();
}
void HeadlessLogSound(const std::string& s) { g_display.sounds.push_back(s); }
