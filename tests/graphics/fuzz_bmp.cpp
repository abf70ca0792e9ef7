// Fuzzes the BMP reader and the bitmap resource reader with one input each run:
// the bytes go to the RAM disk as a picture file and are drawn as a BMAP.
#include <cstddef>
#include <cstdint>

#include "vrax/files/fileio.h"
#include "vrax/graphics/graphics.h"
#include "vrax/graphics/picture.h"
#include "vrax/support/memory.h"

namespace {
uint32_t Sink(const uint8_t* px, int32_t, int32_t, int32_t count, int32_t, int32_t, int32_t, int16_t bits,
              const uint32_t*, void* arg, int32_t) {
    // Touch every delivered byte so that reads out of bounds are caught.
    uint32_t sum = 0;
    for (int64_t i = 0; i < (int64_t(count) * bits + 7) / 8; ++i) sum += px[i];
    *static_cast<uint32_t*>(arg) += sum;
    return 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    // The modules are started once and live for the whole run.
    static const bool started = MEM_Start() == 0 && FIO_Start() == 0 && GFX_WindowStart() == 0;
    if (!started) return 0;
    FileRec* f = nullptr;
    if (FIO_Open(&f, VOL_RamDisk, "", "fuzz.bmp", FIO_ModeWrite) == 0) {
        FIO_Write(f, data, int32_t(size));
        FIO_Close(&f);
        BmpImage* img = nullptr;
        if (IMG_BmpOpen(&img, VOL_RamDisk, "", "fuzz.bmp", 0) == 0) {
            int32_t w = 0, h = 0;
            uint32_t table[256];
            IMG_BmpInfo(img, nullptr, nullptr, 0, &w, &h, nullptr, nullptr, nullptr, table);
            uint32_t sum = 0;
            IMG_BmpDecode(img, nullptr, Sink, &sum, 0, 37);
            IMG_BmpClose(&img);
        }
    }
    Surface* s = nullptr;
    for (int16_t depth : {1, 8, 16}) {
        if (GFX_SurfaceCreate(&s, 40, 30, depth, 256, false, 0) != 0) continue;
        uint16_t bw, bh;
        uint32_t mask = 0;
        GFX_BitmapInfoData(data, uint32_t(size), &bw, &bh, &mask);
        GFX_DrawBitmapData(s, data, uint32_t(size), 3, -2, 0);
        GFX_DrawBitmapData(s, data, uint32_t(size), 20, 15, GFX_BitmapScaled | GFX_BitmapCentreX | GFX_BitmapCentreY);
        GFX_SurfaceDestroy(&s);
    }
    return 0;
}
