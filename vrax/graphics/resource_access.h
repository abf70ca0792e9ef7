// How the drawing modules reach resources (bitmaps, strings, sounds).
#pragma once
#include <cstdint>

#include "vrax/support/types.h"

namespace gfx {
// A held resource; released when it goes out of scope.
class HeldResource {
public:
    HeldResource(Tag type, uint32_t idOrTag);
    ~HeldResource();
    HeldResource(const HeldResource&) = delete;
    HeldResource& operator=(const HeldResource&) = delete;
    const uint8_t* data() const { return data_; }
    uint32_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }
private:
    void* handle_ = nullptr;
    const uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
};
// Copies the text of a string resource (at most size - 1 characters); 0 when absent.
int ResourceString(uint32_t idOrTag, char* out, int size);
}  // namespace gfx
