// The resource archive appended to the program file: forms, alerts, menu bars,
// strings, bitmaps, sounds and tag tables, addressed by a four-character type
// and an id, or by a tag that the tag table (`TTBL` 1) turns into the id.
//
// Archive layout (all numbers big-endian), at the very end of the file:
//   ... resource bytes ... | directory: 16-byte entries (type, id, file offset,
//   size) | trailer: "TRES", directory file offset, directory size.
// Lookups scan the directory from its last entry back, so a later entry
// with the same type and id hides an earlier one.
#pragma once
#include "vrax/support/types.h"

namespace restype {
constexpr Tag ttbl = TAG("TTBL");
constexpr Tag form = TAG("FORM");
constexpr Tag alrt = TAG("ALRT");
constexpr Tag mbar = TAG("MBAR");
constexpr Tag mitm = TAG("MITM");
constexpr Tag tstr = TAG("tSTR");
constexpr Tag bmap = TAG("BMAP");
constexpr Tag wave = TAG("WAVE");
constexpr Tag tver = TAG("tver");
constexpr Tag date = TAG("DATE");
}  // namespace restype

// The archive state lives in its own globals block, next to the file layer's.
constexpr uint16_t RES_ModuleId = 0xF602;
// Soft budget of cached resource bytes; resources in use and the newest one stay.
constexpr uint32_t RES_CacheBudget = 65535;
// Id of the tag table; it is always looked up by id.
constexpr uint32_t RES_TagTableId = 1;

// Opens the archive at the tail of the running program (the file layer's start
// calls this; files are read through the file layer). Always 0 unless the
// globals cannot be registered (0xF204); a program file that cannot be read
// shows the "Cannot read resource data" message, and a missing or damaged
// archive leaves the system without resources. A second call only counts;
// RES_Close undoes one call and the last one frees everything.
Err RES_Open();
// Switches to the archive at the end of another file (tests and tools); counts
// as an open. The file layer must be started: files are read through it.
Err RES_OpenFile(const char* path);
void RES_Close();
// True while an archive directory is loaded.
bool RES_HasArchive();

// The bytes of a resource (and its handle through `handle`), or null when it
// exists neither in the archive nor as a loose file "bin/bin.eng/TYPEXXXX.bin"
// relative to volume 0's current folder. The bytes are followed by one zero
// byte that is not part of the size, so a text resource is always terminated.
// Every successful call is balanced by one RES_Release.
const void* RES_Get(void** handle, Tag type, uint32_t idOrTag);
// Gives up one use; the variable becomes null. A null handle is accepted.
void RES_Release(void** handle);
// Size in bytes of the resource behind a handle (0 for null).
uint32_t RES_Size(const void* handle);

// Values below 65536 are ids; a value with any high bit set is a tag.
uint32_t RES_TagToId(Tag type, uint32_t idOrTag);
uint32_t RES_IdToTag(Tag type, uint32_t id);

// Copies the `tSTR` text under `size` (like STR_CopyN); 0 when it does not exist.
int16_t RES_GetString(char* dest, int16_t size, uint32_t idOrTag);

// Statistics of the cache (tests and diagnostics).
struct ResCacheInfo {
    uint32_t count;       // cached resources
    uint32_t totalBytes;  // their data bytes
    uint32_t entries;     // directory entries
};
void RES_CacheInfo(ResCacheInfo* info);
// Whether the resource (type, id) is in the cache right now.
bool RES_IsCached(Tag type, uint32_t id);

// Internal: the format text of `tSTR` v for RES_FormatString.
const char* RES_StringFormat(void** handle, uint32_t idOrTag);

#include "vrax/support/strings.h"

// Formats with the `tSTR` text as the format of STR_Printf; 0 when the
// string does not exist.
template <class... A>
int16_t RES_FormatString(char* dest, int16_t maxLen, uint32_t idOrTag, const A&... args) {
    void* h = nullptr;
    const char* format = RES_StringFormat(&h, idOrTag);
    if (!format) return 0;
    int16_t n = STR_Printf(dest, maxLen, format, args...);
    RES_Release(&h);
    return n;
}
