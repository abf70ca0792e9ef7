/*
 * Keeps a small database file listing which years of which log have been archived. Reading
 * collects the valid records of one log; setting adds or drops a year in place, keeping the
 * records ordered by log and then year; tidying deletes a file that holds nothing useful. Every
 * function treats a missing file as an empty list.
 */
#include "app/records/archiveyears.h"

#include <algorithm>

#include "app/records/codec.h"
#include "app/records/dbfile.h"
#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"

const char kArchiveYearsDbName[] = "Brisquel_ArchiveYears.PDB";

namespace {

constexpr int kFirstYear = 1904;
constexpr int kLastYear = 2040;

// One record read: its log and year, or false for a record passed over.
bool ReadEntry(FileRec* db, int16_t index, int16_t* log, int* year) {
    std::vector<uint8_t> bytes;
    // The exact size is checked before decoding, since the two numbers take up all four bytes.
    if (!DietDbFetch(db, index, &bytes) || bytes.size() != size_t(kArchiveYearsRecordSize)) return false;
    const uint16_t l = DietGet16(bytes.data()), y = DietGet16(bytes.data() + 2);
    if (l > 2 || y < kFirstYear || y > kLastYear) return false;
    *log = int16_t(l);
    *year = y;
    return true;
}

// A file that holds nothing yet (missing, or empty after a rolled-back
// creation) reads as a record without years.
bool IsRecord(FileRec* db) { return FIO_Size(db) == 0 || (DietDbType(db) == kArchiveYearsType && DB_NumRecords(db) >= 0); }

}  // namespace

std::vector<int> DietArchivedYears(int16_t log) {
    std::vector<int> years;
    if (!DietDbExists(kArchiveYearsDbName)) return years;
    DietDb db(kArchiveYearsDbName, kDietModeRead);
    if (!db || !IsRecord(db.get())) return years;
    for (int16_t i = 0, n = DietDbCount(db.get()); i < n; ++i) {
        int16_t l = 0;
        int y = 0;
        if (ReadEntry(db.get(), i, &l, &y) && l == log) years.push_back(y);
    }
    // Sorted and stripped of duplicates here, so the result is ascending even if the file's
    // records are not.
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    return years;
}

Err DietArchivedYearsSet(int16_t log, int year, bool archived) {
    if (log < 0 || log > 2 || year < kFirstYear || year > kLastYear) return errc::badParams;
    // Dropping a year from a missing file is already done; returning here avoids creating the file
    // for nothing.
    if (!archived && !DietDbExists(kArchiveYearsDbName)) return 0;
    DietDb db(kArchiveYearsDbName, kDietModeReadWrite);
    if (!db) return fioerr::open;
    if (!IsRecord(db.get())) return dberr::notPdb;
    int16_t n = DietDbCount(db.get());
    // Adding goes before the first record after (log, year) in the order;
    // dropping removes every record of the year (a second copy too).
    int16_t at = -1;
    for (int16_t i = 0; i < n;) {
        int16_t l = 0;
        int y = 0;
        if (!ReadEntry(db.get(), i, &l, &y)) {
            ++i;
            continue;
        }
        if (l == log && y == year) {
            if (archived) return 0;
            // The next record moves into position i after a removal, so i stays put and only the
            // count shrinks.
            if (Err e = DB_RemoveRecords(db.get(), i, 1, nullptr)) return e;
            --n;
            continue;
        }
        // Remembers the first record that sorts after the new one. With (0, 2019), (1, 2018), (2,
        // 2017) on file, adding (1, 2020) gives position 2. The scan still runs to the end, so a
        // copy of the year further on is found and nothing is added twice.
        if (at < 0 && (l > log || (l == log && y > year))) at = i;
        ++i;
    }
    if (!archived) return 0;
    // An empty file has no header yet, and needs one before its first record goes in.
    if (FIO_Size(db.get()) == 0)
        if (Err e = DietDbSetHeader(db.get(), kArchiveYearsType)) return e;
    uint8_t bytes[kArchiveYearsRecordSize];
    DietPut16(bytes, uint16_t(log));
    DietPut16(bytes + 2, uint16_t(year));
    // With no later record found, the new one goes at the end.
    return DB_InsertRecordData(db.get(), at < 0 ? n : at, sizeof bytes, bytes, sizeof bytes);
}

Err DietArchivedYearsTidy() {
    if (!DietDbExists(kArchiveYearsDbName)) return 0;
    bool keep = false;
    {
        // The inner block ends the life of `db` before the file is deleted below.
        DietDb db(kArchiveYearsDbName, kDietModeRead);
        keep = db && IsRecord(db.get()) && DietDbCount(db.get()) > 0;
    }
    return keep ? 0 : FIO_Delete(kDietVolume, kDietFolder, kArchiveYearsDbName);
}
