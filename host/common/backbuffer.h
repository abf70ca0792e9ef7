// The window's back buffer, shared by the SDL and headless displays (host-private).
#pragma once
#include <cstdint>
#include <vector>

namespace host_backbuffer {
struct Buffer {
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first, stride = width
    int width = 0;
    int height = 0;
    bool dirty = false;
};
Buffer& Get();
// Resizes keeping the overlapping contents; new pixels are white.
void Resize(int width, int height);
void Clear();
}  // namespace host_backbuffer
