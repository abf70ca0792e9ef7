// Nutrients benchmark: what the Nutrients form computes when it opens or
// switches its period, on a full food log (32,767 entries, ten a day) over
// 8,000 foods that give every statistic: the entries of the period read and
// summed over all 30 statistics, the person's references, personal targets
// and goals looked up, and the rows built. Once with the log's cached item
// positions right (as the program keeps them) and once with every one stale
// (each entry's food found by its code).
//   bench_nutrients [folder]   (default: a fresh folder under /tmp)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "app/core/globals.h"
#include "app/nutrients/nutrientsform.h"
#include "app/nutrients/rows.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "app/records/targets.h"
#include "host/host.h"
#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/dates.h"
#include "vrax/support/memory.h"
#include "vrax/support/tick.h"
#include "bench/bench_folder.h"
#include "bench/bench_timing.h"

namespace {

constexpr int kFoods = 8000;
constexpr int kEntries = kDietMaxRecords;   // 32,767: the most a log holds
constexpr int kPerDay = 10;
constexpr int kRuns = 25;

int Fail(const char* what) {
    std::fprintf(stderr, "bench_nutrients: %s failed\n", what);
    return 1;
}

// A database of equal records written in one go.
bool WriteDb(const char* name, int16_t size, const std::vector<uint8_t>& bytes) {
    FIO_Delete(kDietVolume, kDietFolder, name);
    DietDb db(name, kDietModeReadWrite);
    if (!db || DietDbSetHeader(db.get(), kDietLogType) != 0) return false;
    auto count = int16_t(bytes.size() / size_t(size));
    if (DietDbInsert(db.get(), 0, size, count) != 0) return false;
    int32_t at = 0;
    if (DB_RecordBounds(db.get(), 0, nullptr, nullptr, nullptr, &at) != 0) return false;
    FIO_Seek(db.get(), at, 0);
    return FIO_Write(db.get(), bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
}

bool Build(uint32_t firstDay, bool cached) {
    std::mt19937 rng(20270103);
    std::vector<uint8_t> foods(size_t(kFoods) * kFoodItemSize), log(size_t(kEntries) * kFoodEntrySize);
    for (int i = 0; i < kFoods; ++i) {
        FoodItem item{};
        item.id = DietIdFromNumber(i + 1);
        item.servingSize = DietDecimal(100);
        item.servingUnit = kUnitGram;
        for (int s = 0; s < kFoodStats; ++s)
            item.stats[s] = s < 30 ? DietDecimal(uint32_t(rng() % 5000), -1) : DietNoValue();
        std::snprintf(item.name, sizeof item.name, "Food %04d", i + 1);
        FoodItemPack(item, foods.data() + size_t(i) * kFoodItemSize, kFoodItemSize);
    }
    for (int i = 0; i < kEntries; ++i) {
        FoodEntry e{};
        DietInitRecord(&e);
        e.date = firstDay + uint32_t(i / kPerDay) * kSecondsPerDay;
        int item = int(rng() % kFoods);
        e.foodId = DietIdFromNumber(item + 1);
        e.itemIndex = cached ? int16_t(item) : kNoIndex;
        e.dbIndex = cached ? int16_t(0) : kNoIndex;
        e.quantity = DietDecimal(uint32_t(50 + rng() % 200));
        e.unit = kUnitGram;
        e.meal = int16_t(i % kPerDay * 4 / kPerDay);
        FoodEntryPack(e, log.data() + size_t(i) * kFoodEntrySize, kFoodEntrySize);
    }
    HOST_SetFlushEnabled(false);
    bool ok = WriteDb(kFoodUserDbName, kFoodItemSize, foods) && WriteDb(kFoodHistoryDbName, kFoodEntrySize, log);
    FoodGoal goal{2000, DietNoValue(), DietNoValue(), DietNoValue()};
    DietDb goals(kFoodGoalsDbName, kDietModeReadWrite);
    ok = ok && goals && FoodGoalWrite(goals.get(), &goal) == 0;
    goals.close();
    Decimal target = DietDecimal(100);
    ok = ok && NutrientTargetStore(17, &target) == 0;
    HOST_SetFlushEnabled(true);
    return ok;
}

// What the form computes for a period ending on `day`.
int32_t Compute(uint32_t day, int32_t days, NutrientsFormState* st) {
    NutrientsSum(day - uint32_t(days - 1) * kSecondsPerDay, day, &st->sums);
    NutrientSettingFor(day, &st->setting);
    NutrientRowsBuild(st->sums, st->setting, st->rows);
    return st->sums.entries;
}

void Measure(const char* what, uint32_t day, int32_t days) {
    NutrientsFormState st;
    int32_t entries = 0;
    const BenchTiming t = BenchTime(kRuns, [&] { entries = Compute(day, days, &st); });
    std::printf("%-44s %3d days, %4d entries: median %6.2f ms, slowest %6.2f ms\n", what, days, entries, t.wall,
                t.worst);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("TZ", "UTC", 1);
    tzset();
    BenchFolder folder(argc, argv);
    if (!folder) return 1;
    const uint32_t firstDay = TIM_DateToSeconds(1, 1, 2018, 0, 0, 0);
    const uint32_t lastDay = firstDay + uint32_t((kEntries - 1) / kPerDay) * kSecondsPerDay;
    if (MEM_Start() != 0) return Fail("memory");
    TICK_Start();
    if (FIO_Start() != 0) return Fail("files");
    AppGlobalsInit(lastDay + 12 * 3600, 800);
    for (bool cached : {true, false}) {
        const BenchClock::time_point t = BenchClock::now();
        if (!Build(firstDay, cached)) return Fail("building the data");
        DietOpenDatabaseSet();
        std::printf("data: %d foods (30 statistics each), food log of %d entries, item positions %s; built in %.0f ms\n",
                    kFoods, kEntries, cached ? "cached" : "stale", BenchMsSince(t));
        Measure(cached ? "day (cached positions)" : "day (stale positions)", lastDay, 1);
        Measure(cached ? "7-day average (cached positions)" : "7-day average (stale positions)", lastDay, 7);
        Measure(cached ? "30-day average (cached positions)" : "30-day average (stale positions)", lastDay, 30);
        // The middle of the log: the binary search finds the range anywhere.
        Measure(cached ? "30-day average, mid-log (cached)" : "30-day average, mid-log (stale)",
                firstDay + 1600 * kSecondsPerDay, 30);
    }
    FIO_Stop();
    TICK_Stop();
    MEM_Stop();
    return 0;
}
