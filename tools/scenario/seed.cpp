/*
 * Performs one seeding action per call: it writes a picture file or inserts a single record into a
 * food, activity or measurement database. SeedRun brings up the memory, tick and file layers
 * around Run, which picks the branch for the verb and builds the record. Errors travel back as
 * text, with an empty string for success. Verbs that start with an id or file name are handled
 * before the date is parsed, because all later branches share that date.
 */
#include "tools/scenario/seed.h"
#include "tools/scenario/verbs.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/core/globals.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/dates.h"
#include "vrax/support/memory.h"
#include "vrax/support/tick.h"

namespace {

Decimal Number(const std::string& s) {
    Decimal d = DietDecimal(0);
    DEC_FromText(&d, s.c_str());
    return d;
}

// Appends the low byte first, as BMP headers require: Le(bmp, 54, 4) adds 36 00 00 00 in hex. Bits
// above the requested byte count are dropped.
void Le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A 24-bit bottom-up BMP of a colour ramp, written into the program folder.
std::string Picture(const std::string& name, int width, int height) {
    // The lower bound also rejects text that atoi turns into 0 and keeps the divisions below
    // valid. At 2000 x 2000 the file is 12,000,054 bytes, which still fits the int32_t length
    // given to FIO_Write.
    if (width <= 0 || height <= 0 || width > 2000 || height > 2000) return "picture size 1-2000";
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes and gets 16, while
    // width 4 needs exactly 12.
    const uint32_t rowBytes = uint32_t(width * 3 + 3) & ~3u;
    std::vector<uint8_t> bmp{'B', 'M'};
    Le(bmp, 54 + rowBytes * uint32_t(height), 4);
    Le(bmp, 0, 4);
    // Pixel data starts after the 14-byte file header and the 40-byte info header.
    Le(bmp, 54, 4);
    Le(bmp, 40, 4);
    Le(bmp, uint32_t(width), 4);
    // A positive height means bottom-up storage, so the row written for y = 0 is the lowest one in
    // the picture.
    Le(bmp, uint32_t(height), 4);
    Le(bmp, 1, 2);
    Le(bmp, 24, 2);
    // Compression, image size, both resolutions and both colour counts; zero is valid for all of
    // them in an uncompressed 24-bit image.
    for (int i = 0; i < 6; ++i) Le(bmp, 0, 4);
    for (int y = 0; y < height; ++y) {
        size_t start = bmp.size();
        for (int x = 0; x < width; ++x) {
            bmp.push_back(uint8_t(x * 255 / width));   // blue
            bmp.push_back(uint8_t(y * 255 / height));  // green
            bmp.push_back(0x40);                       // red
        }
        while (bmp.size() - start < rowBytes) bmp.push_back(0);
    }
    FileRec* f = nullptr;
    if (FIO_Open(&f, 0, "!", name.c_str(), FIO_ModeWrite) != 0 || !f) return "cannot create " + name;
    int32_t written = FIO_Write(f, bmp.data(), int32_t(bmp.size()));
    // Closed before the length is compared, so a short write also releases the file.
    FIO_Close(&f);
    return written == int32_t(bmp.size()) ? "" : "cannot write " + name;
}

std::string Run(const ScriptLine& l) {
    const auto& a = l.args;
    // Runs for every verb, ahead of the branches that open a DietDb.
    DietCreateMissingDatabases();
    if (l.verb == "picture") {  // picture <file name> <width> <height>
        if (a.size() < 3) return "picture <name> <width> <height>";
        return Picture(a[0], std::atoi(a[1].c_str()), std::atoi(a[2].c_str()));
    }
    if (l.verb == "fooditem") {  // fooditem <id> "name" <calories per serving>
        if (a.size() < 3) return "fooditem <id> <name> <calories>";
        char names[kMaxItemDbList][kItemDbNameSize];
        char user[kItemDbNameSize];
        DietListItemDatabases(kKindFood, names, user, kFoodUserDbName);
        DietDb db(kFoodUserDbName, kDietModeReadWrite);
        if (!db) return "cannot open the food user database";
        FoodItem item{};
        item.id = ScenarioId(a[0]);
        item.category = uint16_t(('F' << 8) | 'R');
        item.servingSize = DietDecimal(1);
        // Every stat is first marked as having no value, then the calories replace entry 0.
        // Reversing the two steps would erase the calories.
        for (Decimal& s : item.stats) s = DEC_NoValue;
        item.stats[0] = Number(a[2]);
        item.servingUnit = kUnitServing;
        // The copy stops one byte short and item was zeroed, so a name that is too long is cut but
        // still terminated.
        std::strncpy(item.name, a[1].c_str(), sizeof item.name - 1);
        int16_t index = 0;
        // A result of 0 means the id is taken. Otherwise index holds the position that the insert
        // below uses, so the lookup must come first.
        if (DietFindIdIndex(db.get(), item.id, &index) == 0) return "food id already used";
        return FoodItemInsert(db.get(), &item, index) == 0 ? "" : "cannot insert the food item";
    }
    if (l.verb == "actiitem") {  // actiitem <id> "name"
        if (a.size() < 2) return "actiitem <id> <name>";
        char names[kMaxItemDbList][kItemDbNameSize];
        char user[kItemDbNameSize];
        DietListItemDatabases(kKindActi, names, user, kActiUserDbName);
        DietDb db(kActiUserDbName, kDietModeReadWrite);
        if (!db) return "cannot open the activity user database";
        ActiItem item{};
        item.id = ScenarioId(a[0]);
        item.calories = DietDecimal(3);
        item.mask = 7;
        std::strncpy(item.name, a[1].c_str(), sizeof item.name - 1);
        int16_t index = 0;
        // Same double use as for food items: a duplicate check that also yields the insert
        // position.
        if (DietFindIdIndex(db.get(), item.id, &index) == 0) return "activity id already used";
        return ActiItemInsert(db.get(), &item, index) == 0 ? "" : "cannot insert the activity";
    }
    // Verbs from the scenario table take over here, before the date check, so their first argument
    // need not be a date. One without the seed flag falls through.
    if (const ScenarioVerb* extra = ScenarioFindVerb(l.verb); extra && extra->seed) return extra->run(l, nullptr);
    uint32_t date = 0;
    if (a.empty() || !ScenarioDay(a[0], &date)) return "the first argument is a date YYYY-MM-DD";
    if (l.verb == "food") {  // food <date> <meal 0-3> <food id> <servings>
        if (a.size() < 4) return "food <date> <meal> <id> <servings>";
        DietDb db(kFoodHistoryDbName, kDietModeReadWrite);
        if (!db) return "cannot open the food log";
        FoodEntry e{};
        e.date = date;
        e.meal = int16_t(std::atoi(a[1].c_str()));
        e.foodId = ScenarioId(a[2]);
        e.itemIndex = e.dbIndex = -999;
        e.quantity = Number(a[3]);
        e.unit = kUnitServing;
        // The position is worked out from date and meal against the log as it stands just before
        // the insert.
        return FoodEntryInsert(db.get(), FoodEntryInsertIndex(db.get(), date, e.meal), &e) == 0
                   ? "" : "cannot insert the food entry";
    }
    if (l.verb == "acti") {  // acti <date> <activity id> <minutes> <calories>
        if (a.size() < 4) return "acti <date> <id> <minutes> <calories>";
        DietDb db(kActiHistoryDbName, kDietModeReadWrite);
        if (!db) return "cannot open the exercise log";
        ActiEntry e{};
        e.date = date;
        e.actiId = ScenarioId(a[1]);
        e.mask = 3;
        // Only minutes and calories are supplied; the remaining values stay marked as absent
        // rather than zero.
        for (Decimal& v : e.values) v = DEC_NoValue;
        e.values[0] = Number(a[2]);
        e.values[1] = Number(a[3]);
        e.spare = -999;
        return ActiEntryInsert(db.get(), ActiEntryInsertIndex(db.get(), date, ""), &e) == 0
                   ? "" : "cannot insert the exercise entry";
    }
    if (l.verb == "meas") {  // meas <date> <measurement index> <value>
        if (a.size() < 3) return "meas <date> <index> <value>";
        int i = std::atoi(a[1].c_str());
        // The index comes straight from the script and selects an element of e.values, so it is
        // checked before use.
        if (i < 0 || i >= kMeasStats) return "measurement index 0-15";
        DietDb db(kMeasHistoryDbName, kDietModeReadWrite);
        if (!db) return "cannot open the measurement log";
        MeasEntry e{};
        e.date = date;
        e.unused = 0;
        for (Decimal& v : e.values) v = DEC_NoValue;
        e.values[i] = Number(a[2]);
        int16_t insert = 0;
        // The searched range begins 86400 seconds, one day, after the new entry's date. A record
        // found there gives the insert position; a negative result falls back to the position
        // stored in insert.
        int16_t found = DietFindRange(db.get(), date + 86400, 0xFFFFFFFFu, &insert, false);
        int16_t index = found >= 0 ? found : insert;
        return MeasEntryInsert(db.get(), index, &e) == 0 ? "" : "cannot insert the measurement";
    }
    // An unknown verb gets here only if its first argument is a valid date; otherwise the date
    // message is returned.
    return "unknown action";
}

}  // namespace

// The built-in names repeat those tested in Run, so a new branch there needs its name here as
// well.
bool SeedIsAction(const std::string& verb) {
    return verb == "fooditem" || verb == "actiitem" || verb == "food" || verb == "acti" || verb == "meas" ||
           verb == "picture" || (ScenarioFindVerb(verb) && ScenarioFindVerb(verb)->seed);
}

std::string SeedRun(const ScriptLine& line) {
    // Layers start in the order memory, tick, file and stop in reverse; a failed file start undoes
    // the two before it.
    if (MEM_Start() != 0) return "memory manager";
    TICK_Start();
    if (FIO_Start() != 0) {
        TICK_Stop();
        MEM_Stop();
        return "file layer";
    }
    AppGlobalsInit(TIM_Now(), 800);
    // The DietDb objects are local to Run, so they are destroyed before the file and memory layers
    // stop.
    std::string result = Run(line);
    FIO_Stop();
    TICK_Stop();
    MEM_Stop();
    return result;
}
