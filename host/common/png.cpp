/*
 * Encodes 32-bit pixels as PNG, into a byte vector or a file. Both public functions check their
 * arguments, then pass WriteRgb a small lambda that ties libpng to their destination, so the
 * encoding itself exists once. The stride is counted in pixels, not bytes, and may exceed the
 * width.
 */
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "host/host_image.h"

namespace {
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Passed explicitly because libpng, given a null flush function, falls back to one that treats the
// io pointer as a FILE, and here it is a vector.
void NoFlush(png_structp) {}

// Writes the image as 8-bit RGB through the output that `setOutput` gives
// libpng; false (with libpng's state freed) when libpng fails.
template <class SetOutput>
bool WriteRgb(const uint32_t* pixels, int width, int height, int stride, SetOutput setOutput) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_byte> row(size_t(width) * 3);
    // libpng reports errors by longjmp; the row outlives it, and nothing with
    // a destructor is created below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    setOutput(png);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x) {
            // The casts keep the low eight bits: 0x00112233 is stored as 0x11, 0x22, 0x33, and the
            // top byte is ignored.
            row[size_t(x) * 3] = png_byte(src[x] >> 16);
            row[size_t(x) * 3 + 1] = png_byte(src[x] >> 8);
            row[size_t(x) * 3 + 2] = png_byte(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool HOST_EncodePng(const uint32_t* pixels, int width, int height, int stride, std::vector<uint8_t>* out) {
    if (!out || !pixels || width <= 0 || height <= 0 || stride < width) return false;
    out->clear();
    if (WriteRgb(pixels, width, height, stride, [out](png_structp png) { png_set_write_fn(png, out, AppendBytes, NoFlush); }))
        return true;
    // Drops the bytes appended before the failure, so a failed encode leaves an empty vector.
    out->clear();
    return false;
}

bool HOST_WritePng(const char* path, const uint32_t* pixels, int width, int height, int stride) {
    if (!path || !pixels || width <= 0 || height <= 0 || stride < width) return false;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "wb"));
    if (!file) return false;
    FILE* f = file.get();
    if (!WriteRgb(pixels, width, height, stride, [f](png_structp png) { png_init_io(png, f); })) return false;
    // Forces out what stdio still buffers so that a late write error is returned; the closer
    // ignores the result of fclose.
    return std::fflush(f) == 0;
}
