/*
 * Measures elapsed ticks from a count kept in registered module globals, first set by TICK_Start.
 */
#include "vrax/support/tick.h"

#include "host/host.h"
#include "vrax/support/modules.h"

Err TICK_Start() {
    TickGlobals* g = nullptr;
    if (MOD_Register(&g, modid::tick) != 0) return errc::tickRegister;
    g->last = HOST_TickCount();
    return 0;
}

Err TICK_Stop() {
    MOD_Unregister(modid::tick);
    return 0;
}

uint32_t TICK_SinceLast() {
    auto* g = MOD_Get<TickGlobals>(modid::tick);
    if (!g) return 0;
    uint32_t now = HOST_TickCount();
    // Unsigned subtraction survives a counter wrap: 5 - 0xFFFFFFFB is 10.
    uint32_t d = now - g->last;
    g->last = now;
    return d;
}
