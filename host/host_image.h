// Picture files written by the host.
#pragma once
#include <cstdint>

// Writes pixels 0x00RRGGBB (top row first, stride in pixels) as an RGB PNG file.
bool HOST_WritePng(const char* path, const uint32_t* pixels, int width, int height, int stride);
