// Notification registry: framework modules hear of system-wide happenings.
#pragma once
#include "vrax/support/types.h"

using AppNotifyFn = void (*)(Tag code, uint32_t param1, uint32_t userData, uint32_t param2);

void APP_NotifyRegister(Tag code, AppNotifyFn callback, uint32_t userData);
// Drops every entry with this pair, duplicates included; the order of the rest may change.
void APP_NotifyUnregister(Tag code, AppNotifyFn callback);
// Returns errc::notHandled when no callback is registered for the code.
Err APP_NotifyBroadcast(Tag code, uint32_t param1, uint32_t param2);
void APP_NotifyFree();
int APP_NotifyCount();
