// Food log benchmark: the data work of opening the food log on the last day
// of a full log (32,000 entries, ten a day for about nine years, over a food
// database of 7,000 items): finding the day, building the list rows of four
// expanded meals with their row texts and meal counts, and the day's totals.
//   bench_foodlog [folder]   (default: a fresh folder under /tmp)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_folder.h"
#include "app/core/globals.h"
#include "app/logs/foodlog.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "host/host.h"
#include "vrax/files/fileio.h"
#include "vrax/support/dates.h"
#include "vrax/support/memory.h"

namespace {

constexpr int kItems = 7000;
constexpr int kDays = 3200;
constexpr int kPerDay = 10;

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

int Fail(const char* what) {
    std::fprintf(stderr, "bench_foodlog: %s failed\n", what);
    return 1;
}

// Every record write is a journaled, flushed change; the data is built
// without waiting for the disk (reading it is what is measured).
int BuildData(uint32_t firstDay);
int Build(uint32_t firstDay) {
    HOST_SetFlushEnabled(false);
    int r = BuildData(firstDay);
    HOST_SetFlushEnabled(true);
    return r;
}

int BuildData(uint32_t firstDay) {
    DietCreateMissingDatabases();
    DietOpenDatabaseSet();
    {
        DietDb items(kFoodUserDbName, kDietModeReadWrite);
        if (!items || DietDbInsert(items.get(), 0, kFoodItemSize, kItems) != 0) return Fail("item insert");
        for (int i = 0; i < kItems; ++i) {
            FoodItem item{};
            item.id = DietIdFromNumber(i);
            item.servingSize = DietDecimal(1);
            for (Decimal& s : item.stats) s = DietNoValue();
            for (int k = 0; k < 4; ++k) item.stats[k] = DietDecimal(uint32_t(10 + (i * 7 + k) % 400));
            std::snprintf(item.name, sizeof item.name, "Food item %04d (2 slices)", i);
            if (FoodItemWrite(items.get(), int16_t(i), &item) != 0) return Fail("item write");
        }
    }
    DietOpenDatabaseSet();
    DietDb log(kFoodHistoryDbName, kDietModeReadWrite);
    if (!log || DietDbInsert(log.get(), 0, kFoodEntrySize, kDays * kPerDay) != 0) return Fail("log insert");
    for (int i = 0; i < kDays * kPerDay; ++i) {
        FoodEntry e{};
        DietInitRecord(&e);
        e.date = firstDay + uint32_t(i / kPerDay) * kSecondsPerDay;
        e.foodId = DietIdFromNumber((i * 37) % kItems);
        e.quantity = DietDecimal(15, -1);
        e.meal = int16_t(i % kPerDay * 4 / kPerDay);
        if (FoodEntryWrite(log.get(), int16_t(i), &e) != 0) return Fail("log write");
    }
    return 0;
}

// What the food log does with the data when it opens on `day` with every meal
// expanded; the number of rows.
int OpenDay(uint32_t day) {
    DietDb log(kFoodHistoryDbName, kDietModeRead);
    int16_t insert = 0;
    int16_t first = DietFindRange(log.get(), day, day, &insert, false);
    int rows = 0;
    char text[96];
    for (int16_t meal = 0; meal < 4; ++meal) {
        ++rows;
        FoodMealCount(log.get(), meal, day, first);
        for (int16_t i = first, n = DietDbCount(log.get()); i >= 0 && i < n; ++i) {
            FoodEntry e{};
            if (FoodEntryRead(log.get(), i, &e) != 0) continue;
            if (e.date != day) break;
            if (DietFixMeal(e.meal) != meal) continue;
            FoodEntryRowText(e, text);
            ++rows;
        }
    }
    log.close();
    Decimal totals[4];
    FoodLogDayTotals(day, first, totals);
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    BenchFolder folder(argc, argv);
    if (!folder) return 1;
    if (MEM_Start() != 0 || FIO_Start() != 0) return 1;
    AppGlobalsInit(TIM_Now(), 800);
    const uint32_t firstDay = TIM_DateToSeconds(1, 1, 2017, 0, 0, 0);
    auto t = Clock::now();
    int failed = Build(firstDay);
    double buildMs = MsSince(t);
    if (!failed) {
        const uint32_t lastDay = firstDay + uint32_t(kDays - 1) * kSecondsPerDay;
        OpenDay(lastDay);  // the first run also fills the entries' cached item positions
        const int runs = 20;
        int rows = 0;
        t = Clock::now();
        for (int r = 0; r < runs; ++r) rows = OpenDay(lastDay);
        double each = MsSince(t) / runs;
        std::printf("food log of %d entries over %d foods, built in %.0f ms\n", kDays * kPerDay, kItems, buildMs);
        std::printf("open the last day (%d rows, totals): %.2f ms (mean of %d)\n", rows, each, runs);
    }
    FIO_Stop();
    MEM_Stop();
    return failed;
}
