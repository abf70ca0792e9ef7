// Scripted pen and key input for tests on the headless host: events go into
// the host's queue and are read by the next modal loop. Coordinates are
// window coordinates.
#pragma once
#include <cstdint>

#include "host/host.h"

namespace testinput {

struct ScriptedInput {
    static void Post(HostEventKind kind, int x = 0, int y = 0, uint8_t button = 1, uint8_t clicks = 1) {
        HostEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.button = button;
        e.clicks = clicks;
        HOST_PostEvent(e);
    }
    static void Tap(int x, int y) {
        Post(HostEventKind::MouseDown, x, y);
        Post(HostEventKind::MouseUp, x, y);
    }
    // A double click: a tap, then the second press as the window reports it.
    static void DoubleTap(int x, int y) {
        Tap(x, y);
        Post(HostEventKind::MouseDown, x, y, 1, 2);
        Post(HostEventKind::MouseUp, x, y, 1, 2);
    }
    // A key pressed and released (a Windows virtual-key number).
    static void Key(uint16_t vk, uint16_t mods = 0) {
        HostEvent e;
        e.kind = HostEventKind::KeyDown;
        e.key = vk;
        e.mods = mods;
        HOST_PostEvent(e);
        e.kind = HostEventKind::KeyUp;
        HOST_PostEvent(e);
    }
    // Characters as typed text.
    static void Type(const char* s, uint16_t mods = 0) {
        for (; *s; ++s) {
            HostEvent e;
            e.kind = HostEventKind::Char;
            e.ch = uint8_t(*s);
            e.mods = mods;
            HOST_PostEvent(e);
        }
    }
    static void Close() { Post(HostEventKind::Close); }
    // Drops whatever is still queued.
    static void Drain() {
        HostEvent ev;
        while (HOST_PollEvent(&ev)) {
        }
    }
};

}  // namespace testinput
