/*
 * Fetches the running program's path from the host, leaving empty text on failure.
 */
#include "vrax/support/program.h"

#include "host/host.h"

Err APP_GetModulePath(char* buffer, int16_t size) {
    if (!buffer || size <= 0) return errc::badParams;
    if (!HOST_GetModulePath(buffer, size_t(size))) {
        buffer[0] = 0;
        return errc::badParams;
    }
    return 0;
}
