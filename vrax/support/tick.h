// Tick counter module.
#pragma once
#include "vrax/support/types.h"

// Globals of module 0xF800, shared by the tick counter and the debug output.
struct TickGlobals {
    Tag defaultChannel = 0;  // debug channel used for channel 0
    int16_t lastRow = 0;     // row of the previous debug line
    uint32_t debugLevel = 0; // lowercase debug channels deliver while the upper 16 bits are set
    uint32_t last = 0;       // tick count at the previous TICK_SinceLast
};

Err TICK_Start();
Err TICK_Stop();
// Milliseconds since the previous call (0 when the module is not started).
uint32_t TICK_SinceLast();
