// Script actions for full databases: a log or the user item database filled
// to the most records a database holds, written directly as one file.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "tools/scenario/verbs.h"
#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"

namespace {

// Writes a record database of the given records (each `size` bytes, its
// packed fields first, zeros after) under the program folder name.
std::string WriteDatabase(const char* name, Tag type, const std::vector<std::vector<uint8_t>>& records,
                          size_t size) {
    const size_t n = records.size();
    const size_t listEnd = 78 + 8 * n + 2;
    std::vector<uint8_t> out(listEnd + n * size, 0);
    std::string title(name);
    if (title.size() > 4 && title.compare(title.size() - 4, 4, ".PDB") == 0) title.resize(title.size() - 4);
    std::memcpy(out.data(), title.data(), std::min<size_t>(title.size(), 31));
    DietPut16(&out[32], 0x0008);
    for (int d = 0; d < 3; ++d) DietPut32(&out[36 + 4 * d], DB_NewDate);
    DietPut32(&out[48], 1);
    DietPut32(&out[60], type);
    DietPut32(&out[64], kDietCreator);
    DietPut16(&out[76], uint16_t(n));
    for (size_t i = 0; i < n; ++i) {
        size_t at = listEnd + i * size;
        DietPut32(&out[78 + 8 * i], uint32_t(at));
        std::memcpy(&out[at], records[i].data(), std::min(size, records[i].size()));
    }
    FIO_Delete(kDietVolume, kDietFolder, name);
    FileRec* f = nullptr;
    if (FIO_Open(&f, kDietVolume, kDietFolder, name, FIO_ModeWrite) != 0 || !f) return std::string("cannot create ") + name;
    int32_t written = FIO_Write(f, out.data(), int32_t(out.size()));
    FIO_Close(&f);
    return written == int32_t(out.size()) ? "" : std::string("cannot write ") + name;
}

// fulllog food|acti|meas <last date> <id> [<per day>]: the log holds 32,767
// entries, ten a day (one a day for measurements, or the number given) up to
// the last date; food entries are one serving of the food, exercise entries
// 30 minutes of the activity.
std::string FullLog(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    uint32_t last = 0;
    const char* usage = "fulllog food|acti|meas <last date> <id> [<per day>]";
    if (a.size() < 3 || !ScenarioDay(a[1], &last)) return usage;
    const int n = kDietMaxRecords;
    int perDay = a[0] == "meas" ? 1 : 10;
    if (a.size() > 3) {
        perDay = std::atoi(a[3].c_str());
        if (perDay < 1 || perDay > 1000) return usage;
    }
    const uint32_t first = last - uint32_t((n - 1) / perDay) * kSecondsPerDay;
    std::vector<std::vector<uint8_t>> records(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        uint32_t day = first + uint32_t(i / perDay) * kSecondsPerDay;
        std::vector<uint8_t>& r = records[size_t(i)];
        r.assign(256, 0);
        int32_t packed = -1;
        if (a[0] == "food") {
            FoodEntry e{};
            DietInitRecord(&e);
            e.date = day;
            e.foodId = ScenarioId(a[2]);
            e.itemIndex = e.dbIndex = kNoIndex;
            e.quantity = DietDecimal(1);
            e.unit = kUnitServing;
            e.meal = kMealSnack;
            packed = FoodEntryPack(e, r.data(), r.size());
        } else if (a[0] == "acti") {
            ActiEntry e{};
            DietInitRecord(&e);
            e.date = day;
            e.actiId = ScenarioId(a[2]);
            e.mask = 1;
            e.values[0] = DietDecimal(30);
            packed = ActiEntryPack(e, r.data(), r.size());
        } else if (a[0] == "meas") {
            MeasEntry e{};
            DietInitRecord(&e);
            e.date = day;
            e.unused = 0;
            e.values[0] = DietDecimal(150);
            packed = MeasEntryPack(e, r.data(), r.size());
        } else {
            return "fulllog food|acti|meas <last date> <id>";
        }
        if (packed <= 0) return "cannot pack an entry";
    }
    if (a[0] == "food") return WriteDatabase(kFoodHistoryDbName, kDietLogType, records, kFoodEntrySize);
    if (a[0] == "acti") return WriteDatabase(kActiHistoryDbName, kDietLogType, records, kActiEntrySize);
    return WriteDatabase(kMeasHistoryDbName, kDietLogType, records, kMeasEntrySize);
}

// fullfoods <id> "name": the food user database holds 32,767 foods, the one
// given (code and name, category Fruits and Vegetables) and others of codes
// that the editors never make.
std::string FullFoods(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 2) return "fullfoods <id> \"name\"";
    const int n = kDietMaxRecords;
    std::vector<std::vector<uint8_t>> records(static_cast<size_t>(n));
    Tag given = ScenarioId(a[0]);
    for (int i = 0; i < n; ++i) {
        FoodItem item{};
        item.id = i == 0 ? given : MakeTag('Z', char('A' + i / 1296 % 26), char('A' + i / 36 % 36), char('A' + i % 36));
        if (i > 0 && item.id <= given) return "the given code must sort before Z...";
        std::strncpy(item.name, i == 0 ? a[1].c_str() : "Filler", sizeof item.name - 1);
        item.category = uint16_t(('F' << 8) | 'R');
        item.servingSize = DietDecimal(1);
        for (Decimal& s : item.stats) s = DEC_NoValue;
        item.stats[0] = DietDecimal(100);
        std::vector<uint8_t>& r = records[size_t(i)];
        r.assign(kFoodItemSize + 16, 0);
        if (FoodItemPack(item, r.data(), r.size()) <= 0) return "cannot pack a food";
    }
    return WriteDatabase(kFoodUserDbName, TAG("FD99"), records, kFoodItemSize);
}

const ScenarioVerbs kVerbs{
    {"fulllog", true, FullLog},
    {"fullfoods", true, FullFoods},
};

}  // namespace
