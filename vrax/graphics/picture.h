// Windows BMP pictures: reading them row by row, and backdrop files made from them.
#pragma once
#include <cstdint>

#include "vrax/graphics/graphics.h"

struct FileRec;

namespace gfxerr {
constexpr Err notBmp = 0xFC81;        // the file does not begin with "BM"
constexpr Err bmpUnsupported = 0xFC82; // compression, depth or size not supported
}  // namespace gfxerr

struct BmpImage {
    uint8_t header[40];  // the file's BITMAPINFOHEADER as stored (little-endian)
    FileRec* file;
    int32_t width, height;  // absolute values
    bool bottomUp;
    int16_t bits;
    uint32_t compression;
    int32_t fileSize;
    uint32_t table[256];  // colours 0x00RRGGBB (up to 8 bits per pixel)
    uint32_t masks[3];    // red, green, blue (deeper pictures)
};

// The row callback: (pixels, x, y, count, 1, width, height, bits per pixel,
// colour table or masks, argument, 0); returning the tag STOP ends decoding.
// Rows arrive normalised: 16 bits as RGB555 high byte first, 24 bits as red,
// green, blue, 32 bits as native 0x00RRGGBB words.
using BmpRowFn = uint32_t (*)(const uint8_t* pixels, int32_t x, int32_t y, int32_t count, int32_t one,
                              int32_t width, int32_t height, int16_t bits, const uint32_t* tableOrMasks, void* arg,
                              int32_t zero);

Err IMG_BmpOpen(BmpImage** out, int16_t volume, const char* folder, const char* name, uint32_t reserved);
Err IMG_BmpInfo(BmpImage* image, int32_t* a, int32_t* b, uint32_t reserved, int32_t* width, int32_t* height,
                int16_t* bits, int32_t* c, int32_t* fileSize, uint32_t* colorTable);
Err IMG_BmpDecode(BmpImage* image, const Rect* r, BmpRowFn fn, void* arg, uint32_t reserved, int32_t chunkWidth);
void IMG_BmpClose(BmpImage** image);

Err GFX_WriteBackdrop(int16_t srcVolume, const char* srcFolder, const char* picture, int16_t dstVolume,
                      const char* dstFolder, const char* baseName, int16_t depth);
