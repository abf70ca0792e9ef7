/*
 * Appends text to a titled memo in the memo database, or inserts a new record when no memo can
 * take it. The text is formatted first if asked, then the database is opened and searched from its
 * end, and the record is resized and written. Every change lies between DB_GroupBegin and
 * DB_GroupEnd, and the file is closed after the group ends. A memo record is its characters plus
 * one terminating zero, which all size arithmetic here counts.
 */
#include "vrax/utils/memopad.h"

#include <cstring>
#include <vector>

#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"

namespace {

constexpr char kTopFolder[] = "/";
constexpr char kMemoNewer[] = "MemosDB-PMem";
constexpr char kMemoOlder[] = "MemoDB";
constexpr uint32_t kDeleted = 0x01, kSecret = 0x02;

// Whether record i begins with the title and may take more text.
bool MatchesTitle(FileRec* db, int16_t index, const char* title, size_t titleLength) {
    int32_t size = DB_RecordSize(db, index);
    // Two bytes beyond the title are required, one more character and the terminating zero, so a
    // title of 3 needs a record of at least 5. This also keeps the compare below within the
    // record.
    if (size < int32_t(titleLength + 2)) return false;
    uint32_t flags = 0;
    DB_GetRecordAttr(db, index, &flags, nullptr);
    if (flags & (kDeleted | kSecret)) return false;
    DbRecord* rec = nullptr;
    const void* bytes = DB_LockRecord(&rec, db, index, 0, uint32_t(titleLength));
    if (!bytes) return false;
    bool same = std::memcmp(bytes, title, titleLength) == 0;
    DB_ReleaseRecord(&rec);
    return same;
}

}  // namespace

Err MEMO_AppendV(const char* title, int16_t size, uint32_t flags, const char* text, std::span<const StrArg> args) {
    // Declared outside the block because `text` points into it until the record is written.
    std::vector<char> formatted;
    if (size > 0) {
        formatted.assign(size_t(size) + 1, 0);
        STR_VPrintf(formatted.data(), size, text ? text : "", args);
        text = formatted.data();
    }
    if (!text) text = "";
    const char* name = FIO_Exists(0, kTopFolder, kMemoNewer) ? kMemoNewer
                     : FIO_Exists(0, kTopFolder, kMemoOlder) ? kMemoOlder : nullptr;
    if (!name) return memoerr::noMemo;
    FileRec* db = nullptr;
    if (FIO_Open(&db, 0, kTopFolder, name, FIO_ModeReadWrite) != 0 || !db) return memoerr::noMemo;

    size_t textLength = std::strlen(text);
    size_t titleLength = title ? std::strlen(title) : 0;
    // The append is one change of the memo database: a failing disk or a
    // crash leaves it as it was, never with a grown memo lacking its text.
    if (DB_GroupBegin(db) != 0) {
        FIO_Close(&db);
        return memoerr::write;
    }
    int16_t n = DB_NumRecords(db);
    Err result = 0;
    int16_t target = -1;
    if (title && titleLength > 0 && !(flags & MEMO_NewMemo)) {
        // Going backwards makes the last matching memo win; with no records the index starts at -1
        // and the loop is skipped.
        for (int16_t i = int16_t(n - 1); i >= 0; --i)
            if (MatchesTitle(db, i, title, titleLength)) {
                target = i;
                break;
            }
        // The sum is the exact new size, since one zero is replaced by another: 3990 + 9 still
        // grows the memo, 3990 + 10 starts a new one.
        if (target >= 0 && int64_t(DB_RecordSize(db, target)) + int64_t(textLength) >= MEMO_MaxSize) target = -1;
    }
    if (target >= 0) {
        int32_t old = DB_RecordSize(db, target);
        // The text overwrites the old terminating zero and gets one of its own.
        result = DB_ResizeRecord(db, target, uint32_t(old) + uint32_t(textLength), nullptr);
        // With an old size of 10 and 5 characters, the record becomes 15 bytes: text at 9 to 13,
        // zero at 14.
        if (!result && textLength > 0)
            result = DB_WriteRecordAt(db, target, uint32_t(old - 1), uint32_t(textLength), text);
        if (!result) {
            const uint8_t zero = 0;
            result = DB_WriteRecordAt(db, target, uint32_t(old - 1) + uint32_t(textLength), 1, &zero);
        }
    } else {
        // A new memo goes right after the last record not marked deleted, ahead of any deleted
        // ones at the end: with 5 records, the last two deleted, it gets index 3. If there is no
        // such record it goes to 0.
        int16_t at = 0;
        for (int16_t i = int16_t(n - 1); i >= 0; --i) {
            uint32_t attr = 0;
            DB_GetRecordAttr(db, i, &attr, nullptr);
            if (!(attr & kDeleted)) {
                at = int16_t(i + 1);
                break;
            }
        }
        std::vector<uint8_t> memo;
        memo.reserve(titleLength + textLength + 2);
        if (titleLength > 0) {
            memo.insert(memo.end(), title, title + titleLength);
            memo.push_back('\n');
        }
        memo.insert(memo.end(), text, text + textLength);
        memo.push_back(0);
        result = DB_InsertRecords(db, at, uint32_t(memo.size()), 1, nullptr);
        if (!result) result = DB_WriteRecordAt(db, at, 0, uint32_t(memo.size()), memo.data());
    }
    // Reached on success and failure alike, so the group is always ended; an error from either the
    // writes or the commit is reported as memoerr::write.
    Err committed = DB_GroupEnd(db, result);
    FIO_Close(&db);
    return result || committed ? memoerr::write : 0;
}
