// Groups of record operations committed or rolled back together.
#include "vrax/pdb/pdb_internal.h"

Err DB_GroupBegin(FileRec* f) {
    if (!f) return errc::badParams;
    // Settling comes before the size is read, so the saved range covers the file as it stands
    // afterwards.
    if (Err e = FIO_JournalSettle(f)) return e;
    int32_t size = FIO_Size(f);
    if (size < 0) return fioerr::journal;
    const FioRange whole{0, size};
    return FIO_JournalBegin(f, std::span<const FioRange>(&whole, 1));
}

Err DB_GroupEnd(FileRec* f, Err failure) {
    if (!f) return errc::badParams;
    Err e = FIO_JournalEnd(f, failure);
    FIO_DbCachesForget(f);
    // A rollback can change the length, so the size is read again after the journal ends.
    f->size = FIO_Size(f);
    return e;
}
