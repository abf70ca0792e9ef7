#include <cstring>

#include "vrax/files/fileio.h"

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
    return HOST_Rename(from, to) ? 0 : fioerr::host;
}
