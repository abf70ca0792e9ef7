#include <cstring>

#include "vrax/files/fileio.h"
#include "vrax/support/strings.h"

// Renames a file within one folder of a host volume, replacing any file that
// already has the new name (in one step, so a reader sees either file whole).
Err FIO_Rename(int16_t volume, const char* folder, const char* oldName, const char* newName) {
    Tag type = VOL_GetType(volume);
    if (type == 0) return fioerr::badVolume;
    if (type == VOL_TypeRamDisk || type == VOL_TypeRam) return fioerr::host;
    char from[FIO_PathSize];
    char to[FIO_PathSize];
    if (Err e = FIO_BuildPath(volume, from, folder, oldName, false)) return e;
    if (Err e = FIO_BuildPath(volume, to, folder, newName, false)) return e;
    // A rollback journal belongs to its file's bytes under the file's name.
    // One left beside the file is played back first, so that no half-made
    // change travels under the new name; one beside the file that is replaced
    // is played back too (its file goes), and removed once the rename is done,
    // so that it is never played into the file that arrives.
    if (FIO_JournalSetMember(from) || FIO_JournalSetMember(to)) return fioerr::journal;  // journals outlive the set
    if (!FIO_JournalRecover(from)) return fioerr::journal;
    FIO_JournalRecover(to);
    if (!HOST_Rename(from, to)) return fioerr::host;
    char journal[FIO_PathSize + 8];
    STR_Printf(journal, int16_t(sizeof journal - 1), "%s.jnl", to);
    if (HostFile stale = HOST_FileOpen(journal, HostAccess::read, false); stale != HOST_NoFile) {
        HOST_FileClose(stale);
        HOST_FileDelete(journal);
    }
    return 0;
}

Err FIO_ReplaceFile(int16_t volume, const char* folder, const char* name, const void* bytes, int32_t count) {
    if (!name || count < 0 || (count > 0 && !bytes)) return errc::badParams;
    char temp[FIO_PathSize];
    if (std::strlen(name) + 5 > sizeof temp) return errc::badParams;
    std::strcpy(temp, name);
    std::strcat(temp, ".new");
    FIO_Delete(volume, folder, temp);
    FileRec* f = nullptr;
    if (Err e = FIO_Open(&f, volume, folder, temp, FIO_ModeWrite)) return e;
    Err e = 0;
    if (count > 0 && FIO_Write(f, bytes, count) != count) e = fioerr::shortWrite;
    if (e == 0) e = FIO_Flush(f);
    FIO_Close(&f);
    if (e == 0) e = FIO_Rename(volume, folder, temp, name);
    if (e != 0) FIO_Delete(volume, folder, temp);
    return e;
}
