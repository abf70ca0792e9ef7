/*
 * Implements host file access on POSIX calls, with failures that tests can inject on demand.
 * Opening yields a plain descriptor that the read, write, seek, truncate and flush calls take
 * until it is closed. Writes, truncations, flushes, deletions and renames first consult the shared
 * g_fault, which HOST_FaultSet arms, and may fail or end the process there. Folder listing walks a
 * DIR handle, while mounts and user folders are worked out afresh on each call.
 */
#include "host/host_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

namespace {

// While active is set, HOST_GetUserFolder answers from these copies and reads neither the
// environment nor user-dirs.dirs.
struct UserFolderOverride {
    bool active = false;
    std::string documents;
    std::string desktop;
};
UserFolderOverride g_userFolders;

// Test fault injection (HOST_FaultSet).
struct FaultState {
    unsigned calls = 0;  // kinds counted; 0 when inactive
    int64_t failAt = 0;
    int64_t count = 0;
    int error = 0;
    bool persistent = false;
    bool kill = false;
    bool flushEnabled = true;
};
FaultState g_fault;

// Counts a call of the given kind; true when it is to fail (errno is then set).
// A kill ends the process here.
bool FaultHit(unsigned kind) {
    if (!(g_fault.calls & kind)) return false;
    ++g_fault.count;
    // With failAt 3, calls 1 and 2 pass and call 3 fails; call 4 passes again unless persistent is
    // set.
    if (g_fault.count < g_fault.failAt || (g_fault.count > g_fault.failAt && !g_fault.persistent)) return false;
    if (g_fault.kill) raise(SIGKILL);
    errno = g_fault.error;
    return true;
}

// The kind of a write of `count` bytes at the file's current position.
unsigned WriteKind(int fd, uint32_t count) {
    struct stat st {};
    off_t pos = lseek(fd, 0, SEEK_CUR);
    // In a 100-byte file at position 90, writing 10 bytes ends at 100 and counts as a write, while
    // 11 bytes reach 101 and count as an extend. If the position or size cannot be read, it counts
    // as a write.
    if (pos >= 0 && fstat(fd, &st) == 0 && pos + off_t(count) > st.st_size) return hostfault::extend;
    return hostfault::write;
}

// One write call may store less than asked or be interrupted, so this loops. An error after some
// bytes returns the short count, not -1: 4096 bytes stored before the disk fills gives 4096.
int64_t RawWrite(int file, const char* p, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = write(file, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done ? int64_t(done) : -1;
        }
        if (n == 0) break;
        done += uint32_t(n);
    }
    return done;
}

bool CopyOut(const std::string& s, char* buffer, size_t size) {
    if (!buffer || size == 0) return false;
    // The terminating NUL needs room too: "/home" has 5 characters and needs a size of 6. Text
    // that does not fit leaves an empty string, not a cut path.
    if (s.size() >= size) {
        buffer[0] = 0;
        return false;
    }
    memcpy(buffer, s.c_str(), s.size() + 1);
    return true;
}

std::string HomeFolder() {
    if (const char* h = getenv("HOME"); h && *h) return h;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "";
}

// Reads XDG_<key>_DIR from user-dirs.dirs: a line such as XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string XdgUserDir(const char* key, const std::string& home) {
    std::string config;
    if (const char* c = getenv("XDG_CONFIG_HOME"); c && *c == '/') config = c;
    else if (!home.empty()) config = home + "/.config";
    else return "";
    FILE* f = fopen((config + "/user-dirs.dirs").c_str(), "r");
    if (!f) return "";
    std::string want = std::string("XDG_") + key + "_DIR=";
    std::string result;
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        size_t start = s.find_first_not_of(" \t");
        if (start == std::string::npos || s.compare(start, want.size(), want) != 0) continue;
        std::string v = s.substr(start + want.size());
        if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
        v = v.substr(1, v.size() - 2);
        std::string path;
        // With home "/home/u", "$HOME/Documents" becomes "/home/u/Documents". Other values must be
        // absolute, or the line is skipped.
        if (v.compare(0, 5, "$HOME") == 0) path = home + v.substr(5);
        else if (!v.empty() && v[0] == '/') path = v;
        else continue;
        std::string unescaped;
        for (size_t i = 0; i < path.size(); ++i) {
            if (path[i] == '\\' && i + 1 < path.size()) ++i;
            unescaped += path[i];
        }
        // Reading goes on, so the last usable line for the key wins.
        result = unescaped;
    }
    fclose(f);
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

// "\040" and friends in /proc/self/mounts stand for the byte of that octal value.
std::string DecodeMountField(const char* s) {
    std::string out;
    for (size_t i = 0; s[i]; ++i) {
        // For "\040" this adds 0 * 64 + 4 * 8 + 0 = 32, a space. The tests run left to right and
        // stop at the terminating NUL, so a backslash near the end is copied without reading past
        // the string.
        if (s[i] == '\\' && s[i + 1] >= '0' && s[i + 1] <= '7' && s[i + 2] >= '0' && s[i + 2] <= '7' &&
            s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Filters by file system type, then by place in the tree, and last by asking the file system
// itself, where zero blocks rules it out.
bool BrowsableMount(const std::string& dir, const std::string& type) {
    static const char* const kSystemTypes[] = {
        "proc", "sysfs", "tmpfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs",
        "pstore", "debugfs", "tracefs", "mqueue", "hugetlbfs", "configfs", "fusectl", "bpf",
        "autofs", "binfmt_misc", "squashfs", "efivarfs", "ramfs", "nsfs", "rpc_pipefs",
        "selinuxfs", "overlay", "fuse.gvfsd-fuse", "fuse.portal", "nfsd"};
    for (const char* t : kSystemTypes)
        if (type == t) return false;
    static const char* const kSystemPlaces[] = {"/proc", "/sys", "/dev", "/run", "/boot",
                                                "/snap", "/var", "/tmp", "/etc", "/usr"};
    for (const char* p : kSystemPlaces) {
        size_t n = strlen(p);
        // The match must end the path or be followed by a slash, so "/dev/shm" is rejected here
        // while "/devices" is not. A path below /run/media leaves the loop and goes on to the size
        // check; "/run/media" itself is 10 characters long and stays rejected.
        if (dir.compare(0, n, p) == 0 && (dir.size() == n || dir[n] == '/')) {
            // Removable media are mounted below /run/media.
            if (dir.compare(0, 10, "/run/media") == 0 && dir.size() > 10) break;
            return false;
        }
    }
    struct statvfs vfs {};
    return statvfs(dir.c_str(), &vfs) == 0 && vfs.f_blocks > 0;
}

}  // namespace

HostFile HOST_FileOpen(const char* path, HostAccess access, bool create) {
    if (!path || !*path) return HOST_NoFile;
    int flags = access == HostAccess::write ? O_WRONLY : access == HostAccess::readWrite ? O_RDWR : O_RDONLY;
    flags |= O_CLOEXEC;
    if (create) flags |= O_CREAT | O_EXCL;
    int fd;
    do fd = open(path, flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return HOST_NoFile;
    struct stat st {};
    // A folder can be opened for reading like a file, so it is turned away here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return HOST_NoFile;
    }
    return fd;
}

void HOST_FileClose(HostFile file) {
    if (file >= 0) close(file);
}

int64_t HOST_FileRead(HostFile file, void* buffer, uint32_t count) {
    if (file < 0) return -1;
    auto* p = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = read(file, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done ? int64_t(done) : -1;
        }
        if (n == 0) break;
        done += uint32_t(n);
    }
    return done;
}

int64_t HOST_FileWrite(HostFile file, const void* buffer, uint32_t count) {
    if (file < 0) return -1;
    auto* p = static_cast<const char*>(buffer);
    if (g_fault.calls && count > 0) {
        unsigned kind = WriteKind(file, count);
        if (g_fault.calls & kind) {
            bool kill = g_fault.kill;
            // FaultHit would kill at once while kill is set, before half of the data is stored. So
            // kill is switched off for that call, put back, and acted on after the half write.
            g_fault.kill = false;  // the half write below must not count
            bool fail = FaultHit(kind);
            g_fault.kill = kill;
            if (fail) {
                // The injected errno is kept aside because the half write can change it. A count
                // of 10 stores and returns 5; a count of 1 stores nothing and returns -1.
                int error = errno;
                int64_t half = count / 2 ? RawWrite(file, p, count / 2) : 0;
                if (kill) raise(SIGKILL);
                errno = error;
                return half > 0 ? half : -1;
            }
        }
    }
    return RawWrite(file, p, count);
}

int64_t HOST_FileSeek(HostFile file, int64_t offset, int whence) {
    if (file < 0) return -1;
    int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    off_t r = lseek(file, off_t(offset), w);
    return r < 0 ? -1 : int64_t(r);
}

bool HOST_FileTruncate(HostFile file, int64_t size) {
    if (file < 0 || size < 0) return false;
    if (g_fault.calls) {
        struct stat st {};
        // Only growth counts as an extend; an unchanged size or a failed fstat counts as a
        // truncate.
        unsigned kind = fstat(file, &st) == 0 && size > st.st_size ? hostfault::extend : hostfault::truncate;
        if (FaultHit(kind)) return false;
    }
    int r;
    do r = ftruncate(file, off_t(size));
    while (r != 0 && errno == EINTR);
    return r == 0;
}

bool HOST_FileFlush(HostFile file) {
    // The fault check comes before flushEnabled, so flush faults are counted and reported even
    // while real flushing is off.
    if (file < 0 || FaultHit(hostfault::flush)) return false;
    return !g_fault.flushEnabled || fsync(file) == 0;
}

bool HOST_DirFlush(const char* path) {
    if (!path || !*path || FaultHit(hostfault::flush)) return false;
    if (!g_fault.flushEnabled) return true;
    int fd;
    do fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

bool HOST_FileDelete(const char* path) {
    if (!path || !*path || FaultHit(hostfault::remove)) return false;
    return unlink(path) == 0;
}

bool HOST_MakeDir(const char* path) { return path && *path && mkdir(path, 0777) == 0; }

// The rename is made durable by syncing the folder that holds the new name.
bool HOST_Rename(const char* from, const char* to) {
    if (!from || !to || FaultHit(hostfault::rename) || rename(from, to) != 0) return false;
    std::string folder(to);
    size_t slash = folder.rfind('/');
    // The folder of "/a/b" is "/a", that of "/b" is "/", and a bare name lies in the current
    // folder.
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    if (!g_fault.flushEnabled) return true;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // The rename has already taken effect, so the result stays true whatever the sync does. This
    // sync does not pass through FaultHit and is not counted as a flush.
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    return true;
}

void HOST_FaultSet(unsigned calls, int64_t n, int error, bool persistent, bool kill) {
    // Starting from a fresh state sets the count back to 0, but flushEnabled is a separate setting
    // and must survive.
    bool flush = g_fault.flushEnabled;
    g_fault = FaultState{};
    g_fault.flushEnabled = flush;
    g_fault.calls = calls & hostfault::all;
    g_fault.failAt = n < 1 ? 1 : n;
    g_fault.error = error;
    g_fault.persistent = persistent;
    g_fault.kill = kill;
}

// With no kinds selected, FaultHit returns at once. The count is reset too, so read
// HOST_FaultCount first.
void HOST_FaultClear() { HOST_FaultSet(0, 1, 0, false, false); }

int64_t HOST_FaultCount() { return g_fault.count; }

void HOST_SetFlushEnabled(bool enabled) { g_fault.flushEnabled = enabled; }

bool HOST_IsFolder(const char* path) {
    struct stat st {};
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

HostDir HOST_DirOpen(const char* path) {
    if (!path || !*path) return nullptr;
    return opendir(path);
}

bool HOST_DirNext(HostDir dir, HostDirEntry* entry) {
    if (!dir || !entry) return false;
    DIR* d = static_cast<DIR*>(dir);
    while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        size_t n = strlen(e->d_name);
        // A name of 256 bytes or more does not fit with its NUL; the entry is left out, since a
        // cut name would not match the file.
        if (n >= sizeof entry->name) continue;
        memcpy(entry->name, e->d_name, n + 1);
        entry->size = 0;
        entry->modified = 0;
        entry->folder = false;
        entry->readOnly = false;
        struct stat st {};
        // Flag 0 follows symbolic links, so a link to a folder is listed as a folder. When this
        // fails, as for a dangling link, the entry is still delivered with size and time 0.
        if (fstatat(dirfd(d), e->d_name, &st, 0) == 0) {
            entry->folder = S_ISDIR(st.st_mode);
            entry->size = entry->folder ? 0 : uint64_t(st.st_size);
            entry->modified = int64_t(st.st_mtime);
            entry->readOnly = faccessat(dirfd(d), e->d_name, W_OK, 0) != 0;
        } else {
            entry->folder = e->d_type == DT_DIR;
        }
        return true;
    }
    return false;
}

void HOST_DirClose(HostDir dir) {
    if (dir) closedir(static_cast<DIR*>(dir));
}

bool HOST_FreeSpace(const char* path, uint64_t* total, uint64_t* available) {
    struct statvfs vfs {};
    if (!path || !*path || statvfs(path, &vfs) != 0) return false;
    if (total) *total = uint64_t(vfs.f_blocks) * vfs.f_frsize;
    // f_bavail leaves out blocks reserved for root. Block counts are in f_frsize units: 1000
    // blocks of 4096 bytes give 4096000.
    if (available) *available = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    return true;
}

bool HOST_GetMount(int index, char* buffer, size_t size) {
    if (index < 0) return false;
    if (index == 0) return CopyOut("/", buffer, size);
    FILE* f = fopen("/proc/self/mounts", "r");
    if (!f) return false;
    int found = 0;
    bool ok = false;
    char line[4096];
    // Newlines around each path make the search match whole paths, so "/mnt/ab" does not hide
    // "/mnt/a". Starting with "/" keeps the root, which is index 0, from being listed again.
    std::string seen = "\n/\n";
    while (fgets(line, sizeof line, f)) {
        char dev[1024], dir[1024], type[256];
        if (sscanf(line, "%1023s %1023s %255s", dev, dir, type) != 3) continue;
        std::string d = DecodeMountField(dir);
        if (seen.find("\n" + d + "\n") != std::string::npos) continue;
        if (!BrowsableMount(d, type)) continue;
        seen += d + "\n";
        if (++found == index) {
            ok = CopyOut(d, buffer, size);
            break;
        }
    }
    fclose(f);
    return ok;
}

bool HOST_GetUserFolder(int which, char* buffer, size_t size) {
    if (which != 0 && which != 1) return false;
    if (g_userFolders.active)
        return CopyOut(which == 0 ? g_userFolders.documents : g_userFolders.desktop, buffer, size);
    std::string home = HomeFolder();
    std::string path = XdgUserDir(which == 0 ? "DOCUMENTS" : "DESKTOP", home);
    if (path.empty()) {
        if (home.empty()) return false;
        path = home + (which == 0 ? "/Documents" : "/Desktop");
    }
    return CopyOut(path, buffer, size);
}

void HOST_SetUserFolders(const char* documents, const char* desktop) {
    // Either name switches the override on, and two nulls switch it off. The texts are copied, so
    // the caller's strings need not live on.
    g_userFolders.active = documents || desktop;
    g_userFolders.documents = documents ? documents : "";
    g_userFolders.desktop = desktop ? desktop : "";
}
