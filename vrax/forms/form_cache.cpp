// The form cache file: 22-byte little-endian records of the layout found for
// a form on a screen size, so that later loads skip the fitting search.
#include <algorithm>
#include <vector>

#include "vrax/files/fileio.h"
#include "vrax/forms/form_module.h"
#include "vrax/forms/layout.h"
#include "vrax/support/strings.h"

namespace {

constexpr int32_t kMaxCacheBytes = 1 << 20;  // no real cache comes near this

// The whole cache file from the program folder; false when there is none.
bool ReadWhole(const char* name, std::vector<uint8_t>* out) {
    FileRec* f = nullptr;
    if (FIO_Open(&f, 0, "!", name, FIO_ModeRead) != 0) return false;
    int32_t size = FIO_Size(f);
    if (size > 0) {
        out->resize(size_t(std::min(size, kMaxCacheBytes)));
        int32_t n = FIO_Read(f, out->data(), int32_t(out->size()));
        out->resize(size_t(std::max(n, 0)));
    }
    FIO_Close(&f);
    return true;
}

// A failed save keeps the previous cache whole.
void WriteWhole(const char* name, const std::vector<uint8_t>& bytes) {
    FIO_ReplaceFile(0, "!", name, bytes.data(), int32_t(bytes.size()));
}

}  // namespace


namespace {

constexpr size_t kRecord = 22;

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
int16_t Le16(const uint8_t* p) { return int16_t(p[0] | (p[1] << 8)); }
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, int16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(uint16_t(v) >> 8);
}

}  // namespace

void GUI_FormCacheName(char* name, int16_t size) {
    STR_Printf(name, int16_t(size - 1), "Cached_Forms_Data_%t_%hd.dat", TAG("Brsq"), GUI_TextSize());
}

Err GUI_FormCacheFind(uint32_t ref, Tag type, uint32_t checksum, int16_t screenW, int16_t screenH,
                      int16_t* spacing, int16_t* width, int16_t* height) {
    char name[64];
    GUI_FormCacheName(name, sizeof name);
    std::vector<uint8_t> file;
    if (!ReadWhole(name, &file)) return GUI_CacheMiss;
    // A truncated last record is ignored: only whole records count.
    for (size_t at = 0; at + kRecord <= file.size(); at += kRecord) {
        const uint8_t* r = &file[at];
        if (Le32(r) != ref || Le32(r + 4) != checksum || Le32(r + 8) != type || Le16(r + 12) != screenW ||
            Le16(r + 14) != screenH)
            continue;
        const int16_t h = Le16(r + 18), w = Le16(r + 20);
        if (w < 11 || h < 11) continue;
        const int16_t p = Le16(r + 16);
        if (p < 0 || p > 200) continue;  // a damaged record is a miss
        if (spacing) *spacing = p;
        if (width) *width = w;
        if (height) *height = h;
        return 0;
    }
    return GUI_CacheMiss;
}

Err GUI_FormCacheStore(uint32_t ref, Tag type, uint32_t checksum, int16_t screenW, int16_t screenH,
                       int16_t spacing, int16_t width, int16_t height) {
    char name[64];
    GUI_FormCacheName(name, sizeof name);
    std::vector<uint8_t> file;
    ReadWhole(name, &file);
    file.resize(file.size() / kRecord * kRecord);
    uint8_t* rec = nullptr;
    for (size_t at = 0; at < file.size(); at += kRecord) {
        uint8_t* r = &file[at];
        if (Le32(r) == ref && Le32(r + 8) == type && Le16(r + 12) == screenW && Le16(r + 14) == screenH) {
            rec = r;
            break;
        }
    }
    if (!rec) {
        file.resize(file.size() + kRecord);
        rec = &file[file.size() - kRecord];
        Put32(rec, ref);
        Put32(rec + 8, type);
        Put16(rec + 12, screenW);
        Put16(rec + 14, screenH);
    }
    Put32(rec + 4, checksum);
    Put16(rec + 16, spacing);
    Put16(rec + 18, height);
    Put16(rec + 20, width);
    WriteWhole(name, file);
    return 0;
}
