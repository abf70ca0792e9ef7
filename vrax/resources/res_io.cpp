#include "vrax/resources/res_io.h"

#include "host/host.h"

// ---------------------------------------------------------------------------
// STAND-IN (resources): the file layer (FIO_Open and friends), STR_Printf,
// DBG_Print and the system message box are not available yet. These private
// stand-ins keep the archive working until they land and are then replaced by
// calls to the real modules.
#include <cstdio>
#include <cstring>

namespace {

// Minimal formatter for the few formats used here: %t, %s, %ld, %08lx, %hd.
int16_t FormatV(char* dest, int16_t maxLen, const char* fmt, va_list ap) {
    char out[512];
    int n = 0;
    auto put = [&](char c) { if (n < int(sizeof out) - 1) out[n++] = c; };
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') { put(*p); continue; }
        ++p;
        bool zero = false;
        int width = 0;
        if (*p == '0') { zero = true; ++p; }
        while (*p >= '1' && *p <= '9') width = width * 10 + (*p++ - '0');
        if (*p == 'l' || *p == 'h') ++p;
        char num[24];
        switch (*p) {
        case 't': {
            uint32_t t = va_arg(ap, uint32_t);
            if (t < 4096) { std::snprintf(num, sizeof num, "$%03X", t); for (char* q = num; *q; ++q) put(*q); }
            else for (int s = 24; s >= 0; s -= 8) { char c = char((t >> s) & 0xFF); put(c ? c : ' '); }
            break;
        }
        case 's': { const char* s = va_arg(ap, const char*); if (s) while (*s) put(*s++); break; }
        case 'x': std::snprintf(num, sizeof num, zero ? "%0*X" : "%*X", width, va_arg(ap, uint32_t)); for (char* q = num; *q; ++q) put(*q); break;
        case 'd': std::snprintf(num, sizeof num, zero ? "%0*d" : "%*d", width, va_arg(ap, int32_t)); for (char* q = num; *q; ++q) put(*q); break;
        case '%': put('%'); break;
        default: put('%'); if (*p) put(*p); else --p; break;
        }
    }
    out[n] = 0;
    if (dest) {
        int k = n < maxLen ? n : maxLen;
        std::memcpy(dest, out, size_t(k));
        dest[k] = 0;
        return int16_t(k);
    }
    return int16_t(n);
}

}  // namespace

ResFile::~ResFile() {
    if (f_) std::fclose(static_cast<FILE*>(f_));
}

bool ResFile::open(const char* path) {
    f_ = std::fopen(path, "rb");
    return f_ != nullptr;
}

bool ResFile::openLoose(const char* name) { return open(name); }

int64_t ResFile::size() {
    auto* f = static_cast<FILE*>(f_);
    if (!f || std::fseek(f, 0, SEEK_END) != 0) return -1;
    return std::ftell(f);
}

bool ResFile::readAt(int64_t offset, void* buffer, uint32_t count) {
    auto* f = static_cast<FILE*>(f_);
    if (!f || std::fseek(f, long(offset), SEEK_SET) != 0) return false;
    return std::fread(buffer, 1, count, f) == count;
}

int16_t ResPrintf(char* dest, int16_t maxLen, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int16_t n = FormatV(dest, maxLen, format, ap);
    va_end(ap);
    return n;
}

void ResDebug(const char*, ...) {}

void ResShowStartError() {}
// END OF STAND-IN
// ---------------------------------------------------------------------------

bool ResModulePath(char* buffer, int size) { return HOST_GetModulePath(buffer, size_t(size)); }

bool ResCopyPath(char* dest, int size, const char* src) {
    int i = 0;
    for (; src[i]; ++i) {
        if (i >= size - 1) return false;
        dest[i] = src[i];
    }
    dest[i] = 0;
    return true;
}

int16_t ResCopyN(char* dest, const char* src, int16_t size) {
    if (size < 2) {
        if (dest && size > 0) dest[0] = 0;
        return 0;
    }
    int16_t i = 0;
    for (; i < size - 1 && src[i]; ++i)
        if (dest) dest[i] = src[i];
    if (dest) dest[i] = 0;
    return i;
}
