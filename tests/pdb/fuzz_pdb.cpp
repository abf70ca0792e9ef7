// Arbitrary bytes as a database file: the header, record list and lock paths
// must stay inside the file and the buffers, and an operation that succeeds
// on a database that checks out must leave one that still checks out. The same
// bytes are then read as a volume label file.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/memory.h"
#include "tests/shared/fuzz_scratch.h"

namespace {

int16_t CompareFirst(const void* a, const void* b, uint32_t) {
    return int16_t(*static_cast<const uint8_t*>(a) - *static_cast<const uint8_t*>(b));
}

bool Started() {
    static bool ok = [] {
        const std::string& folder = fuzzscratch::Path("pdb");
        if (folder.empty()) return false;
        HOST_SetUserFolders(folder.c_str(), folder.c_str());
        return MEM_Start() == 0 && FIO_Start() == 0;
    }();
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Started() || size > 1 << 16) return 0;
    // The database lives on the RAM disk: no host files, nothing to flush.
    FileRec* f = nullptr;
    if (FIO_Open(&f, -1, "", "fuzz.pdb", FIO_ModeWrite) != 0) return 0;
    if (size) FIO_Write(f, data, int32_t(size));
    FIO_Close(&f);
    if (FIO_Open(&f, -1, "", "fuzz.pdb", FIO_ModeReadWrite) != 0) return 0;

    Tag kind, type, creator;
    char name[32];
    uint32_t attr, d1, d2, d3;
    uint16_t version;
    DB_GetInfo(f, &kind, name, &attr, &version, &d1, &d2, &d3, &type, &creator);
    int16_t n = DB_NumRecords(f);
    int32_t fileSize = FIO_Size(f);
    for (int16_t i = 0; i < n && i < 64; ++i) {
        int32_t rs = 0, off = 0;
        if (DB_RecordBounds(f, i, nullptr, &rs, nullptr, &off) == 0 && (rs < 0 || off + int64_t(rs) > fileSize))
            std::abort();
        DbRecord* r = nullptr;
        if (auto* p = static_cast<const uint8_t*>(DB_LockRecord(&r, f, i, 0, 0))) {
            volatile uint8_t sum = 0;
            for (uint32_t k = 0; k < r->windowLength; ++k) sum = uint8_t(sum + p[k]);
            DbRecord* w = nullptr;
            if (DB_LockRecord(&w, f, i, r->windowLength / 2, 0)) DB_ReleaseRecord(&w);
            DB_ReleaseRecord(&r);
        }
        uint32_t flags;
        uint16_t category;
        DB_GetRecordAttr(f, i, &flags, &category);
    }
    bool sound = DB_CheckList(f) == 0;
    if (size > 0 && n > 0) {
        uint8_t op = data[size - 1];
        Err e = 0;
        switch (op % 5) {
        case 0: e = DB_InsertRecords(f, int16_t(op % (n + 1)), op % 7, 2, nullptr); break;
        case 1: e = DB_RemoveRecords(f, int16_t(op % n), 1, nullptr); break;
        case 2: e = DB_ResizeRecord(f, int16_t(op % n), op % 11, nullptr); break;
        case 3: e = DB_MoveRecords(f, 0, int16_t(n - 1), 1, nullptr); break;
        default:
            if (n <= 40) DB_Sort(f, CompareFirst, 0);
            break;
        }
        if (sound && e == 0 && DB_CheckList(f) != 0) std::abort();
    }
    FIO_Close(&f);
    FIO_Delete(-1, "", "fuzz.pdb");

    // The same bytes as a volume label file.
    if (FIO_Open(&f, -1, "", "VOLUME.NAM", FIO_ModeWrite) == 0) {
        if (size) FIO_Write(f, data, int32_t(size));
        FIO_Close(&f);
        char label[12];
        if (VOL_GetLabel(-1, label, int16_t(sizeof label)) == 0 && std::strlen(label) >= sizeof label) std::abort();
        FIO_Delete(-1, "", "VOLUME.NAM");
    }
    // Every lock, copy and scratch block has been given back.
    static const int baseline = MEM_LiveCount();
    if (MEM_LiveCount() != baseline) std::abort();
    return 0;
}
