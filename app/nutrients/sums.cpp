/*
 * Reads the food log over a range of days and adds up each statistic, in total and per food. The
 * reader passes each entry to a visitor, which fills the sums through a shared context; the daily
 * amount and the top contributors are then worked out from those finished sums without reading the
 * log again.
 */
#include "app/nutrients/sums.h"

#include <algorithm>
#include <cmath>

#include "app/records/calc.h"
#include "app/records/dbfile.h"
#include "app/records/history.h"
#include "app/records/dbset.h"

namespace {

struct SumContext {
    NutrientSums* out;
    FoodItemDbs* dbs;
    uint32_t lastDay;
};

void AddEntry(const FoodEntry& stored, void* context) {
    auto* c = static_cast<SumContext*>(context);
    NutrientSums& s = *c->out;
    FoodEntry e = stored;
    Decimal amounts[kNutrientSumStats];
    bool known[kNutrientSumStats] = {};
    // Read only: the log is not rewritten when a cached item position is stale.
    if (FoodEntryNutrients(&e, nullptr, kNutrientSumStats, amounts, nullptr, 0, known, c->dbs) != 0) {
        // An entry without its food counts neither as an entry nor towards its day, so a day of
        // such entries alone does not lower the daily average.
        ++s.missingFoods;
        return;
    }
    ++s.entries;
    // Counting days by comparing with the previous entry relies on entries arriving in date order;
    // a date that came back later would be counted twice.
    if (e.date != c->lastDay) {
        ++s.daysWithEntries;
        c->lastDay = e.date;
    }
    auto food = std::find_if(s.foods.begin(), s.foods.end(), [&](const NutrientFoodSum& f) { return f.food == e.foodId; });
    if (food == s.foods.end()) {
        s.foods.push_back(NutrientFoodSum{});
        food = s.foods.end() - 1;
        food->food = e.foodId;
    }
    for (int k = 0; k < kNutrientSumStats; ++k) {
        // An unknown value adds nothing to the amount but is counted, so a total can be shown as
        // incomplete instead of passing for a true zero.
        if (!known[k]) {
            ++s.stats[k].unknown;
            continue;
        }
        double v = DietToDouble(amounts[k]);
        ++s.stats[k].known;
        s.stats[k].amount += v;
        food->amounts[k] += v;
    }
}

}  // namespace

int32_t NutrientsReadEntries(uint32_t from, uint32_t to, NutrientsEntryVisit visit, void* context) {
    from = DietMidnight(from);
    to = DietMidnight(to);
    int32_t visited = 0;
    // The history: the live log and the yearly archives, in date order.
    const bool read = DietHistoryForEach(kLogFood, from, to, [&](FileRec* db, int16_t i, uint32_t) {
        FoodEntry e{};
        // Entries passed over still return true, because false would end the walk before the rest
        // of the range.
        if (FoodEntryRead(db, i, &e) != 0 || e.date < from || e.date > to || e.foodId == kTagNone) return true;
        visit(e, context);
        ++visited;
        return true;
    });
    return read ? visited : -1;
}

void NutrientsSum(uint32_t from, uint32_t to, NutrientSums* out) {
    *out = NutrientSums{};
    out->from = DietMidnight(from);
    out->to = DietMidnight(to);
    // Both ends count, so a range of one day gives 0 + 1 = 1. The comparison keeps a reversed
    // range from wrapping round in the unsigned subtraction.
    out->days = out->to >= out->from ? int32_t((out->to - out->from) / kSecondsPerDay) + 1 : 0;
    FoodItemDbs dbs;
    SumContext context{out, &dbs, 0xFFFFFFFFu};
    // The sums are not cleared when reading fails; callers have to look at `logRead`.
    if (NutrientsReadEntries(out->from, out->to, AddEntry, &context) < 0) out->logRead = false;
}

double NutrientsDailyAmount(const NutrientSums& sums, int16_t stat) {
    if (stat < 0 || stat >= kNutrientSumStats || sums.stats[stat].known == 0 || sums.daysWithEntries == 0)
        return -1;
    // Divides by the days with entries, not the days of the range: 90 over a week with 3 logged
    // days gives 30.
    return sums.stats[stat].amount / sums.daysWithEntries;
}

std::vector<NutrientContributor> NutrientsTopContributors(const NutrientSums& sums, int16_t stat, int most) {
    std::vector<NutrientContributor> list;
    if (stat < 0 || stat >= kNutrientSumStats) return list;
    double total = sums.stats[stat].amount;
    for (const NutrientFoodSum& f : sums.foods)
        if (f.amounts[stat] > 0) list.push_back({f.food, f.amounts[stat], total > 0 ? 100.0 * f.amounts[stat] / total : 0});
    // Largest first; equal amounts keep the order in which the foods were eaten.
    std::stable_sort(list.begin(), list.end(),
                     [](const NutrientContributor& a, const NutrientContributor& b) { return a.amount > b.amount; });
    // A negative `most` keeps the whole list.
    if (most >= 0 && list.size() > size_t(most)) list.resize(size_t(most));
    return list;
}
