/*
 * Wraps the file and record engine for the diet databases: opening by name, bounds-checked record
 * access, and changes that can be undone. DietDb owns a file handle, while the other functions
 * borrow the FileRec pointer it gives out. DietDbChange groups edits of one open database and
 * DietDbChangeSet those of several; both roll back when destroyed without a commit. DietDbSnapshot
 * keeps whole files in memory and uses a change set to write back those that differ.
 */
#include "app/records/dbfile.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "app/records/codec.h"
#include "app/records/logs.h"
#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"

const char kDietFolder[] = "!";

// An object can be reused: the earlier file is closed first, and after a failure it holds null,
// not the earlier file.
bool DietDb::open(const char* name, int16_t mode) {
    close();
    if (FIO_Open(&f_, kDietVolume, kDietFolder, name, mode) != 0) f_ = nullptr;
    return f_ != nullptr;
}

void DietDb::close() {
    if (f_) FIO_Close(&f_);
    f_ = nullptr;
}

bool DietDbExists(const char* name) { return FIO_Exists(kDietVolume, kDietFolder, name); }

// Null and negative counts become 0, so callers can loop over a database that failed to open
// without checking it.
int16_t DietDbCount(FileRec* db) {
    if (!db) return 0;
    int16_t n = DB_NumRecords(db);
    return n > 0 ? n : 0;
}

bool DietDbFetch(FileRec* db, int16_t index, std::vector<uint8_t>* out) {
    if (!db || index < 0 || index >= DietDbCount(db)) return false;
    int32_t size = DB_RecordSize(db, index);
    if (size <= 0) return false;
    DbRecord* rec = nullptr;
    const void* bytes = DB_LockRecord(&rec, db, index, 0, 0);
    if (!bytes) return false;
    // The pointer is into the locked record, so the bytes are copied before the release.
    out->assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    DB_ReleaseRecord(&rec);
    return true;
}

// Locks only the four key bytes, not the whole record. On failure `*key` keeps its old value,
// which the searches by key depend on.
bool DietDbKey(FileRec* db, int16_t index, uint32_t* key) {
    if (!db || index < 0 || index >= DietDbCount(db) || DB_RecordSize(db, index) < 4) return false;
    DbRecord* rec = nullptr;
    const void* bytes = DB_LockRecord(&rec, db, index, 0, 4);
    if (!bytes) return false;
    *key = DietGet32(static_cast<const uint8_t*>(bytes));
    DB_ReleaseRecord(&rec);
    return true;
}

int16_t DietDbWrite(FileRec* db, int16_t index, const uint8_t* bytes, int32_t count) {
    // A `count` below the record's size is allowed and leaves the bytes after it as they were; a
    // larger one is refused before anything is written.
    if (!db || index < 0 || index >= DietDbCount(db) || count <= 0 || DB_RecordSize(db, index) < count)
        return kDietWriteFailed;
    return DB_WriteRecordAt(db, index, 0, uint32_t(count), bytes) == 0 ? 0 : kDietWriteFailed;
}

Err DietDbInsert(FileRec* db, int16_t index, int16_t size, int16_t count) {
    if (!db) return errc::badParams;
    return DB_InsertRecords(db, index, uint32_t(size), count, nullptr);
}

Err DietDbRemove(FileRec* db, int16_t index) {
    if (!db) return errc::badParams;
    return DB_RemoveRecords(db, index, 1, nullptr);
}

// A change still open is rolled back first. `db` is borrowed, so the file must stay open until
// commit or rollback: declare the change after its DietDb, so that it is destroyed first.
Err DietDbChange::begin(FileRec* db) {
    rollback();
    if (!db) return errc::badParams;
    if (Err e = DB_GroupBegin(db)) return e;
    db_ = db;
    return 0;
}

Err DietDbChange::commit() {
    if (!db_) return errc::badParams;
    FileRec* db = db_;
    // Cleared before the group ends, so the destructor cannot end it a second time, even when the
    // commit fails.
    db_ = nullptr;
    return DB_GroupEnd(db, 0);
}

void DietDbChange::rollback() {
    if (!db_) return;
    // A nonzero error is what tells the engine to undo the group rather than keep it.
    DB_GroupEnd(db_, fioerr::journal);
    db_ = nullptr;
}

Err DietDbChangeSet::begin() {
    rollback();
    if (Err e = FIO_JournalSetBegin()) return e;
    // The set belongs to the file layer and has no handle here; this flag records that this object
    // began it and must end it.
    open_ = true;
    return 0;
}

Err DietDbChangeSet::commit() {
    if (!open_) return errc::badParams;
    open_ = false;
    return FIO_JournalSetEnd(0);
}

void DietDbChangeSet::rollback() {
    if (!open_) return;
    open_ = false;
    FIO_JournalSetEnd(fioerr::journal);
}

namespace {

// The whole file of a database; false when it is missing or cannot be read.
bool ReadWhole(const char* name, std::vector<uint8_t>* out) {
    FileRec* f = nullptr;
    if (FIO_Open(&f, kDietVolume, kDietFolder, name, FIO_ModeRead) != 0 || !f) return false;
    int32_t size = FIO_Size(f);
    bool ok = size >= 0;
    if (ok) {
        out->resize(size_t(size));
        FIO_Seek(f, 0, 0);
        // An empty file is a valid result with no bytes; a short read counts as failure.
        ok = size == 0 || FIO_Read(f, out->data(), size) == size;
    }
    FIO_Close(&f);
    return ok;
}

// Gives an existing database the bytes kept of it, under the open journal set.
Err WriteWhole(const char* name, const std::vector<uint8_t>& bytes) {
    FileRec* f = nullptr;
    if (Err e = FIO_Open(&f, kDietVolume, kDietFolder, name, FIO_ModeReadWrite); e != 0 || !f) return e ? e : fioerr::open;
    int32_t size = int32_t(bytes.size());
    int32_t now = FIO_Size(f);
    // The journal covers the longer of the two lengths. With 100 bytes kept and 140 in the file
    // now, bytes 100 to 139 are about to be cut off and must be recoverable too.
    const FioRange whole{0, std::max(size, now)};
    Err e = FIO_JournalBegin(f, std::span<const FioRange>(&whole, 1));
    if (!e && size > 0) {
        FIO_Seek(f, 0, 0);
        if (FIO_Write(f, bytes.data(), size) != size) e = fioerr::shortWrite;
    }
    if (!e && now > size) e = FIO_Truncate(f, size);
    // Ending the journal with the error collected so far decides between keeping and undoing; its
    // own result becomes the function's.
    e = FIO_JournalEnd(f, e);
    // The bytes were replaced beneath the record layer, so what it cached about this file no
    // longer fits.
    FIO_DbCachesForget(f);
    FIO_Close(&f);
    return e;
}

}  // namespace

void DietDbSnapshot::take(std::initializer_list<const char*> names) {
    std::vector<std::string> list(names.begin(), names.end());
    take(list);
}

void DietDbSnapshot::take(const std::vector<std::string>& names) {
    copies_.clear();
    for (const std::string& name : names) {
        Copy c;
        c.name = name;
        c.exists = DietDbExists(name.c_str());
        // A missing database counts as read, with no bytes. One that exists but cannot be read is
        // marked so that restore() skips it instead of overwriting it with nothing.
        c.read = !c.exists || ReadWhole(name.c_str(), &c.bytes);
        copies_.push_back(std::move(c));
    }
}

Err DietDbSnapshot::restore() {
    // Only the databases that differ are written: an unchanged one costs nothing.
    std::vector<const Copy*> changed, made;
    for (const Copy& c : copies_) {
        if (!c.read) continue;
        bool exists = DietDbExists(c.name.c_str());
        if (!c.exists) {
            // The database did not exist at take(), so putting it back means deleting it.
            if (exists) made.push_back(&c);
            continue;
        }
        std::vector<uint8_t> now;
        if (!exists || !ReadWhole(c.name.c_str(), &now) || now != c.bytes) changed.push_back(&c);
    }
    if (!changed.empty()) {
        DietDbChangeSet set;
        if (Err e = set.begin()) return e;
        for (const Copy* c : changed)
            if (Err e = WriteWhole(c->name.c_str(), c->bytes)) return e;
        if (Err e = set.commit()) return e;
    }
    // Deletion waits until the set is committed, so a failed write returns above with the newly
    // created files still in place.
    for (const Copy* c : made)
        if (Err e = FIO_Delete(kDietVolume, kDietFolder, c->name.c_str())) return e;
    return 0;
}

Tag DietDbType(FileRec* db) {
    Tag kind = 0, type = 0;
    if (!db) return 0;
    DB_GetInfo(db, &kind, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type, nullptr);
    // The type means something only in a Palm database header, so other kinds of file report 0.
    return kind == DB_KindPalm ? type : 0;
}

Err DietDbSetHeader(FileRec* db, Tag type) {
    if (!db) return errc::badParams;
    uint32_t attributes = kDietBackupAttr;
    Tag creator = kDietCreator;
    return DB_SetInfo(db, 0, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, &type, &creator);
}

namespace {

int16_t CompareDates(const void* a, const void* b, uint32_t) {
    // Compares instead of subtracting, because a difference of two 32-bit keys may not fit the
    // 16-bit result: 65536 - 0 would be cut to 0 and look equal.
    uint32_t da = DietGet32(static_cast<const uint8_t*>(a));
    uint32_t dbv = DietGet32(static_cast<const uint8_t*>(b));
    return da > dbv ? 1 : (da < dbv ? -1 : 0);
}

}  // namespace

void DietSortLogByDate(FileRec* db) {
    int16_t n = DietDbCount(db);
    // The comparison reads four bytes of each record: a damaged log with a
    // shorter record is left as it is.
    for (int16_t i = 0; i < n; ++i)
        if (DB_RecordSize(db, i) < 4) return;
    DB_Sort(db, CompareDates, 0);
}
