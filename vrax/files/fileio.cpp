// File layer: module lifecycle, open files, position and size bookkeeping, range copy.
#include "vrax/files/fileio.h"

#include <algorithm>
#include <cstring>

#include "vrax/files/file_globals.h"
#include "vrax/resources/resources.h"
#include "vrax/support/modules.h"
#include "vrax/support/notify.h"

namespace {

// A RAM disk file has HOST_NoFile as its handle, so the methods below branch on this before they
// reach a host call.
bool IsRam(const FileRec* f) { return f->volume == VOL_RamDisk; }

// While a journal is open, the first failure is kept so that the operation is
// rolled back at its end, whether or not its code checked every call.
void NoteFailure(FileRec* f, Err e) {
    if ((f->journal == 1 || f->journal == 3) && f->journalError == 0) f->journalError = e;
    // A member's failure rolls its whole set back, even once the file is closed.
    if (f->journal == 3 && f->module && f->module->journalSet.active && !f->module->journalSet.failure)
        f->module->journalSet.failure = e;
}

// Media inserted or ejected: the volume table is built again.
void VolumesChanged(Tag, uint32_t, uint32_t, uint32_t) { VOL_Init(); }

// 8192 bytes: the size of a kept block, the alignment of its start, and the largest request that
// FIO_Read serves through the blocks.
constexpr int32_t kReadBlock = int32_t(sizeof(FioReadBlock::bytes));

// Positions and sizes are kept in 32 bits with -1 for unknown, so callers turn a failed host seek
// or an offset past 0x7FFFFFFF into -1.
bool ValidOffset(int64_t v) { return v >= 0 && v <= 0x7FFFFFFF; }

void ForgetReads(FileRec* f) {
    // A length of 0 is what marks a block as empty; its start, clock value and bytes may stay
    // stale because the lookups test the length first.
    for (FioReadBlock& b : f->readBlocks) b.length = 0;
}

// Brings the host file's offset to the layer's position before a host read or write.
void SyncHost(FileRec* f) {
    // With an unknown position the host's own offset is the only record of where the file stands,
    // so it must not be moved here.
    if (f->position < 0 || f->hostPosition == f->position) return;
    int64_t r = HOST_FileSeek(f->osHandle, f->position, 0);
    // After a failed seek the offset counts as unknown, so the next access with a known position
    // seeks again instead of relying on a stale match.
    f->hostPosition = ValidOffset(r) ? int32_t(r) : -1;
}

// Bytes just written at `at`: the kept blocks that hold any of them take them too.
void UpdateReads(FileRec* f, int64_t at, const void* data, int64_t n) {
    // Two blocks can overlap when the file grew after the first was read, so the search does not
    // stop at the first match. A write never lengthens a block. Example: for a block holding 8192
    // to 16383, a write of 1000 bytes at 16000 gives lo 16000 and hi 16384, so 384 bytes go to
    // index 7808.
    for (FioReadBlock& b : f->readBlocks) {
        if (b.length <= 0) continue;
        int64_t lo = std::max<int64_t>(at, b.start), hi = std::min<int64_t>(at + n, int64_t(b.start) + b.length);
        if (lo < hi)
            std::memcpy(b.bytes + (lo - b.start), static_cast<const uint8_t*>(data) + (lo - at), size_t(hi - lo));
    }
}

// A read at the layer's position served from the kept blocks, a block being
// read from the host (from the block boundary at or before the position) when
// none holds the next byte. The bytes delivered (fewer at the end of the
// file), or -1 when a host call failed.
int32_t CachedRead(FileRec* f, uint8_t* out, int32_t count) {
    // f->position is only read here; the caller advances it by the result. A failure therefore
    // leaves it where it was, and the caller can try the same read another way.
    int32_t done = 0;
    while (done < count) {
        int64_t pos = int64_t(f->position) + done;
        FioReadBlock* hit = nullptr;
        for (FioReadBlock& b : f->readBlocks)
            if (b.length > 0 && pos >= b.start && pos < int64_t(b.start) + b.length) hit = &b;
        if (!hit) {
            // The block that served longest ago is replaced: readClock rises by one at each
            // serving, so the smallest value is the oldest.
            hit = &f->readBlocks[0];
            for (FioReadBlock& b : f->readBlocks)
                if (b.used < hit->used) hit = &b;
            // Rounds down to a block boundary. A read of 10 bytes at 8190 takes 2 bytes from the
            // block at 0, then on the next turn 8 from the block at 8192.
            int64_t start = pos / kReadBlock * kReadBlock;
            // The block is emptied and the host offset marked unknown before the host calls, so an
            // early return cannot leave half-replaced bytes looking valid.
            hit->length = 0;
            f->hostPosition = -1;
            if (HOST_FileSeek(f->osHandle, start, 0) != start) return -1;
            int64_t got = HOST_FileRead(f->osHandle, hit->bytes, uint32_t(kReadBlock));
            if (got < 0) return -1;
            f->hostPosition = int32_t(start + got);
            hit->start = int32_t(start);
            hit->length = int32_t(got);
            // The block may be short or empty at the end of the file; what was gathered in earlier
            // turns is still returned.
            if (pos >= start + got) break;   // the end of the file
        }
        hit->used = ++f->readClock;
        // The position lies inside the block at this point, so at least one byte is copied and the
        // loop always moves on.
        int32_t n = int32_t(std::min<int64_t>(count - done, int64_t(hit->start) + hit->length - pos));
        std::memcpy(out + done, hit->bytes + (pos - hit->start), size_t(n));
        done += n;
    }
    return done;
}

}  // namespace

void FIO_HostChanged(FileRec* f) {
    // The layer's position and size are kept; with the host offset unknown, SyncHost seeks back to
    // a known position before the next direct access.
    if (!f) return;
    ForgetReads(f);
    f->hostPosition = -1;
}

// The methods here take a null result to mean that the module is not started.
FileGlobals* FileModule() { return MOD_Get<FileGlobals>(modid::files); }

DbCaches* FIO_DbCaches(FileRec* file) { return file ? &file->dbCaches : nullptr; }

void FIO_DbCachesForget(FileRec* file) {
    if (!file) return;
    // Only the file pointers are cleared; the count and the window bytes stay in place.
    file->dbCaches.countFile = nullptr;
    file->dbCaches.windowFile = nullptr;
}

Err FIO_Start() {
    if (FileGlobals* g = FileModule()) {
        // Counts the starts after the first, so starts and stops must be paired: with two starts,
        // the first FIO_Stop only lowers the count and the second tears the module down.
        ++g->startCount;
        return 0;
    }
    FileGlobals* g = nullptr;
    if (MOD_Register(&g, modid::files) != 0 || !g) return fioerr::notStarted;
    APP_NotifyRegister(TAG("INSR"), VolumesChanged, 0);
    APP_NotifyRegister(TAG("EJCT"), VolumesChanged, 0);
    if (!HOST_GetModulePath(g->programPath, sizeof g->programPath)) g->programPath[0] = 0;
    VOL_Init();
    // The resource archive at the tail of the program file; without one the
    // system runs without resources.
    RES_Open();
    return 0;
}

Err FIO_Stop() {
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    if (g->startCount > 0) {
        --g->startCount;
        return 0;
    }
    // Teardown runs in the reverse order of FIO_Start: resources, then notifications, and the
    // globals last.
    RES_Close();
    APP_NotifyUnregister(TAG("INSR"), VolumesChanged);
    APP_NotifyUnregister(TAG("EJCT"), VolumesChanged);
    MOD_Unregister(modid::files);  // destroys the RAM file with the globals
    return 0;
}

Err FIO_Open(FileRec** out, int16_t volume, const char* folder, const char* name, int16_t mode) {
    if (!out) return errc::badParams;
    *out = nullptr;
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    // A free slot is found first but filled only at the very end, so a failed open leaves the
    // table unchanged and the record is still owned by rec. With all ten slots in use the open
    // fails before anything is touched.
    int slot = -1;
    for (int i = 0; i < FIO_MaxOpenFiles; ++i)
        if (!g->slots[i]) { slot = i; break; }
    if (slot < 0) return fioerr::open;
    VolumeEntry* v = FileVolume(g, volume);
    if (!v) return fioerr::open;
    if (!name) name = "";

    MemPtr<FileRec> rec;
    if (Err e = rec.alloc(sizeof(FileRec), true, __FILE__, __LINE__)) return e;
    FileRec* f = rec.get();
    f->module = g;
    f->volume = volume;
    f->mode = mode;
    f->lockedRecord = -1;
    f->osHandle = HOST_NoFile;
    FileCopyText(f->name, name, sizeof f->name);

    if (FileIsHostType(v->type)) {
        if (FIO_BuildPath(volume, f->path, folder, name, false) != 0) return fioerr::open;
        // A change cut short by a crash is undone before anyone reads the file.
        FIO_JournalRecover(f->path);
        HostAccess access = mode == FIO_ModeWrite ? HostAccess::write
                          : mode == FIO_ModeReadWrite ? HostAccess::readWrite : HostAccess::read;
        f->osHandle = HOST_FileOpen(f->path, access, false);
        // Only the write modes get a second attempt with the last argument set. A read open stops
        // at the first failure, which FIO_Exists depends on.
        if (f->osHandle == HOST_NoFile && (mode == FIO_ModeWrite || mode == FIO_ModeReadWrite))
            f->osHandle = HOST_FileOpen(f->path, access, true);
        if (f->osHandle == HOST_NoFile) return fioerr::open;
        // A member opened while the set is active is covered by the set's journal, so its failures
        // must count toward the set.
        if (FIO_JournalSetMember(f->path)) f->journal = 3;
        // The position must be known before FIO_Size is called. That call leaves the host offset
        // at the end and records it in hostPosition, so the first direct access seeks back to 0.
        f->position = 0;
        f->hostPosition = 0;
        f->size = FIO_Size(f);
    } else if (v->type == VOL_TypeRamDisk) {
        RamFile& ram = g->ram;
        // The disk holds one file, so opening for writing discards the present one whatever its
        // name. Read and write mode keeps it, and then fails below if the name differs.
        if (mode == FIO_ModeWrite && ram.exists) {
            ram.data.reset();
            ram.exists = false;
        }
        if ((mode == FIO_ModeWrite || mode == FIO_ModeReadWrite) && !ram.exists) {
            // The block is always one byte longer than the file, so an empty file still owns one
            // byte.
            if (Err e = ram.data.alloc(1, true, __FILE__, __LINE__)) return e;
            ram.exists = true;
            ram.size = 0;
            FileCopyText(ram.name, name, sizeof ram.name);
        }
        // Both names were cut to 31 characters by the same copy, so a longer name still matches
        // the file it created.
        if (!ram.exists || std::strcmp(ram.name, f->name) != 0) return fioerr::open;
        f->size = ram.size;
        f->position = 0;
    } else {
        return fioerr::open;
    }
    g->slots[slot] = rec.release();
    *out = f;
    return 0;
}

void FIO_Close(FileRec** file) {
    if (!file || !*file) return;
    FileRec* f = *file;
    *file = nullptr;
    // The caches, the slot and the host handle are all let go before the record is freed, since
    // each is reached through it or points to it.
    FIO_DbCachesForget(f);
    if (FileGlobals* g = FileModule())
        for (FileRec*& s : g->slots)
            if (s == f) s = nullptr;
    if (f->osHandle != HOST_NoFile) HOST_FileClose(f->osHandle);
    // FIO_Open released the record from its MemPtr, so it has to be freed by hand here.
    void* p = f;
    MEM_Free(&p, 0);
}

int32_t FIO_Read(FileRec* f, void* buffer, int32_t count) {
    if (!f || count <= 0 || !buffer) return 0;
    if (IsRam(f)) {
        RamFile& ram = f->module->ram;
        if (!ram.exists || f->position < 0 || f->position >= ram.size) return 0;
        int32_t n = std::min(count, ram.size - f->position);
        std::memcpy(buffer, ram.data.get() + f->position, size_t(n));
        f->position += n;
        return n;
    }
    // Blocks are found by file offset, so an unknown position cannot use them; large requests and
    // write-only files also go straight to the host. When CachedRead fails, the position is
    // unchanged and the host offset unknown, so the direct read below repeats the request from the
    // same place, and only its failure is noted for the journal.
    if (f->position >= 0 && count <= kReadBlock && f->mode != FIO_ModeWrite) {
        int32_t n = CachedRead(f, static_cast<uint8_t*>(buffer), count);
        if (n >= 0) {
            f->position += n;
            return n;
        }
    }
    SyncHost(f);
    int64_t n = HOST_FileRead(f->osHandle, buffer, uint32_t(count));
    if (n < 0) {
        // Where a failed read left the host is not known, so the position is given up until a seek
        // or a query to the host restores it.
        f->position = -1;
        f->hostPosition = -1;
        NoteFailure(f, fioerr::shortRead);
        return 0;
    }
    if (f->position >= 0) f->position += int32_t(n);
    f->hostPosition = f->hostPosition >= 0 ? int32_t(f->hostPosition + n) : -1;
    return int32_t(n);
}

int32_t FIO_Write(FileRec* f, const void* buffer, int32_t count) {
    if (!f || count <= 0 || !buffer) return 0;
    if (IsRam(f)) {
        RamFile& ram = f->module->ram;
        if (!ram.exists || f->position < 0) return 0;
        int64_t end = int64_t(f->position) + count;
        // The block needs one byte more than the file, and this limit keeps that sum within 32
        // signed bits.
        if (end > 0x7FFFFFFE) return 0;
        if (end > ram.size) {
            // MEM_Resize works on a plain pointer, so ownership leaves the MemPtr for the call and
            // must be handed back on both outcomes, or the block would be lost.
            void* p = ram.data.release();
            if (MEM_Resize(&p, uint32_t(end + 1), 0, MEM_Clear, 0, __FILE__, __LINE__) != 0) {
                ram.data = MemPtr<uint8_t>(static_cast<uint8_t*>(p));
                return 0;
            }
            ram.data = MemPtr<uint8_t>(static_cast<uint8_t*>(p));
            ram.size = int32_t(end);
            f->size = ram.size;
        }
        std::memcpy(ram.data.get() + f->position, buffer, size_t(count));
        f->position += count;
        return count;
    }
    SyncHost(f);
    int64_t n = HOST_FileWrite(f->osHandle, buffer, uint32_t(count));
    // This also catches a short write that is not negative; such a write still advances the
    // position by the bytes that were written.
    if (n != count) NoteFailure(f, fioerr::shortWrite);
    if (n < 0) {
        // Part of it may have been written: the kept bytes cannot be trusted.
        FIO_HostChanged(f);
        f->position = -1;
        return 0;
    }
    // The host is written first and the kept blocks follow, so cached and direct reads agree. With
    // an unknown position there is no telling which blocks were hit, so all are dropped.
    if (f->position >= 0) UpdateReads(f, f->position, buffer, n);
    else ForgetReads(f);
    f->hostPosition = f->hostPosition >= 0 ? int32_t(f->hostPosition + n) : -1;
    if (f->position >= 0) {
        f->position += int32_t(n);
        // An unknown size stays unknown; a known one only grows here.
        if (f->size >= 0 && f->position > f->size) f->size = f->position;
    }
    return int32_t(n);
}

int16_t FIO_ReadByte(FileRec* f) {
    uint8_t b = 0;
    // Bytes come back as 0 to 255, so 0xFF is 255 and cannot be confused with -1, which stands for
    // both the end of the file and a failure.
    return FIO_Read(f, &b, 1) == 1 ? int16_t(b) : int16_t(-1);
}

Err FIO_WriteByte(FileRec* f, uint8_t byte) { return FIO_Write(f, &byte, 1) == 1 ? 0 : fioerr::shortWrite; }

// Returns the position before the move, not the new one. A known target is only stored, with no
// check against the file size, and SyncHost moves the host later.
int32_t FIO_Seek(FileRec* f, int32_t offset, int16_t whence) {
    if (!f) return -1;
    int32_t old = f->position;
    int64_t target = -1;
    if (whence == 0) target = offset;
    else if (whence == 1) target = old >= 0 ? int64_t(old) + offset : -1;
    else if (whence == 2) target = f->size >= 0 ? int64_t(f->size) + offset : -1;
    // A target out of range becomes -1. For a RAM file of 100 bytes, offset -200 from the end
    // gives -100, hence -1, and reads and writes then deliver 0 until a valid seek.
    if (target < -1 || target > 0x7FFFFFFF) target = -1;
    if (target >= 0 && target == old) return old;
    if (IsRam(f) || target >= 0) {
        // The host file's offset follows at the next host read or write.
        f->position = int32_t(target);
    } else {
        // The layer cannot work out the target itself, as when the position or size is unknown, so
        // the host resolves it and its answer sets both positions.
        int64_t host = HOST_FileSeek(f->osHandle, offset, whence);
        f->position = ValidOffset(host) ? int32_t(host) : -1;
        f->hostPosition = f->position;
    }
    return old;
}

int32_t FIO_Tell(FileRec* f) {
    if (!f) return -1;
    if (f->position >= 0) return f->position;
    if (!IsRam(f)) {
        int64_t host = HOST_FileSeek(f->osHandle, 0, 1);
        f->position = ValidOffset(host) ? int32_t(host) : -1;
        f->hostPosition = f->position;
    }
    return -1;
}

// Only reports the size; callers that want f->size refreshed store the result themselves.
int32_t FIO_Size(FileRec* f) {
    if (!f) return -1;
    if (IsRam(f)) return f->module->ram.exists ? f->module->ram.size : -1;
    if (f->position >= 0) {
        // The host offset is left at the end; the next host read or write moves it back.
        int64_t end = HOST_FileSeek(f->osHandle, 0, 2);
        f->hostPosition = ValidOffset(end) ? int32_t(end) : -1;
        return ValidOffset(end) ? int32_t(end) : -1;
    }
    // The position is unknown, so the host's offset is saved, moved to the end and put back; the
    // layer learns its position on the way.
    int64_t cur = HOST_FileSeek(f->osHandle, 0, 1);
    int64_t end = HOST_FileSeek(f->osHandle, 0, 2);
    if (cur >= 0) HOST_FileSeek(f->osHandle, cur, 0);
    f->hostPosition = ValidOffset(cur) ? int32_t(cur) : -1;
    if (ValidOffset(cur)) f->position = int32_t(cur);
    return ValidOffset(end) ? int32_t(end) : -1;
}

// A RAM file can only shrink here, and a larger size changes nothing. For a host file the kept
// blocks are clipped: a block at 8192 with 8192 bytes keeps 1808 when the size becomes 10000, and
// none when it becomes 5000.
Err FIO_Truncate(FileRec* f, int32_t size) {
    if (!f) return fioerr::badVolume;
    if (size < 0) return errc::badParams;
    if (IsRam(f)) {
        RamFile& ram = f->module->ram;
        if (ram.exists && size < ram.size) {
            void* p = ram.data.release();
            MEM_Resize(&p, uint32_t(size) + 1, 0, 0, 0, __FILE__, __LINE__);  // on failure the larger block stays
            ram.data = MemPtr<uint8_t>(static_cast<uint8_t*>(p));
            ram.size = size;
            f->size = size;
            // Keeps the position inside the shortened file, so the next write continues at its new
            // end.
            if (f->position > size) f->position = size;
        }
        return 0;
    }
    if (!HOST_FileTruncate(f->osHandle, size)) {
        NoteFailure(f, fioerr::host);
        FIO_HostChanged(f);
        return fioerr::host;
    }
    // Bytes past the new end are gone (a later extension reads zeros there).
    for (FioReadBlock& b : f->readBlocks)
        if (b.length > 0) b.length = std::max(0, std::min(b.length, size - b.start));
    f->size = size;
    return 0;
}

Err FIO_VPrintf(FileRec* f, char* buffer, int16_t bufferSize, const char* format, std::span<const StrArg> args) {
    if (!f || !format) return errc::badParams;
    if (buffer) {
        if (bufferSize <= 0) return errc::badParams;
        // One byte of the buffer is held back for the NUL, which is not written to the file.
        int16_t n = STR_VPrintf(buffer, int16_t(bufferSize - 1), format, args);
        FIO_Write(f, buffer, n);
        return 0;
    }
    // The first pass only measures. A text of 12 characters then gets a block of 13 bytes and is
    // formatted again with a limit of 12.
    int16_t length = STR_VPrintf(nullptr, 0, format, args);
    if (length <= 0) return 0;
    MemPtr<char> text;
    if (Err e = text.alloc(uint32_t(length) + 1, false, __FILE__, __LINE__)) return e;
    int16_t n = STR_VPrintf(text.get(), length, format, args);
    FIO_Write(f, text.get(), n);
    return 0;
}

Err FIO_Flush(FileRec* f) {
    if (!f) return errc::badParams;
    if (IsRam(f)) return 0;
    if (HOST_FileFlush(f->osHandle)) return 0;
    NoteFailure(f, fioerr::host);
    return fioerr::host;
}

bool FIO_Exists(int16_t volume, const char* folder, const char* name) {
    FileRec* f = nullptr;
    // Tests by really opening the file, so a leftover journal is played back on the way, and true
    // means that it could be opened for reading.
    if (FIO_Open(&f, volume, folder, name, FIO_ModeRead) != 0) return false;
    FIO_Close(&f);
    return true;
}

Err FIO_Delete(int16_t volume, const char* folder, const char* name) {
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    VolumeEntry* v = FileVolume(g, volume);
    if (!v) return fioerr::badVolume;
    if (FileIsHostType(v->type)) {
        char path[FIO_PathSize];
        if (Err e = FIO_BuildPath(volume, path, folder, name, false)) return e;
        if (FIO_JournalSetMember(path)) return fioerr::journal;  // its journal must outlive the set
        // The file goes before its journal: if this fails, a journal still needed to restore the
        // file stays in place.
        if (!HOST_FileDelete(path)) return fioerr::host;
        // A journal left beside the file belongs to nothing now.
        char journal[FIO_PathSize + 8];
        // The 8 extra bytes hold the suffix: at most 254 characters of path, 4 of suffix and the
        // NUL make 259 of the 263 bytes.
        STR_Printf(journal, int16_t(sizeof journal - 1), "%s.jnl", path);
        HOST_FileDelete(journal);
        return 0;
    }
    if (v->type == VOL_TypeRamDisk) {
        // The length test makes this an exact match: a name of 32 characters or more is refused,
        // even if its first 31 agree with the stored name.
        if (!g->ram.exists || !name || std::strncmp(g->ram.name, name, FIO_NameSize - 1) != 0 ||
            std::strlen(name) >= FIO_NameSize)
            return fioerr::open;
        g->ram.data.reset();
        g->ram.exists = false;
        g->ram.size = 0;
        return 0;
    }
    return fioerr::host;
}

Err FIO_MakeDir(int16_t volume, const char* folder, const char* name) {
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    char copy[FIO_PathSize];
    // The name is checked on a copy because FIO_IsValidName takes a writable buffer; the path is
    // built from the caller's text.
    FileCopyText(copy, name, sizeof copy);
    if (!name || std::strlen(name) >= sizeof copy || !FIO_IsValidName(volume, copy, false)) return fioerr::badName;
    VolumeEntry* v = FileVolume(g, volume);
    if (!v || !FileIsHostType(v->type)) return fioerr::badVolume;
    char path[FIO_PathSize];
    if (Err e = FIO_BuildPath(volume, path, folder, name, true)) return e;
    return HOST_MakeDir(path) ? 0 : fioerr::shortWrite;
}

Err FIO_CopyRange(FileRec* src, FileRec* dst, int32_t srcOff, int32_t dstOff, int32_t length,
                  void* buffer, int32_t bufferSize, const FioProgress* progress) {
    // An empty range succeeds at once, before the other arguments are checked and without any
    // progress call.
    if (length == 0) return 0;
    if (!src || !dst || length < 0 || srcOff < 0 || dstOff < 0) return errc::badParams;
    auto report = [&](uint32_t done) {
        if (progress && progress->callback)
            progress->callback(progress->baseTotal + uint32_t(length), progress->baseDone + done, progress->arg);
    };
    report(0);
    MemPtr<uint8_t> own;
    uint8_t* buf = static_cast<uint8_t*>(buffer);
    int32_t chunkSize = bufferSize;
    if (!buf) {
        if (bufferSize <= 0) return errc::badParams;
        // Without a caller's buffer, bufferSize is only the upper limit for the chunk, and a short
        // range needs no more than its own length.
        chunkSize = std::min(bufferSize, length);
        Err e;
        // Halves the request while memory is short and gives up below 1025 bytes: 8192, 4096 and
        // 2048 are tried, but not 1024. A range that starts below that gets a single attempt.
        while ((e = own.alloc(uint32_t(chunkSize), true, __FILE__, __LINE__)) != 0) {
            chunkSize /= 2;
            if (chunkSize < 1025) return e;
        }
        buf = own.get();
    } else if (bufferSize <= 0) {
        return errc::badParams;
    }

    Err err = 0;
    uint32_t copied = 0;
    auto moveChunk = [&](int32_t from, int32_t to, int32_t n) {
        // Both seeks are needed for every chunk, because source and destination may be one handle
        // with a single position.
        FIO_Seek(src, from, 0);
        if (FIO_Read(src, buf, n) != n) {
            err = fioerr::shortRead;
            return;
        }
        FIO_Seek(dst, to, 0);
        if (FIO_Write(dst, buf, n) != n) err = fioerr::shortWrite;
        copied += uint32_t(n);
        report(copied);
    };

    if (src != dst) {
        // Two handles are copied forwards and get their positions back afterwards. The ordering
        // for overlapping ranges below applies only when the same handle is passed twice.
        int32_t srcPos = FIO_Tell(src), dstPos = FIO_Tell(dst);
        for (int32_t done = 0; done < length && !err;) {
            int32_t n = std::min(chunkSize, length - done);
            moveChunk(srcOff + done, dstOff + done, n);
            done += n;
        }
        FIO_Seek(src, srcPos, 0);
        FIO_Seek(dst, dstPos, 0);
    } else if (srcOff != dstOff) {
        FileRec* f = src;
        // Equal offsets on one handle never get here: nothing is moved, and the call ends with a
        // progress report of 0 copied.
        int32_t pos = FIO_Tell(f);
        if (srcOff < dstOff) {
            // Backwards, after making room at the end so every destination byte exists.
            int64_t need = int64_t(dstOff) + length;
            int32_t size = FIO_Size(f);
            if (size >= 0 && need > size) {
                // The scratch buffer, even one supplied by the caller, is overwritten with zeros
                // to extend the file. A file of 300 bytes that needs 400 gets 100 zeros.
                std::memset(buf, 0, size_t(chunkSize));
                FIO_Seek(f, size, 0);
                while (size < need && !err) {
                    int32_t n = int32_t(std::min<int64_t>(chunkSize, need - size));
                    if (FIO_Write(f, buf, n) != n) err = fioerr::shortWrite;
                    size += n;
                }
                f->size = FIO_Size(f);
            } else if (size < 0) {
                err = fioerr::shortRead;
            }
            for (int32_t left = length; left > 0 && !err;) {
                // Taking the tail first keeps source bytes from being overwritten unread. Moving
                // 300 bytes from 0 to 100 in chunks of 200 copies 100 to 299 onto 200 to 399, then
                // 0 to 99 onto 100 to 199; going forwards, the first chunk would destroy 200 to
                // 299.
                int32_t n = std::min(chunkSize, left);
                left -= n;
                moveChunk(srcOff + left, dstOff + left, n);
            }
        } else {
            for (int32_t done = 0; done < length && !err;) {
                // Moving down, each chunk lands below the source bytes still to be read, so going
                // forwards is right. The file keeps its length, and shortening it is left to the
                // caller.
                int32_t n = std::min(chunkSize, length - done);
                moveChunk(srcOff + done, dstOff + done, n);
                done += n;
            }
        }
        if (pos >= 0) FIO_Seek(f, pos, 0);
    }
    own.reset();
    // Sent after a failure too, so the callback gets a closing report whenever it got the opening
    // one and the buffer was obtained.
    report(copied);
    return err;
}
