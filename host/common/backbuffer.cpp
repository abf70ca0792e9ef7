#include "host/common/backbuffer.h"

#include <algorithm>
#include <cstddef>

namespace host_backbuffer {
namespace {
Buffer g_buffer;
}

Buffer& Get() { return g_buffer; }

void Resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    Buffer& b = g_buffer;
    std::vector<uint32_t> px(size_t(width) * size_t(height), 0xFFFFFFu);
    int cw = std::min(width, b.width), ch = std::min(height, b.height);
    for (int y = 0; y < ch; ++y)
        std::copy_n(b.pixels.begin() + std::ptrdiff_t(y) * b.width, cw, px.begin() + std::ptrdiff_t(y) * width);
    b.pixels = std::move(px);
    b.width = width;
    b.height = height;
    b.dirty = true;
}

void Clear() {
    g_buffer = Buffer{};
}
}  // namespace host_backbuffer
