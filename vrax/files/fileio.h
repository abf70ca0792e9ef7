// File layer: numbered volumes with folders mapped onto host folders, open
// files with a cached position and size, folder walks and the one-file RAM disk.
#pragma once
#include "host/host.h"
#include "vrax/support/strings.h"
#include "vrax/support/types.h"

namespace fioerr {
constexpr Err host = 0xF600;         // the host operation failed; unsupported volume type
constexpr Err badVolume = 0xF601;    // bad volume number or type; truncate of a null file
constexpr Err notStarted = 0xF603;   // the module is not started or could not be registered
constexpr Err noMore = 0xF680;       // a folder walk has no more entries
constexpr Err open = 0xF681;         // open failed, or the RAM file is missing
constexpr Err dirStart = 0xF682;     // a folder walk could not start
constexpr Err shortRead = 0xF684;    // range copy: a read delivered fewer bytes than asked
constexpr Err shortWrite = 0xF685;   // a write delivered fewer bytes; folder creation failed
constexpr Err badName = 0xF690;      // folder creation: invalid name
constexpr Err pathTooLong = 0xF691;  // a built path does not fit its field
constexpr Err journal = 0xF692;      // a rollback journal could not be written or played back
}  // namespace fioerr

constexpr int16_t VOL_RamDisk = -1;
constexpr Tag VOL_TypeRamDisk = 0x7264736B;  // 'rdsk'
constexpr Tag VOL_TypeHost = 0x0077696E;     // 'win': host folders
constexpr Tag VOL_TypeVfs = 0x00766673;      // 'vfs'
constexpr Tag VOL_TypeSfs = 0x00736673;      // 'sfs'
constexpr Tag VOL_TypeRam = 0x0072616D;      // 'ram'
constexpr uint32_t VOL_AttrRamDisk = 0x008E7760;
constexpr uint32_t VOL_AttrHost = 0x008E776F;

constexpr int FIO_PathSize = 255;     // path fields: 254 characters and the NUL
constexpr int FIO_NameSize = 32;      // file names kept in a FileRec: 31 characters
constexpr int FIO_DirNameSize = 80;   // names delivered by a folder walk: 79 characters
constexpr int FIO_CurrentDirSize = 255;
constexpr int FIO_MaxOpenFiles = 10;

constexpr int16_t FIO_ModeRead = 0;
constexpr int16_t FIO_ModeWrite = 1;
constexpr int16_t FIO_ModeReadWrite = 2;

struct FileGlobals;
struct FileRec;

// The PDB engine's two caches (the record count and a window of the record
// list), kept by each open file, so that work on one database does not
// throw away what was read of another.
struct DbCaches {
    const FileRec* countFile;
    uint16_t count;
    const FileRec* windowFile;
    int32_t windowFirst;
    uint32_t windowBytes;   // bytes of the window actually read from the file
    uint8_t window[100];
};

// Bytes of a host file kept by the file layer after a read, so that reads of
// a few bytes at a time do not each go to the host. Writes through the layer
// update them; truncation and out-of-band changes drop them.
struct FioReadBlock {
    int32_t start;     // file offset of bytes[0]
    int32_t length;    // bytes held; 0 for none
    uint32_t used;     // when it last served a read (larger is later)
    uint8_t bytes[8192];
};
constexpr int FIO_ReadBlocks = 2;   // enough for a record list and the records it points at

// An open file; also the database handle of the PDB engine.
struct FileRec {
    FileGlobals* module;
    int16_t volume;
    HostFile osHandle;      // HOST_NoFile for the RAM disk
    int16_t mode;           // 0 read, 1 write, 2 read and write
    int32_t position;       // as the layer knows it; -1 unknown
    int32_t size;           // as the layer knows it; -1 unknown
    char name[FIO_NameSize];
    uint8_t pdbKind;        // PDB engine: 0 unknown, 1 record database, 2 resource database
    int16_t lockedRecord;   // PDB engine: remembered locked record, -1 none
    char path[FIO_PathSize];
    uint8_t journal;        // 0 none, 1 an operation is under way, 2 left for the next open, 3 in the open set
    Err journalError;       // the first failed read, write, truncation or flush since the journal began
    int32_t hostPosition;   // the host file's own offset; -1 unknown (reads served from the blocks leave it behind)
    uint32_t readClock;
    FioReadBlock readBlocks[FIO_ReadBlocks];
    DbCaches dbCaches;      // the PDB engine's caches for this file
};
// The host file was read, written or moved outside the layer's calls: the
// kept bytes and the host offset are forgotten.
void FIO_HostChanged(FileRec* file);

// Range copy progress: the callback receives (baseTotal + length, baseDone + copied, arg).
using FioProgressFn = void (*)(uint32_t total, uint32_t done, uint32_t arg);
struct FioProgress {
    FioProgressFn callback;
    uint32_t arg;
    uint32_t baseTotal;
    uint32_t baseDone;
};

struct DirWalk {
    FileGlobals* module;
    int16_t volume;
    char folder[FIO_PathSize];
    char searchPath[FIO_PathSize];
    HostDir host;
    HostDirEntry held;      // the entry the next FIO_DirNext delivers
    bool exhausted;
    bool drives;            // walking the mounted file systems of "Computer"
    int16_t driveCounter;
};

// The caches of an open file; null for none.
DbCaches* FIO_DbCaches(FileRec* file);
// Clears whichever cache refers to the file.
void FIO_DbCachesForget(FileRec* file);

// Module.
Err FIO_Start();
Err FIO_Stop();

// Volumes.
int16_t VOL_Count();
uint32_t VOL_GetAttributes(int16_t volume);
Tag VOL_GetType(int16_t volume);  // 0 for an unknown volume
Err VOL_GetName(int16_t volume, char* buffer, int16_t size);
Err VOL_GetLabel(int16_t volume, char* buffer, int16_t size);
Err VOL_GetSpace(int16_t volume, uint32_t* used, uint32_t* free, uint32_t* total);
Err VOL_GetCurrentDir(int16_t volume, char* buffer /* FIO_CurrentDirSize */);
Err VOL_SetCurrentDir(int16_t volume, const char* folder);
void VOL_Init();

// Paths (every path buffer holds FIO_PathSize bytes).
Err FIO_BuildPath(int16_t volume, char* out, const char* folder, const char* name, bool folderFlag);
Err VOL_ResolveDir(int16_t volume, char* path, const char* folder);
void VOL_RootPrefix(int16_t volume, char* out);
Err FIO_SplitPath(int16_t volume, const char* path, char* folder, char* name);
bool FIO_IsValidName(int16_t volume, char* name, bool fix);

// Files.
Err FIO_Open(FileRec** out, int16_t volume, const char* folder, const char* name, int16_t mode);
void FIO_Close(FileRec** file);
int32_t FIO_Read(FileRec* file, void* buffer, int32_t count);
int32_t FIO_Write(FileRec* file, const void* buffer, int32_t count);
int16_t FIO_ReadByte(FileRec* file);
Err FIO_WriteByte(FileRec* file, uint8_t byte);
int32_t FIO_Seek(FileRec* file, int32_t offset, int16_t whence);
int32_t FIO_Tell(FileRec* file);
int32_t FIO_Size(FileRec* file);
Err FIO_Truncate(FileRec* file, int32_t size);
// Formats with STR_Printf and writes the text without its NUL: into `buffer`
// (bufferSize bytes) when one is given, else into a block of the measured size.
Err FIO_VPrintf(FileRec* file, char* buffer, int16_t bufferSize, const char* format, std::span<const StrArg> args);
template <class... A>
Err FIO_Printf(FileRec* file, char* buffer, int16_t bufferSize, const char* format, const A&... args) {
    static_assert(sizeof...(A) <= 8, "FIO_Printf takes up to eight arguments");
    const StrArg list[] = {StrArg(args)..., StrArg()};
    return FIO_VPrintf(file, buffer, bufferSize, format, std::span<const StrArg>(list, sizeof...(A)));
}
bool FIO_Exists(int16_t volume, const char* folder, const char* name);
Err FIO_Delete(int16_t volume, const char* folder, const char* name);
Err FIO_Rename(int16_t volume, const char* folder, const char* oldName, const char* newName);
// Gives a small file new contents as a whole: they are written to
// "<name>.new", flushed and renamed over the file, so a save that fails or is
// interrupted leaves the previous file as it was. The temporary file is
// removed on failure.
Err FIO_ReplaceFile(int16_t volume, const char* folder, const char* name, const void* bytes, int32_t count);
Err FIO_MakeDir(int16_t volume, const char* folder, const char* name);
Err FIO_CopyRange(FileRec* source, FileRec* dest, int32_t sourceOffset, int32_t destOffset,
                  int32_t length, void* buffer, int32_t bufferSize, const FioProgress* progress);
// Pushes the file's data to the storage device (a no-op for the RAM disk).
Err FIO_Flush(FileRec* file);

// Rollback journal. Before an operation changes a host file in place, the
// original bytes of the ranges it will change and the file's length are saved
// beside it in "<file name>.jnl" and flushed to the storage device. When the
// operation ends, the file is flushed and the journal deleted. A journal found
// when the file is next opened is played back, so that an operation cut short
// by a crash or a power cut leaves the file as it was before it; a journal
// that is damaged or belongs to another file is removed without touching the
// file. Files on the RAM disk have no journal.
struct FioRange {
    int32_t offset;
    int32_t length;
};
// Ranges may come in any order and overlap; bytes past the file's end need no saving.
Err FIO_JournalBegin(FileRec* file, std::span<const FioRange> ranges);
// Commits: flushes the file and deletes the journal. When a read, write,
// truncation or flush failed since the journal began (or `failure` is
// non-zero), rolls back instead and returns that error.
Err FIO_JournalEnd(FileRec* file, Err failure = 0);
// Writes the saved bytes back and restores the length. When that fails the
// journal stays for the next open and the result is the error.
Err FIO_JournalRollback(FileRec* file);
// A journal left by an earlier failure is played back first; 0 when none is left.
Err FIO_JournalSettle(FileRec* file);
// True while a journal covers the file's changes: its own, or its set's.
inline bool FIO_JournalActive(const FileRec* file) { return file && (file->journal == 1 || file->journal == 3); }
// Plays back (or removes, when damaged or foreign) the journal of the file at
// a host path; used when a file is opened. True when no journal is left.
bool FIO_JournalRecover(const char* path);
// Journal sets: between Begin and End every host file changed (in one folder)
// is journaled whole on its first change and stays so until End, which keeps
// all the changes (flushing the files, then removing the set file, the
// commit) or, after `failure` or a failed change of any member, plays every
// member back. A crash in between leaves all members as they were before, or
// (once the set file is gone) all as after. The result is the failure, or 0.
Err FIO_JournalSetBegin();
Err FIO_JournalSetEnd(Err failure);
// Plays back the members of a set left in a folder by a change that did not
// finish, and removes its set file; false when a member could not be played back.
bool FIO_JournalSetRecover(int16_t volume, const char* folder);
// The same for the folder at a host path.
bool FIO_JournalSetRecoverIn(const char* hostFolder);
// True when the file at a host path belongs to the open set.
bool FIO_JournalSetMember(const char* path);

// Folders.
Err FIO_DirOpen(DirWalk** out, int16_t volume, const char* folder);
Err FIO_DirNext(DirWalk* walk, char* name /* FIO_DirNameSize */, uint32_t* size, uint32_t* time,
                uint32_t* attributes, uint32_t* extra, Tag type, Tag creator, uint32_t spare);
void FIO_DirClose(DirWalk** walk);
bool FIO_DirExists(int16_t volume, const char* folder);
