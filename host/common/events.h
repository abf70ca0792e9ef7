// Event queue and timers shared by the SDL and headless displays (host-private).
#pragma once
#include <cstdint>

#include "host/host_display.h"

namespace host_events {
// Takes the oldest queued event; false when the queue is empty.
bool Pop(HostEvent* event);
// Delivers the next due timer, if any.
bool PopDueTimer(HostEvent* event);
// Milliseconds until the next timer is due (UINT32_MAX when none is set).
uint32_t NextTimerDelay();
// Drops queued events and timers (when the window closes).
void Reset();
// Key state kept from the key events that pass through the queue.
void NoteKey(uint16_t vk, bool down);
bool KeyDown(uint16_t vk);
}  // namespace host_events
