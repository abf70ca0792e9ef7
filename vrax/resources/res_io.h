// What the resource archive needs from the rest of the framework: reading the
// program file and loose resource files, formatting, debug output and the
// start-up message. Kept in one place so the archive code stays independent
// of how these services are provided.
#pragma once
#include "host/host.h"
#include "vrax/support/types.h"

// A file opened for reading; closed when it goes out of scope.
class ResFile {
public:
    ResFile() = default;
    ResFile(const ResFile&) = delete;
    ResFile& operator=(const ResFile&) = delete;
    ~ResFile();
    bool open(const char* absolutePath);
    // A name relative to volume 0's current folder.
    bool openLoose(const char* name);
    int64_t size();
    // Reads exactly `count` bytes at `offset`; false on a short read.
    bool readAt(int64_t offset, void* buffer, uint32_t count);
private:
    void* f_ = nullptr;     // a FileRec of the file layer
    HostFile host_ = HOST_NoFile;  // or a host file (the file layer not started)
};

bool ResModulePath(char* buffer, int size);
bool ResCopyPath(char* dest, int size, const char* src);
// "Cannot read resource data..." in a system message box.
void ResShowStartError();
// A line on the `REPO` debug channel.
void ResDebug(const char* text);
