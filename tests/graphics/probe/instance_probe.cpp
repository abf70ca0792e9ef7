// Starts the window module as a second copy would and prints its result.
#include <cstdio>

#include "host/host.h"
#include "host/host_files.h"
#include "vrax/files/fileio.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/memory.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    HOST_SetUserFolders(argv[1], argv[2]);
    if (MEM_Start() != 0 || FIO_Start() != 0) return 2;
    Err e = GFX_WindowStart();
    std::printf("%04X\n", unsigned(e));
    if (e == 0) GFX_WindowStop();
    FIO_Stop();
    MEM_Stop();
    return 0;
}
