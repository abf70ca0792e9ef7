// STAND-IN until the resource archive (vrax/resources) lands: no resources
// exist yet. Replace the bodies with RES_Get / RES_Size / RES_Release /
// RES_GetString.
#include "vrax/graphics/resource_access.h"

namespace gfx {
HeldResource::HeldResource(Tag, uint32_t) {}
HeldResource::~HeldResource() { handle_ = nullptr; }
int ResourceString(uint32_t, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return 0;
}
}  // namespace gfx
