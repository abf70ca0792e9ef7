#include "vrax/resources/res_io.h"

#include "host/host.h"

// ---------------------------------------------------------------------------
// STAND-IN (resources): the file layer (FIO_Open and friends), DBG_Print and
// the system message box are not available yet. These private stand-ins keep
// the archive working until they land and are then replaced by calls to the
// real modules.
#include <cstdio>
#include <cstring>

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

void ResDebug(const char*) {}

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

