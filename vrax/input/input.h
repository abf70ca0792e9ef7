// Input module: the key queue, key translation for forms, and the held-key
// and pen state.
#pragma once
#include <cstdint>

#include "vrax/support/types.h"

namespace inperr {
constexpr Err notStarted = 0xFA03;
constexpr Err queueFull = 0xFA80;
constexpr Err queueEmpty = 0xFA81;
constexpr Err wrongMode = 0xFA82;
}  // namespace inperr

// Kinds of queued keys.
constexpr uint16_t INP_KindChar = 0;
constexpr uint16_t INP_KindName = 1;     // hardware key name
constexpr uint16_t INP_KindVirtual = 2;  // Windows virtual-key number

constexpr int INP_QueueSize = 20;
// Map tag that returns the last queued entry without taking anything.
constexpr Tag INP_RawTag = TAG("$RAW");
// Map tag that uses the default tables only.
constexpr Tag INP_NoMap = 0xFFFFFFFF;

// Held-key bits of INP_GetKeyState.
namespace inpkey {
constexpr uint32_t escape = 0x0001, pageUp = 0x0002, pageDown = 0x0004, f1 = 0x0008,
                   f2 = 0x0010, f3 = 0x0020, f4 = 0x0040, home = 0x0080, cancel = 0x0100,
                   f5 = 0x0200, shift = 0x0400, control = 0x0800, alt = 0x1000;
}

// Wait and condition flags of INP_GetKeyState.
namespace inpwait {
constexpr uint32_t penDown = 0x01, penUp = 0x02, anyKey = 0x04, noKey = 0x08;
constexpr uint32_t ifPenDown = 0x10, ifPenUp = 0x20, ifKey = 0x40, ifNoKey = 0x80;
constexpr uint32_t notSuspended = 0x80000000;  // dispatch without counting as suspended input
}  // namespace inpwait

// What the input module needs from the window side (the form runtime installs
// it): dispatching window messages, the pen, the window's activity, Caps Lock
// counted as a modifier, and the keyboard. Missing functions mean: nothing to
// dispatch, pen up, window active, Caps Lock not counted, no key held.
struct InpHost {
    // Dispatches pending window messages, first waiting up to waitMs for one.
    void (*dispatch)(uint32_t waitMs, bool countSuspended) = nullptr;
    // Pen state relative to the top form; returns whether it is down.
    bool (*pen)(int16_t* x, int16_t* y) = nullptr;
    bool (*windowActive)() = nullptr;
    bool (*capsCounted)() = nullptr;
    bool (*keyDown)(uint16_t vk) = nullptr;
};

Err INP_Start();
Err INP_Stop();
void INP_SetHost(const InpHost& host);

Err EVT_PostKey(uint32_t key, uint32_t ch, uint32_t keyData, uint16_t kind);
// Takes the oldest key and translates it for the map tag (mode 0 translated,
// 1 hardware key name, 2 raw). Any out pointer may be null.
Err INP_GetKey(uint32_t* key, uint32_t* ch, uint32_t* keyData, int16_t mode, Tag mapTag);
// Number of keys waiting.
int16_t INP_QueueCount();
// The oldest waiting key as it was queued (not translated, not taken); false
// when none waits.
bool INP_PeekKey(uint32_t* key, uint16_t* kind);
// True when a key press, a character or a pen press waits (in the host's
// queue or among the keys); with `take` they are consumed, else everything
// is left in its order.
bool INP_InputWaiting(bool take);
uint8_t INP_GetKeyState(uint32_t flags, int16_t* penX, int16_t* penY, uint32_t* heldKeys);
// Keys (held-key bits) that count again only after they were released.
void INP_SetMustRelease(uint16_t mask);
Err INP_SetKeyMap(const char* text);
// The current key map text ("" when there is none).
const char* INP_GetKeyMap();
Err INP_SetMode(Tag mode, uint32_t argument);

// The wheel keys: WUP1-WUP9 (away from the user, up) and WDN1-WDN9 (towards
// the user, down), the digit counting notches. INP_WheelSteps gives a key's
// notches, negative upwards, 0 for any other key; INP_WheelKey the key for
// a number of notches (kept within 1-9 each way; 0 for none).
int INP_WheelSteps(uint32_t key);
uint32_t INP_WheelKey(int steps);

// Loads the key map from the user's text and the KMAP resource text (either
// may be null); used by module start and by tests.
void INP_LoadKeyMap(const char* userText, const char* resourceText);
