// Record operations: locking windows of records, writing through them, and the
// structural changes that shift bytes inside the file.
#include <algorithm>

#include "vrax/pdb/pdb_internal.h"
#include "vrax/support/memory.h"

using namespace pdb;

namespace {

constexpr int32_t kCopyBuffer = 64 * 1024;

Err Move(FileRec* f, int32_t from, int32_t to, int32_t length, const FioProgress* progress) {
    return FIO_CopyRange(f, f, from, to, length, nullptr, kCopyBuffer, progress);
}

// The facts every structural operation starts from, read after checking the list.
struct ListState {
    int es = 8;
    int32_t n = 0;
    int32_t fileSize = 0;
};

Err Prepare(FileRec* f, ListState* s) {
    if (Err e = DB_CheckList(f)) return e;
    s->es = EntrySize(f);
    s->n = RawCount(f);
    s->fileSize = FIO_Size(f);
    f->size = s->fileSize;
    return 0;
}

// D(i): the data offset of record i, the file size for i >= n.
bool DataOffset(FileRec* f, const ListState& s, int32_t i, uint32_t* out) {
    if (i >= s.n) {
        *out = uint32_t(s.fileSize);
        return true;
    }
    uint8_t b[4];
    if (!ReadAt(f, EntryPos(s.es, i) + OffsetField(s.es), b, 4)) return false;
    *out = Get32(b);
    return true;
}

// Adds delta to the data offsets of entries a .. b - 1: one read and one write
// for more than three entries, entry by entry otherwise.
bool ShiftEntries(FileRec* f, int es, int32_t a, int32_t b, int64_t delta) {
    if (b <= a || delta == 0) return true;
    int field = OffsetField(es);
    int32_t count = b - a;
    if (count > 3) {
        MemPtr<uint8_t> buf;
        if (buf.alloc(uint32_t(count * es), false, __FILE__, __LINE__) == 0) {
            if (!ReadAt(f, EntryPos(es, a), buf.get(), count * es)) return false;
            for (int32_t k = 0; k < count; ++k) {
                uint8_t* p = buf.get() + k * es + field;
                Put32(p, uint32_t(int64_t(Get32(p)) + delta));
            }
            return WriteAt(f, EntryPos(es, a), buf.get(), count * es);
        }
    }
    for (int32_t i = a; i < b; ++i) {
        uint8_t p[4];
        int32_t at = EntryPos(es, i) + field;
        if (!ReadAt(f, at, p, 4)) return false;
        Put32(p, uint32_t(int64_t(Get32(p)) + delta));
        if (!WriteAt(f, at, p, 4)) return false;
    }
    return true;
}

// Application-info and sort-info blocks (present in files from other programs)
// lie between the record list and the data; keep their offsets pointing at them
// when the list grows or shrinks.
void ShiftInfoOffsets(FileRec* f, int64_t delta) {
    uint8_t b[8];
    if (!ReadAt(f, 52, b, 8)) return;
    bool changed = false;
    for (int k = 0; k < 2; ++k) {
        uint32_t v = Get32(b + 4 * k);
        if (v) {
            Put32(b + 4 * k, uint32_t(int64_t(v) + delta));
            changed = true;
        }
    }
    if (changed) WriteAt(f, 52, b, 8);
}

void WriteCount(FileRec* f, int32_t n) {
    uint8_t b[2];
    Put16(b, uint16_t(n));
    WriteAt(f, kCountOffset, b, 2);
}

// Ends a structural change; a journaled change is flushed when it commits.
void Finish(FileRec* f) {
    FIO_DbCachesForget(f);
    f->size = FIO_Size(f);
    if (!FIO_JournalActive(f)) FIO_Flush(f);
}

// The largest write compared with the file's bytes before it is made.
constexpr uint32_t kSameCheckLimit = 1024;

// The header fields a change of the record list rewrites (the info offsets
// and the record count) and everything from the list on.
FioRange InfoOffsets() { return {52, 8}; }
FioRange FromCount(int32_t fileSize) { return {kCountOffset, fileSize - kCountOffset}; }

// Writes count copies of a byte at the file position, through a buffer when
// one can be had.
Err FillFile(FileRec* f, uint8_t byte, uint32_t count) {
    MemPtr<uint8_t> buf;
    uint32_t chunk = std::min<uint32_t>(count, 32767);
    while (buf.alloc(chunk, false, __FILE__, __LINE__) != 0 && chunk > 1024) chunk /= 2;
    if (buf) {
        std::memset(buf.get(), byte, chunk);
        for (uint32_t done = 0; done < count;) {
            uint32_t n = std::min(chunk, count - done);
            if (FIO_Write(f, buf.get(), int32_t(n)) != int32_t(n)) return fioerr::shortWrite;
            done += n;
        }
        return 0;
    }
    for (uint32_t k = 0; k < count; ++k)
        if (Err e = FIO_WriteByte(f, byte)) return e;
    return 0;
}

}  // namespace

void* DB_LockRecord(DbRecord** out, FileRec* f, int16_t index, uint32_t windowOffset, uint32_t windowLength) {
    if (out) *out = nullptr;
    if (!out || !f || index < 0) return nullptr;
    if (f->lockedRecord == index) return nullptr;
    int32_t offset = 0, size = 0;
    if (DB_RecordBounds(f, index, nullptr, &size, nullptr, &offset) != 0) return nullptr;
    if (index >= DB_NumRecords(f)) return nullptr;
    if (offset < 0 || size < 0 || (f->size > 0 && (offset > f->size || size > f->size))) return nullptr;
    if (windowOffset >= uint32_t(size)) return nullptr;
    uint32_t w = windowLength ? windowLength : uint32_t(size) - windowOffset;
    // A window reaching past the record's end would read the next record's bytes.
    if (w > uint32_t(size) - windowOffset) return nullptr;

    MemPtr<DbRecord> rec;
    if (rec.alloc(sizeof(DbRecord), true, __FILE__, __LINE__) != 0) return nullptr;
    void* copy = nullptr;
    if (MEM_Alloc(&copy, w, 0, MEM_Clear, MEM_Handle, __FILE__, __LINE__) != 0) return nullptr;
    void* address = MEM_HandleLock(copy);
    PositionGuard keep(f);
    FIO_Seek(f, offset + int32_t(windowOffset), 0);
    if (FIO_Read(f, address, int32_t(w)) != int32_t(w)) {
        MEM_Free(&copy, MEM_Handle);
        return nullptr;
    }
    DbRecord* r = rec.release();
    r->file = f;
    r->index = uint16_t(index);
    r->dataOffset = uint32_t(offset);
    r->windowOffset = windowOffset;
    r->windowLength = w;
    r->copy = copy;
    r->copyAddress = address;
    if (f->lockedRecord < 0) f->lockedRecord = index;
    *out = r;
    return address;
}

Err DB_ReleaseRecord(DbRecord** record) {
    if (!record || !*record) return 0;
    DbRecord* r = *record;
    *record = nullptr;
    if (r->file && r->file->lockedRecord == int16_t(r->index)) r->file->lockedRecord = -1;
    MEM_Free(&r->copy, MEM_Handle);
    void* p = r;
    MEM_Free(&p, 0);
    return 0;
}

Err DB_Write(DbRecord* r, uint32_t offset, const void* source, uint32_t count) {
    if (!r || !source) return errc::badParams;
    if (count == 0) count = offset < r->windowLength ? r->windowLength - offset : 0;
    // Writes stay inside the locked window: past it they would overwrite the
    // next record in the file and run off the end of the copy.
    if (offset > r->windowLength || count > r->windowLength - offset) return errc::badParams;
    if (count == 0) return 0;
    PositionGuard keep(r->file);
    int32_t at = int32_t(r->dataOffset + r->windowOffset + offset);
    // Bytes the file already holds are not written again: a rewrite of an
    // unchanged record (goals saved on every action) then costs no journal
    // and no flushes. The file is read, not the copy, which callers may have
    // changed in place before passing it as the source.
    if (Err e = FIO_JournalSettle(r->file)) return e;
    if (count <= kSameCheckLimit) {
        uint8_t held[kSameCheckLimit];
        if (ReadAt(r->file, at, held, int32_t(count)) && std::memcmp(held, source, count) == 0) {
            std::memmove(static_cast<uint8_t*>(r->copyAddress) + offset, source, count);
            return 0;
        }
    }
    Change change(r->file);
    if (Err e = change.begin({{at, int32_t(count)}})) return e;
    FIO_Seek(r->file, at, 0);
    if (FIO_Write(r->file, source, int32_t(count)) == 0) return 1;
    if (Err e = change.commit()) return e;
    std::memmove(static_cast<uint8_t*>(r->copyAddress) + offset, source, count);
    return 0;
}

Err DB_Fill(DbRecord* r, uint32_t offset, uint8_t byte, uint32_t count) {
    if (!r) return errc::badParams;
    if (count == 0) count = offset < r->windowLength ? r->windowLength - offset : 0;
    if (offset > r->windowLength || count > r->windowLength - offset) return errc::badParams;
    if (count == 0) return 0;
    PositionGuard keep(r->file);
    int32_t at = int32_t(r->dataOffset + r->windowOffset + offset);
    Change change(r->file);
    if (Err e = change.begin({{at, int32_t(count)}})) return e;
    FIO_Seek(r->file, at, 0);
    if (Err e = FillFile(r->file, byte, count)) return e;
    if (Err e = change.commit()) return e;
    std::memset(static_cast<uint8_t*>(r->copyAddress) + offset, byte, count);
    return 0;
}

Err DB_WriteRecordAt(FileRec* f, int16_t index, uint32_t offset, uint32_t count, const void* source) {
    DbRecord* r = nullptr;
    if (!DB_LockRecord(&r, f, index, 0, 0)) return dberr::lockFailed;
    Err e = DB_Write(r, offset, source, count);
    DB_ReleaseRecord(&r);
    // A write that failed (a full disk) is reported: the record is unchanged.
    return e;
}

namespace {

// DB_InsertRecords, writing `length` bytes of `data` (when given) at the start
// of the first new record before the change commits.
Err Insert(FileRec* f, int16_t index, uint32_t size, int16_t count, const FioProgress* progress,
           const void* data, uint32_t length) {
    if (!f) return errc::badParams;
    f->lockedRecord = -1;
    PositionGuard keep(f);
    if (Err e = FIO_JournalSettle(f)) return e;
    Change change(f);
    if (FIO_Size(f) == 0) {
        if (Err e = change.begin({})) return e;
        if (Err e = WriteNewHeader(f)) return e;
    }
    // A refused insertion into an empty file still leaves its new header.
    auto refuse = [&](Err e) {
        Err c = change.commit();
        return c ? c : e;
    };
    ListState s;
    if (Err e = Prepare(f, &s)) return e;
    if (count <= 0) return refuse(count == 0 ? 0 : errc::badParams);
    if (index < 0 || index > s.n || s.n + count > kMaxRecords || size > 0x7FFFFFFF || (data && length > size))
        return refuse(errc::badParams);
    int64_t c = count, r = size, es = s.es;
    int64_t grow = (es + r) * c;
    if (int64_t(s.fileSize) + grow > 0x7FFFFFFF) return refuse(dberr::extend);
    uint32_t di = 0;
    if (!DataOffset(f, s, index, &di)) return refuse(dberr::damaged);
    if (Err e = change.begin({InfoOffsets(), FromCount(s.fileSize)})) return e;
    int64_t F = s.fileSize;
    int64_t T = F - di;
    int64_t M = int64_t(di) - EntryPos(s.es, index);
    int64_t G = grow - T;
    if (G > 0) {
        MemPtr<uint8_t> zeros;
        FIO_Seek(f, int32_t(F), 0);
        if (zeros.alloc(1024, true, __FILE__, __LINE__) == 0) {
            for (int64_t done = 0; done < G;) {
                int32_t n = int32_t(std::min<int64_t>(1024, G - done));
                if (FIO_Write(f, zeros.get(), n) != n) break;
                done += n;
            }
        } else {
            for (int64_t done = 0; done < G && FIO_WriteByte(f, 0) == 0; ++done) {}
        }
        f->size = FIO_Size(f);
        if (f->size < F + G) {
            // Give back what was appended so the last record keeps its length.
            FIO_Truncate(f, int32_t(F));
            Finish(f);
            return change.commit(dberr::extend);
        }
    }
    if (T > 0) Move(f, int32_t(di), int32_t(di + grow), int32_t(T), progress);
    if (M > 0) Move(f, EntryPos(s.es, index), int32_t(EntryPos(s.es, index) + es * c), int32_t(M), progress);
    ShiftEntries(f, s.es, 0, index, es * c);
    ShiftInfoOffsets(f, es * c);
    MemPtr<uint8_t> entries;
    if (entries.alloc(uint32_t(es * c), true, __FILE__, __LINE__) == 0) {
        for (int64_t k = 0; k < c; ++k)
            Put32(entries.get() + k * es + OffsetField(s.es), uint32_t(di + es * c + k * r));
        WriteAt(f, EntryPos(s.es, index), entries.get(), int32_t(es * c));
    } else {
        for (int64_t k = 0; k < c; ++k) {
            uint8_t e[10] = {};
            Put32(e + OffsetField(s.es), uint32_t(di + es * c + k * r));
            WriteAt(f, EntryPos(s.es, index + int32_t(k)), e, s.es);
        }
    }
    ShiftEntries(f, s.es, index + count, s.n + count, grow);
    WriteCount(f, s.n + count);
    if (data && length) WriteAt(f, int32_t(di + es * c), data, int32_t(length));
    Finish(f);
    return change.commit();
}

}  // namespace

Err DB_InsertRecords(FileRec* f, int16_t index, uint32_t size, int16_t count, const FioProgress* progress) {
    return Insert(f, index, size, count, progress, nullptr, 0);
}

Err DB_InsertRecordData(FileRec* f, int16_t index, uint32_t size, const void* data, uint32_t length) {
    if (!data && length) return errc::badParams;
    return Insert(f, index, size, 1, nullptr, data, length);
}

Err DB_RemoveRecords(FileRec* f, int16_t index, int16_t count, const FioProgress* progress) {
    if (!f) return errc::badParams;
    PositionGuard keep(f);
    if (Err e = FIO_JournalSettle(f)) return e;
    ListState s;
    if (Err e = Prepare(f, &s)) return e;
    if (count == 0) return 0;
    if (index < 0 || count < 0 || index + count > s.n) return errc::badParams;
    uint32_t di = 0, dic = 0;
    if (!DataOffset(f, s, index, &di) || !DataOffset(f, s, index + count, &dic)) return dberr::damaged;
    Change change(f);
    if (Err e = change.begin({InfoOffsets(), FromCount(s.fileSize)})) return e;
    int64_t es = s.es, c = count;
    int64_t M = int64_t(di) - EntryPos(s.es, index + count);
    int64_t T = int64_t(s.fileSize) - dic;
    int64_t removed = int64_t(dic) - di;
    if (M != 0)
        if (Err e = Move(f, EntryPos(s.es, index + count), EntryPos(s.es, index), int32_t(M), progress)) return e;
    if (T != 0)
        if (Err e = Move(f, int32_t(dic), int32_t(EntryPos(s.es, index) + M), int32_t(T), progress)) return e;
    int64_t newSize = s.fileSize - removed - es * c;
    FIO_Truncate(f, int32_t(newSize));
    // A file written elsewhere may leave less than the two filler bytes
    // between its list and its data; an emptied one still keeps them.
    if (s.n == count && newSize < DB_NewFileSize) {
        const uint8_t zero[DB_NewFileSize] = {};
        FIO_Seek(f, int32_t(newSize), 0);
        FIO_Write(f, zero, int32_t(DB_NewFileSize - newSize));
    }
    ShiftEntries(f, s.es, 0, index, -es * c);
    ShiftEntries(f, s.es, index, s.n - count, -removed - es * c);
    ShiftInfoOffsets(f, -es * c);
    WriteCount(f, s.n - count);
    Finish(f);
    return change.commit();
}

Err DB_ResizeRecord(FileRec* f, int16_t index, uint32_t newSize, const FioProgress* progress) {
    if (!f) return errc::badParams;
    PositionGuard keep(f);
    if (Err e = FIO_JournalSettle(f)) return e;
    ListState s;
    if (Err e = Prepare(f, &s)) return e;
    if (index < 0 || index >= s.n) return errc::badParams;
    uint32_t d = 0, next = 0;
    if (!DataOffset(f, s, index, &d) || !DataOffset(f, s, index + 1, &next)) return dberr::damaged;
    int64_t oldSize = int64_t(next) - d, F = s.fileSize, ns = newSize;
    if (F - oldSize + ns > 0x7FFFFFFF) return dberr::extend;
    // The entries after the record and the bytes after what the record keeps.
    Change change(f);
    if (ns != oldSize) {
        int64_t kept = d + std::min(oldSize, ns);
        if (Err e = change.begin({{EntryPos(s.es, index + 1), int32_t((s.n - index - 1) * s.es)},
                                  {int32_t(kept), int32_t(F - kept)}}))
            return e;
    }
    if (ns > oldSize && d + ns > F) {
        uint8_t pad[1265] = {};
        FIO_Seek(f, int32_t(F), 0);
        for (int64_t left = d + ns - F; left > 0;) {
            int32_t n = int32_t(std::min<int64_t>(sizeof pad, left));
            if (FIO_Write(f, pad, n) != n) {
                FIO_Truncate(f, int32_t(F));
                Finish(f);
                return change.commit(dberr::extend);
            }
            left -= n;
        }
    }
    if (Err e = Move(f, int32_t(d + oldSize), int32_t(d + ns), int32_t(F - d - oldSize), progress)) return e;
    if (ns < oldSize) FIO_Truncate(f, int32_t(F - oldSize + ns));
    ShiftEntries(f, s.es, index + 1, s.n, ns - oldSize);
    Finish(f);
    return change.commit();
}

Err DB_MoveRecords(FileRec* f, int16_t from, int16_t to, int16_t count, const FioProgress* progress) {
    if (!f) return errc::badParams;
    PositionGuard keep(f);
    if (Err e = FIO_JournalSettle(f)) return e;
    ListState s;
    if (Err e = Prepare(f, &s)) return e;
    int32_t n = std::min<int32_t>(count, s.n - from);
    if (n < 0 || from < 0) return dberr::moveStart;
    if (to < 0 || to + n > s.n) return errc::badParams;
    if (n == 0 || from == to) return 0;
    // The affected records a .. b - 1 are rotated: the moved block takes its new
    // place and the records it passes close up behind it.
    int32_t a = std::min<int32_t>(from, to), b = std::max<int32_t>(from, to) + n;
    int es = s.es;
    MemPtr<uint8_t> oldEntries, newEntries;
    if (oldEntries.alloc(uint32_t((b - a) * es), false, __FILE__, __LINE__) ||
        newEntries.alloc(uint32_t((b - a) * es), false, __FILE__, __LINE__))
        return errc::noMemory;
    if (!ReadAt(f, EntryPos(es, a), oldEntries.get(), (b - a) * es)) return dberr::damaged;
    uint32_t db = 0;
    if (!DataOffset(f, s, b, &db)) return dberr::damaged;
    auto offsetOf = [&](int32_t i) { return i == b ? db : Get32(oldEntries.get() + (i - a) * es + OffsetField(es)); };
    uint32_t blockStart = offsetOf(from), blockEnd = offsetOf(from + n);
    uint32_t blockSize = blockEnd - blockStart;
    int32_t F = s.fileSize;
    Change change(f);
    if (Err e = change.begin({{EntryPos(es, a), (b - a) * es}, {int32_t(offsetOf(a)), int32_t(db - offsetOf(a))}}))
        return e;

    // Data: park the block at the end of the file, close the gap, put it in place.
    Move(f, int32_t(blockStart), F, int32_t(blockSize), progress);
    uint32_t dest;
    if (from < to) {
        uint32_t passedEnd = offsetOf(to + n);
        Move(f, int32_t(blockEnd), int32_t(blockStart), int32_t(passedEnd - blockEnd), progress);
        dest = blockStart + (passedEnd - blockEnd);
    } else {
        uint32_t passedStart = offsetOf(to);
        Move(f, int32_t(passedStart), int32_t(passedStart + blockSize), int32_t(blockStart - passedStart), progress);
        dest = passedStart;
    }
    Move(f, F, int32_t(dest), int32_t(blockSize), progress);
    FIO_Truncate(f, F);

    // Entries: the same rotation, with offsets recomputed from the new order.
    int32_t order[2] = {from < to ? from + n : from, from < to ? from : to};
    int32_t lengths[2] = {from < to ? to - from : n, from < to ? n : from - to};
    uint32_t offset = offsetOf(a);
    int32_t out = 0;
    for (int part = 0; part < 2; ++part)
        for (int32_t k = 0; k < lengths[part]; ++k, ++out) {
            int32_t i = order[part] + k;
            uint8_t* e = newEntries.get() + out * es;
            std::memcpy(e, oldEntries.get() + (i - a) * es, size_t(es));
            Put32(e + OffsetField(es), offset);
            offset += offsetOf(i + 1) - offsetOf(i);
        }
    WriteAt(f, EntryPos(es, a), newEntries.get(), (b - a) * es);
    Finish(f);
    return change.commit();
}
