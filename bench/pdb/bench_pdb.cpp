// PDB engine benchmark: 5,000 records of 377 bytes inserted one at a time in
// ascending order into a new database, read back, and a reversed copy sorted.
// Then one entry at a time is added to a log of 5,000 entries.
//   bench_pdb [folder [adds]]   (default: a fresh folder under /tmp; "adds": only the last part)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_folder.h"
#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/memory.h"

namespace {

constexpr int kRecords = 5000;
constexpr uint32_t kSize = 377;

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void MakeRecord(uint8_t* r, uint32_t key) {
    for (uint32_t k = 0; k < kSize; ++k) r[k] = uint8_t(key * 31 + k);
    r[0] = uint8_t(key >> 24);
    r[1] = uint8_t(key >> 16);
    r[2] = uint8_t(key >> 8);
    r[3] = uint8_t(key);
}

uint32_t Key(const void* p) {
    auto* b = static_cast<const uint8_t*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

int16_t ByKey(const void* a, const void* b, uint32_t) {
    uint32_t x = Key(a), y = Key(b);
    return int16_t(x > y ? 1 : x < y ? -1 : 0);
}

bool Fail(const char* what) {
    std::fprintf(stderr, "bench_pdb: %s failed\n", what);
    return false;
}

// What the user waits for when adding a food log entry: one 24-byte record
// appended with its data (DB_InsertRecordData, durable when it returns, as the
// record modules add entries) to a log of kLogEntries entries, kAdds times.
constexpr int kLogEntries = 5000;
constexpr int kAdds = 40;
double g_addMean = 0, g_addMax = 0;

bool AddEntries() {
    FileRec* db = nullptr;
    if (FIO_Open(&db, 0, "!", "Log.pdb", FIO_ModeReadWrite) != 0) return Fail("open log");
    uint8_t entry[24] = {};
    HOST_SetFlushEnabled(false);  // building the log is not measured
    if (DB_InsertRecords(db, 0, sizeof entry, kLogEntries, nullptr) != 0) return Fail("fill log");
    for (int i = 0; i < kLogEntries; ++i) {
        entry[0] = uint8_t(i >> 8);
        entry[1] = uint8_t(i);
        if (DB_WriteRecordAt(db, int16_t(i), 0, sizeof entry, entry) != 0) return Fail("fill log");
    }
    HOST_SetFlushEnabled(true);
    FIO_Flush(db);
    double total = 0;
    for (int k = 0; k < kAdds; ++k) {
        auto t = Clock::now();
        int16_t n = DB_NumRecords(db);
        if (DB_InsertRecordData(db, n, sizeof entry, entry, sizeof entry) != 0) return Fail("add entry");
        double ms = MsSince(t);
        total += ms;
        g_addMax = std::max(g_addMax, ms);
    }
    g_addMean = total / kAdds;
    FIO_Close(&db);
    return true;
}

bool RunAdds() {
    if (!AddEntries()) return false;
    std::printf("Adding one 24-byte entry to a log of %d entries (%d times)\n", kLogEntries, kAdds);
    std::printf("  per entry, mean / worst:          %10.2f / %.2f ms\n", g_addMean, g_addMax);
    return true;
}

bool Run() {
    FileRec* db = nullptr;
    if (FIO_Open(&db, 0, "!", "Bench.pdb", FIO_ModeReadWrite) != 0) return Fail("open");
    uint8_t record[kSize];

    auto t = Clock::now();
    for (int i = 0; i < kRecords; ++i) {
        MakeRecord(record, uint32_t(i));
        if (DB_InsertRecords(db, int16_t(i), kSize, 1, nullptr) != 0) return Fail("insert");
        if (DB_WriteRecordAt(db, int16_t(i), 0, kSize, record) != 0) return Fail("write");
    }
    double insertMs = MsSince(t);
    int32_t fileSize = FIO_Size(db);

    t = Clock::now();
    uint32_t sum = 0;
    int16_t n = DB_NumRecords(db);
    for (int16_t i = 0; i < n; ++i) {
        DbRecord* r = nullptr;
        const void* p = DB_LockRecord(&r, db, i, 0, 0);
        if (!p) return Fail("lock");
        sum += Key(p);
        DB_ReleaseRecord(&r);
    }
    double readMs = MsSince(t);
    if (n != kRecords || sum != uint32_t(kRecords) * (kRecords - 1) / 2) return Fail("read back");
    FIO_Close(&db);

    // The reversed copy is written by appending in descending order (not timed).
    if (FIO_Open(&db, 0, "!", "Reversed.pdb", FIO_ModeReadWrite) != 0) return Fail("open copy");
    if (DB_InsertRecords(db, 0, kSize, kRecords, nullptr) != 0) return Fail("insert copy");
    for (int i = 0; i < kRecords; ++i) {
        MakeRecord(record, uint32_t(kRecords - 1 - i));
        if (DB_WriteRecordAt(db, int16_t(i), 0, kSize, record) != 0) return Fail("write copy");
    }
    t = Clock::now();
    DB_Sort(db, ByKey, 0);
    double sortMs = MsSince(t);
    for (int16_t i = 0; i < kRecords; ++i) {
        DbRecord* r = nullptr;
        const void* p = DB_LockRecord(&r, db, i, 0, 4);
        if (!p || Key(p) != uint32_t(i)) return Fail("sort order");
        DB_ReleaseRecord(&r);
    }
    FIO_Close(&db);

    std::printf("PDB engine, %d records of %u bytes (file %d bytes)\n", kRecords, kSize, fileSize);
    std::printf("  insert one at a time, ascending: %10.1f ms (%.3f ms per record)\n", insertMs, insertMs / kRecords);
    std::printf("  read all (lock, release):         %10.1f ms (%.4f ms per record)\n", readMs, readMs / kRecords);
    std::printf("  sort a reversed copy:             %10.1f ms\n", sortMs);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    BenchFolder folder(argc, argv);
    if (!folder) return 1;
    if (MEM_Start() != 0 || FIO_Start() != 0) return 1;
    bool addsOnly = argc > 2 && std::strcmp(argv[2], "adds") == 0;
    bool ok = (addsOnly || Run()) && RunAdds();
    FIO_Stop();
    MEM_Stop();
    return ok ? 0 : 1;
}
