// Where the running program is.
#pragma once
#include <cstdint>

#include "vrax/support/types.h"

// The full path of the running program (at most size - 1 characters and a
// NUL). 0, or errc::badParams when the buffer is missing or the path is
// unknown or does not fit (the buffer then holds an empty text).
Err APP_GetModulePath(char* buffer, int16_t size);

// Opens a file (a host path) with the desktop's program for it and does not
// wait for it: 0 once started, errc::notHandled when the desktop has no
// opener (xdg-open), errc::badParams when it could not be started.
Err APP_OpenDocument(const char* hostPath);

// Whether the user's desktop measures in metric units (its locale).
bool APP_DesktopIsMetric();
