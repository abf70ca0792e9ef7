// Picture files written by the host.
#pragma once
#include <cstdint>
#include <vector>

// Writes pixels 0x00RRGGBB (top row first, stride in pixels) as an RGB PNG file.
bool HOST_WritePng(const char* path, const uint32_t* pixels, int width, int height, int stride);
// The same PNG image into memory; false when it cannot be encoded.
bool HOST_EncodePng(const uint32_t* pixels, int width, int height, int stride, std::vector<uint8_t>* out);
