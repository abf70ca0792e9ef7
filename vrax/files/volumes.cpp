// Volume table, path building and volume queries.
#include <cstring>

#include "vrax/files/file_globals.h"

namespace {

// VOL_Init makes this folder under volume 0's root and stores it, with a trailing "/", as what "!"
// stands for in a folder argument.
constexpr const char* kProgramFolder = "Brisquel";
// Indexed by volume number, so the order has to follow VOL_Init: the first two entries take their
// root from HOST_GetUserFolder(0) and (1), the third keeps an empty root.
constexpr const char* kVolumeNames[FIO_HostVolumes] = {"Documents", "Desktop", "Computer"};

// These characters have a meaning only as the first character of a folder, alone or before a
// separator; VOL_ResolveDir makes that second test, so "!x" is an ordinary folder name.
bool IsDesignator(char c) { return c == '!' || c == ':' || c == '~' || c == '^'; }

// Seconds between 1904-01-01 and 1970-01-01.
constexpr int64_t kUnixTo1904 = 2082844800;

}  // namespace

// Null adds nothing. Characters that do not fit are dropped and remembered in overflow_, so
// callers append all the parts first and test overflow() once at the end.
void PathText::append(const char* s) {
    if (!s) return;
    for (; *s; ++s) append(*s);
}

void PathText::append(char c) {
    // One byte is kept for the terminator: with cap_ 4, three characters fit and the fourth sets
    // overflow_.
    if (len_ + 1 >= cap_) {
        overflow_ = true;
        return;
    }
    p_[len_++] = c;
    p_[len_] = 0;
}

// `size` counts the terminator, so "Documents" copied with size 4 becomes "Doc". The cut is
// silent; callers that must not shorten a path test its length beforehand.
void FileCopyText(char* dest, const char* src, int size) {
    if (!dest || size <= 0) return;
    int i = 0;
    if (src)
        for (; i < size - 1 && src[i]; ++i) dest[i] = src[i];
    dest[i] = 0;
}

// The RAM disk type is not among these, which is why VOL_GetSpace refuses it.
bool FileIsHostType(Tag type) {
    return type == VOL_TypeHost || type == VOL_TypeVfs || type == VOL_TypeSfs || type == VOL_TypeRam;
}

VolumeEntry* FileVolume(FileGlobals* g, int16_t volume) {
    if (!g) return nullptr;
    // The RAM disk has its own entry outside the table, so its number is tested before the range
    // check.
    if (volume == VOL_RamDisk) return &g->ramDisk;
    if (volume < 0 || volume >= g->volumeCount) return nullptr;
    return &g->volumes[volume];
}

// Unix time 0 gives 2082844800. The result wraps at 32 bits, so the last second it can hold is
// Unix time 2212122495.
uint32_t FileTime1904(int64_t unixSeconds) { return uint32_t(uint64_t(unixSeconds + kUnixTo1904)); }

void VOL_Init() {
    FileGlobals* g = FileModule();
    if (!g) return;
    g->ramDisk = VolumeEntry{};
    g->ramDisk.type = VOL_TypeRamDisk;
    g->ramDisk.attributes = VOL_AttrRamDisk;
    g->volumeCount = 0;
    for (int k = 0; k < FIO_HostVolumes; ++k) {
        VolumeEntry& v = g->volumes[k];
        v = VolumeEntry{};
        v.type = VOL_TypeHost;
        v.attributes = VOL_AttrHost;
        // The third volume keeps an empty root: its paths start at the "/" from VOL_RootPrefix,
        // and VOL_GetSpace asks about "/" for it.
        if (k < 2) {
            char folder[sizeof v.root];
            // A volume whose folder is unknown or too long is left out, with those after it.
            if (!HOST_GetUserFolder(k, folder, sizeof folder)) break;
            PathText root(v.root, sizeof v.root);
            root.append(folder);
            if (root.last() != '/') root.append('/');
            // A folder of just "/" gives a root of length 1 and ends the table here as well.
            if (root.overflow() || root.length() < 2) break;
            if (k == 0) {
                // Relative to the root, and with its "/" because VOL_ResolveDir uses it as a whole
                // path and appends to it. On other volumes `program` stays empty and "!" means the
                // root.
                FileCopyText(v.program, kProgramFolder, sizeof v.program);
                std::strcat(v.program, "/");
                char programDir[sizeof v.root + FIO_NameSize];
                PathText dir(programDir, sizeof programDir);
                dir.append(v.root);
                dir.append(kProgramFolder);
                HOST_MakeDir(folder);  // usually exists already
                // A path that was cut short would name a different folder, so it is not created.
                if (!dir.overflow()) HOST_MakeDir(programDir);
            }
        }
        // Raised only once the entry is complete; a `break` above therefore leaves entry k outside
        // the valid range.
        g->volumeCount = int16_t(k + 1);
    }
}

int16_t VOL_Count() {
    FileGlobals* g = FileModule();
    return g ? g->volumeCount : 0;
}

uint32_t VOL_GetAttributes(int16_t volume) {
    FileGlobals* g = FileModule();
    if (!g || volume < 0 || volume >= g->volumeCount) return 0;
    return g->volumes[volume].attributes;
}

// 0 doubles as "no such volume", which FIO_Rename relies on.
Tag VOL_GetType(int16_t volume) {
    VolumeEntry* v = FileVolume(FileModule(), volume);
    return v ? v->type : 0;
}

Err VOL_GetName(int16_t volume, char* buffer, int16_t size) {
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    VolumeEntry* v = FileVolume(g, volume);
    if (!v) return fioerr::badVolume;
    // FileVolume has already checked the number, and volumeCount is at most FIO_HostVolumes, so
    // the index stays inside the name table.
    const char* name = volume == VOL_RamDisk ? "RAMDISK" : kVolumeNames[volume];
    if (!buffer || size <= 0) return errc::badParams;
    STR_CopyN(buffer, name, size);
    return 0;
}

// Takes the label from VOLUME.NAM in the volume's root. Without that file the buffer gets the
// volume's plain name and the result is 0xFFFF, so a caller can still show the text.
Err VOL_GetLabel(int16_t volume, char* buffer, int16_t size) {
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    VolumeEntry* v = FileVolume(g, volume);
    if (!v) return fioerr::badVolume;
    if (!buffer || size <= 0) return errc::badParams;
    FileCopyText(buffer, "???", size);
    if (v->type == VOL_TypeRam) {
        FileCopyText(buffer, "RAM", size);
        return 0;
    }
    FileRec* f = nullptr;
    if (FIO_Open(&f, volume, "", "VOLUME.NAM", FIO_ModeRead) != 0) {
        VOL_GetName(volume, buffer, size);
        return 0xFFFF;
    }
    uint8_t head[6];
    int out = 0;
    if (FIO_Read(f, head, 6) == 6) {
        // Bytes 4 and 5 of the head are a big-endian count handed to the seek that leads to the
        // label.
        int skip = (head[4] << 8) | head[5];
        FIO_Seek(f, skip, 1);
        uint8_t len[2];
        if (FIO_Read(f, len, 2) == 2) {
            // The label's length is in bytes, two to a character: 00 0A means five characters.
            // Just the low byte of each is kept, and `size - 1` leaves room for the terminator.
            int chars = ((len[0] << 8) | len[1]) / 2;
            uint8_t ch[2];
            while (out < chars && out < size - 1 && FIO_Read(f, ch, 2) == 2) buffer[out++] = char(ch[1]);
        }
    }
    buffer[out] = 0;
    FIO_Close(&f);
    return 0;
}

// The results are zeroed before the checks, so a failure leaves zeros rather than old values. Each
// pointer may be null.
Err VOL_GetSpace(int16_t volume, uint32_t* used, uint32_t* free, uint32_t* total) {
    if (used) *used = 0;
    if (free) *free = 0;
    if (total) *total = 0;
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    VolumeEntry* v = FileVolume(g, volume);
    if (!v) return fioerr::badVolume;
    if (!FileIsHostType(v->type)) return fioerr::host;
    uint64_t all = 0, avail = 0;
    if (!HOST_FreeSpace(v->root[0] ? v->root : "/", &all, &avail)) return fioerr::host;
    // Counts above 32 bits are reported as the largest 32-bit count rather than wrapped.
    auto clamp = [](uint64_t n) { return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(n); };
    // Each figure is limited by itself, so they need not add up: 8 GiB with 2 GiB free gives total
    // and used 0xFFFFFFFF and free 0x80000000.
    if (total) *total = clamp(all);
    if (free) *free = clamp(avail);
    if (used) *used = clamp(all > avail ? all - avail : 0);
    return 0;
}

Err VOL_GetCurrentDir(int16_t volume, char* buffer) {
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    VolumeEntry* v = FileVolume(g, volume);
    if (!v) return fioerr::badVolume;
    // The size is not passed in: the caller's buffer must hold FIO_CurrentDirSize bytes.
    FileCopyText(buffer, v->current, FIO_CurrentDirSize);
    return 0;
}

// Stores the text as given, without resolving it; FIO_BuildPath applies it later to relative
// folders. Null clears it, and too long a text is refused because a shortened one would name
// another folder.
Err VOL_SetCurrentDir(int16_t volume, const char* folder) {
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    VolumeEntry* v = FileVolume(g, volume);
    if (!v) return fioerr::badVolume;
    if (folder && std::strlen(folder) >= sizeof v->current) return fioerr::pathTooLong;
    FileCopyText(v->current, folder ? folder : "", sizeof v->current);
    return 0;
}

// `out` needs two bytes.
void VOL_RootPrefix(int16_t volume, char* out) {
    if (!out) return;
    out[0] = 0;
    if (VOL_GetType(volume) != VOL_TypeRam) std::strcpy(out, "/");
}

// Applies `folder` to `path` in place: "/a/" with "b" gives "/a/b/", and a null folder goes up,
// from "/a/b/" to "/a/". `path` must hold FIO_PathSize bytes and is changed only on success, since
// the work is done in a local buffer.
Err VOL_ResolveDir(int16_t volume, char* path, const char* folder) {
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    if (volume < 0) return fioerr::badVolume;
    VolumeEntry* v = FileVolume(g, volume);
    if (!v || !path) return fioerr::badVolume;
    char prefix[2];
    VOL_RootPrefix(volume, prefix);
    char work[FIO_PathSize];
    PathText p(work, sizeof work);
    p.assign(path);

    if (folder) {
        if (IsDesignator(folder[0]) && (folder[1] == 0 || IsSeparator(folder[1]))) {
            const char* set = folder[0] == '!' ? v->program : folder[0] == '~' ? v->home
                            : folder[0] == '^' ? v->third : "";
            // A designator replaces the incoming path instead of extending it. One whose folder is
            // not set, and ":", give the volume's root prefix.
            p.assign(set[0] ? set : prefix);
            if (folder[1] == 0) folder = nullptr;
            else folder += 2;
            if (!folder || !*folder) {
                if (p.overflow()) return fioerr::pathTooLong;
                std::strcpy(path, work);
                return 0;
            }
        } else if (IsSeparator(folder[0])) {
            p.assign(prefix);
            ++folder;
            if (!*folder) {
                std::strcpy(path, work);
                return 0;
            }
        }
        // The folder is ignored on this type, so the path falls back to the empty prefix.
        if (v->type == VOL_TypeRam) {
            p.assign(prefix);
        } else {
            if (!p.empty() && !IsSeparator(p.last())) p.append('/');
            if (!p.empty())
                while (IsSeparator(*folder)) ++folder;
            p.append(folder);
            if (!p.empty() && !IsSeparator(p.last())) p.append('/');
        }
    } else {
        // Up one level.
        if (p.length() <= 1) return 0xFFFF;
        // The closing separator goes first; otherwise the search below would find it and the path
        // would stay at the same level.
        if (IsSeparator(p.last())) p.cut(p.length() - 1);
        int cutAt = -1;
        for (int i = p.length() - 1; i >= 0; --i)
            if (IsSeparator(p.c_str()[i])) { cutAt = i; break; }
        if (cutAt >= 0) {
            p.cut(cutAt);
            p.append('/');
        } else {
            p.assign(prefix);
        }
    }
    if (p.overflow()) return fioerr::pathTooLong;
    std::strcpy(path, work);
    return 0;
}

// Joins the volume's root, its current folder, `folder` and `name` into a host path. A folder
// starting with ":" is taken as a host path already, without root or current folder. `out` must
// hold FIO_PathSize bytes and becomes empty when the path is too long.
Err FIO_BuildPath(int16_t volume, char* out, const char* folder, const char* name, bool folderFlag) {
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    VolumeEntry* v = FileVolume(g, volume);
    if (!v || !out) return fioerr::badVolume;
    if (!folder) folder = "";
    char work[FIO_PathSize];
    PathText p(work, sizeof work);
    bool absolute = folder[0] == ':';
    if (absolute) {
        p.append(folder + 1);
    } else {
        p.append(v->root);
        char rest[FIO_PathSize];
        VOL_RootPrefix(volume, rest);
        Err e = 0;
        // The current folder counts only for a non-empty relative folder: with current "Saves",
        // "A" gives "/Saves/A/", while "" still means the root. VOL_GetLabel depends on that.
        if (v->current[0] && folder[0] && !IsSeparator(folder[0])) e = VOL_ResolveDir(volume, rest, v->current);
        if (!e) e = VOL_ResolveDir(volume, rest, folder);
        if (e) return e;
        const char* r = rest;
        if (IsSeparator(p.last()))
            while (IsSeparator(*r)) ++r;  // the root already ends with one
        p.append(r);
    }
    if (name && *name) {
        if (!p.empty() && !IsSeparator(p.last())) p.append('/');
        if (!absolute)
            while (IsSeparator(*name)) ++name;
        p.append(name);
    }
    if (v->type == VOL_TypeSfs && (!name || !*name || folderFlag) && !IsSeparator(p.last())) p.append('/');
    if (p.overflow()) {
        out[0] = 0;
        return fioerr::pathTooLong;
    }
    // Paths use "/" on this host; doubled separators are merged.
    int o = 0;
    // Characters are only replaced or dropped, so the result is never longer than `work`: "a\/b"
    // becomes "a/b".
    for (int i = 0; work[i]; ++i) {
        char c = work[i] == '\\' ? '/' : work[i];
        if (c == '/' && o > 0 && out[o - 1] == '/') continue;
        out[o++] = c;
    }
    out[o] = 0;
    return 0;
}

// Both outputs need up to FIO_PathSize bytes. The folder keeps its closing separator; a path
// without a separator gets the volume's root prefix as its folder.
Err FIO_SplitPath(int16_t volume, const char* path, char* folder, char* name) {
    if (!path || !folder || !name) return errc::badParams;
    int len = int(std::strlen(path));
    if (len >= FIO_PathSize) return fioerr::pathTooLong;
    int sep = -1;
    // Starting at len - 2 passes over a closing separator, so "/a/b/" splits into "/a/" and "b",
    // just as "/a/b" does.
    for (int i = len - 2; i >= 0; --i)
        if (IsSeparator(path[i])) { sep = i; break; }
    if (sep >= 0) {
        int nameLen = len - sep - 1;
        if (IsSeparator(path[len - 1])) --nameLen;
        std::memcpy(name, path + sep + 1, size_t(nameLen));
        name[nameLen] = 0;
        std::memcpy(folder, path, size_t(sep + 1));
        folder[sep + 1] = 0;
    } else {
        std::memcpy(name, path, size_t(len) + 1);
        VOL_RootPrefix(volume, folder);
    }
    return 0;
}

// Tells whether the name was valid as passed in, even when `fix` has repaired it: " a:b" becomes
// "_a_b" and the result is still false. Repairs replace characters one for one, so the buffer
// never has to grow.
bool FIO_IsValidName(int16_t, char* name, bool fix) {
    if (!name) return true;
    static const char kForbidden[] = "\"*/:<>?\\`{|}";
    bool valid = name[0] != ' ';
    for (char* c = name; *c; ++c)
        if (std::strchr(kForbidden, *c)) valid = false;
    if (!valid && fix) {
        if (name[0] == ' ') name[0] = '_';
        for (char* c = name; *c; ++c)
            if (std::strchr(kForbidden, *c)) *c = '_';
    }
    return valid;
}
