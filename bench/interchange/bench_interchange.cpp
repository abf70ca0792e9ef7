// Import, export and report benchmark: a 7,000-food text imported by Replace
// (without codes, then with codes), SQLite inserting the same rows in one
// transaction with an index on the code, the export of the imported
// database, and a report of one year of daily entries with every statistic.
// Every figure is the median of five runs.
//   bench_interchange [folder]   (default: a fresh folder under /tmp)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "app/core/globals.h"
#include "app/interchange/export.h"
#include "app/interchange/import.h"
#include "app/interchange/linereader.h"
#include "app/interchange/report.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "host/host.h"
#include "vrax/files/fileio.h"
#include "vrax/support/memory.h"

namespace {

// Codes run from 0000 to 6999, so they fit the four digits FoodText prints and the four bytes
// SqliteMs binds as the code.
constexpr int kFoods = 7000;
constexpr int kCategories = 20;   // 350 foods each: within every category's codes
constexpr uint32_t kDay = 86400;
// The constant is a whole number of days (44565 * 86400). The start lies 364 days before it, so
// 365 daily entries end exactly on that day, which Run also passes to AppGlobalsInit as the
// current time.
constexpr uint32_t kYearStart = 0xE580AF80u - 364 * kDay;

// With an odd count Median picks a measured run, index 2 of five, rather than a value between two.
constexpr int kRuns = 5;

using Clock = std::chrono::steady_clock;
// Takes the vector by value, so the caller's run order survives the sort. It must hold at least
// one value. A failed run enters as -1 and therefore sorts before the real times.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Builds the import text from the category and nutrient tables in App(), so AppGlobalsInit must
// have run first. Values depend on the food's number alone, which gives both variants the same
// foods and makes the code line their one difference.
std::string FoodText(bool withCodes) {
    const AppGlobals& g = App();
    std::string text;
    char line[200];
    for (int i = 0; i < kFoods; ++i) {
        std::snprintf(line, sizeof line, "FOODNAME:\tBenchmark food number %d, cooked\n", i);
        text += line;
        if (withCodes) {
            std::snprintf(line, sizeof line, "FOODCODE:\t%04d\n", i);
            text += line;
        }
        // The serving size and the statistics basis are given the same weight, from 50 to 249 g:
        // food 230 gets 80 g in both places.
        std::snprintf(line, sizeof line, "CATEGORY:\t%s\n\tServing Size\t%d g\nSTATISTICS (per %d g):\n",
                      g.foodCats.cats[i % kCategories].name, 50 + i % 200, 50 + i % 200);
        text += line;
        for (int s = 0; s < kNutrientFilled; ++s) {
            // The whole part stays below 400 and the decimal digit follows the nutrient's index:
            // food 399 with nutrient 2 gives (399 + 2) % 400 = 1, printed as "1.2".
            std::snprintf(line, sizeof line, "\t%s\t%d.%d %s\n", g.nutrients[s].name, (i + s) % 400, s % 10,
                          g.nutrients[s].unit);
            text += line;
        }
        text += "\n";
    }
    return text;
}

bool WriteText(const char* name, const std::string& text) {
    // An older file is deleted first so that nothing of a longer text can remain behind the new
    // one.
    FIO_Delete(0, "!", name);
    FileRec* f = nullptr;
    if (FIO_Open(&f, 0, "!", name, FIO_ModeWrite) != 0) return false;
    bool ok = FIO_Write(f, text.data(), int32_t(text.size())) == int32_t(text.size());
    FIO_Close(&f);
    return ok;
}

// Returns -1 when the file does not open or the import commits nothing. The stored count reaches
// the caller through `added`, which is written only once the file is open.
double ImportMs(const char* name, int16_t* added) {
    FileRec* f = nullptr;
    if (Err e = FIO_Open(&f, 0, "!", name, FIO_ModeRead)) {
        std::fprintf(stderr, "bench_interchange: cannot open %s (%x)\n", name, unsigned(e));
        return -1;
    }
    // The database set is opened before the clock starts, so the figure covers the import and not
    // this preparation.
    DietOpenDatabaseSet();
    auto t = Clock::now();
    XchLineReader reader(f);
    XchImportHooks hooks;
    int errors = 0;
    // Prints the first three errors and goes on counting, so a bad text does not flood stderr with
    // thousands of lines.
    hooks.error = [&](Tag, const char* text, int32_t line) {
        if (errors++ < 3) std::fprintf(stderr, "bench_interchange: line %d: %s\n", int(line), text);
        return false;
    };
    XchImportResult r = XchImportRun(kKindFood, reader, kFoodItemsDbName, kXchReplace, true, hooks);
    if (!r.committed) std::fprintf(stderr, "bench_interchange: nothing stored from %s\n", name);
    double ms = MsSince(t);
    FIO_Close(&f);
    *added = r.added;
    return r.committed ? ms : -1;
}

// The same rows into SQLite: code, name and the packed record.
double SqliteMs(const std::string& folder, int* rows) {
    // Reads back the records the last import stored, before the clock starts. The inner block
    // closes that database first, so neither reading nor closing it counts against SQLite.
    std::vector<std::vector<uint8_t>> records;
    {
        DietDb db(kFoodItemsDbName, kDietModeRead);
        for (int16_t i = 0; i < DietDbCount(db.get()); ++i) {
            std::vector<uint8_t> r;
            if (DietDbFetch(db.get(), i, &r)) records.push_back(std::move(r));
        }
    }
    std::string path = folder + "/bench.sqlite";
    // Each run needs a new file, since CREATE TABLE would fail on a table left by the run before.
    std::filesystem::remove(path);
    auto t = Clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return -1;
    // The index is made before the rows go in, so its upkeep is part of every insert.
    sqlite3_exec(db, "CREATE TABLE food(code TEXT, name TEXT, item BLOB); CREATE INDEX food_code ON food(code);",
                 nullptr, nullptr, nullptr);
    // Without an explicit transaction SQLite would commit after every single INSERT, and the
    // commits would dominate the time.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO food VALUES(?, ?, ?)", -1, &st, nullptr);
    for (const auto& r : records) {
        sqlite3_bind_text(st, 1, reinterpret_cast<const char*>(r.data()), 4, SQLITE_TRANSIENT);
        // The name starts at byte 296 of the packed record and ends with a zero byte. The length
        // -1 makes SQLite look for that terminator.
        sqlite3_bind_text(st, 2, reinterpret_cast<const char*>(r.data() + 296), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 3, r.data(), int(r.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        // A stepped statement must be reset before its parameters can be bound again for the next
        // record.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Taken after the commit and the close, so all of SQLite's writing is inside the figure.
    double ms = MsSince(t);
    *rows = int(records.size());
    return ms;
}

// Exports whatever the last import left in the food database. Deleting and opening the target file
// is not timed, but the final flush is.
double ExportMs(XchExportResult* r) {
    FIO_Delete(0, "!", "Brisquel_Foods.txt");
    FileRec* f = nullptr;
    if (FIO_Open(&f, 0, "!", "Brisquel_Foods.txt", FIO_ModeWrite) != 0) return -1;
    DietOpenDatabaseSet();
    auto t = Clock::now();
    *r = XchExportRun(kKindFood, f, nullptr);
    FIO_Flush(f);
    double ms = MsSince(t);
    FIO_Close(&f);
    return ms;
}

// One year of daily entries: four foods, an activity and a measurement a day.
bool MakeYear() {
    {
        DietDb log(kFoodHistoryDbName, kDietModeReadWrite);
        // All 1,460 records are inserted in one call, and the loop then fills them by position.
        if (DietDbInsert(log.get(), 0, kFoodEntrySize, 365 * 4) != 0) return false;
        for (int d = 0; d < 365; ++d)
            for (int m = 0; m < 4; ++m) {
                FoodEntry e;
                DietInitRecord(&e);
                e.date = kYearStart + uint32_t(d) * kDay;
                // The highest number is 364 * 7 + 3 * 13 = 2587, well inside the 7,000 imported
                // foods, so the report can look up each entry's food.
                e.foodId = DietIdFromNumber((d * 7 + m * 13) % kFoods);
                DEC_FromLong(&e.quantity, 1 + m);
                e.unit = kUnitServing;
                e.meal = int16_t(m);
                uint8_t rec[kFoodEntrySize];
                FoodEntryPack(e, rec, sizeof rec);
                // Position d * 4 + m keeps the log in date order: day 2, meal 3 goes to record 11.
                if (DietDbWrite(log.get(), int16_t(d * 4 + m), rec, kFoodEntrySize) != 0) return false;
            }
    }
    {
        DietDb items(kActiUserDbName, kDietModeReadWrite);
        ActiItem a{};
        a.id = TAG("RU00");
        DEC_FromLong(&a.calories, 5);
        a.mask = 0x0007;
        std::snprintf(a.name, sizeof a.name, "Running");
        ActiItemInsert(items.get(), &a, 0);
        DietDb log(kActiHistoryDbName, kDietModeReadWrite);
        if (DietDbInsert(log.get(), 0, kActiEntrySize, 365) != 0) return false;
        DietDb meas(kMeasHistoryDbName, kDietModeReadWrite);
        if (DietDbInsert(meas.get(), 0, kMeasEntrySize, 365) != 0) return false;
        for (int d = 0; d < 365; ++d) {
            ActiEntry e;
            DietInitRecord(&e);
            e.date = kYearStart + uint32_t(d) * kDay;
            // Refers to the one activity inserted above, so the two ids must stay the same.
            e.actiId = a.id;
            e.mask = 0x0007;
            for (int s = 0; s < 3; ++s) DEC_FromLong(&e.values[s], 10 + d + s);
            // One buffer serves both the activity and the measurement entry, so it has to be large
            // enough for either.
            uint8_t rec[kMeasEntrySize];
            ActiEntryPack(e, rec, sizeof rec);
            if (DietDbWrite(log.get(), int16_t(d), rec, kActiEntrySize) != 0) return false;
            MeasEntry m;
            DietInitRecord(&m);
            m.date = e.date;
            DEC_FromLong(&m.values[0], 150 + d % 7);
            DEC_FromLong(&m.values[2], 20);
            MeasEntryPack(m, rec, sizeof rec);
            if (DietDbWrite(meas.get(), int16_t(d), rec, kMeasEntrySize) != 0) return false;
        }
    }
    return true;
}

// Covers exactly the 365 days MakeYear wrote, with all bits of the statistics masks set. Returns
// -1 when the report file cannot be opened, and Run then reports failure.
double ReportMs(int32_t* bytes) {
    DietOpenDatabaseSet();
    ReportOptions o;
    o.from = kYearStart;
    o.to = kYearStart + 364 * kDay;
    o.foods = o.acti = o.meas = true;
    o.foodStats = o.actiStats = o.measStats = 0xFFFFFFFFu;
    FIO_Delete(0, "~", kReportFileName);
    FileRec* f = nullptr;
    if (FIO_Open(&f, 0, "~", kReportFileName, FIO_ModeWrite) != 0) return -1;
    auto t = Clock::now();
    *bytes = ReportWriteRange(o, f, nullptr);
    FIO_Flush(f);
    double ms = MsSince(t);
    FIO_Close(&f);
    return ms;
}

// The order of the parts matters. SQLite copies the rows of the import just before it, the export
// works on the last coded import, and the report needs the entries of MakeYear.
bool Run(const std::string& folder) {
    AppGlobalsInit(0xE580AF80u, 800);
    DietOpenDatabaseSet();
    std::string codeless = FoodText(false), coded = FoodText(true);
    if (!WriteText("codeless.txt", codeless) || !WriteText("coded.txt", coded)) return false;
    // Each figure is the median of five runs, the two contenders taking turns.
    int16_t added1 = 0, added2 = 0;
    int rows1 = 0, rows2 = 0;
    std::vector<double> i1, s1, i2, s2;
    for (int r = 0; r < kRuns; ++r) {
        i1.push_back(ImportMs("codeless.txt", &added1));
        s1.push_back(SqliteMs(folder, &rows1));
    }
    for (int r = 0; r < kRuns; ++r) {
        i2.push_back(ImportMs("coded.txt", &added2));
        s2.push_back(SqliteMs(folder, &rows2));
    }
    double importCodeless = Median(i1), sqlite1 = Median(s1), importCoded = Median(i2), sqlite2 = Median(s2);
    XchExportResult er;
    std::vector<double> ex;
    for (int r = 0; r < kRuns; ++r) ex.push_back(ExportMs(&er));
    double exportMs = Median(ex);
    // Called once, outside the repeated runs, because every call would insert another year of
    // entries.
    if (!MakeYear()) return false;
    int32_t reportBytes = 0;
    std::vector<double> rp;
    for (int r = 0; r < kRuns; ++r) rp.push_back(ReportMs(&reportBytes));
    double reportMs = Median(rp);
    std::printf("Import by Replace, %d foods (text %zu / %zu bytes):\n", kFoods, codeless.size(), coded.size());
    // The ratio is import time over SQLite time, so a value above 1 means the import was slower.
    std::printf("  without codes:  %8.1f ms (%d stored)   SQLite, same %d rows: %8.1f ms   ratio %.2f\n",
                importCodeless, added1, rows1, sqlite1, importCodeless / sqlite1);
    std::printf("  with codes:     %8.1f ms (%d stored)   SQLite, same %d rows: %8.1f ms   ratio %.2f\n",
                importCoded, added2, rows2, sqlite2, importCoded / sqlite2);
    std::printf("Export of the %d foods: %8.1f ms\n", er.original + er.modified, exportMs);
    std::printf("Report of one year (365 days, every statistic, %ld bytes): %8.1f ms\n", long(reportBytes), reportMs);
    // Success means that both imports stored all 7,000 foods and the report could be written. The
    // times themselves are not judged.
    return added1 == kFoods && added2 == kFoods && reportMs >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    BenchFolder folder(argc, argv);
    if (!folder) return 1;
    // Memory starts before the file layer and stops after it. Run stays between the two because
    // everything it calls uses both.
    if (MEM_Start() != 0 || FIO_Start() != 0) return 1;
    bool ok = Run(folder.path());
    FIO_Stop();
    MEM_Stop();
    return ok ? 0 : 1;
}
