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
// A new black buffer of that size, not yet shown (dirty clear); what the old
// one held is dropped.
void Reset(int width, int height);
// Resizes, then queues a Size event with the new size and a Paint event.
void ResizeAndAnnounce(int width, int height);
// The buffer's size and pixels, as the displays hand them out.
void Size(int* width, int* height);
uint32_t* Pixels(int* width, int* height, int* stride);
}  // namespace host_backbuffer
