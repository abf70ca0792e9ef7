// Rollback journals: the original bytes of the ranges an operation will change,
// saved beside the file before the operation starts.
//
// Journal layout (big-endian):
//   0   "VRXJ"
//   4   u16 version (1, or 2 for a member of a journal set), u16 set name length s
//   8   u32 total length of the journal, checksum included
//   12  u32 original length of the file
//   16  u16 fingerprint length f (at most 128), u16 name length m, u32 range count r
//   24  m bytes: the file's name (the last part of its path)
//   ... s bytes: the name of the set file beside it (version 2 only)
//   ... f bytes: the file's first f bytes before the operation
//   ... r x (u32 offset, u32 length), in increasing order, not overlapping
//   ... the ranges' original bytes, in the same order
//   ... u64 FNV-1a checksum of everything before it
// A journal is complete only when its checksum matches, so one cut short while
// it was being written (before the file was touched) is ignored.
//
// Journal sets keep changes of several files together: each member file's
// journal (version 2) names the set file, which lists the members and exists
// from before the first member is journaled until every member is flushed.
// Deleting the set file commits them all; a member journal found later is
// played back while its set file exists and dropped once it is gone.
#include <algorithm>
#include <cstring>
#include <string>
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
constexpr int kMaxSetName = 64;
constexpr const char kSetName[] = "Changes.jnlset";
constexpr char kSetMagic[] = "VRXS";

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
    char setName[kMaxSetName + 1] = {};  // empty unless the journal belongs to a set
    std::vector<FioRange> ranges;
    std::vector<uint32_t> dataAt;  // journal offset of each range's bytes
};

// Reads and checks a journal; null reason when it is complete and belongs to a
// file of this name.
const char* Parse(HostFile j, const char* name, Parsed* out) {
    int64_t size = SizeOf(j);
    uint8_t h[kFixed];
    if (size < kFixed + 8 || !ReadAt(j, 0, h, kFixed)) return "too short to be a journal";
    uint16_t version = Get16(h + 4);
    if (std::memcmp(h, kMagic, 4) != 0 || (version != 1 && version != 2)) return "not a journal of this program";
    uint16_t setLength = version == 2 ? Get16(h + 6) : 0;
    if (version == 2 && (setLength == 0 || setLength > kMaxSetName)) return "damaged (set name)";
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
    if (setLength) {
        if (!ReadAt(j, at, out->setName, setLength)) return "unreadable";
        out->setName[setLength] = 0;
        if (std::strlen(out->setName) != setLength || std::strchr(out->setName, '/')) return "damaged (set name)";
        at += setLength;
    }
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

enum class Outcome { none, applied, removed, kept, committed };

bool Exists(const char* path) {
    HostHandle h(HOST_FileOpen(path, HostAccess::read, false));
    return bool(h);
}

// The path of `name` in the folder holding `path`.
bool Beside(const char* path, const char* name, char* out) {
    const char* base = BaseName(path);
    size_t folder = size_t(base - path), n = std::strlen(name);
    if (folder + n + 1 > size_t(kJournalPath)) return false;
    std::memcpy(out, path, folder);
    std::memcpy(out + folder, name, n + 1);
    return true;
}

// The member file names a set file lists; names with a folder part are
// ignored (a damaged set file must not reach outside its folder).
std::vector<std::string> ReadSet(const char* setPath) {
    std::vector<std::string> names;
    HostHandle h(HOST_FileOpen(setPath, HostAccess::read, false));
    if (!h) return names;
    char buf[4096];
    int64_t n = HOST_FileRead(h.get(), buf, sizeof buf);
    if (n < 5 || std::memcmp(buf, kSetMagic, 4) != 0 || buf[4] != '\n') return names;
    std::string line;
    for (int64_t i = 5; i < n; ++i) {
        if (buf[i] != '\n') {
            line += buf[i];
            continue;
        }
        if (!line.empty() && line.size() < FIO_PathSize && line.find('/') == std::string::npos &&
            line.find('\0') == std::string::npos)
            names.push_back(line);
        line.clear();
    }
    return names;
}

// Removes a set file none of whose members has a journal left.
void DropSetIfDone(const char* setPath) {
    if (!Exists(setPath)) return;
    for (const std::string& name : ReadSet(setPath)) {
        char member[kJournalPath], jpath[kJournalPath];
        if (Beside(setPath, name.c_str(), member) && JournalPath(member, jpath) && Exists(jpath)) return;
    }
    if (HOST_FileDelete(setPath)) FlushFolderOf(setPath);
}

// Plays back the journal at `jpath` into the open file `f` (host path `path`).
Outcome Replay(const char* path, const char* jpath, HostFile f) {
    HostHandle j(HOST_FileOpen(jpath, HostAccess::read, false));
    if (!j) return Outcome::none;
    Parsed p;
    bool failed = false;
    const char* why = Parse(j.get(), BaseName(path), &p);
    char setPath[kJournalPath] = {};
    if (!why && p.setName[0]) {
        if (!Beside(path, p.setName, setPath)) {
            why = "damaged (set name)";
        } else if (!Exists(setPath)) {
            // The set was committed before its member journals were removed.
            j.reset();
            if (!HOST_FileDelete(jpath)) {
                Note("could not be removed", jpath);
                return Outcome::kept;
            }
            FlushFolderOf(jpath);
            Note("belongs to a committed set; removed, the file is kept as it is", jpath);
            return Outcome::committed;
        }
    }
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
    if (setPath[0]) DropSetIfDone(setPath);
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

namespace {

// Writes and flushes the journal of the given ranges of `f` at `jpath`; the
// file itself is untouched. `setName` (or null) makes it a set member.
Err WriteJournal(FileRec* f, const char* jpath, std::span<const FioRange> ranges, const char* setName) {
    int64_t size64 = SizeOf(f->osHandle);
    if (size64 < 0 || size64 > 0x7FFFFFFF) return fioerr::journal;
    int32_t size = int32_t(size64);
    std::vector<FioRange> list = Normalise(ranges, size);
    if (list.size() > kMaxRanges) return errc::badParams;

    const char* name = BaseName(f->path);
    uint16_t nameLength = uint16_t(std::strlen(name));
    uint16_t setLength = setName ? uint16_t(std::strlen(setName)) : 0;
    uint16_t fpLength = uint16_t(std::min(size, kMaxFingerprint));
    int64_t total = kFixed + nameLength + setLength + fpLength + int64_t(list.size()) * 8 + 8;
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
    Put16(h + 4, setLength ? 2 : 1);
    Put16(h + 6, setLength);
    Put32(h + 8, uint32_t(total));
    Put32(h + 12, uint32_t(size));
    Put16(h + 16, fpLength);
    Put16(h + 18, nameLength);
    Put32(h + 20, uint32_t(list.size()));
    put(h, kFixed);
    put(name, nameLength);
    put(setName, setLength);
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
    return 0;
}

JournalSetState* ActiveSet() {
    FileGlobals* g = FileModule();
    return g && g->journalSet.active ? &g->journalSet : nullptr;
}

bool IsMember(const JournalSetState& set, const char* path) {
    return std::find(set.files.begin(), set.files.end(), path) != set.files.end();
}

// Writes the set file listing the members, and flushes it with its folder.
bool WriteSet(const JournalSetState& set) {
    std::string text = std::string(kSetMagic) + "\n";
    for (const std::string& path : set.files) text += std::string(BaseName(path.c_str())) + "\n";
    HostHandle h(HOST_FileOpen(set.setPath.c_str(), HostAccess::write, false));
    if (!h) h.reset(HOST_FileOpen(set.setPath.c_str(), HostAccess::write, true));
    if (!h) return false;
    bool ok = HOST_FileWrite(h.get(), text.data(), uint32_t(text.size())) == int64_t(text.size()) &&
              HOST_FileTruncate(h.get(), int64_t(text.size())) && HOST_FileFlush(h.get());
    h.reset();
    return ok && FlushFolderOf(set.setPath.c_str());
}

// Plays back the members of a set file left by a change that did not finish,
// then removes it; false when a member could not be played back.
bool RecoverSet(const char* setPath) {
    bool ok = true;
    for (const std::string& name : ReadSet(setPath)) {
        char member[kJournalPath];
        if (Beside(setPath, name.c_str(), member)) ok &= FIO_JournalRecover(member);
    }
    if (!ok) return false;
    if (Exists(setPath) && !HOST_FileDelete(setPath)) return false;
    FlushFolderOf(setPath);
    return true;
}

// Before a new set file appears in a folder, every journal left there is
// settled: a member journal of an earlier, committed set (its set file gone)
// would otherwise be taken for a member of the new one and played back.
void SettleFolder(const char* setPath, const char* except) {
    char folder[kJournalPath];
    FileCopyText(folder, setPath, sizeof folder);
    char* slash = std::strrchr(folder, '/');
    if (!slash) return;
    *slash = 0;
    HostDir dir = HOST_DirOpen(slash == folder ? "/" : folder);
    if (!dir) return;
    std::vector<std::string> files;
    HostDirEntry e;
    while (HOST_DirNext(dir, &e)) {
        size_t n = std::strlen(e.name);
        if (e.folder || n <= 4 || std::strcmp(e.name + n - 4, ".jnl") != 0) continue;
        files.push_back(std::string(folder) + "/" + std::string(e.name, n - 4));
    }
    HOST_DirClose(dir);
    for (const std::string& path : files)
        if (path != except) FIO_JournalRecover(path.c_str());
}

// The first change of a file while a set is open: the whole file is saved
// in a member journal, after the set file lists it.
Err JoinSet(JournalSetState& set, FileRec* f, const char* jpath) {
    if (f->journal == 3) return 0;
    if (IsMember(set, f->path)) {
        f->journal = 3;
        f->journalError = 0;
        return 0;
    }
    char setPath[kJournalPath];
    if (!Beside(f->path, kSetName, setPath)) return fioerr::pathTooLong;
    if (set.files.empty()) {
        if (Exists(setPath) && !RecoverSet(setPath)) return fioerr::journal;
        SettleFolder(setPath, f->path);
        set.setPath = setPath;
    } else if (set.setPath != setPath) {
        return fioerr::journal;  // members share one folder
    }
    set.files.emplace_back(f->path);
    if (!WriteSet(set)) {
        // A set file that lists no journal yet is worth nothing.
        set.files.pop_back();
        if (set.files.empty()) HOST_FileDelete(setPath);
        else WriteSet(set);
        return fioerr::host;
    }
    int32_t size = FIO_Size(f);
    if (size < 0) return fioerr::journal;
    const FioRange whole{0, size};
    if (Err e = WriteJournal(f, jpath, std::span<const FioRange>(&whole, 1), kSetName)) {
        set.files.pop_back();
        if (set.files.empty()) HOST_FileDelete(setPath);
        else WriteSet(set);
        return e;
    }
    f->journal = 3;
    f->journalError = 0;
    return 0;
}

}  // namespace

Err FIO_JournalBegin(FileRec* f, std::span<const FioRange> ranges) {
    if (!f) return errc::badParams;
    if (!IsHostFile(f)) return 0;
    if (Err e = FIO_JournalSettle(f)) return e;
    if (f->journal == 3) return 0;  // the set's journal already holds the file
    if (f->journal) return errc::badParams;  // one operation at a time
    char jpath[kJournalPath];
    if (!JournalPath(f->path, jpath)) return fioerr::pathTooLong;
    if (JournalSetState* set = ActiveSet()) {
        Err e = JoinSet(*set, f, jpath);
        if (e && !set->failure) set->failure = e;
        return e;
    }
    if (Err e = WriteJournal(f, jpath, ranges, nullptr)) return e;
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
    if (f && f->journal == 3) {
        // Kept until the set ends; a failure rolls the whole set back there.
        Err err = failure ? failure : f->journalError;
        JournalSetState* set = ActiveSet();
        if (err && set && !set->failure) set->failure = err;
        return err;
    }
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
    // A member of the open set is played back only when the set ends.
    if (JournalSetState* set = ActiveSet(); set && IsMember(*set, path)) return true;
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

bool FIO_JournalSetMember(const char* path) {
    JournalSetState* set = ActiveSet();
    return set && path && IsMember(*set, path);
}

Err FIO_JournalSetBegin() {
    FileGlobals* g = FileModule();
    if (!g) return fioerr::notStarted;
    if (g->journalSet.active) return errc::badParams;
    g->journalSet = JournalSetState{};
    g->journalSet.active = true;
    return 0;
}

Err FIO_JournalSetEnd(Err failure) {
    FileGlobals* g = FileModule();
    if (!g || !g->journalSet.active) return failure;
    JournalSetState set = std::move(g->journalSet);
    g->journalSet = JournalSetState{};
    Err err = failure ? failure : set.failure;
    // Open members leave the set: flushed when it commits, their caches
    // forgotten when it is rolled back under them.
    std::vector<FileRec*> open;
    for (FileRec* f : g->slots)
        if (f && f->journal == 3) {
            open.push_back(f);
            f->journal = 0;
            if (f->journalError && !err) err = f->journalError;
            f->journalError = 0;
        }
    if (set.files.empty()) return err;
    if (!err) {
        for (const std::string& path : set.files) {
            HostHandle h(HOST_FileOpen(path.c_str(), HostAccess::readWrite, false));
            if (!h || !HOST_FileFlush(h.get())) err = fioerr::host;
        }
    }
    if (!err) {
        // Removing the set file commits every member at once (as with a
        // single journal, the folder flush after it only makes that durable).
        if (!HOST_FileDelete(set.setPath.c_str())) {
            err = fioerr::host;
        } else {
            for (const std::string& path : set.files) {
                char jpath[kJournalPath];
                if (JournalPath(path.c_str(), jpath)) HOST_FileDelete(jpath);
            }
            FlushFolderOf(set.setPath.c_str());
            return 0;
        }
    }
    // Rolled back: every member as it was when the set began.
    bool kept = false;
    for (const std::string& path : set.files) {
        char jpath[kJournalPath];
        if (!JournalPath(path.c_str(), jpath)) continue;
        HostHandle rw(HOST_FileOpen(path.c_str(), HostAccess::readWrite, false));
        if (!rw || Replay(path.c_str(), jpath, rw.get()) == Outcome::kept) kept = true;
    }
    for (FileRec* f : open) {
        FIO_DbCachesForget(f);
        FIO_HostChanged(f);
        f->position = -1;
        f->size = FIO_Size(f);
        // A member that could not be played back stays closed to changes until reopened.
        if (kept) f->journal = 2;
    }
    if (!kept) DropSetIfDone(set.setPath.c_str());
    return err;
}

bool FIO_JournalSetRecover(int16_t volume, const char* folder) {
    if (ActiveSet()) return true;
    char path[FIO_PathSize];
    if (FIO_BuildPath(volume, path, folder, kSetName, false) != 0) return true;
    return !Exists(path) || RecoverSet(path);
}

bool FIO_JournalSetRecoverIn(const char* hostFolder) {
    if (ActiveSet() || !hostFolder) return true;
    std::string path = std::string(hostFolder) + "/" + kSetName;
    if (path.size() >= size_t(kJournalPath)) return true;
    return !Exists(path.c_str()) || RecoverSet(path.c_str());
}
