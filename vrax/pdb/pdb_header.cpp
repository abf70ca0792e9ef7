// PDB header, record count and record list entries.
#include <algorithm>

#include "vrax/pdb/pdb_internal.h"
#include "vrax/support/memory.h"

using namespace pdb;

namespace {

// File bit, framework bit.
constexpr uint16_t kAttrMap[][2] = {
    {0x0002, 0x0001}, {0x0004, 0x8000}, {0x0008, 0x0002}, {0x0010, 0x4000},
    {0x0020, 0x0004}, {0x0040, 0x0008}, {0x0080, 0x0080}, {0x0100, 0x0040},
    {0x0200, 0x2000}, {0x0400, 0x0100}, {0x0800, 0x0200},
};

// Accepts ".pdb" and ".prc" in either case, and also ".pdc" and ".prb". At least one character
// must stand before the dot.
bool HasPdbExtension(const char* name) {
    size_t len = std::strlen(name);
    if (len <= 4) return false;
    const char* e = name + len - 4;
    return e[0] == '.' && (e[1] == 'p' || e[1] == 'P') && std::strchr("rRdD", e[2]) && e[2] &&
           std::strchr("cCbB", e[3]) && e[3];
}

}  // namespace

namespace pdb {

// Leaves the file position behind the bytes read, so callers that must keep it hold a
// PositionGuard. A partial read counts as failure.
bool ReadAt(FileRec* f, int32_t offset, void* buffer, int32_t count) {
    if (offset < 0 || count < 0) return false;
    FIO_Seek(f, offset, 0);
    return FIO_Read(f, buffer, count) == count;
}

bool WriteAt(FileRec* f, int32_t offset, const void* buffer, int32_t count) {
    if (offset < 0 || count < 0) return false;
    FIO_Seek(f, offset, 0);
    return FIO_Write(f, buffer, count) == count;
}

// The answer is kept in pdbKind: 0 not yet examined, 1 for 8-byte record entries, 2 for the
// 10-byte entries of a resource database, which bit 0x0001 of the attribute field marks.
int EntrySize(FileRec* f) {
    if (f->pdbKind == 0) {
        // Set before the tests, so a file that is no PDB or cannot be read keeps the 8-byte size
        // and is not examined again at the next call.
        f->pdbKind = 1;
        if (DB_FileKind(f) == DB_KindPalm) {
            PositionGuard keep(f);
            uint8_t attr[2];
            if (ReadAt(f, 32, attr, 2) && (Get16(attr) & 0x0001)) f->pdbKind = 2;
        }
    }
    return f->pdbKind == 2 ? 10 : 8;
}

// Gives the stored count, or -1 when it cannot be read. The value can exceed kMaxRecords, so
// callers compare it before narrowing to int16_t.
int32_t RawCount(FileRec* f) {
    uint8_t b[2];
    // A negative f->size means the size is not known here; the read below then decides.
    if (f->size >= 0 && f->size < DB_HeaderSize) return -1;
    if (!ReadAt(f, kCountOffset, b, 2)) return -1;
    return Get16(b);
}

Err WriteNewHeader(FileRec* f) {
    // Fields not set below stay zero, among them the record count, so the new database is empty.
    uint8_t h[DB_NewFileSize] = {};
    char name[FIO_NameSize];
    std::memcpy(name, f->name, sizeof name);
    name[sizeof name - 1] = 0;
    size_t len = std::strlen(name);
    // Drops a ".pdb" ending in either case, so "Notes.PDB" is stored as "Notes"; other endings
    // stay in the name.
    if (len > 4 && name[len - 4] == '.' && (name[len - 3] | 0x20) == 'p' && (name[len - 2] | 0x20) == 'd' &&
        (name[len - 1] | 0x20) == 'b')
        name[len - 4] = 0;
    std::memcpy(h, name, std::strlen(name));
    // This is the file bit that kAttrMap pairs with dbattr::backup.
    Put16(h + 32, 0x0008);
    Put32(h + 36, DB_NewDate);
    Put32(h + 40, DB_NewDate);
    Put32(h + 44, DB_NewDate);
    Put32(h + 48, 1);
    Put32(h + 60, DB_TypeData);
    Put32(h + 64, DB_CreatorApp);
    bool ok = WriteAt(f, 0, h, sizeof h);
    // Cached facts describe the file before the write, so they go even when the write failed.
    FIO_DbCachesForget(f);
    return ok ? 0 : fioerr::shortWrite;
}

}  // namespace pdb

uint32_t DB_AttrFromFile(uint16_t fileBits) {
    // The resource bit is left out of kAttrMap because it is translated in this direction only;
    // DB_AttrToFile keeps the file's own bit.
    uint32_t out = (fileBits & 0x0001) ? dbattr::resource : 0;
    for (const auto& m : kAttrMap)
        if (fileBits & m[0]) out |= m[1];
    return out;
}

uint16_t DB_AttrToFile(uint32_t frameworkBits, uint16_t oldFileBits) {
    // Keeps the top four bits, which have no framework bit, and the resource bit, on which the
    // entry size depends. Old bits 0x8009 with framework bits 0x0001 give 0x8003: 0x0008 is
    // dropped and 0x0002 added.
    uint16_t out = oldFileBits & 0xF001;
    for (const auto& m : kAttrMap)
        if (frameworkBits & m[1]) out |= m[0];
    return out;
}

Tag DB_FileKind(FileRec* f) {
    if (!f) return 0;
    PositionGuard keep(f);
    uint8_t magic[4];
    // Tested before the size, so a RIFF file shorter than a PDB header is still recognised.
    if (ReadAt(f, 0, magic, 4) && std::memcmp(magic, "RIFF", 4) == 0) return DB_KindRiff;
    int32_t size = FIO_Size(f);
    if (size < DB_NewFileSize) return 0;
    uint8_t b[16];
    if (!ReadAt(f, 60, b, 16)) return 0;
    // A known extension settles the matter. Without one the contents must fit: no zero byte in
    // type and creator (60-67), zero in the four bytes at 72, and no other three-letter extension
    // in the name.
    if (HasPdbExtension(f->name)) return DB_KindPalm;
    size_t len = std::strlen(f->name);
    bool dotted = len >= 4 && f->name[len - 4] == '.';
    for (int i = 0; i < 8; ++i)
        if (b[i] == 0) return 0;
    if (Get32(b + 12) != 0 || dotted) return 0;
    return DB_KindPalm;
}

Err DB_GetInfo(FileRec* f, Tag* kind, char* name, uint32_t* attributes, uint16_t* version,
               uint32_t* modified, uint32_t* created, uint32_t* backedUp, Tag* type, Tag* creator) {
    Tag k = DB_FileKind(f);
    uint8_t h[DB_HeaderSize] = {};
    if (k == DB_KindPalm) {
        PositionGuard keep(f);
        if (!ReadAt(f, 0, h, DB_HeaderSize)) k = 0;
    }
    if (kind) *kind = k;
    if (name) {
        std::memset(name, 0, 32);
        if (k == DB_KindPalm) std::memcpy(name, h, 32);
    }
    if (k == DB_KindRiff) {
        uint8_t form[4] = {};
        PositionGuard keep(f);
        if (!ReadAt(f, 8, form, 4)) std::memset(form, 0, 4);
        if (attributes) *attributes = 0;
        if (version) *version = 0;
        if (modified) *modified = 0;
        if (created) *created = 0;
        if (backedUp) *backedUp = 0;
        if (type) *type = Get32(form);
        if (creator) *creator = DB_KindRiff;
        return 0;
    }
    // For a file that is neither kind, h is still all zero and the call returns 0, so the caller
    // has to look at *kind.
    if (attributes) *attributes = DB_AttrFromFile(Get16(h + 32));
    if (version) *version = Get16(h + 34);
    if (created) *created = Get32(h + 36);
    if (modified) *modified = Get32(h + 40);
    if (backedUp) *backedUp = Get32(h + 44);
    if (type) *type = Get32(h + 60);
    if (creator) *creator = Get32(h + 64);
    return 0;
}

Err DB_SetInfo(FileRec* f, Tag, const char* name, const uint32_t* attributes, const uint16_t* version,
               const uint32_t* modified, const uint32_t* created, const uint32_t* backedUp,
               const Tag* type, const Tag* creator) {
    if (!f) return errc::badParams;
    PositionGuard keep(f);
    Change change(f);
    // An empty file first gets a complete default header, which the fields given by the caller
    // then change within the same change.
    if (FIO_Size(f) == 0) {
        if (Err e = change.begin({})) return e;
        if (Err e = WriteNewHeader(f)) return e;
    }
    if (DB_FileKind(f) != DB_KindPalm) return change.commit() ? fioerr::journal : dberr::notPdb;
    // The new header is made in memory; one the file already holds is not
    // written again (the logs set their attributes on every opening).
    uint8_t old[DB_HeaderSize];
    // With no change open yet, an earlier journal is settled before the header is read, so that
    // the comparison and the new header start from settled bytes.
    if (!change.open()) {
        if (Err e = FIO_JournalSettle(f)) return e;
    }
    if (!ReadAt(f, 0, old, DB_HeaderSize)) return change.commit(fioerr::shortRead);
    uint8_t h[DB_HeaderSize];
    std::memcpy(h, old, sizeof h);
    // The NUL is copied when it fits, and bytes behind it keep their old values: a name of five
    // letters replaces six bytes.
    if (name) std::memcpy(h, name, std::min<size_t>(std::strlen(name) + 1, 32));
    if (attributes) Put16(h + 32, DB_AttrToFile(*attributes, Get16(old + 32)));
    if (version) Put16(h + 34, *version);
    if (created) Put32(h + 36, *created);
    if (modified) Put32(h + 40, *modified);
    if (backedUp) Put32(h + 44, *backedUp);
    if (type) Put32(h + 60, *type);
    if (creator) Put32(h + 64, *creator);
    if (std::memcmp(h, old, sizeof h) == 0) return change.commit();
    // The whole header is covered by one range, although only the fields that were passed in are
    // written.
    if (Err e = change.begin({{0, DB_HeaderSize}})) return e;
    bool ok = true;
    // The &= form still runs the later writes after one has failed; commit receives the combined
    // outcome once.
    if (name) ok &= WriteAt(f, 0, h, int32_t(std::min<size_t>(std::strlen(name) + 1, 32)));
    if (attributes) ok &= WriteAt(f, 32, h + 32, 2);
    if (version) ok &= WriteAt(f, 34, h + 34, 2);
    if (created) ok &= WriteAt(f, 36, h + 36, 4);
    if (modified) ok &= WriteAt(f, 40, h + 40, 4);
    if (backedUp) ok &= WriteAt(f, 44, h + 44, 4);
    if (type) ok &= WriteAt(f, 60, h + 60, 4);
    if (creator) ok &= WriteAt(f, 64, h + 64, 4);
    FIO_DbCachesForget(f);
    return change.commit(ok ? 0 : fioerr::shortWrite);
}

int16_t DB_NumRecords(FileRec* f) {
    if (!f) return 0;
    DbCaches* c = FIO_DbCaches(f);
    if (c && c->countFile == f) return int16_t(c->count);
    PositionGuard keep(f);
    int32_t n = RawCount(f);
    if (n < 0) return 0;             // no complete header: no records
    if (n > kMaxRecords) return 0;   // beyond what the system handles
    // Only a valid count is cached; after a failed read the next call tries the file again.
    if (c) {
        c->countFile = f;
        c->count = uint16_t(n);
    }
    return int16_t(n);
}

namespace {

// The entry window holding entries i and i + 1; returns entry i's bytes and how
// many valid bytes follow it in the window (0 when the entry was not read whole).
const uint8_t* WindowEntry(FileRec* f, int32_t i, int es, uint32_t* validAfter) {
    DbCaches* c = FIO_DbCaches(f);
    if (!c) return nullptr;
    // Entry i + 1 must lie in the window too, because a record ends where the next one starts.
    // With windowFirst 20, entry 28 is a hit, while 29 loads a new window starting at 29.
    if (!(c->windowFile == f && c->windowFirst <= i && i + 1 < c->windowFirst + 10)) {
        // The window belongs to no file while its bytes are being replaced.
        c->windowFile = nullptr;
        std::memset(c->window, 0, sizeof c->window);
        FIO_Seek(f, EntryPos(es, i), 0);
        int32_t got = FIO_Read(f, c->window, 10 * es);
        c->windowFile = f;
        c->windowFirst = i;
        c->windowBytes = uint32_t(std::max(got, 0));
    }
    uint32_t at = uint32_t(i - c->windowFirst) * uint32_t(es);
    // Near the end of the file fewer than ten entries may arrive. With 20 bytes read and 8-byte
    // entries, the third one needs bytes 16-23 and is refused.
    if (c->windowBytes < at + uint32_t(es)) return nullptr;
    *validAfter = c->windowBytes - at;
    return c->window + at;
}

}  // namespace

Err DB_RecordBounds(FileRec* f, int16_t index, uint8_t* attributes, int32_t* size,
                    int32_t* entryPosition, int32_t* dataOffset) {
    if (!f) return errc::badParams;
    PositionGuard keep(f);
    int es = EntrySize(f);
    int32_t n = DB_NumRecords(f);
    int32_t fileSize = f->size >= 0 ? f->size : FIO_Size(f);
    if (fileSize < 0) fileSize = 0;
    // The outputs get the values of a missing record before the index is checked, so the returns
    // below leave them defined.
    if (entryPosition) *entryPosition = EntryPos(es, index);
    if (attributes) *attributes = 0;
    if (size) *size = 0;
    if (dataOffset) *dataOffset = fileSize;
    if (index < 0) return errc::badParams;
    if (index >= n) return 0;
    int64_t listEnd = EntryPos(es, n);
    uint32_t valid = 0;
    // A list that would run past the end of the file is refused before any entry is read.
    const uint8_t* e = listEnd <= fileSize ? WindowEntry(f, index, es, &valid) : nullptr;
    // Each record but the last also needs the entry after it; valid counts from the start of this
    // entry, hence two entry sizes.
    if (!e || (index + 1 < n && valid < uint32_t(2 * es))) return dberr::damaged;
    uint32_t d = Get32(e + OffsetField(es));
    // No length is stored: a record reaches to the next offset, the last one to the end of the
    // file. Offsets 100 and 160 give a size of 60.
    uint32_t next = index + 1 < n ? Get32(e + es + OffsetField(es)) : uint32_t(fileSize);
    // The data must start behind the list and end inside the file, which also keeps the casts
    // below in range. Equal offsets are valid and mean an empty record.
    if (d < listEnd || d > next || next > uint32_t(fileSize)) return dberr::damaged;
    // The 10-byte entries have no attribute byte, so the value stays 0 for them.
    if (attributes && es == 8) *attributes = e[4];
    if (size) *size = int32_t(next - d);
    if (dataOffset) *dataOffset = int32_t(d);
    return 0;
}

int32_t DB_RecordSize(FileRec* f, int16_t index) {
    int32_t size = 0;
    return DB_RecordBounds(f, index, nullptr, &size, nullptr, nullptr) == 0 ? size : 0;
}

Err DB_CheckList(FileRec* f) {
    if (!f) return errc::badParams;
    PositionGuard keep(f);
    int32_t fileSize = FIO_Size(f);
    if (fileSize < DB_NewFileSize) return dberr::damaged;
    if (DB_FileKind(f) != DB_KindPalm) return dberr::notPdb;
    int es = EntrySize(f);
    int32_t n = RawCount(f);
    if (n < 0 || n > kMaxRecords) return dberr::damaged;
    int64_t listEnd = EntryPos(es, n);
    if (listEnd > fileSize) return dberr::damaged;
    constexpr int32_t kChunk = 1024;
    uint8_t buf[kChunk * 10];
    // Starting from the end of the list holds the first record to the same test as the others.
    // prev carries over from one chunk to the next, so the order is checked across their borders
    // too.
    uint32_t prev = uint32_t(listEnd);
    for (int32_t first = 0; first < n; first += kChunk) {
        int32_t count = std::min(kChunk, n - first);
        if (!ReadAt(f, EntryPos(es, first), buf, count * es)) return dberr::damaged;
        for (int32_t k = 0; k < count; ++k) {
            uint32_t d = Get32(buf + k * es + OffsetField(es));
            if (d < prev || d > uint32_t(fileSize)) return dberr::damaged;
            prev = d;
        }
    }
    return 0;
}

Err DB_GetRecordAttr(FileRec* f, int16_t index, uint32_t* flags, uint16_t* category) {
    uint8_t a = 0;
    // The result is not passed on: for a missing or damaged record a stays 0, and so do flags and
    // category.
    DB_RecordBounds(f, index, &a, nullptr, nullptr, nullptr);
    // Rearranges three attribute bits; the low four bits are the category. 0xD5 gives flags 0x07
    // and category 5, and bit 0x20 is not reported.
    if (flags) *flags = ((a & 0x80) ? 0x01u : 0u) | ((a & 0x10) ? 0x02u : 0u) | ((a & 0x40) ? 0x04u : 0u);
    if (category) *category = a & 0x0F;
    return 0;
}
