// Whether the user has already pressed a key or the pen again: long work
// started by one key asks this to give way to the next one.
#include <vector>

#include "host/host.h"
#include "vrax/input/input.h"

bool INP_InputWaiting(bool take) {
    std::vector<HostEvent> keep;
    bool found = false;
    HostEvent ev;
    while (HOST_PollEvent(&ev)) {
        const bool input = ev.kind == HostEventKind::KeyDown || ev.kind == HostEventKind::Char ||
                           ev.kind == HostEventKind::MouseDown;
        const bool follow = ev.kind == HostEventKind::KeyUp || ev.kind == HostEventKind::MouseUp ||
                            ev.kind == HostEventKind::MouseMove;
        if (input) found = true;
        if (take && (input || follow)) continue;
        keep.push_back(ev);
    }
    // Events taken to look at go back in their order.
    for (const HostEvent& e : keep) HOST_PostEvent(e);
    if (INP_QueueCount() > 0) {
        found = true;
        while (take && INP_QueueCount() > 0) INP_GetKey(nullptr, nullptr, nullptr, 0, INP_NoMap);
    }
    return found;
}
