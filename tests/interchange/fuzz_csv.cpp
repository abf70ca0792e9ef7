// Writes arbitrary bytes as the food (first byte 0 mod 3), exercise (1) or
// measurement log (2) beside a fixed food and activity, exports the log as
// CSV and checks the text: valid UTF-8, CR LF line ends, every row with the
// header's number of cells, quotes balanced.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/globals.h"
#include "app/interchange/csvexport.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/items.h"
#include "host/host.h"
#include "tests/shared/fuzz_scratch.h"
#include "vrax/files/fileio.h"
#include "vrax/support/memory.h"

namespace {

const std::string& Base() { return fuzzscratch::Path("csv"); }

// The lambda runs once, on the first input, and its result is kept: a failed start makes every
// later input return at once instead of being retried. The databases are created first, then
// filled, and only then opened as a set.
bool Started() {
    static bool ok = [] {
        if (Base().empty()) return false;
        std::filesystem::create_directories(Base() + "/Docs/Brisquel");
        std::filesystem::create_directories(Base() + "/Desk");
        HOST_SetUserFolders((Base() + "/Docs").c_str(), (Base() + "/Desk").c_str());
        if (MEM_Start() != 0 || FIO_Start() != 0) return false;
        AppGlobalsInit(0xE580AF80u, 800);
        DietCreateMissingDatabases();
        {
            DietDb db(kFoodUserDbName, kDietModeReadWrite);
            FoodItem f{};
            f.id = TAG("FR00");
            f.category = 0x4652;
            f.servingSize.magnitude = 3;
            f.servingSize.radix = 10;
            f.servingUnit = 1;
            // All statistics start without a value and only the first gets 95, so the food offers
            // both filled and missing numbers.
            for (Decimal& s : f.stats) s = DEC_NoValue;
            f.stats[0].magnitude = 95;
            f.stats[0].radix = 10;
            // The name holds a comma, double quotes and the byte 0xE9, which is not valid UTF-8
            // before the closing zero. It can pass the checks only if the export quotes and
            // converts it.
            std::strcpy(f.name, "Apple, \"raw\" \xE9");
            if (!db || FoodItemInsert(db.get(), &f, 0) != 0) return false;
        }
        {
            DietDb db(kActiUserDbName, kDietModeReadWrite);
            ActiItem a{};
            a.id = TAG("RU00");
            a.calories.magnitude = 5;
            a.calories.radix = 10;
            a.mask = 0x3FF;
            std::strcpy(a.name, "Running, 6 mph");
            if (!db || ActiItemInsert(db.get(), &a, 0) != 0) return false;
        }
        DietOpenDatabaseSet();
        return true;
    }();
    return ok;
}

// Cells of one CSV line (quotes balanced within it); -1 when malformed.
int Cells(const std::string& line) {
    int cells = 1;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            // A doubled quote inside a quoted cell is one literal quote, so the second is skipped
            // and the state stays. The line "a ""b"", c",1 therefore counts as 2 cells: the comma
            // before c is still inside quotes.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') ++i;
            else quoted = !quoted;
        } else if (c == ',' && !quoted) {
            ++cells;
        } else if ((c == '\r' || c == '\n') && !quoted) {
            // The caller has already split at CR LF, so a break met here outside quotes is a lone
            // one.
            return -1;
        }
    }
    return quoted ? -1 : cells;
}

bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        uint8_t b = uint8_t(s[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 6, so 2 bytes. A stray continuation byte or
        // a four-byte lead gives 0 and is refused.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 0;
        // The length is checked before the continuation bytes are read, which keeps the inner loop
        // within the string.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((uint8_t(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Started() || size < 1) return 0;
    const int16_t log = int16_t(data[0] % 3);
    const char* names[3] = {kFoodHistoryDbName, kActiHistoryDbName, kMeasHistoryDbName};
    std::string path = Base() + "/Docs/Brisquel/" + names[log];
    {
        // The block closes the stream, so the bytes are on disk before the export reads them.
        // Truncation removes what the previous input left.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    std::string text;
    int32_t rows = 0;
    // Refusing arbitrary bytes is a valid outcome; only a text that was produced is checked.
    if (!XchCsvText(log, &text, &rows, nullptr)) return 0;
    if (!ValidUtf8(text)) std::abort();
    // Split on CR LF; no text of a cell holds a line break here.
    int header = -1;
    int32_t lines = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) std::abort();   // the last line ends too
        int n = Cells(text.substr(at, end - at));
        if (n < 1) std::abort();
        if (header < 0) header = n;
        else if (n != header) std::abort();
        ++lines;
        at = end + 2;
    }
    // The extra line is the header, so an export of no rows must still have one line.
    if (lines != rows + 1) std::abort();
    return 0;
}
