// Tick counter module.
#pragma once
#include "vrax/support/types.h"

Err TICK_Start();
Err TICK_Stop();
// Milliseconds since the previous call (0 when the module is not started).
uint32_t TICK_SinceLast();
