// Host files, folders, free space and the user's standard folders.
#pragma once
#include <cstddef>
#include <cstdint>

// An open host file; HOST_NoFile when there is none.
using HostFile = int;
constexpr HostFile HOST_NoFile = -1;

enum class HostAccess { read, write, readWrite };

// Opens an existing file, or with `create` makes a new one (failing when it exists).
HostFile HOST_FileOpen(const char* path, HostAccess access, bool create);
void HOST_FileClose(HostFile file);
// Bytes moved, or -1 on failure. Short counts mean end of file (read) or a full disk (write).
int64_t HOST_FileRead(HostFile file, void* buffer, uint32_t count);
int64_t HOST_FileWrite(HostFile file, const void* buffer, uint32_t count);
// whence 0 start, 1 current, 2 end; returns the new position or -1.
int64_t HOST_FileSeek(HostFile file, int64_t offset, int whence);
bool HOST_FileTruncate(HostFile file, int64_t size);
// Pushes the file's data to the storage device.
bool HOST_FileFlush(HostFile file);
// Pushes a folder's entries (files created, renamed or deleted in it) to the storage device.
bool HOST_DirFlush(const char* path);

bool HOST_FileDelete(const char* path);
bool HOST_MakeDir(const char* path);
bool HOST_Rename(const char* from, const char* to);
// True when the path names an existing folder.
bool HOST_IsFolder(const char* path);

// Fault injection for tests: the n-th following host call of the chosen kinds
// (counting from 1) fails with `error` (ENOSPC, EIO) as a full or failing disk
// would: a write stores its first half and reports a short count, the other
// calls report failure. With `persistent` every later call of those kinds fails
// too. With `kill` the process ends there with SIGKILL instead (after half of a
// write), as a power cut or a killed program would. Writes past the end of a
// file, and truncations that lengthen it, count as extends.
namespace hostfault {
constexpr unsigned write = 1;     // writes within the file
constexpr unsigned extend = 2;    // writes past the end, lengthening truncations
constexpr unsigned flush = 4;     // file and folder flushes
constexpr unsigned rename = 8;
constexpr unsigned truncate = 16; // shortening truncations
constexpr unsigned remove = 32;   // file deletions
constexpr unsigned all = 63;
}  // namespace hostfault
void HOST_FaultSet(unsigned calls, int64_t n, int error, bool persistent, bool kill);
void HOST_FaultClear();
// Matching calls counted since HOST_FaultSet (also after the failure).
int64_t HOST_FaultCount();
// Tests that only build reference files turn the flushes into no-ops (true by default).
void HOST_SetFlushEnabled(bool enabled);

// Folder listing. Entries "." and ".." are not delivered.
struct HostDirEntry {
    char name[256];
    uint64_t size;
    int64_t modified;  // seconds since 1970-01-01 UTC
    bool folder;
    bool readOnly;
};
using HostDir = void*;
HostDir HOST_DirOpen(const char* path);  // nullptr on failure
bool HOST_DirNext(HostDir dir, HostDirEntry* entry);
void HOST_DirClose(HostDir dir);

// Bytes of the file system holding the path.
bool HOST_FreeSpace(const char* path, uint64_t* total, uint64_t* available);

// The file systems a user would browse, as mount points ("/" first). index from 0;
// false when there are no more.
bool HOST_GetMount(int index, char* buffer, size_t size);

// The user's documents (0) and desktop (1) folders, without a trailing "/":
// the XDG user folders (user-dirs.dirs), falling back to ~/Documents and ~/Desktop.
// False when it cannot be found or does not fit.
bool HOST_GetUserFolder(int which, char* buffer, size_t size);
// Tests and the scenario driver point both folders elsewhere; nullptr restores the real ones.
void HOST_SetUserFolders(const char* documents, const char* desktop);
