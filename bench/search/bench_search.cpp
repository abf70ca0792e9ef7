// Word search benchmark on the starter food database (copied from the
// build's share/brisquel, or the file named first) beside a full user food
// database of 10,000 generated foods (seeded) and a full food log of 32,767
// entries. Times reading every item once (what the picker does at its first
// idle moment), a keystroke (ranking those rows in memory), a search that
// reads the databases itself, the former method (the whole text as one
// piece, ASCII case ignored, rows in byte order), and building "Recently
// Eaten" from the log. First it prints the first three rows of everyday
// queries over the starter database alone: the former method, the ranking
// before the brand and ordinary-kind questions, and the ranking now.
//   bench_search [starter food database] [folder]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/core/globals.h"
#include "app/core/start.h"
#include "app/logs/itemhistory.h"
#include "app/logs/itempicker.h"
#include "app/logs/itemsearch.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "bench/bench_folder.h"
#include "bench/bench_timing.h"
#include "host/host.h"
#include "vrax/support/dates.h"

namespace {

constexpr int kUserFoods = 10000;   // every four-digit code
constexpr int kLogEntries = kDietMaxRecords;
constexpr int kPerDay = 10;
// A constant seed makes the generator draw the same numbers on each run, so timings can be
// compared between runs.
constexpr uint32_t kSeed = 20261215;

// Returns false so that a caller can report and leave in one statement.
bool Fail(const char* what) {
    std::fprintf(stderr, "bench_search: %s failed\n", what);
    return false;
}

// The former search, as the picker did it: every record unpacked, the whole
// text looked for as one piece without regard to ASCII case, rows sorted by
// the bytes of their names; each code once.
std::vector<PickerRow> FormerSearch(const char* search) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    std::string needle;
    for (const char* p = search; *p; ++p) needle.push_back(lower(*p));
    std::vector<PickerRow> rows;
    std::unordered_set<Tag> earlier;
    std::vector<Tag> current;
    std::vector<uint8_t> bytes;
    const ItemDbList& list = DietItemDbList(kKindFood);
    for (int16_t d = 0; d < list.count; ++d) {
        DietDb db(list.names[d], kDietModeRead);
        if (!db) continue;
        current.clear();
        for (int16_t i = 0, n = DietDbCount(db.get()); i < n; ++i) {
            FoodItem item{};
            if (!DietDbFetch(db.get(), i, &bytes) || FoodItemUnpack(bytes.data(), bytes.size(), &item) != 0) continue;
            // The code is noted before the name is tested, so a food in an earlier database hides
            // the same code in later ones even when its own name does not match.
            current.push_back(item.id);
            std::string name = item.name;
            // Only the copy is lowered; the row below takes the name as stored. An empty needle is
            // found in every name.
            for (char& c : name) c = lower(c);
            if (name.find(needle) == std::string::npos || earlier.count(item.id)) continue;
            PickerRow row{};
            std::memcpy(row.name, item.name, sizeof row.name);
            row.id = item.id;
            rows.push_back(row);
        }
        // Codes join `earlier` only when their database is finished, so it hides them from later
        // databases and not from the one just read.
        earlier.insert(current.begin(), current.end());
    }
    // Rows with equal names stay in database order, then record order. Comparing bytes puts
    // "Zucchini" before "apple".
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PickerRow& a, const PickerRow& b) { return std::strcmp(a.name, b.name) < 0; });
    return rows;
}

// The query is parsed inside this call, so a timing of it includes the parsing, just as
// FormerSearch includes lowering its needle. `uses` may be null, as in PrintRanking.
std::vector<PickerRow> WordSearch(const char* search, const ItemUses* uses) {
    std::vector<PickerRow> rows;
    DietItemRowsSearch(kKindFood, SearchQueryParse(search), uses, nullptr, nullptr, &rows);
    return rows;
}

const char* const kQueries[] = {
    "oat", "yogurt", "orange juice", "peanut butter", "ground beef", "tuna", "rice", "coffee", "egg", "milk",
    "banana", "chicken breast", "bread", "cheese", "apple raw", "apple", "cheddar", "potato", "salmon", "butter",
    "tomato", "pasta", "broccoli", "orange", "carrot", "sugar", "flour", "tea", "chicken", "bacon", "turkey", "wine",
    "onion", "strawberries",
    // one more word for the ambiguous ones
    "tuna canned", "milk whole", "egg whole raw", "coffee brewed"};

// The ranking before brand-like names went after plain ones and the
// ordinary kind first among equal matches: the same questions without
// `brand` and `typical`.
std::vector<PickerRow> PreviousRanking(const char* search) {
    std::vector<PickerRow> rows;
    DietItemRowsSearch(kKindFood, SearchQueryParse(search), nullptr, nullptr, nullptr, &rows);
    const SearchQuery query = SearchQueryParse(search);
    auto rank = [&](const PickerRow& row) {
        SearchRank r;
        SearchNameMatch(query, row.name, 0, &r);
        r.brand = false;
        return r;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const PickerRow& a, const PickerRow& b) {
        const SearchRank ra = rank(a), rb = rank(b);
        if (SearchRankBefore(ra, rb) != SearchRankBefore(rb, ra)) return SearchRankBefore(ra, rb);
        return std::strcmp(a.name, b.name) < 0;
    });
    return rows;
}

void PrintRanking() {
    std::printf("Ranking over the starter database alone (first three rows; count)\n\n");
    std::printf("| Query | Plain search (whole text, byte order) | Previous ranking | Now |\n|---|---|---|---|\n");
    for (const char* q : kQueries) {
        auto plain = FormerSearch(q);
        auto cell = [](const std::vector<PickerRow>& rows) {
            std::string s;
            for (size_t i = 0; i < rows.size() && i < 3; ++i) s += std::to_string(i + 1) + ". " + rows[i].name + "<br>";
            return s + "(" + std::to_string(rows.size()) + " rows)";
        };
        std::string first = plain.empty() ? std::string("none") : std::string("1. ") + plain[0].name;
        std::printf("| %s | %s (%zu rows) | %s | %s |\n", q, first.c_str(), plain.size(), cell(PreviousRanking(q)).c_str(),
                    cell(WordSearch(q, nullptr)).c_str());
    }
    std::printf("\n");
}

// Fills the user food database first and the log second, since the log entries refer to foods by
// code, record index and database index. It stops at the first failure and returns false, leaving
// what was written so far.
bool WriteUserFoodsAndLog(uint32_t today) {
    std::mt19937 rng(kSeed);
    const char* const kDishes[] = {"Bread", "Cheese", "Yogurt", "Chicken", "Beef", "Pork", "Apple pie", "Salmon",
                                   "Tuna", "Rice", "Pasta", "Soup", "Cake", "Cookie", "Muffin", "Cereal",
                                   "Oatmeal", "Orange juice", "Peanut butter", "Milk", "Egg", "Banana bread"};
    const char* const kStyles[] = {"plain", "whole wheat", "low fat", "fried", "grilled", "roasted", "homemade",
                                   "frozen", "prepared", "restaurant", "with apple", "spicy", "sweetened"};
    {
        DietDb db(kFoodUserDbName, kDietModeReadWrite);
        if (!db || DietDbSetHeader(db.get(), TAG("FD99")) != 0) return Fail("creating the user food database");
        // All records are inserted in one call, then filled in by index in the loop.
        if (DietDbInsert(db.get(), 0, kFoodItemSize, kUserFoods) != 0) return Fail("inserting the foods");
        for (int i = 0; i < kUserFoods; ++i) {
            FoodItem item{};
            // The code comes from the record index, so the log below can name food n by the same
            // number in both `foodId` and `itemIndex`.
            item.id = DietIdFromNumber(i);
            item.servingSize = DietDecimal(100);
            for (Decimal& s : item.stats) s = DietNoValue();
            // The first value runs from 20 to 519 and then repeats; food 1234 gets 254. The other
            // values stay at "no value".
            item.stats[0] = DietDecimal(uint32_t(20 + i % 500));
            item.servingUnit = kUnitGram;
            std::snprintf(item.name, sizeof item.name, "%s, %s, my recipe %u", kDishes[rng() % std::size(kDishes)],
                          kStyles[rng() % std::size(kStyles)], unsigned(rng() % 1000));
            if (FoodItemWrite(db.get(), int16_t(i), &item) != 0) return Fail("writing a food");
        }
    }
    // The set is opened again once the user foods are written and their handle has gone out of
    // scope. From here on index 0 is taken as the user database and index 1 as the starter one,
    // which is what `dbIndex` records below.
    DietOpenDatabaseSet();
    // Starter foods are logged too: every twentieth entry names one of them.
    std::vector<Tag> starter;
    {
        DietDb db(DietItemDbList(kKindFood).names[1], kDietModeRead);
        // Samples every 97th starter food; the log loop relies on the same step to get back to the
        // record index.
        for (int16_t i = 0, n = DietDbCount(db.get()); i < n; i = int16_t(i + 97)) {
            FoodItem item{};
            if (FoodItemRead(db.get(), i, &item) == 0) starter.push_back(item.id);
        }
    }
    DietDb log(kFoodHistoryDbName, kDietModeReadWrite);
    if (!log || DietDbInsert(log.get(), 0, kFoodEntrySize, kLogEntries) != 0) return Fail("inserting the entries");
    const uint32_t lastDay = DietMidnight(today);
    // Rounds up so that a partly filled day counts: 32,767 entries at 10 a day take 3,277 days.
    const uint32_t days = (kLogEntries + kPerDay - 1) / kPerDay;
    for (int i = 0; i < kLogEntries; ++i) {
        FoodEntry e{};
        DietInitRecord(&e);
        // Entries run from the oldest day to today, so the log is written in date order. Entry 0
        // falls 3,276 days before `lastDay`, and entries 32,760 to 32,766 fall on `lastDay`
        // itself, which therefore holds only seven.
        e.date = lastDay - (days - 1 - uint32_t(i / kPerDay)) * kSecondsPerDay;
        // A few hundred usual foods of the user's own, and now and then a
        // starter food; each entry holds the place the picker gave it.
        if (i % 20 == 0 && !starter.empty()) {
            const size_t k = rng() % starter.size();
            e.foodId = starter[k];
            // Element k was read from record k * 97, so k = 3 points back to record 291. This
            // holds as long as each sampled record could be read.
            e.itemIndex = int16_t(k * 97);
            e.dbIndex = 1;
        } else {
            // Only the first 300 user foods are drawn, so the same foods recur often in the log.
            const int n = int(rng() % 300);
            e.foodId = DietIdFromNumber(n);
            e.itemIndex = int16_t(n);
            e.dbIndex = 0;
        }
        e.quantity = DietDecimal(1);
        // Spreads the ten entries of a day over meals 0 to 3: positions 0-2 give 0, 3-4 give 1,
        // 5-7 give 2 and 8-9 give 3.
        e.meal = int16_t(i % kPerDay * 4 / kPerDay);
        if (FoodEntryWrite(log.get(), int16_t(i), &e) != 0) return Fail("writing an entry");
    }
    return true;
}

bool Run() {
    DietOpenDatabaseSet();
    if (DietItemDbList(kKindFood).count < 1) return Fail("finding the starter database");
    PrintRanking();

    const uint32_t today = TIM_Now();
    HOST_SetFlushEnabled(false);
    bool written = WriteUserFoodsAndLog(today);
    HOST_SetFlushEnabled(true);
    if (!written) return false;
    DietOpenDatabaseSet();
    const ItemDbList& list = DietItemDbList(kKindFood);
    int total = 0;
    for (int16_t d = 0; d < list.count; ++d) {
        DietDb db(list.names[d], kDietModeRead);
        std::printf("  %s: %d foods\n", list.names[d], DietDbCount(db.get()));
        total += DietDbCount(db.get());
    }

    constexpr int kRuns = 21;
    ItemUses uses;
    std::vector<LoggedItem> recentIds;
    size_t recentRows = 0;
    const BenchTiming usesTime = BenchTime(kRuns, [&] { uses = DietItemUses(kKindFood, today); });
    const BenchTiming recentTime = BenchTime(kRuns, [&] {
        recentIds = FoodRecentItems(today);
        recentRows = DietItemRowsOf(kKindFood, recentIds).size();
    });
    // What a keystroke costs: ranking the rows the picker read once (at its
    // first idle moment); beside it that reading, a search that reads the
    // databases itself ("Find" before any idle moment) and the former method.
    PickerItems items;
    const BenchTiming readTime = BenchTime(kRuns, [&] { DietItemRowsAll(kKindFood, nullptr, nullptr, &items); });
    std::printf("\nSearch over %d foods in %d databases; wall-clock median / processor median / wall-clock worst, ms "
                "(%d runs)\n", total, list.count, kRuns);
    std::printf("  reading every item once (the picker's first idle moment): %zu rows, %.1f / %.1f / %.1f\n",
                items.rows.size(), readTime.wall, readTime.cpu, readTime.worst);
    std::printf("  %-16s %6s  %-22s %-22s %-22s\n", "query", "rows", "keystroke (ranking)", "reading and ranking",
                "former method");
    for (const char* q : {"apple", "chicken breast", "e", "a", "orange juice", "milk", "zzz"}) {
        size_t newRows = 0, oldRows = 0, readRows = 0;
        std::vector<PickerRow> rows;
        const SearchQuery query = SearchQueryParse(q);
        BenchTiming n = BenchTime(kRuns, [&] {
            DietItemRowsRank(items, query, &uses, &rows);
            newRows = rows.size();
        });
        BenchTiming r = BenchTime(kRuns, [&] { readRows = WordSearch(q, &uses).size(); });
        BenchTiming o = BenchTime(kRuns, [&] { oldRows = FormerSearch(q).size(); });
        if (readRows != newRows) return Fail("the rows of the two word searches");
        std::printf("  %-16s %6zu  %5.1f / %5.1f / %5.1f   %5.1f / %5.1f / %5.1f   %5.1f / %5.1f / %5.1f  (%zu rows)\n",
                    q, newRows, n.wall, n.cpu, n.worst, r.wall, r.cpu, r.worst, o.wall, o.cpu, o.worst, oldRows);
    }
    std::printf("\nFood log of %d entries (%d a day):\n", kLogEntries, kPerDay);
    std::printf("  times logged in the last 90 days: %zu foods, %.1f / %.1f / %.1f ms\n", uses.size(), usesTime.wall,
                usesTime.cpu, usesTime.worst);
    std::printf("  \"Recently Eaten\" (last 30 days, with the rows): %zu foods, %zu rows, %.1f / %.1f / %.1f ms\n",
                recentIds.size(), recentRows, recentTime.wall, recentTime.cpu, recentTime.worst);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string starter = argc >= 2 ? argv[1] : BRISQUEL_STARTER_FOODS;
    // The folder argument, when given, is the second one.
    char* folderArgs[2] = {argv[0], argc >= 3 ? argv[2] : nullptr};
    BenchFolder folder(argc >= 3 ? 2 : 1, folderArgs);
    if (!folder) return 1;
    std::error_code ec;
    // The copy must be in place before AppStart and Run, which looks for the starter database.
    // Overwriting lets a folder be used again, and the error code overload reports failure by
    // returning false instead of throwing.
    if (!std::filesystem::copy_file(starter, folder.path() + "/Brisquel/Brisquel_FoodItems",
                                    std::filesystem::copy_options::overwrite_existing, ec)) {
        std::fprintf(stderr, "bench_search: cannot copy %s\n", starter.c_str());
        return 1;
    }
    if (AppStart() != 0) return 1;
    // The result is held so that AppStop runs after a failed benchmark as well.
    bool ok = Run();
    AppStop();
    return ok ? 0 : 1;
}
