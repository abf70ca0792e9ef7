// BMP reading (uncompressed, RLE8 and bit fields) and the backdrop writer.
#include "vrax/graphics/picture.h"

#include <algorithm>
#include <cstring>

#include "vrax/files/fileio.h"
#include "vrax/graphics/gfx_internal.h"
#include "vrax/support/memory.h"
#include "vrax/support/strings.h"

namespace {

// The limit also keeps the row arithmetic within int32_t: 16384 pixels of 32 bits are 524288 bits,
// or 65536 bytes.
constexpr int32_t kMaxSide = 16384;  // larger pictures are refused
// A row callback returns this to end IMG_BmpDecode early.
constexpr Tag kStop = TAG("STOP");

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// A short read counts as failure, though part of buf may already be overwritten.
bool ReadAt(FileRec* f, int32_t offset, void* buf, int32_t n) {
    if (FIO_Seek(f, offset, 0) < 0) return false;
    return FIO_Read(f, buf, n) == n;
}

// Bytes of the pixel data, buffered.
class ByteReader {
public:
    // Reading starts at the file's current position and runs up to 4096 bytes ahead of what was
    // handed out, so nothing else may seek or read the same file while a reader is in use.
    explicit ByteReader(FileRec* f) : f_(f) {}
    // -1 at the end of the data.
    int Next() {
        if (pos_ == len_) {
            if (eof_) return -1;
            len_ = FIO_Read(f_, buf_, sizeof buf_);
            pos_ = 0;
            // A read error is treated like the end of the data, and eof_ makes that final.
            if (len_ <= 0) {
                len_ = 0;
                eof_ = true;
                return -1;
            }
        }
        return buf_[pos_++];
    }
    // Reads up to n bytes; returns how many.
    int32_t Read(uint8_t* out, int32_t n) {
        int32_t got = 0;
        while (got < n) {
            int b = Next();
            if (b < 0) break;
            out[got++] = uint8_t(b);
        }
        return got;
    }
private:
    FileRec* f_;
    uint8_t buf_[4096];
    int32_t pos_ = 0, len_ = 0;
    bool eof_ = false;
};

// Scales a masked field to 0..255 without shifting, as value and mask carry the same shift: 0x4000
// under mask 0x7C00 gives 16384 * 255 / 31744 = 131. The product needs 64 bits when the mask lies
// in the top byte.
uint32_t Component(uint32_t pixel, uint32_t mask) {
    if (!mask) return 0;
    return uint32_t(uint64_t(pixel & mask) * 255 / mask);
}

}  // namespace

// On success the image owns the open file, which decoding reads later, and the caller must end it
// with IMG_BmpClose. On failure *out stays null and the file is closed.
Err IMG_BmpOpen(BmpImage** out, int16_t volume, const char* folder, const char* name, uint32_t) {
    if (!out) return errc::badParams;
    *out = nullptr;
    FileRec* f = nullptr;
    if (Err e = FIO_Open(&f, volume, folder, name, FIO_ModeRead)) return e;
    uint8_t sig[2] = {0, 0};
    if (FIO_Read(f, sig, 2) != 2 || sig[0] != 'B' || sig[1] != 'M') {
        FIO_Close(&f);
        return gfxerr::notBmp;
    }
    MemPtr<BmpImage> img;
    if (Err e = img.alloc(sizeof(BmpImage), true, __FILE__, __LINE__)) {
        FIO_Close(&f);
        return e;
    }
    BmpImage* m = img.get();
    m->file = f;
    m->fileSize = FIO_Size(f);
    auto fail = [&](Err e) {
        FIO_Close(&m->file);
        return e;
    };
    // The info header follows the 14-byte file header; the offsets below count from its start.
    if (!ReadAt(f, 14, m->header, 40)) return fail(gfxerr::bmpUnsupported);
    int32_t w = int32_t(Le32(m->header + 4)), h = int32_t(Le32(m->header + 8));
    m->bits = int16_t(Le16(m->header + 14));
    m->compression = Le32(m->header + 16);
    bool depthOk = m->bits == 1 || m->bits == 4 || m->bits == 8 || m->bits == 16 || m->bits == 24 || m->bits == 32;
    // Run-length data is accepted at 8 bits only, and bit fields from 16 bits up.
    bool compressionOk = m->compression == 0 || (m->compression == 1 && m->bits == 8) ||
                         (m->compression == 3 && m->bits != 1 && m->bits >= 16);
    if (!depthOk || !compressionOk) return fail(gfxerr::bmpUnsupported);
    // These two values have no positive counterpart in int32_t, so the negation below would
    // overflow.
    if (w == INT32_MIN || h == INT32_MIN) return fail(gfxerr::bmpUnsupported);
    m->width = w < 0 ? -w : w;
    m->height = h < 0 ? -h : h;
    // A negative height marks a picture stored from the top row down.
    m->bottomUp = h > 0;
    if (m->width == 0 || m->height == 0 || m->width > kMaxSide || m->height > kMaxSide)
        return fail(gfxerr::bmpUnsupported);
    uint32_t headerSize = Le32(m->header);
    // The colour table follows the info header, whose size varies: 124 gives offset 138. A size
    // outside 40..124 is taken as 40.
    int32_t after = 14 + int32_t(headerSize >= 40 && headerSize <= 124 ? headerSize : 40);
    if (m->bits > 8) {
        // The masks follow the first 40 header bytes. They are read at every depth above 8 but
        // kept only for bit fields with all three non-zero; otherwise 16-bit pixels count as 5-5-5
        // and deeper ones as 8-8-8.
        uint8_t masks[12] = {};
        bool read = ReadAt(f, 54, masks, 12);
        for (int i = 0; i < 3; ++i) m->masks[i] = read ? Le32(masks + 4 * i) : 0;
        if (m->compression != 3 || !m->masks[0] || !m->masks[1] || !m->masks[2]) {
            if (m->bits == 16) {
                m->masks[0] = 0x7C00;
                m->masks[1] = 0x03E0;
                m->masks[2] = 0x001F;
            } else {
                m->masks[0] = 0xFF0000;
                m->masks[1] = 0x00FF00;
                m->masks[2] = 0x0000FF;
            }
        }
    } else {
        uint32_t count = Le32(m->header + 32);
        // The cap keeps the read within the 1024-byte table. A count of 0 means a full table,
        // taken as 256 even for 1- and 4-bit pictures, whose pixels never index the surplus
        // entries.
        if (count == 0 || count > 256) count = 256;
        uint8_t table[1024] = {};
        FIO_Seek(f, after, 0);
        FIO_Read(f, table, int32_t(count * 4));  // a short table leaves black entries
        // The file holds blue, green, red and a spare byte; the spare byte is dropped.
        for (uint32_t i = 0; i < count; ++i)
            m->table[i] = (uint32_t(table[4 * i + 2]) << 16) | (uint32_t(table[4 * i + 1]) << 8) | table[4 * i];
    }
    *out = img.release();
    return 0;
}

Err IMG_BmpInfo(BmpImage* m, int32_t* a, int32_t* b, uint32_t, int32_t* width, int32_t* height, int16_t* bits,
                int32_t* c, int32_t* fileSize, uint32_t* colorTable) {
    if (!m) return errc::badParams;
    if (a) *a = 0;
    if (b) *b = 0;
    if (c) *c = 1;
    if (width) *width = m->width;
    if (height) *height = m->height;
    if (bits) *bits = m->bits;
    if (fileSize) *fileSize = m->fileSize;
    // Copies the whole table whatever the depth, so the caller needs room for 256 entries even for
    // a 1-bit picture. Above 8 bits colorTable is left untouched.
    if (colorTable && m->bits <= 8) std::memcpy(colorTable, m->table, sizeof m->table);
    return 0;
}

// Calls fn for the rows in stored order, in pieces of at most chunkWidth pixels. Missing or
// cut-off data is no error: the result is still 0 and fn simply sees fewer rows.
Err IMG_BmpDecode(BmpImage* m, const Rect* r, BmpRowFn fn, void* arg, uint32_t, int32_t chunkWidth) {
    if (!m || !m->file || !fn) return errc::badParams;
    if (chunkWidth <= 0) chunkWidth = m->width;
    int32_t W = m->width, H = m->height;
    int32_t rowBytes = (W * m->bits + 7) / 8;
    // Stored rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored as 16.
    int32_t stored = (rowBytes + 3) & ~3;
    // Normalised rows: 24-bit rows stay 3 bytes a pixel, 32-bit rows 4, 16-bit rows 2.
    MemPtr<uint8_t> row;
    if (Err e = row.alloc(uint32_t(stored + 8), true, __FILE__, __LINE__)) return e;
    uint8_t offset[4] = {};
    if (!ReadAt(m->file, 10, offset, 4)) return 0;
    // Clearing the top bit keeps the offset from turning negative in the cast.
    if (FIO_Seek(m->file, int32_t(Le32(offset) & 0x7FFFFFFF), 0) < 0) return 0;
    ByteReader in(m->file);
    const uint32_t* extra = m->bits <= 8 ? m->table : m->masks;

    // Delivers one stored row; false when decoding ends.
    auto deliver = [&](int32_t index) -> bool {
        // The row is converted in place, so the buffer must be refilled before the next call; a
        // second pass would swap or convert the pixels again.
        uint8_t* p = row.get();
        if (m->bits == 16) {
            for (int32_t i = 0; i < W; ++i) {
                uint32_t px = Le16(p + 2 * i);
                Color c = (Component(px, m->masks[0]) << 16) | (Component(px, m->masks[1]) << 8) |
                          Component(px, m->masks[2]);
                // Whatever the masks were, fn receives 16-bit pixels as 5-5-5 with the high byte
                // first.
                uint16_t v = gfx::Rgb555(c);
                p[2 * i] = uint8_t(v >> 8);
                p[2 * i + 1] = uint8_t(v);
            }
        } else if (m->bits == 24) {
            for (int32_t i = 0; i < W; ++i) std::swap(p[3 * i], p[3 * i + 2]);
        } else if (m->bits == 32) {
            for (int32_t i = 0; i < W; ++i) {
                uint32_t px = Le32(p + 4 * i);
                uint32_t c = (Component(px, m->masks[0]) << 16) | (Component(px, m->masks[1]) << 8) |
                             Component(px, m->masks[2]);
                // 32-bit pixels become host-order 0x00RRGGBB words, which BackdropRow reads back
                // with the same memcpy.
                std::memcpy(p + 4 * i, &c, 4);
            }
        }
        if (r && (index < r->y || index >= r->y + r->h)) return true;
        // Rows stored bottom-up are renumbered, so y counts from the top: with H = 100, stored row
        // 0 is y = 99.
        int32_t y = m->bottomUp ? H - 1 - index : index;
        int32_t x0 = r ? std::max<int32_t>(0, r->x) : 0, x1 = r ? std::min<int32_t>(W, r->x + r->w) : W;
        // With a chunkWidth of 10000, a row of 16000 pixels arrives as pieces of 10000 and 6000.
        for (int32_t x = x0; x < x1; x += chunkWidth) {
            int32_t n = std::min(chunkWidth, x1 - x);
            if (fn(p + int64_t(x) * m->bits / 8, x, y, n, 1, W, H, m->bits, extra, arg, 0) == kStop) return false;
        }
        return true;
    };

    if (m->compression != 1) {
        for (int32_t i = 0; i < H; ++i) {
            // Clearing first leaves zeros in the part of a cut-off row that the file does not
            // fill; that row is still delivered, then decoding stops.
            std::memset(row.get(), 0, size_t(stored));
            int32_t got = in.Read(row.get(), rowBytes);
            // The padding has to be consumed, or the next row would start inside it.
            for (int32_t k = rowBytes; k < stored; ++k) in.Next();
            if (got == 0) break;  // the data ends: no more rows
            if (!deliver(i) || got < rowBytes) break;
        }
        return 0;
    }
    // RLE8: runs and literals, clipped to the row; skipped pixels and rows are 0.
    int32_t index = 0, x = 0;
    std::memset(row.get(), 0, size_t(stored));
    while (index < H) {
        // Data comes in byte pairs: a non-zero count repeats the value, while a zero count makes
        // the value a code for line end, picture end, a move or a literal stretch.
        int count = in.Next();
        if (count < 0) break;
        int value = in.Next();
        if (value < 0) break;
        if (count > 0) {
            for (int k = 0; k < count && x < W; ++k) row[size_t(x++)] = uint8_t(value);
            continue;
        }
        if (value == 0 || value == 1) {  // end of line / end of picture
            // The picture-end code also delivers the row in hand, even a blank one. Resetting x
            // then stops the check after the loop from delivering another.
            if (!deliver(index++)) return 0;
            std::memset(row.get(), 0, size_t(stored));
            x = 0;
            if (value == 1) break;
        } else if (value == 2) {
            // A move to the right and onward by rows: at x = 10, a move of 5, 2 delivers the
            // current row and one blank row, and goes on at column 15.
            int dx = in.Next(), dy = in.Next();
            if (dx < 0 || dy < 0) break;
            x = std::min(W, x + dx);
            for (int k = 0; k < dy && index < H; ++k) {
                if (!deliver(index++)) return 0;
                std::memset(row.get(), 0, size_t(stored));
            }
        } else {
            for (int k = 0; k < value; ++k) {
                int b = in.Next();
                if (b < 0) break;
                if (x < W) row[size_t(x++)] = uint8_t(b);
            }
            // Literal stretches are padded to an even length: 3 bytes are followed by one filler,
            // which must be skipped to stay on the pairs.
            if (value & 1) in.Next();
        }
    }
    if (x > 0 && index < H) deliver(index);  // a last row without its end marker
    return 0;
}

// The file is closed first because its handle lives in the memory being freed. Clearing the
// caller's pointer makes a second call do nothing.
void IMG_BmpClose(BmpImage** image) {
    if (!image || !*image) return;
    FIO_Close(&(*image)->file);
    void* p = *image;
    MEM_Free(&p, 0);
    *image = nullptr;
}

namespace {
// The limit also keeps the file size and each pixel's offset within the int32_t taken by the seek
// and truncate calls.
constexpr uint32_t kMaxBackdropBytes = 64u << 20;

// Passed through the arg of IMG_BmpDecode, so that BackdropRow knows the output file and its
// layout.
struct BackdropWriter {
    FileRec* file;
    int32_t width;
    int depth;
};

// Writes one piece of a decoded row in the output depth. It seeks for each piece, so bottom-up
// pictures land in top-down order, and it returns 0 so decoding goes on.
uint32_t BackdropRow(const uint8_t* px, int32_t x, int32_t y, int32_t count, int32_t, int32_t, int32_t, int16_t bits,
                     const uint32_t* table, void* arg, int32_t) {
    auto* w = static_cast<BackdropWriter*>(arg);
    int bytes = w->depth / 8;
    if (x >= w->width) return 0;
    count = std::min(count, w->width - x);
    // Pixels start after the 32-byte header, without row padding: at width 100 and 16 bits, x =
    // 10, y = 2 gives 32 + 210 * 2 = 452.
    FIO_Seek(w->file, int32_t(32 + (int64_t(y) * w->width + x) * bytes), 0);
    uint8_t out[3 * 256];
    int n = 0;
    for (int32_t i = 0; i < count; ++i) {
        Color c = 0;
        switch (bits) {
            // The leftmost pixel sits in the highest bit; likewise the high half of the byte comes
            // first at 4 bits.
            case 1: c = table[(px[i / 8] >> (7 - i % 8)) & 1]; break;
            case 4: c = table[(px[i / 2] >> (i % 2 ? 0 : 4)) & 15]; break;
            case 8: c = table[px[i]]; break;
            case 16: c = GFX_PixelToColor(uint32_t((px[2 * i] << 8) | px[2 * i + 1]), 16, nullptr); break;
            case 24: c = (uint32_t(px[3 * i]) << 16) | (uint32_t(px[3 * i + 1]) << 8) | px[3 * i + 2]; break;
            default: std::memcpy(&c, px + 4 * i, 4); break;
        }
        c &= 0xFFFFFF;
        if (w->depth == 8) {
            out[n++] = gfx::ColorIndex(c);
        } else if (w->depth == 16) {
            // Pixels are written low byte first, unlike the header numbers, which PutBe writes
            // high byte first.
            uint16_t v = gfx::Rgb555(c);
            out[n++] = uint8_t(v);
            out[n++] = uint8_t(v >> 8);
        } else {
            out[n++] = uint8_t(c);
            out[n++] = uint8_t(c >> 8);
            out[n++] = uint8_t(c >> 16);
        }
        // Flushes when fewer than 3 bytes are free, so the next pixel fits at every depth.
        if (n > int(sizeof out) - 3) {
            FIO_Write(w->file, out, n);
            n = 0;
        }
    }
    if (n) FIO_Write(w->file, out, n);
    return 0;
}

void PutBe(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
}  // namespace

// Only a picture that cannot be opened gives an error. An unsupported depth, too many pixels or an
// output file that cannot be opened returns 0 with nothing written.
Err GFX_WriteBackdrop(int16_t srcVolume, const char* srcFolder, const char* picture, int16_t dstVolume,
                      const char* dstFolder, const char* baseName, int16_t depth) {
    BmpImage* img = nullptr;
    if (IMG_BmpOpen(&img, srcVolume, srcFolder, picture, 0) != 0) return gfxerr::failed;
    int32_t W = 0, H = 0;
    IMG_BmpInfo(img, nullptr, nullptr, 0, &W, &H, nullptr, nullptr, nullptr, nullptr);
    uint64_t pixelBytes = uint64_t(W) * uint64_t(H) * uint64_t(depth) / 8;
    if ((depth != 8 && depth != 16 && depth != 24) || pixelBytes > kMaxBackdropBytes) {
        IMG_BmpClose(&img);
        return 0;
    }
    char name[80];
    STR_Printf(name, 79, "%s_%hdx%hdx%hd.dat", baseName ? baseName : "", W, H, depth);
    FileRec* f = nullptr;
    if (FIO_Open(&f, dstVolume, dstFolder, name, FIO_ModeReadWrite) != 0) {
        IMG_BmpClose(&img);
        return 0;
    }
    uint8_t header[32] = {'B', 'D', 'R', 'P'};
    // The length counts what follows the first 8 bytes: the other 24 header bytes and the pixels.
    PutBe(header + 4, uint32_t(pixelBytes + 24));
    PutBe(header + 12, uint32_t(W));
    PutBe(header + 16, uint32_t(H));
    PutBe(header + 20, uint32_t(depth));
    FIO_Truncate(f, int32_t(32 + pixelBytes));  // a longer old file keeps nothing behind
    FIO_Seek(f, 0, 0);
    FIO_Write(f, header, 32);
    // Zeros go in before decoding, so pixels that a cut-off picture never delivers read as 0
    // rather than as old file contents.
    uint8_t zeros[4096] = {};
    for (uint64_t left = pixelBytes; left > 0;) {
        int32_t n = int32_t(std::min<uint64_t>(left, sizeof zeros));
        FIO_Write(f, zeros, n);
        left -= uint64_t(n);
    }
    BackdropWriter writer{f, W, depth};
    // 10000 is a multiple of 8, so each piece of a 1-bit row starts on a whole byte.
    IMG_BmpDecode(img, nullptr, BackdropRow, &writer, 0, 10000);
    FIO_Close(&f);
    IMG_BmpClose(&img);
    return 0;
}
