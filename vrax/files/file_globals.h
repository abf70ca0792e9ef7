// The file layer's module globals (shared by its source files only).
#pragma once
#include <string>
#include <vector>

#include "vrax/files/fileio.h"
#include "vrax/support/memory.h"

struct VolumeEntry {
    Tag type;
    uint32_t attributes;
    char current[FIO_CurrentDirSize];
    char root[260];
    char program[FIO_NameSize];  // designator "!"
    char home[FIO_NameSize];     // designator "~" (never set on this host)
    char third[FIO_NameSize];    // designator "^" (never set on this host)
};

constexpr int FIO_HostVolumes = 3;

struct RamFile {
    bool exists;
    char name[FIO_NameSize];
    MemPtr<uint8_t> data;  // size + 1 bytes
    int32_t size;
};

// The journal set open between FIO_JournalSetBegin and FIO_JournalSetEnd.
struct JournalSetState {
    bool active = false;
    Err failure = 0;                 // the first failure of a member's change
    std::string setPath;             // the set file, beside the members
    std::vector<std::string> files;  // host paths of the members, in joining order
};

struct FileGlobals {
    int16_t startCount;
    int16_t volumeCount;
    VolumeEntry ramDisk;
    VolumeEntry volumes[FIO_HostVolumes];
    FileRec* slots[FIO_MaxOpenFiles];
    RamFile ram;
    char programPath[FIO_PathSize];
    JournalSetState journalSet;
};

FileGlobals* FileModule();
// The volume entry for -1 .. count - 1, or null.
VolumeEntry* FileVolume(FileGlobals* g, int16_t volume);
bool FileIsHostType(Tag type);
// Host time (seconds since 1970) as seconds since 1904, modulo 2^32.
uint32_t FileTime1904(int64_t unixSeconds);

// Bounded string building: refuses to write past its buffer and remembers that it had to.
class PathText {
public:
    PathText(char* buffer, int capacity) : p_(buffer), cap_(capacity) { p_[0] = 0; }
    void clear() { len_ = 0; p_[0] = 0; }
    void append(const char* s);
    void append(char c);
    void assign(const char* s) { clear(); append(s); }
    int length() const { return len_; }
    bool empty() const { return len_ == 0; }
    char last() const { return len_ ? p_[len_ - 1] : 0; }
    void cut(int n) { if (n < len_) { len_ = n; p_[n] = 0; } }
    bool overflow() const { return overflow_; }
    const char* c_str() const { return p_; }
    char* data() { return p_; }
private:
    char* p_;
    int cap_;
    int len_ = 0;
    bool overflow_ = false;
};

// Copies at most size - 1 characters and a NUL.
void FileCopyText(char* dest, const char* src, int size);
inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }
