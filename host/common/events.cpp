/*
 * Holds one event queue, timer list and key table for the process. Posted events leave in order
 * through Pop, which updates the key table as it hands out a key event, so queueing a key alone
 * does not change HOST_KeyIsDown. Timers stay outside the queue: PopDueTimer makes an event for
 * the earliest one due, and NextTimerDelay tells how long a caller can wait.
 */
#include "host/common/events.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "host/host_system.h"

namespace {
struct Timer {
    uint32_t id;
    uint32_t interval;
    uint32_t due;
};
struct Queue {
    std::deque<HostEvent> events;
    std::vector<Timer> timers;
    bool keys[256] = {};
};
Queue g_queue;

// The signed difference survives the tick count wrapping: due 0xFFFFFFF0 and now 0x10 are 32 ms
// apart, so the timer is due.
bool Due(uint32_t due, uint32_t now) { return int32_t(now - due) >= 0; }
}  // namespace

void HOST_PostEvent(const HostEvent& event) {
    // One waiting Paint is enough; a second is dropped and the first keeps its place.
    if (event.kind == HostEventKind::Paint) {
        for (const HostEvent& e : g_queue.events)
            if (e.kind == HostEventKind::Paint) return;
    }
    g_queue.events.push_back(event);
}

void HOST_SetTimer(uint32_t id, uint32_t intervalMs) {
    if (intervalMs == 0) intervalMs = 1;
    uint32_t due = HOST_TickCount() + intervalMs;
    for (Timer& t : g_queue.timers) {
        if (t.id == id) {
            t.interval = intervalMs;
            t.due = due;
            return;
        }
    }
    g_queue.timers.push_back({id, intervalMs, due});
}

void HOST_KillTimer(uint32_t id) {
    std::erase_if(g_queue.timers, [id](const Timer& t) { return t.id == id; });
}

bool HOST_KeyIsDown(uint16_t vk) { return host_events::KeyDown(vk); }

namespace host_events {

bool Pop(HostEvent* event) {
    if (g_queue.events.empty()) return false;
    *event = g_queue.events.front();
    g_queue.events.pop_front();
    if (event->kind == HostEventKind::KeyDown) NoteKey(event->key, true);
    if (event->kind == HostEventKind::KeyUp) NoteKey(event->key, false);
    return true;
}

bool PopDueTimer(HostEvent* event) {
    uint32_t now = HOST_TickCount();
    Timer* best = nullptr;
    for (Timer& t : g_queue.timers)
        if (Due(t.due, now) && (!best || int32_t(t.due - best->due) < 0)) best = &t;
    if (!best) return false;
    *event = HostEvent{};
    event->kind = HostEventKind::Timer;
    event->timerId = best->id;
    // A late timer fires once, not once per missed interval.
    best->due += best->interval;
    // With interval 100 and due 1000, a call at 1030 leaves due at 1100, but one at 1250 finds
    // 1100 already past and sets 1350.
    if (Due(best->due, now)) best->due = now + best->interval;
    return true;
}

uint32_t NextTimerDelay() {
    uint32_t now = HOST_TickCount();
    uint32_t best = UINT32_MAX;
    for (const Timer& t : g_queue.timers) {
        uint32_t d = Due(t.due, now) ? 0 : t.due - now;
        best = std::min(best, d);
    }
    return best;
}

void Reset() {
    g_queue.events.clear();
    g_queue.timers.clear();
    std::fill(std::begin(g_queue.keys), std::end(g_queue.keys), false);
}

void NoteKey(uint16_t vk, bool down) {
    if (vk < 256) g_queue.keys[vk] = down;
}

bool KeyDown(uint16_t vk) { return vk < 256 && g_queue.keys[vk]; }

}  // namespace host_events
