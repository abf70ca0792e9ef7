// The nutrients eaten over a range of days: every food-log entry of the range
// read through one function (so that another reader of the logs can stand
// in for it), each statistic summed over the foods that give it, the foods
// that do not give it counted, and the foods that gave the most.
#pragma once
#include <cstdint>
#include <vector>

#include "app/records/logs.h"
#include "vrax/support/types.h"

constexpr int kNutrientSumStats = 30;   // statistics 0-29 carry names

// Calls `visit` for every food-log entry dated from..to (midnights,
// inclusive), in log order over the yearly archives and the live log.
// Returns the number of entries visited, or -1 when the live log is there
// but cannot be read. All reading of the log by this module goes through
// here.
using NutrientsEntryVisit = void (*)(const FoodEntry& entry, void* context);
int32_t NutrientsReadEntries(uint32_t from, uint32_t to, NutrientsEntryVisit visit, void* context);

struct NutrientStatSum {
    double amount = 0;     // over the entries whose food gives the statistic
    int32_t known = 0;     // entries whose food gives it
    int32_t unknown = 0;   // entries whose food has no value for it (-999)
};

struct NutrientFoodSum {
    Tag food = 0;
    double amounts[kNutrientSumStats] = {};   // the statistic's amount over the range
};

struct NutrientSums {
    uint32_t from = 0, to = 0;
    int32_t days = 0;              // days of the range
    int32_t daysWithEntries = 0;   // days holding at least one counted entry
    int32_t entries = 0;           // entries counted (their food exists)
    int32_t missingFoods = 0;      // entries whose food exists nowhere (left out)
    bool logRead = true;           // false when the food log could not be read
    NutrientStatSum stats[kNutrientSumStats];
    std::vector<NutrientFoodSum> foods;   // one per food eaten, in order of first use
};

// Sums the range from..to (midnights). Amounts are in the food records'
// units (vitamin A in IU).
void NutrientsSum(uint32_t from, uint32_t to, NutrientSums* out);

// The amount per day: the total over the days that have entries (the day
// itself for a range of one day); negative when no food gives the statistic.
double NutrientsDailyAmount(const NutrientSums& sums, int16_t stat);

struct NutrientContributor {
    Tag food = 0;
    double amount = 0;   // over the range, in the record unit
    double share = 0;    // per cent of the range's total
};
// The foods that gave most of the statistic, largest first (at most `most`;
// foods giving nothing are left out).
std::vector<NutrientContributor> NutrientsTopContributors(const NutrientSums& sums, int16_t stat, int most);
