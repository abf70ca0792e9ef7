/*
 * Limits the program to one running copy per program folder by building that folder's host path
 * and passing it, with a lock name, to the host layer's acquire call.
 */
#include "vrax/graphics/instance.h"

#include "host/host.h"
#include "vrax/files/fileio.h"

namespace {
constexpr char kLockName[] = "Brisquel.lock";

// The host path of the program folder (designator "!" on volume 0).
bool ProgramFolder(char* out) {
    out[0] = 0;
    return VOL_Count() > 0 && FIO_BuildPath(0, out, "!", nullptr, true) == 0 && out[0];
}
}  // namespace

InstanceCheck GFX_InstanceCheck() {
    char folder[FIO_PathSize + 1];
    if (!ProgramFolder(folder)) return InstanceCheck::First;
    // Any host result other than HostInstance::Other counts as First.
    return HOST_InstanceAcquire(folder, kLockName) == HostInstance::Other ? InstanceCheck::Other
                                                                           : InstanceCheck::First;
}

void GFX_InstanceRelease() { HOST_InstanceRelease(); }

void GFX_InstanceAbandon() { HOST_InstanceAbandon(); }
