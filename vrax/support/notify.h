// Notification registry: framework modules hear of system-wide happenings
// (display changes, suspend and resume, media inserted or ejected, timers).
// Entries live in registration order from the first registration until
// APP_NotifyFree (the program's entry point, after the application main).
#pragma once
#include "vrax/support/types.h"

using AppNotifyFn = void (*)(Tag code, uint32_t param1, uint32_t userData, uint32_t param2);

// Appends an entry; a registration that finds no memory is dropped.
void APP_NotifyRegister(Tag code, AppNotifyFn callback, uint32_t userData);
// Removes every entry with that code and callback; the last entry fills the slot.
void APP_NotifyUnregister(Tag code, AppNotifyFn callback);
// Calls every entry of the code in order: 0 when one was called, else 0xF100.
Err APP_NotifyBroadcast(Tag code, uint32_t param1, uint32_t param2);
void APP_NotifyFree();
int APP_NotifyCount();
