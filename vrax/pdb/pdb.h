// PDB record databases worked on directly in their files: the header, the
// record list and the record operations. The database handle is the file
// layer's FileRec.
#pragma once
#include "vrax/files/fileio.h"
#include "vrax/support/types.h"

namespace dberr {
constexpr Err lockFailed = 0xF600;  // DB_WriteRecordAt: the record could not be locked
constexpr Err extend = 0xF604;      // the file could not be extended for inserted records
constexpr Err moveStart = 0xF689;   // DB_MoveRecords: start index beyond the record count
constexpr Err notPdb = 0xF68A;      // the file is not a PDB file
constexpr Err damaged = 0xF68B;     // the header or record list is inconsistent with the file
}  // namespace dberr

constexpr Tag DB_KindPalm = 0x50616C6D;  // 'Palm'
constexpr Tag DB_KindRiff = 0x52696666;  // 'Riff'
constexpr Tag DB_CreatorApp = 0x42727371;  // 'Brsq'
constexpr Tag DB_TypeData = 0x44617461;    // 'Data'
constexpr uint32_t DB_NewDate = 0x33B8BDA5;
constexpr int DB_HeaderSize = 78;
constexpr int DB_NewFileSize = 80;

// Framework attribute bits (DB_GetInfo / DB_SetInfo).
namespace dbattr {
constexpr uint32_t readOnly = 0x0001;
constexpr uint32_t backup = 0x0002;
constexpr uint32_t resetAfterInstall = 0x0004;
constexpr uint32_t copyPrevention = 0x0008;
constexpr uint32_t resource = 0x0010;
constexpr uint32_t hidden = 0x0040;
constexpr uint32_t stream = 0x0080;
constexpr uint32_t recyclable = 0x0100;
constexpr uint32_t bundle = 0x0200;
constexpr uint32_t launchableData = 0x2000;
constexpr uint32_t okToInstallNewer = 0x4000;
constexpr uint32_t appInfoDirty = 0x8000;
}  // namespace dbattr

// Conversion between the file's header attribute field and framework bits.
uint32_t DB_AttrFromFile(uint16_t fileBits);
uint16_t DB_AttrToFile(uint32_t frameworkBits, uint16_t oldFileBits);

// Header and record list.
Tag DB_FileKind(FileRec* file);
Err DB_GetInfo(FileRec* file, Tag* kind, char* name /* 32 bytes */, uint32_t* attributes,
               uint16_t* version, uint32_t* modified, uint32_t* created, uint32_t* backedUp,
               Tag* type, Tag* creator);
Err DB_SetInfo(FileRec* file, Tag kind, const char* name, const uint32_t* attributes,
               const uint16_t* version, const uint32_t* modified, const uint32_t* created,
               const uint32_t* backedUp, const Tag* type, const Tag* creator);
int16_t DB_NumRecords(FileRec* file);
// Raw facts of one record. For an index at or past the count: offset = file size, size 0.
// dberr::damaged (offset = file size, size 0) when the list entries do not describe a
// record inside the file.
Err DB_RecordBounds(FileRec* file, int16_t index, uint8_t* attributes, int32_t* size,
                    int32_t* entryPosition, int32_t* dataOffset);
int32_t DB_RecordSize(FileRec* file, int16_t index);  // 0 for a missing or damaged record
// Checks the whole record list against the file (structural operations do this first).
Err DB_CheckList(FileRec* file);

// Records.
struct DbRecord {
    FileRec* file;
    uint16_t index;
    uint32_t dataOffset;
    uint32_t windowOffset;
    uint32_t windowLength;
    void* copy;          // memory-manager handle holding the bytes
    void* copyAddress;   // its locked address (what DB_LockRecord returns)
};

using DbCompareFn = int16_t (*)(const void* a, const void* b, uint32_t context);

void* DB_LockRecord(DbRecord** out, FileRec* file, int16_t index, uint32_t windowOffset,
                    uint32_t windowLength);
Err DB_ReleaseRecord(DbRecord** record);
Err DB_Write(DbRecord* record, uint32_t offset, const void* source, uint32_t count);
Err DB_Fill(DbRecord* record, uint32_t offset, uint8_t byte, uint32_t count);
Err DB_WriteRecordAt(FileRec* file, int16_t index, uint32_t offset, uint32_t count, const void* source);
Err DB_InsertRecords(FileRec* file, int16_t index, uint32_t size, int16_t count, const FioProgress* progress);
// Inserts one record of `size` bytes before `index` and writes `length` bytes
// of `data` at its start, as one change: after a crash the database holds the
// record with its data or not at all. The bytes are those of DB_InsertRecords
// followed by DB_WriteRecordAt.
Err DB_InsertRecordData(FileRec* file, int16_t index, uint32_t size, const void* data, uint32_t length);
Err DB_RemoveRecords(FileRec* file, int16_t index, int16_t count, const FioProgress* progress);
Err DB_ResizeRecord(FileRec* file, int16_t index, uint32_t newSize, const FioProgress* progress);
Err DB_MoveRecords(FileRec* file, int16_t from, int16_t to, int16_t count, const FioProgress* progress);
void DB_Sort(FileRec* file, DbCompareFn compare, uint32_t context);
Err DB_GetRecordAttr(FileRec* file, int16_t index, uint32_t* flags, uint16_t* category);

// Several operations on one database as one change: after DB_GroupBegin the
// whole file is saved in its rollback journal and the operations that follow
// write under it; DB_GroupEnd commits them together, or rolls all of them
// back when `failure` is set or any of them met a failing file call. After a
// crash in between the database is as it was before the group. Callers stop
// at the first failing operation and end the group with its error.
Err DB_GroupBegin(FileRec* file);
Err DB_GroupEnd(FileRec* file, Err failure);
