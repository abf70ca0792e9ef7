#include "vrax/resources/res_io.h"

#include "host/host.h"
#include "vrax/debug/debug.h"
#include "vrax/files/fileio.h"
#include "vrax/support/modules.h"

ResFile::~ResFile() {
    if (f_) {
        auto* f = static_cast<FileRec*>(f_);
        FIO_Close(&f);
    }
    if (host_ != HOST_NoFile) HOST_FileClose(host_);
}

bool ResFile::open(const char* path) {
    // The program file is read through the file layer; an archive opened
    // while the file layer is not started (tools, some tests) is read from
    // the host file directly.
    if (!MOD_Get<void>(modid::files)) {
        host_ = HOST_FileOpen(path, HostAccess::read, false);
        return host_ != HOST_NoFile;
    }
    char folder[FIO_PathSize + 1] = ":";
    if (STR_CopyN(folder + 1, path, FIO_PathSize) < STR_Length(path)) return false;
    FileRec* f = nullptr;
    if (FIO_Open(&f, 0, folder, "", FIO_ModeRead) != 0) return false;
    f_ = f;
    return true;
}

bool ResFile::openLoose(const char* name) {
    // The folder part of the name is resolved against the volume's current
    // folder, so the file is found relative to it.
    char folder[FIO_PathSize];
    STR_CopyN(folder, name, sizeof folder);
    char* slash = const_cast<char*>(STR_FindLastChar(folder, '/'));
    const char* file = name;
    if (slash) {
        *slash = 0;
        file = name + (slash - folder) + 1;
    } else {
        STR_Copy(folder, ".");
    }
    FileRec* f = nullptr;
    if (FIO_Open(&f, 0, folder, file, FIO_ModeRead) != 0) return false;
    f_ = f;
    return true;
}

int64_t ResFile::size() {
    if (host_ != HOST_NoFile) return HOST_FileSeek(host_, 0, 2);
    return f_ ? FIO_Size(static_cast<FileRec*>(f_)) : -1;
}

bool ResFile::readAt(int64_t offset, void* buffer, uint32_t count) {
    if (host_ != HOST_NoFile)
        return offset >= 0 && HOST_FileSeek(host_, offset, 0) == offset &&
               HOST_FileRead(host_, buffer, count) == int64_t(count);
    auto* f = static_cast<FileRec*>(f_);
    if (!f || offset < 0 || offset > 0x7FFFFFFF || count > 0x7FFFFFFF) return false;
    FIO_Seek(f, int32_t(offset), 0);
    return FIO_Tell(f) == int32_t(offset) && FIO_Read(f, buffer, int32_t(count)) == int32_t(count);
}

void ResDebug(const char* text) { DBG_Print(TAG("REPO"), 0, 0, 0, "%s", text); }

void ResShowStartError() {
    HOST_MessageBox("Error",
                    "Cannot read resource data.  Make sure the program is in main memory, not an external "
                    "storage card.");
}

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
