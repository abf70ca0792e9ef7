// Helpers shared by the PDB engine's source files.
#pragma once
#include <cstring>
#include <initializer_list>

#include "vrax/pdb/pdb.h"

namespace pdb {

inline uint32_t Get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint16_t Get16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
inline void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }

constexpr int kCountOffset = 76;
constexpr int kMaxRecords = 32767;

// Restores the caller's file position when it goes out of scope.
class PositionGuard {
public:
    explicit PositionGuard(FileRec* f) : f_(f), pos_(FIO_Tell(f)) {
        if (pos_ < 0) pos_ = FIO_Tell(f);  // a second call returns the refreshed position
    }
    ~PositionGuard() {
        if (pos_ >= 0) FIO_Seek(f_, pos_, 0);
    }
    PositionGuard(const PositionGuard&) = delete;
    PositionGuard& operator=(const PositionGuard&) = delete;
private:
    FileRec* f_;
    int32_t pos_;
};

// One change of a database made safe against crashes: before it writes, the
// ranges it will change are saved in the file's rollback journal; commit()
// ends it, and a change left without commit() (an early return) is rolled back.
class Change {
public:
    explicit Change(FileRec* f) : f_(f) {}
    ~Change() {
        if (open_) FIO_JournalEnd(f_, fioerr::journal);
    }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;
    Err begin(std::initializer_list<FioRange> ranges) {
        // Inside a group (DB_GroupBegin) the group's journal already holds the file.
        if (open_ || FIO_JournalActive(f_)) return 0;
        Err e = FIO_JournalBegin(f_, std::span<const FioRange>(ranges.begin(), ranges.size()));
        open_ = e == 0 && FIO_JournalActive(f_);
        return e;
    }
    // Commits, or rolls back when `failure` is set or a file call failed; the result.
    Err commit(Err failure = 0) {
        // Within a group a failed file call is reported here; the group rolls it back.
        if (!open_) return failure ? failure : FIO_JournalActive(f_) ? f_->journalError : Err(0);
        open_ = false;
        return FIO_JournalEnd(f_, failure);
    }
    // True while a journal covers the change (its own, or its group's).
    bool open() const { return open_ || FIO_JournalActive(f_); }
private:
    FileRec* f_;
    bool open_ = false;
};

bool ReadAt(FileRec* f, int32_t offset, void* buffer, int32_t count);
bool WriteAt(FileRec* f, int32_t offset, const void* buffer, int32_t count);
// 8 for a record database, 10 for a resource database (determines the kind first).
int EntrySize(FileRec* f);
inline int32_t EntryPos(int es, int32_t i) { return DB_HeaderSize + i * es; }
inline int OffsetField(int es) { return es == 8 ? 0 : 6; }
// Writes a fresh 80-byte header into an empty file.
Err WriteNewHeader(FileRec* f);
// The raw count field, or -1 when the header is incomplete.
int32_t RawCount(FileRec* f);

}  // namespace pdb
