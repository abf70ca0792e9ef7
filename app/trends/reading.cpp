#include "app/trends/reading.h"

#include <cmath>

#include "app/core/globals.h"
#include "app/records/calc.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/history.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "vrax/pdb/pdb.h"

namespace {

constexpr uint32_t kDay = kSecondsPerDay;
constexpr int16_t kVitaminARow = 25;

// Sizes the table for from..to. from 0: from the first entry of the log's
// history (its archives included).
void Shape(TrendsTable* t, int16_t kind, int16_t stats, int16_t log, uint32_t from, uint32_t to) {
    to = DietMidnight(to);
    if (from == 0) {
        from = to;
        DietHistoryForEach(log, 0, to, [&](FileRec*, int16_t, uint32_t date) {
            from = DietMidnight(date);
            return false;
        });
    }
    from = DietMidnight(from);
    if (from > to) from = to;
    if ((to - from) / kDay >= uint32_t(kTrendsMostDays)) from = to - uint32_t(kTrendsMostDays - 1) * kDay;
    *t = TrendsTable{};
    t->kind = kind;
    t->stats = stats;
    t->first = from;
    t->days = int32_t((to - from) / kDay) + 1;
    t->sums.assign(size_t(t->days) * size_t(stats), 0.0);
    t->has.assign(size_t(t->days) * size_t(stats), 0);
}

// The index of the day of a date in the table, or -1 outside it.
int32_t DayOf(const TrendsTable& t, uint32_t date) {
    if (date < t.first) return -1;
    uint32_t d = (date - t.first) / kDay;
    return d < uint32_t(t.days) ? int32_t(d) : -1;
}

// Asks `stop` at the first entry walked and every 256 after it.
bool Stopped(const TrendsStop& stop, int32_t walked, TrendsTable* t) {
    if (!stop || walked % 256 != 0 || !stop()) return false;
    t->stopped = true;
    return true;
}

// Walks the history's entries of the table's range, asking `stop` as it goes.
// False when the live log is there but cannot be read.
template <class Visit>
bool Walk(int16_t log, TrendsTable* t, const TrendsStop& stop, Visit visit) {
    const uint32_t last = t->first + uint32_t(t->days - 1) * kDay;
    int32_t walked = 0;
    return DietHistoryForEach(log, t->first, last, [&](FileRec* db, int16_t index, uint32_t) {
        if (Stopped(stop, walked++, t)) return false;
        visit(db, index);
        return true;
    });
}

// Fills a table of `stats` sums a day from the log's history: a damaged
// entry is counted, one outside the range passed over, and `add` is given
// every other with the index of its day's first sum. False when the live log
// cannot be read.
template <class Entry, class Read, class Add>
bool ReadDays(int16_t kind, int16_t stats, int16_t log, Read read, uint32_t from, uint32_t to,
              TrendsTable* t, const TrendsStop& stop, Add add) {
    Shape(t, kind, stats, log, from, to);
    return Walk(log, t, stop, [&](FileRec* db, int16_t i) {
        Entry e{};
        if (read(db, i, &e) != 0) {
            ++t->damaged;
            return;
        }
        int32_t d = DayOf(*t, e.date);
        if (d < 0) return;
        ++t->entries;
        add(e, size_t(d) * size_t(stats));
    });
}

}  // namespace

TrendsDays TrendsTable::Column(int16_t stat) const {
    TrendsDays c;
    c.first = first;
    c.values.resize(size_t(days));
    if (stat < 0 || stat >= stats) return c;
    for (int32_t d = 0; d < days; ++d) {
        size_t at = size_t(d) * size_t(stats) + size_t(stat);
        if (has[at]) c.values[size_t(d)] = sums[at];
    }
    return c;
}

bool TrendsReadFoodDays(uint32_t from, uint32_t to, TrendsTable* out, const TrendsStop& stop) {
    const bool mcg = App().prefs.vitaminAUnit == 1;
    FoodItemDbs items;
    Decimal amounts[kFoodStats];
    bool known[kFoodStats];
    return ReadDays<FoodEntry>(kTrendsFood, kFoodStats, kLogFood, FoodEntryRead, from, to, out, stop,
                               [&](FoodEntry& e, size_t row) {
        if (FoodEntryNutrients(&e, nullptr, kFoodStats, amounts, nullptr, 0, known, &items) != 0) return;
        for (int s = 0; s < kFoodStats; ++s) {
            if (!known[s]) continue;
            double v = DietToDouble(amounts[s]);
            if (s == kVitaminARow && mcg) v *= 0.3;
            out->sums[row + size_t(s)] += v;
            out->has[row + size_t(s)] = 1;
        }
    });
}

bool TrendsReadActiDays(uint32_t from, uint32_t to, TrendsTable* out, const TrendsStop& stop) {
    return ReadDays<ActiEntry>(kTrendsActi, kActiStats, kLogActi, ActiEntryRead, from, to, out, stop,
                               [&](const ActiEntry& e, size_t row) {
        for (int s = 0; s < kActiStats; ++s) {
            int slot = ActiEntrySlot(e.mask, s);
            if (slot < 0 || DietIsNoValue(e.values[slot])) continue;
            out->sums[row + size_t(s)] += DietToDouble(e.values[slot]);
            out->has[row + size_t(s)] = 1;
        }
    });
}

bool TrendsReadMeasDays(uint32_t from, uint32_t to, TrendsTable* out, const TrendsStop& stop) {
    return ReadDays<MeasEntry>(kTrendsMeas, kMeasStats, kLogMeas, MeasEntryRead, from, to, out, stop,
                               [&](const MeasEntry& e, size_t row) {
        for (int s = 0; s < kMeasStats; ++s) {
            const Decimal& v = e.values[s];
            if (DietIsNoValue(v) || v.magnitude == 0) continue;   // not measured
            out->sums[row + size_t(s)] = DietToDouble(v);          // a later entry of the day wins
            out->has[row + size_t(s)] = 1;
        }
    });
}

TrendsValue TrendsGoal(int16_t kind, int16_t stat) {
    Decimal goal = DEC_NoValue;
    int16_t found = -1;
    if (kind == kTrendsMeas) found = MeasGoalGet(&goal, stat);
    else if (kind == kTrendsFood && stat >= 0 && stat <= 3) found = FoodGoalGet(&goal, stat);
    else if (kind == kTrendsActi) found = ActiGoalGet(&goal, 0, stat);
    if (found != 0 || DietIsNoValue(goal) || goal.magnitude == 0) return {};
    return DietToDouble(goal);
}
