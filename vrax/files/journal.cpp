// Rollback journals: the original bytes of the ranges an operation will change,
// saved beside the file before the operation starts.
//
// Journal layout (big-endian):
//   0   "VRXJ"
//   4   u16 version (1), u16 0
//   8   u32 total length of the journal, checksum included
//   12  u32 original length of the file
//   16  u16 fingerprint length f (at most 128), u16 name length m, u32 range count r
//   24  m bytes: the file's name (the last part of its path)
//   ... f bytes: the file's first f bytes before the operation
//   ... r x (u32 offset, u32 length), in increasing order, not overlapping
//   ... the ranges' original bytes, in the same order
//   ... u64 FNV-1a checksum of everything before it
// A journal is complete only when its checksum matches, so one cut short while
// it was being written (before the file was touched) is ignored.
#include <algorithm>
#include <cstring>
#include <vector>

#include "vrax/debug/debug.h"
#include "vrax/files/file_globals.h"
#include "vrax/support/memory.h"

namespace {

constexpr uint8_t kMagic[4] = {'V', 'R', 'X', 'J'};
constexpr int kFixed = 24;
constexpr int kMaxFingerprint = 128;
constexpr uint32_t kMaxRanges = 64;
constexpr uint32_t kChunk = 64 * 1024;
constexpr int kJournalPath = FIO_PathSize + 8;

uint32_t Get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Get16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }

struct Checksum {
    uint64_t h = 0xcbf29ce484222325ull;
    void add(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    }
};

// An open host file closed at the end of its scope.
class HostHandle {
public:
    explicit HostHandle(HostFile f = HOST_NoFile) : f_(f) {}
    ~HostHandle() { reset(); }
    HostHandle(const HostHandle&) = delete;
    HostHandle& operator=(const HostHandle&) = delete;
    void reset(HostFile f = HOST_NoFile) {
        if (f_ != HOST_NoFile) HOST_FileClose(f_);
        f_ = f;
    }
    HostFile get() const { return f_; }
    explicit operator bool() const { return f_ != HOST_NoFile; }
private:
    HostFile f_;
};

bool ReadAt(HostFile f, int64_t at, void* buffer, uint32_t n) {
    return HOST_FileSeek(f, at, 0) == at && HOST_FileRead(f, buffer, n) == int64_t(n);
}
bool WriteAt(HostFile f, int64_t at, const void* buffer, uint32_t n) {
    return HOST_FileSeek(f, at, 0) == at && HOST_FileWrite(f, buffer, n) == int64_t(n);
}
int64_t SizeOf(HostFile f) { return HOST_FileSeek(f, 0, 2); }

bool JournalPath(const char* path, char* out) {
    size_t n = std::strlen(path);
    if (n == 0 || n + 5 > size_t(kJournalPath)) return false;
    std::memcpy(out, path, n);
    std::memcpy(out + n, ".jnl", 5);
    return true;
}

const char* BaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/') base = p + 1;
    return base;
}

// Flushes the folder holding the file at `path`, so that a journal created or
// deleted there survives a power cut.
bool FlushFolderOf(const char* path) {
    char folder[kJournalPath];
    FileCopyText(folder, path, sizeof folder);
    char* slash = std::strrchr(folder, '/');
    if (!slash) return HOST_DirFlush(".");
    if (slash == folder) slash[1] = 0;
    else *slash = 0;
    return HOST_DirFlush(folder);
}

void Note(const char* what, const char* path) { DBG_Print(TAG("REPO"), 0, 0, 0, "Journal %s: %s", path, what); }

struct Parsed {
    uint32_t total = 0;
    uint32_t originalSize = 0;
    uint16_t fingerprintLength = 0;
    uint8_t fingerprint[kMaxFingerprint] = {};
    std::vector<FioRange> ranges;
    std::vector<uint32_t> dataAt;  // journal offset of each range's bytes
};

// Reads and checks a journal; null reason when it is complete and belongs to a
// file of this name.
const char* Parse(HostFile j, const char* name, Parsed* out) {
    int64_t size = SizeOf(j);
    uint8_t h[kFixed];
    if (size < kFixed + 8 || !ReadAt(j, 0, h, kFixed)) return "too short to be a journal";
    if (std::memcmp(h, kMagic, 4) != 0 || Get16(h + 4) != 1) return "not a journal of this program";
    out->total = Get32(h + 8);
    out->originalSize = Get32(h + 12);
    out->fingerprintLength = Get16(h + 16);
    uint16_t nameLength = Get16(h + 18);
    uint32_t count = Get32(h + 20);
    if (int64_t(out->total) != size) return "incomplete or damaged (length)";
    if (out->originalSize > 0x7FFFFFFF || out->fingerprintLength > kMaxFingerprint ||
        out->fingerprintLength > out->originalSize || nameLength >= FIO_PathSize || count > kMaxRanges)
        return "damaged (header)";

    // The checksum covers everything before it.
    Checksum sum;
    {
        MemPtr<uint8_t> buf;
        if (buf.alloc(kChunk, false, __FILE__, __LINE__)) return "no memory to check it";
        HOST_FileSeek(j, 0, 0);
        for (int64_t done = 0; done < size - 8;) {
            uint32_t n = uint32_t(std::min<int64_t>(kChunk, size - 8 - done));
            if (HOST_FileRead(j, buf.get(), n) != int64_t(n)) return "unreadable";
            sum.add(buf.get(), n);
            done += n;
        }
        uint8_t c[8];
        if (HOST_FileRead(j, c, 8) != 8) return "unreadable";
        uint64_t stored = (uint64_t(Get32(c)) << 32) | Get32(c + 4);
        if (stored != sum.h) return "incomplete or damaged (checksum)";
    }

    char stored[FIO_PathSize];
    if (!ReadAt(j, kFixed, stored, nameLength)) return "unreadable";
    stored[nameLength] = 0;
    if (std::strcmp(stored, name) != 0 || std::strlen(stored) != nameLength) return "belongs to another file";
    int64_t at = kFixed + nameLength;
    if (!ReadAt(j, at, out->fingerprint, out->fingerprintLength)) return "unreadable";
    at += out->fingerprintLength;
    std::vector<uint8_t> table(size_t(count) * 8);
    if (count && !ReadAt(j, at, table.data(), count * 8)) return "unreadable";
    at += int64_t(count) * 8;
    int64_t previousEnd = 0;
    for (uint32_t k = 0; k < count; ++k) {
        FioRange r{int32_t(Get32(&table[k * 8])), int32_t(Get32(&table[k * 8 + 4]))};
        if (r.offset < previousEnd || r.length <= 0 || int64_t(r.offset) + r.length > out->originalSize)
            return "damaged (ranges)";
        previousEnd = int64_t(r.offset) + r.length;
        out->ranges.push_back(r);
        out->dataAt.push_back(uint32_t(at));
        at += r.length;
    }
    if (at + 8 != size) return "damaged (ranges)";
    return nullptr;
}

// Plays a checked journal back into the file: saved bytes, then the length.
// Refuses (reason) a journal that cannot describe this file: one whose rolled
// back start differs from its fingerprint, or that cannot restore bytes the
// file no longer has.
const char* Apply(HostFile j, HostFile f, const Parsed& p, bool* failed) {
    *failed = false;
    int64_t current = SizeOf(f);
    if (current < 0) {
        *failed = true;
        return "the file cannot be read";
    }
    // Bytes between the current and the original end must all be saved.
    int64_t need = current;
    for (const FioRange& r : p.ranges)
        if (r.offset <= need && r.offset + r.length > need) need = r.offset + r.length;
    if (need < p.originalSize) return "does not fit the file (missing bytes)";

    uint8_t start[kMaxFingerprint] = {};
    uint32_t have = uint32_t(std::min<int64_t>(current, p.fingerprintLength));
    if (have && !ReadAt(f, 0, start, have)) {
        *failed = true;
        return "the file cannot be read";
    }
    for (size_t k = 0; k < p.ranges.size(); ++k) {
        const FioRange& r = p.ranges[k];
        if (r.offset >= p.fingerprintLength) break;
        uint32_t n = uint32_t(std::min<int64_t>(r.length, p.fingerprintLength - r.offset));
        if (!ReadAt(j, p.dataAt[k], start + r.offset, n)) return "unreadable";
    }
    if (std::memcmp(start, p.fingerprint, p.fingerprintLength) != 0) return "belongs to another file (fingerprint)";

    MemPtr<uint8_t> buf;
    if (buf.alloc(kChunk, false, __FILE__, __LINE__)) {
        *failed = true;
        return "no memory to play it back";
    }
    for (size_t k = 0; k < p.ranges.size(); ++k) {
        const FioRange& r = p.ranges[k];
        for (int32_t done = 0; done < r.length;) {
            uint32_t n = uint32_t(std::min<int64_t>(kChunk, r.length - done));
            if (!ReadAt(j, int64_t(p.dataAt[k]) + done, buf.get(), n) ||
                !WriteAt(f, int64_t(r.offset) + done, buf.get(), n)) {
                *failed = true;
                return "could not be played back";
            }
            done += int32_t(n);
        }
    }
    if (!HOST_FileTruncate(f, p.originalSize) || !HOST_FileFlush(f)) {
        *failed = true;
        return "could not be played back";
    }
    return nullptr;
}

enum class Outcome { none, applied, removed, kept };

// Plays back the journal at `jpath` into the open file `f` (host path `path`).
Outcome Replay(const char* path, const char* jpath, HostFile f) {
    HostHandle j(HOST_FileOpen(jpath, HostAccess::read, false));
    if (!j) return Outcome::none;
    Parsed p;
    bool failed = false;
    const char* why = Parse(j.get(), BaseName(path), &p);
    if (!why) why = Apply(j.get(), f, p, &failed);
    j.reset();
    if (failed) {
        Note(why, jpath);
        return Outcome::kept;
    }
    if (why) {
        Note(why, jpath);
        Note("ignored and removed; the file is left as it is", jpath);
    }
    if (!HOST_FileDelete(jpath)) {
        Note("could not be removed", jpath);
        return Outcome::kept;
    }
    FlushFolderOf(jpath);
    if (!why) Note("played back: the file is as it was before an interrupted change", jpath);
    return why ? Outcome::removed : Outcome::applied;
}

// Merges the ranges, cut to the file's length, into increasing order.
std::vector<FioRange> Normalise(std::span<const FioRange> ranges, int32_t size) {
    std::vector<FioRange> v;
    for (const FioRange& r : ranges) {
        if (r.offset < 0 || r.length <= 0 || r.offset >= size) continue;
        v.push_back({r.offset, int32_t(std::min<int64_t>(r.length, int64_t(size) - r.offset))});
    }
    std::sort(v.begin(), v.end(), [](const FioRange& a, const FioRange& b) { return a.offset < b.offset; });
    std::vector<FioRange> out;
    for (const FioRange& r : v) {
        if (!out.empty() && r.offset <= out.back().offset + out.back().length) {
            int64_t end = std::max<int64_t>(out.back().offset + out.back().length, int64_t(r.offset) + r.length);
            out.back().length = int32_t(end - out.back().offset);
        } else {
            out.push_back(r);
        }
    }
    return out;
}

bool IsHostFile(const FileRec* f) { return f && f->volume != VOL_RamDisk && f->osHandle != HOST_NoFile; }

}  // namespace

Err FIO_JournalBegin(FileRec* f, std::span<const FioRange> ranges) {
    if (!f) return errc::badParams;
    if (!IsHostFile(f)) return 0;
    if (Err e = FIO_JournalSettle(f)) return e;
    if (f->journal) return errc::badParams;  // one operation at a time
    char jpath[kJournalPath];
    if (!JournalPath(f->path, jpath)) return fioerr::pathTooLong;
    int64_t size64 = SizeOf(f->osHandle);
    if (size64 < 0 || size64 > 0x7FFFFFFF) return fioerr::journal;
    int32_t size = int32_t(size64);
    std::vector<FioRange> list = Normalise(ranges, size);
    if (list.size() > kMaxRanges) return errc::badParams;

    const char* name = BaseName(f->path);
    uint16_t nameLength = uint16_t(std::strlen(name));
    uint16_t fpLength = uint16_t(std::min(size, kMaxFingerprint));
    int64_t total = kFixed + nameLength + fpLength + int64_t(list.size()) * 8 + 8;
    for (const FioRange& r : list) total += r.length;
    if (total > 0x7FFFFFFF) return fioerr::journal;

    // A journal already there was not played back when the file was opened;
    // the file may be half changed, so nothing more is written to it.
    HostHandle stale(HOST_FileOpen(jpath, HostAccess::read, false));
    if (stale) {
        Note("left from an earlier change; reopen the file to play it back", jpath);
        return fioerr::journal;
    }
    HostHandle j(HOST_FileOpen(jpath, HostAccess::write, true));
    if (!j) return fioerr::journal;

    Checksum sum;
    Err err = 0;
    auto put = [&](const void* p, uint32_t n) {
        if (err || n == 0) return;
        if (HOST_FileWrite(j.get(), p, n) != int64_t(n)) err = fioerr::shortWrite;
        sum.add(static_cast<const uint8_t*>(p), n);
    };
    uint8_t h[kFixed];
    std::memcpy(h, kMagic, 4);
    Put16(h + 4, 1);
    Put16(h + 6, 0);
    Put32(h + 8, uint32_t(total));
    Put32(h + 12, uint32_t(size));
    Put16(h + 16, fpLength);
    Put16(h + 18, nameLength);
    Put32(h + 20, uint32_t(list.size()));
    put(h, kFixed);
    put(name, nameLength);
    MemPtr<uint8_t> buf;
    if (!err && buf.alloc(kChunk, false, __FILE__, __LINE__)) err = errc::noMemory;
    if (!err && fpLength) {
        if (!ReadAt(f->osHandle, 0, buf.get(), fpLength)) err = fioerr::shortRead;
        put(buf.get(), fpLength);
    }
    for (const FioRange& r : list) {
        uint8_t e[8];
        Put32(e, uint32_t(r.offset));
        Put32(e + 4, uint32_t(r.length));
        put(e, 8);
    }
    for (const FioRange& r : list)
        for (int32_t done = 0; done < r.length && !err;) {
            uint32_t n = uint32_t(std::min<int64_t>(kChunk, r.length - done));
            if (!ReadAt(f->osHandle, int64_t(r.offset) + done, buf.get(), n)) err = fioerr::shortRead;
            put(buf.get(), n);
            done += int32_t(n);
        }
    uint8_t c[8];
    Put32(c, uint32_t(sum.h >> 32));
    Put32(c + 4, uint32_t(sum.h));
    put(c, 8);
    if (!err && !HOST_FileFlush(j.get())) err = fioerr::host;
    j.reset();
    if (!err && !FlushFolderOf(jpath)) err = fioerr::host;
    // The file's position moved under the layer's bookkeeping.
    f->position = -1;
    f->hostPosition = -1;
    if (err) {
        // The file is untouched; a journal without its checksum would be ignored anyway.
        HOST_FileDelete(jpath);
        return err;
    }
    f->journal = 1;
    f->journalError = 0;
    return 0;
}

Err FIO_JournalRollback(FileRec* f) {
    if (!f || !IsHostFile(f) || f->journal == 0) return 0;
    char jpath[kJournalPath];
    if (!JournalPath(f->path, jpath)) return fioerr::pathTooLong;
    // A handle of its own, so that a file opened for reading can be restored too.
    HostHandle rw(HOST_FileOpen(f->path, HostAccess::readWrite, false));
    Outcome o = Replay(f->path, jpath, rw ? rw.get() : f->osHandle);
    rw.reset();
    FIO_DbCachesForget(f);
    FIO_HostChanged(f);
    f->position = -1;
    f->size = FIO_Size(f);
    f->journalError = 0;
    if (o == Outcome::kept) {
        f->journal = 2;
        return fioerr::journal;
    }
    f->journal = 0;
    return o == Outcome::removed ? fioerr::journal : 0;
}

Err FIO_JournalEnd(FileRec* f, Err failure) {
    if (!f || !IsHostFile(f) || f->journal != 1) return failure;
    Err err = failure ? failure : f->journalError;
    if (!err && FIO_Flush(f) != 0) err = fioerr::host;
    char jpath[kJournalPath];
    if (!err && (!JournalPath(f->path, jpath) || !HOST_FileDelete(jpath))) err = fioerr::journal;
    if (err) {
        FIO_JournalRollback(f);
        return err;
    }
    f->journal = 0;
    // Without this the deletion might not survive a power cut; the journal
    // would then take the file back to its state before this operation.
    FlushFolderOf(jpath);
    return 0;
}

Err FIO_JournalSettle(FileRec* f) {
    if (!f || f->journal != 2) return 0;
    f->journal = 1;
    return FIO_JournalRollback(f);
}

bool FIO_JournalRecover(const char* path) {
    if (!path || !*path) return true;
    char jpath[kJournalPath];
    if (!JournalPath(path, jpath)) return true;
    HostHandle probe(HOST_FileOpen(jpath, HostAccess::read, false));
    if (!probe) return true;
    probe.reset();
    HostHandle f(HOST_FileOpen(path, HostAccess::readWrite, false));
    if (!f) {
        HostHandle exists(HOST_FileOpen(path, HostAccess::read, false));
        if (exists) {
            Note("cannot be played back: the file cannot be written", jpath);
            return false;
        }
        Note("has no file; removed", jpath);
        HOST_FileDelete(jpath);
        return true;
    }
    return Replay(path, jpath, f.get()) != Outcome::kept;
}
