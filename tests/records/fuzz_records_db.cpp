// Opens arbitrary bytes as a diet database (on the RAM disk) and runs the
// record readers and the searches by id code and by date over it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "vrax/files/fileio.h"
#include "vrax/support/memory.h"

namespace {

// Writes the input to a file on the RAM disk, then runs the record readers and the searches over
// it, and aborts when a result is out of range. The managers start once per process, on the first
// input.
bool Started() {
    static bool ok = MEM_Start() == 0 && FIO_Start() == 0;
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Started() || size > 65536) return 0;
    FileRec* f = nullptr;
    if (FIO_Open(&f, VOL_RamDisk, "", "fuzz.pdb", FIO_ModeWrite) != 0) return 0;
    FIO_Write(f, data, int32_t(size));
    FIO_Seek(f, 0, 0);

    int16_t n = DietDbCount(f);
    for (int16_t i = 0; i < n && i < 64; ++i) {
        FoodItem food;
        if (FoodItemRead(f, i, &food) == 0 &&
            (!std::memchr(food.name, 0, sizeof food.name) || food.servingUnit < 0 || food.servingUnit > 4))
            std::abort();
        ActiEntry acti;
        ActiEntryRead(f, i, &acti);
        MeasEntry meas;
        MeasEntryRead(f, i, &meas);
        FoodEntry entry;
        if (FoodEntryRead(f, i, &entry) == 0 && (entry.meal < 0 || entry.meal > 3 || entry.unit < 0 || entry.unit > 4))
            std::abort();
    }
    int16_t at = 0;
    int16_t found = DietFindIdIndex(f, TAG("0005"), &at);
    // A hit must name an existing record, 0 to n - 1; a miss may also give n, the place after the
    // last.
    if (found == 0 ? (at < 0 || at >= n) : (at < 0 || at > n)) std::abort();
    // For the largest key the sum key + 86399 wraps to 86398, so the search also meets a low bound
    // above its high bound.
    for (uint32_t key : {0u, 86400u * 3, 0xFFFFFFFFu}) {
        int16_t r = DietFindRange(f, key, key + 86399u, &at, false);
        if (r != -999 && (r < 0 || r >= n)) std::abort();
        if (r == -999 && (at < 0 || at > n)) std::abort();
    }
    FoodEntryInsertIndex(f, 86400u * 2, 1);
    FIO_Close(&f);
    return 0;
}
