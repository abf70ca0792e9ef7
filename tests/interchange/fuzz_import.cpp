// Imports arbitrary text as foods (first byte even) or activities into a
// fresh program folder, then checks the database the import leaves: readable,
// sorted by code, with unique codes, sensible names and units.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/core/globals.h"
#include "app/interchange/import.h"
#include "app/interchange/linereader.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/items.h"
#include "host/host.h"
#include "tests/shared/fuzz_scratch.h"
#include "vrax/files/fileio.h"
#include "vrax/support/memory.h"

namespace {

const std::string& Base() { return fuzzscratch::Path("import"); }

bool Started() {
    static bool ok = [] {
        if (Base().empty()) return false;  // no folder of the run's own
        std::filesystem::create_directories(Base() + "/Docs/Brisquel");
        std::filesystem::create_directories(Base() + "/Desk");
        HOST_SetUserFolders((Base() + "/Docs").c_str(), (Base() + "/Desk").c_str());
        if (MEM_Start() != 0 || FIO_Start() != 0) return false;
        AppGlobalsInit(0xE580AF80u, 800);
        return true;
    }();
    return ok;
}

void Check(int16_t kind, const char* target) {
    DietDb db(target, kDietModeRead);
    if (!db) return;
    int16_t n = DietDbCount(db.get());
    int32_t last = INT32_MIN;
    for (int16_t i = 0; i < n; ++i) {
        uint32_t key = 0;
        if (!DietDbKey(db.get(), i, &key)) std::abort();
        if (int32_t(key) <= last) std::abort();   // sorted, no code twice
        last = int32_t(key);
        if (Tag(key) == kTagNone) std::abort();
        if (kind == kKindFood) {
            FoodItem f{};
            if (FoodItemRead(db.get(), i, &f) != 0 || f.name[0] == 0 || f.servingUnit < 0 || f.servingUnit > 4)
                std::abort();
        } else {
            ActiItem a{};
            if (ActiItemRead(db.get(), i, &a) != 0 || a.name[0] == 0) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Started() || size == 0 || size > 32768) return 0;
    std::filesystem::remove_all(Base() + "/Docs/Brisquel");
    std::filesystem::create_directories(Base() + "/Docs/Brisquel");
    DietOpenDatabaseSet();
    int16_t kind = (data[0] & 1) ? kKindActi : kKindFood;
    int16_t mode = (data[0] & 2) ? kXchMerge : kXchReplace;
    const char* target = kind == kKindFood ? kFoodItemsDbName : kActiItemsDbName;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    XchImportHooks hooks;
    bool ignore = (data[0] & 4) != 0;
    hooks.error = [&](Tag, const char* t, int32_t) {
        if (!t) std::abort();
        return ignore;
    };
    // Twice: the second run merges into (or replaces) what the first left.
    for (int run = 0; run < 2; ++run) {
        XchLineReader reader(text);
        XchImportResult r = XchImportRun(kind, reader, target, run == 0 ? kXchReplace : mode, false, hooks);
        if (r.added < 0 || r.updated < 0) std::abort();
        Check(kind, target);
    }
    return 0;
}
