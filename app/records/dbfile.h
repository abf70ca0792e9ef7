// Opening diet databases by name and fetching whole records.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "vrax/support/types.h"

struct FileRec;

// The databases live in the program folder ("!") of volume 0.
constexpr int16_t kDietVolume = 0;
extern const char kDietFolder[];

constexpr Tag kDietCreator = TAG("Brsq");
constexpr Tag kDietLogType = TAG("diet");
constexpr uint32_t kDietBackupAttr = 0x0002;   // framework attribute: back up this database

constexpr int16_t kDietModeRead = 0;
constexpr int16_t kDietModeWrite = 1;
constexpr int16_t kDietModeReadWrite = 2;

// An open database, closed when it goes out of scope.
class DietDb {
public:
    DietDb() = default;
    DietDb(const char* name, int16_t mode) { open(name, mode); }
    ~DietDb() { close(); }
    DietDb(const DietDb&) = delete;
    DietDb& operator=(const DietDb&) = delete;
    DietDb(DietDb&& o) noexcept : f_(o.f_) { o.f_ = nullptr; }
    DietDb& operator=(DietDb&& o) noexcept {
        if (this != &o) {
            close();
            f_ = o.f_;
            o.f_ = nullptr;
        }
        return *this;
    }
    bool open(const char* name, int16_t mode);
    void close();
    FileRec* get() const { return f_; }
    explicit operator bool() const { return f_ != nullptr; }

private:
    FileRec* f_ = nullptr;
};

bool DietDbExists(const char* name);
// Number of records (0 for a null database).
int16_t DietDbCount(FileRec* db);
// Copies the whole record; false when it cannot be fetched.
bool DietDbFetch(FileRec* db, int16_t index, std::vector<uint8_t>* out);
// Reads the first four bytes of a record as a big-endian key.
bool DietDbKey(FileRec* db, int16_t index, uint32_t* key);
// Writes `count` bytes at offset 0 of an existing record, refusing bytes that
// would run past its end. 0, or kDietWriteFailed.
int16_t DietDbWrite(FileRec* db, int16_t index, const uint8_t* bytes, int32_t count);
// Inserts `count` records of `size` bytes at `index`; 0 or the engine's error.
Err DietDbInsert(FileRec* db, int16_t index, int16_t size, int16_t count = 1);
Err DietDbRemove(FileRec* db, int16_t index);
// The type of the database header, 0 for a file that is not a database.
Tag DietDbType(FileRec* db);
// Sets backup attribute, type and creator `Brsq`.
Err DietDbSetHeader(FileRec* db, Tag type);

// Several changes of one open database made as one: begin() saves the file
// in its rollback journal; commit() keeps every change since, and a change
// left without commit() (a failure, an early return) is rolled back, so the
// database is as it was before begin().
class DietDbChange {
public:
    DietDbChange() = default;
    ~DietDbChange() { rollback(); }
    DietDbChange(const DietDbChange&) = delete;
    DietDbChange& operator=(const DietDbChange&) = delete;
    // 0, or the error that kept the change from starting (nothing was written).
    Err begin(FileRec* db);
    // 0 when every change is kept; otherwise all of them were rolled back.
    Err commit();
    void rollback();

private:
    FileRec* db_ = nullptr;
};

// Changes of several databases kept or undone together: between begin() and
// commit() every database changed is journaled whole on its first change;
// commit() keeps them all, and a set left without commit() is rolled back,
// so that after a failure or a crash all of them are as before begin() (or,
// once committed, all as after). Databases opened during the set may stay
// open past its end.
class DietDbChangeSet {
public:
    DietDbChangeSet() = default;
    ~DietDbChangeSet() { rollback(); }
    DietDbChangeSet(const DietDbChangeSet&) = delete;
    DietDbChangeSet& operator=(const DietDbChangeSet&) = delete;
    Err begin();
    // 0 when every change is kept; otherwise all of them were rolled back.
    Err commit();
    void rollback();

private:
    bool open_ = false;
};

// Databases as they were at one moment, put back when the user cancels a
// screen that stores as it goes. take() keeps every named database's bytes;
// restore() writes back those that changed since, in one journal set, so
// that after a crash all of them are restored or none.
class DietDbSnapshot {
public:
    // Keeps the databases as they are now; a missing one is kept as missing.
    void take(std::initializer_list<const char*> names);
    void take(const std::vector<std::string>& names);
    // 0 when every database is as it was at take(); otherwise the error
    // (the databases are then all as they were before restore()).
    Err restore();

private:
    struct Copy {
        std::string name;
        bool exists = false;
        bool read = false;   // the bytes could be read: only then is it restored
        std::vector<uint8_t> bytes;
    };
    std::vector<Copy> copies_;
};
