/*
 * Hands each request to the host layer and turns its path and open results into framework error
 * codes, checking pointers first.
 */
#include "vrax/support/program.h"

#include "host/host.h"

Err APP_GetModulePath(char* buffer, int16_t size) {
    if (!buffer || size <= 0) return errc::badParams;
    if (!HOST_GetModulePath(buffer, size_t(size))) {
        // size is at least 1 here, so the terminator fits.
        buffer[0] = 0;
        return errc::badParams;
    }
    return 0;
}

Err APP_OpenDocument(const char* hostPath) {
    if (!hostPath || !*hostPath) return errc::badParams;
    switch (HOST_OpenDocument(hostPath)) {
        case HostOpen::Started: return 0;
        case HostOpen::NoOpener: return errc::notHandled;
        default: return errc::badParams;
    }
}

bool APP_DesktopIsMetric() { return HOST_DesktopIsMetric(); }
