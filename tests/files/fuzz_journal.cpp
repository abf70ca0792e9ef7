// Fuzzes the playback of rollback journals found when a file is opened. The
// input holds a file and a journal beside it: a 16-bit big-endian length n,
// n bytes of the file, then the journal. Whatever the journal holds, opening
// must not crash or read out of bounds, must leave no journal behind, and a
// journal that is not played back must leave the file as it was. A journal of
// a set member (version 2) finds its set file beside it. The journal's bytes
// are then read once more as a leftover set file, which must be removed.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/shared/fuzz_scratch.h"
#include "vrax/files/fileio.h"
#include "vrax/support/memory.h"

namespace {

void Write(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& scratch = fuzzscratch::Path("journal");
    static const bool started = [] {
        if (scratch.empty()) return false;
        HOST_SetUserFolders(scratch.c_str(), scratch.c_str());
        HOST_SetFlushEnabled(false);
        return MEM_Start() == 0 && FIO_Start() == 0;
    }();
    if (!started || size < 2 || size > (1 << 20)) return 0;
    size_t n = (size_t(data[0]) << 8) | data[1];
    if (n > size - 2) n = size - 2;
    const std::string file = scratch + "/Brisquel/Fuzz.PDB";
    const std::string journal = file + ".jnl";
    Write(file, data + 2, n);
    Write(journal, data + 2 + n, size - 2 - n);
    const std::vector<uint8_t> before(data + 2, data + 2 + n);
    const std::string set = scratch + "/Brisquel/Changes.jnlset";
    const uint8_t* jb = data + 2 + n;
    if (size - 2 - n >= 6 && jb[4] == 0 && jb[5] == 2) {
        const char list[] = "VRXS\nFuzz.PDB\n";
        Write(set, reinterpret_cast<const uint8_t*>(list), sizeof list - 1);
    }

    FileRec* f = nullptr;
    if (FIO_Open(&f, 0, "!", "Fuzz.PDB", FIO_ModeRead) != 0) std::abort();
    FIO_Close(&f);
    if (std::filesystem::exists(journal)) std::abort();
    // A file that changed was played back: it has the journal's original length.
    std::vector<uint8_t> after = Read(file);
    if (after != before) {
        const uint8_t* j = data + 2 + n;
        if (size - 2 - n < 24) std::abort();
        uint32_t length = (uint32_t(j[12]) << 24) | (uint32_t(j[13]) << 16) | (uint32_t(j[14]) << 8) | j[15];
        if (after.size() != length) std::abort();
    }

    Write(set, jb, size - 2 - n);
    if (!FIO_JournalSetRecoverIn((scratch + "/Brisquel").c_str())) std::abort();
    if (std::filesystem::exists(set)) std::abort();
    return 0;
}
