// Folder walks and folder queries.
#include <cstring>

#include "vrax/files/file_globals.h"

namespace {

// Entries a walk passes over: names that do not fit the caller's field, and the
// handheld's card folder.
bool Skipped(const HostDirEntry& e) {
    // A name of exactly FIO_DirNameSize characters is refused too, because the caller's field also
    // has to hold the terminating zero.
    return std::strlen(e.name) >= size_t(FIO_DirNameSize) || std::strcmp(e.name, "Storage Card") == 0;
}

// Keeps the walk one entry ahead: held is the next entry to hand out, and exhausted is set once
// the host has no more that pass the filter.
void FetchAhead(DirWalk* w) {
    while (HOST_DirNext(w->host, &w->held))
        if (!Skipped(w->held)) return;
    w->exhausted = true;
}

// A walk over the mounts never opens a host folder, so host can be null here.
void FreeWalk(DirWalk* w) {
    if (w->host) HOST_DirClose(w->host);
    void* p = w;
    MEM_Free(&p, 0);
}

}  // namespace

Err FIO_DirOpen(DirWalk** out, int16_t volume, const char* folder) {
    if (!out) return errc::badParams;
    *out = nullptr;
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    if (!folder) folder = "";
    VolumeEntry* v = FileVolume(g, volume);
    if (!v || !FileIsHostType(v->type)) return fioerr::badVolume;
    if (std::strlen(folder) >= size_t(FIO_PathSize)) return fioerr::pathTooLong;
    MemPtr<DirWalk> walk;
    if (Err e = walk.alloc(sizeof(DirWalk), true, __FILE__, __LINE__)) return e;
    DirWalk* w = walk.get();
    w->module = g;
    w->volume = volume;
    FileCopyText(w->folder, folder, sizeof w->folder);
    // On the last volume an empty or one-character folder lists the host's mounts instead: with
    // volumeCount 4, that is volume 3 with "" or ":".
    if (volume == g->volumeCount - 1 && std::strlen(folder) <= 1) {
        w->drives = true;
        w->driveCounter = 0;
        *out = walk.release();
        return 0;
    }
    if (Err e = FIO_BuildPath(volume, w->searchPath, folder, nullptr, true)) return e;
    w->host = HOST_DirOpen(w->searchPath);
    if (!w->host) return fioerr::dirStart;
    // Loading the first entry now means an empty folder makes the very first FIO_DirNext return
    // noMore.
    FetchAhead(w);
    *out = walk.release();
    return 0;
}

Err FIO_DirNext(DirWalk* w, char* name, uint32_t* size, uint32_t* time, uint32_t* attributes,
                uint32_t* extra, Tag, Tag, uint32_t) {
    if (!w) return errc::badParams;
    if (w->drives) {
        char mount[FIO_PathSize];
        for (;;) {
            // One byte of the buffer is held back for the slash that may be appended below.
            if (!HOST_GetMount(w->driveCounter, mount, sizeof mount - 1)) return fioerr::noMore;
            // Advanced before the length test, so a mount too long for the name field is passed
            // over rather than fetched again forever.
            ++w->driveCounter;
            size_t n = std::strlen(mount);
            if (n == 0 || mount[n - 1] != '/') {
                mount[n++] = '/';
                mount[n] = 0;
            }
            if (n < size_t(FIO_DirNameSize)) break;
        }
        if (name) FileCopyText(name, mount, FIO_DirNameSize);
        if (size) *size = 0;
        if (time) *time = 0;
        // Folder (1) plus read-only (2), the same bits built for host entries below.
        if (attributes) *attributes = 3;
        if (extra) *extra = 0;
        return 0;
    }
    if (w->exhausted) return fioerr::noMore;
    if (name) FileCopyText(name, w->held.name, FIO_DirNameSize);
    if (size) *size = uint32_t(w->held.size);
    if (time) *time = FileTime1904(w->held.modified);
    if (attributes) *attributes = (w->held.folder ? 1u : 0u) | (w->held.readOnly ? 2u : 0u);
    if (extra) *extra = 0;
    // Must come after the copies above, since it overwrites held.
    FetchAhead(w);
    return 0;
}

void FIO_DirClose(DirWalk** walk) {
    if (!walk || !*walk) return;
    DirWalk* w = *walk;
    *walk = nullptr;
    FreeWalk(w);
}

bool FIO_DirExists(int16_t volume, const char* folder) {
    FileGlobals* g = FileModule();
    if (!g || volume < 0 || volume >= g->volumeCount || !folder || !*folder) return false;
    size_t len = std::strlen(folder);
    if (len == 1 && std::strchr("!~:^", folder[0])) return true;
    // Matches the mount listing in FIO_DirOpen, which needs no host folder; an empty name was
    // already turned down above.
    if (volume == g->volumeCount - 1 && len <= 1) return true;
    if (!FileIsHostType(g->volumes[volume].type)) return false;
    char path[FIO_PathSize];
    if (FIO_BuildPath(volume, path, folder, nullptr, true) != 0) return false;
    return HOST_IsFolder(path);
}
