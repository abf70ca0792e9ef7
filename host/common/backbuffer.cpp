/*
 * Keeps one pixel buffer for the process and hands it out by reference or raw pointer. Resize and
 * Reset raise each side to at least 1, while Clear leaves a buffer of 0 by 0. A pointer from
 * Pixels may go stale after any of these three, so it has to be fetched again.
 */
#include "host/common/backbuffer.h"

#include <algorithm>
#include <cstddef>

#include "host/host.h"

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
    // Rows are copied one by one because the strides differ: going from 4 to 6 wide, row 2 moves
    // from offset 8 to 12.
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

void Reset(int width, int height) {
    Buffer& b = g_buffer;
    b.width = std::max(width, 1);
    b.height = std::max(height, 1);
    b.pixels.assign(size_t(b.width) * size_t(b.height), 0u);
    b.dirty = false;
}

void ResizeAndAnnounce(int width, int height) {
    Resize(width, height);
    HostEvent e;
    e.kind = HostEventKind::Size;
    e.x = g_buffer.width;
    e.y = g_buffer.height;
    HOST_PostEvent(e);
    e = HostEvent{};
    e.kind = HostEventKind::Paint;
    HOST_PostEvent(e);
}

void Size(int* width, int* height) {
    if (width) *width = g_buffer.width;
    if (height) *height = g_buffer.height;
}

uint32_t* Pixels(int* width, int* height, int* stride) {
    Size(width, height);
    if (stride) *stride = g_buffer.width;
    return g_buffer.pixels.data();
}
}  // namespace host_backbuffer
