/*
 * Writes the item databases of one kind as tagged text blocks that the importer can read back.
 * XchExportRun goes through the databases in list order, unpacks their records and passes the
 * items to XchFoodBlock or XchActiBlock, which append to a shared buffer. The buffer goes to the
 * file whenever it has grown large, and once more at the end. The caller opens the file beforehand
 * and flushes and closes it afterwards.
 */
#include "app/interchange/export.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "app/core/globals.h"
#include "app/interchange/itemimage.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "vrax/debug/debug.h"
#include "vrax/files/fileio.h"

namespace {

constexpr int16_t kVitaminARow = 25;

void Number(const Decimal& d, std::string* out) {
    char text[80];
    // A number that cannot be put into text is written as OVR, so the line keeps its shape.
    if (DEC_ToText(&d, text, sizeof text) != 0) std::strcpy(text, "OVR");
    out->append(text);
}

void Code(Tag id, std::string* out) {
    // Highest byte first, whatever byte order the machine uses.
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char(id >> shift));
}

const char* CategoryName(uint16_t code) {
    const FoodCatTable& cats = App().foodCats;
    for (int c = 0; c < kFoodCategories; ++c)
        if (cats.cats[c].code == code) return cats.cats[c].name;
    // A code found in no category still gives a complete CATEGORY line.
    return "Unfiled";
}

// The unit is brought into range before it indexes the name table.
const char* UnitName(int16_t unit) { return App().servingUnits[DietFixUnit(unit)]; }

}  // namespace

// The order of the lines matters to the importer. It asks for a new code at the CATEGORY line when
// none was read before, and it scales statistics with the serving size and basis read so far.
// Writing the same amount for both makes it take the values unscaled.
void XchFoodBlock(const FoodItem& item, std::string* out) {
    const AppGlobals& g = App();
    out->append("FOODNAME:\t").append(item.name).push_back('\n');
    out->append("FOODCODE:\t");
    Code(item.id, out);
    out->push_back('\n');
    out->append("CATEGORY:\t").append(CategoryName(item.category)).push_back('\n');
    out->append("\tServing Size\t");
    Number(item.servingSize, out);
    out->append(" ").append(UnitName(item.servingUnit)).push_back('\n');
    out->append("STATISTICS (per ");
    Number(item.servingSize, out);
    out->append(" ").append(UnitName(item.servingUnit)).append("):\n");
    for (int i = 0; i < kNutrientRows && i < kFoodStats; ++i) {
        const NutrientStat& row = g.nutrients[i];
        // A nutrient row without a unit is not in use and gets no line.
        if (!row.unit[0]) continue;
        Decimal value = item.stats[i];
        if (i == kVitaminARow && g.prefs.vitaminAUnit == 1 && !value.negative) {
            // international units to micrograms, rounded half up
            Decimal factor{3, -1, 0, 10}, half{5, -1, 0, 10}, whole{};
            // 1002 IU give 1002 * 0.3 = 300.6, plus 0.5 is 301.1, and the whole part 301 is
            // written. A negative value is kept out of this because it stands for "no value".
            DEC_Op(&value, DEC_OP("*="), &factor);
            DEC_Op(&value, DEC_OP("+="), &half);
            DEC_Op(&whole, DEC_OP("#"), &value);
            value = whole;
        }
        out->append("\t").append(row.name).append("\t");
        Number(value, out);
        out->append(" ").append(row.unit).push_back('\n');
    }
    out->push_back('\n');
}

void XchActiBlock(const ActiItem& item, std::string* out) {
    const AppGlobals& g = App();
    out->append("ACTINAME:\t").append(item.name).push_back('\n');
    out->append("ACTICODE:\t");
    Code(item.id, out);
    out->push_back('\n');
    Decimal calories = item.calories;
    // Calories are written with four decimals; the item itself is not changed.
    DEC_Normalize(&calories, -4, true);
    out->append("CALORIES (per hr-lb):\t");
    Number(calories, out);
    out->push_back('\n');
    out->append("STATISTICS\n");
    for (int s = 0; s < kActiStats; ++s) {
        if (!g.actiStatNames[s][0]) continue;
        // Bit s of the mask says whether the activity uses statistic s. The importer reads the
        // sign and expects the name two characters after it.
        out->append("   ").push_back((item.mask >> s) & 1 ? '+' : '-');
        out->append(" ").append(g.actiStatNames[s]).push_back('\n');
    }
    out->push_back('\n');
}

XchExportResult XchExportRun(int16_t kind, FileRec* file,
                             const std::function<bool(int16_t index, const char* name)>& progress) {
    XchExportResult result;
    const ItemDbList& list = DietItemDbList(kind);
    int16_t count = std::min<int16_t>(list.count, kMaxItemDbList);
    // Codes of the databases before the current one: an item whose code one
    // of them holds is that database's to write.
    std::unordered_set<Tag> earlier;
    std::string text;
    Tag type = kind == kKindFood ? TAG("FD01") : TAG("AC01");
    for (int16_t d = 0; d < count && !result.aborted; ++d) {
        // Each database is read whole in one go; its records in file order.
        ItemImage image;
        if (!ItemImageLoad(list.names[d], type, &image)) continue;
        int16_t n = int16_t(image.records.size());
        bool user = std::strcmp(list.names[d], list.userName) == 0;
        // Collected here and added to the earlier codes after the whole database is done. Two
        // records with the same code inside one database are therefore both written.
        std::vector<Tag> codes;
        codes.reserve(size_t(n));
        for (int16_t i = 0; i < n && !result.aborted; ++i) {
            const std::vector<uint8_t>& rec = image.records[size_t(i)].bytes;
            Tag id = 0;
            if (kind == kKindFood) {
                FoodItem item{};
                if (FoodItemUnpack(rec.data(), rec.size(), &item) != 0) continue;
                item.servingUnit = DietFixUnit(item.servingUnit);
                id = item.id;
                // Noted before the duplicate test and even when the item is skipped.
                codes.push_back(id);
                if (earlier.count(id)) {
                    DBG_Print(TAG("REPO"), 0, 0, 0, "Skipping food item %t returned %hd (of %hd)", id, i, n);
                    continue;
                }
                XchFoodBlock(item, &text);
                if (progress && progress(i, item.name)) result.aborted = true;
            } else {
                ActiItem item{};
                if (ActiItemUnpack(rec.data(), rec.size(), &item) != 0) continue;
                id = item.id;
                codes.push_back(id);
                if (earlier.count(id)) continue;
                XchActiBlock(item, &text);
                if (progress && progress(i, item.name)) result.aborted = true;
            }
            // The item during which the user aborts is counted too, since its block is already in
            // the buffer.
            if (user) ++result.modified;
            else ++result.original;
            // Written in pieces of about 256 KB, so the buffer stays small however many items
            // there are. A failure is remembered in the result and is not reset by later writes
            // that succeed.
            if (text.size() >= 256 * 1024) {
                if (FIO_Write(file, text.data(), int32_t(text.size())) != int32_t(text.size())) result.writeFailed = true;
                text.clear();
            }
        }
        earlier.insert(codes.begin(), codes.end());
    }
    // The rest below the limit, which is also written after an abort.
    if (!text.empty() && FIO_Write(file, text.data(), int32_t(text.size())) != int32_t(text.size()))
        result.writeFailed = true;
    return result;
}
