// A pixel of the headless display, as the user would see it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/host.h"

namespace testscreen {

// The colour (0xRRGGBB) at a window point; 0xFFFFFFFF outside the window.
inline uint32_t Pixel(int x, int y) {
    int w = 0, h = 0, stride = 0;
    const uint32_t* px = HOST_DisplayPixels(&w, &h, &stride);
    if (!px || x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFFu;
    return px[size_t(y) * size_t(stride) + size_t(x)] & 0xFFFFFF;
}

}  // namespace testscreen
