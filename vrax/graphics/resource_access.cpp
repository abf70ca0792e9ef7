/*
 * Pairs RES_Get with RES_Release over an object's lifetime, with a null data pointer meaning
 * failure, and empties the caller's buffer before each string read.
 */
#include "vrax/graphics/resource_access.h"

#include "vrax/resources/resources.h"

namespace gfx {

HeldResource::HeldResource(Tag type, uint32_t idOrTag) {
    data_ = static_cast<const uint8_t*>(RES_Get(&handle_, type, idOrTag));
    size_ = data_ ? RES_Size(handle_) : 0;
    if (!data_) handle_ = nullptr;
}

HeldResource::~HeldResource() { RES_Release(&handle_); }

int ResourceString(uint32_t idOrTag, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    return RES_GetString(out, int16_t(size), idOrTag);
}

}  // namespace gfx
