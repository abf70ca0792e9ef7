#include "vrax/graphics/instance.h"

#include "host/host.h"

namespace {
constexpr char kLockName[] = "Brisquel.lock";

// STAND-IN until the file layer lands: the host path of the program folder
// (designator "!" on volume 0). Replace with FIO_BuildPath.
bool ProgramFolder(char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return false;
}
}  // namespace

InstanceCheck GFX_InstanceCheck() {
    char folder[260];
    if (!ProgramFolder(folder, sizeof folder)) return InstanceCheck::First;
    return HOST_InstanceAcquire(folder, kLockName) == HostInstance::Other ? InstanceCheck::Other
                                                                           : InstanceCheck::First;
}

void GFX_InstanceRelease() { HOST_InstanceRelease(); }
