#include "app/trends/reading.h"

#include <cmath>

#include "app/core/globals.h"
#include "app/records/calc.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "vrax/pdb/pdb.h"

namespace {

constexpr uint32_t kDay = kSecondsPerDay;
constexpr int16_t kVitaminARow = 25;

// Sizes the table for from..to. from 0: from the first entry of the open log.
void Shape(TrendsTable* t, int16_t kind, int16_t stats, FileRec* db, uint32_t from, uint32_t to) {
    to = DietMidnight(to);
    if (from == 0) {
        from = to;
        uint32_t key = 0;
        for (int16_t i = 0; i < DietDbCount(db); ++i)
            if (DietDbKey(db, i, &key)) {
                from = DietMidnight(key);
                break;
            }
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

// The first entry of the range in the open log (its count when none).
int16_t FirstIndex(FileRec* db, const TrendsTable& t) {
    int16_t insert = 0;
    int16_t i = DietFindRange(db, t.first, t.first + uint32_t(t.days - 1) * kDay, &insert, false);
    return i >= 0 ? i : insert;
}

// Asks `stop` at the first entry walked and every 256 after it.
bool Stopped(const TrendsStop& stop, int32_t walked, TrendsTable* t) {
    if (!stop || walked % 256 != 0 || !stop()) return false;
    t->stopped = true;
    return true;
}

bool OpenLog(const char* name, DietDb* db) {
    if (!DietDbExists(name)) return true;
    return db->open(name, kDietModeRead);
}

}  // namespace

double TrendsDouble(const Decimal& d) {
    double v = double(d.magnitude) * std::pow(10.0, double(d.exponent));
    return d.negative ? -v : v;
}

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
    DietDb db;
    if (!OpenLog(kFoodHistoryDbName, &db)) return false;
    Shape(out, kTrendsFood, kFoodStats, db.get(), from, to);
    if (!db) return true;
    const bool mcg = App().prefs.vitaminAUnit == 1;
    const int16_t count = DietDbCount(db.get());
    FoodItemDbs items;
    Decimal amounts[kFoodStats];
    bool known[kFoodStats];
    const uint32_t last = out->first + uint32_t(out->days - 1) * kDay;
    int32_t walked = 0;
    for (int16_t i = FirstIndex(db.get(), *out); i < count; ++i) {
        if (Stopped(stop, walked++, out)) break;
        FoodEntry e{};
        if (FoodEntryRead(db.get(), i, &e) != 0) {
            ++out->damaged;
            continue;
        }
        if (e.date > last) break;
        int32_t d = DayOf(*out, e.date);
        if (d < 0) continue;
        ++out->entries;
        if (FoodEntryNutrients(&e, nullptr, kFoodStats, amounts, nullptr, 0, known, &items) != 0) continue;
        const size_t row = size_t(d) * kFoodStats;
        for (int s = 0; s < kFoodStats; ++s) {
            if (!known[s]) continue;
            double v = TrendsDouble(amounts[s]);
            if (s == kVitaminARow && mcg) v *= 0.3;
            out->sums[row + size_t(s)] += v;
            out->has[row + size_t(s)] = 1;
        }
    }
    return true;
}

bool TrendsReadActiDays(uint32_t from, uint32_t to, TrendsTable* out, const TrendsStop& stop) {
    DietDb db;
    if (!OpenLog(kActiHistoryDbName, &db)) return false;
    Shape(out, kTrendsActi, kActiStats, db.get(), from, to);
    if (!db) return true;
    const int16_t count = DietDbCount(db.get());
    const uint32_t last = out->first + uint32_t(out->days - 1) * kDay;
    int32_t walked = 0;
    for (int16_t i = FirstIndex(db.get(), *out); i < count; ++i) {
        if (Stopped(stop, walked++, out)) break;
        ActiEntry e{};
        if (ActiEntryRead(db.get(), i, &e) != 0) {
            ++out->damaged;
            continue;
        }
        if (e.date > last) break;
        int32_t d = DayOf(*out, e.date);
        if (d < 0) continue;
        ++out->entries;
        const size_t row = size_t(d) * kActiStats;
        for (int s = 0; s < kActiStats; ++s) {
            int slot = ActiEntrySlot(e.mask, s);
            if (slot < 0 || DietIsNoValue(e.values[slot])) continue;
            out->sums[row + size_t(s)] += TrendsDouble(e.values[slot]);
            out->has[row + size_t(s)] = 1;
        }
    }
    return true;
}

bool TrendsReadMeasDays(uint32_t from, uint32_t to, TrendsTable* out, const TrendsStop& stop) {
    DietDb db;
    if (!OpenLog(kMeasHistoryDbName, &db)) return false;
    Shape(out, kTrendsMeas, kMeasStats, db.get(), from, to);
    if (!db) return true;
    const int16_t count = DietDbCount(db.get());
    const uint32_t last = out->first + uint32_t(out->days - 1) * kDay;
    int32_t walked = 0;
    for (int16_t i = FirstIndex(db.get(), *out); i < count; ++i) {
        if (Stopped(stop, walked++, out)) break;
        MeasEntry e{};
        if (MeasEntryRead(db.get(), i, &e) != 0) {
            ++out->damaged;
            continue;
        }
        if (e.date > last) break;
        int32_t d = DayOf(*out, e.date);
        if (d < 0) continue;
        ++out->entries;
        const size_t row = size_t(d) * kMeasStats;
        for (int s = 0; s < kMeasStats; ++s) {
            const Decimal& v = e.values[s];
            if (DietIsNoValue(v) || v.magnitude == 0) continue;   // not measured
            out->sums[row + size_t(s)] = TrendsDouble(v);          // a later entry of the day wins
            out->has[row + size_t(s)] = 1;
        }
    }
    return true;
}

TrendsValue TrendsGoal(int16_t kind, int16_t stat) {
    Decimal goal = DEC_NoValue;
    int16_t found = -1;
    if (kind == kTrendsMeas) found = MeasGoalGet(&goal, stat);
    else if (kind == kTrendsFood && stat >= 0 && stat <= 3) found = FoodGoalGet(&goal, stat);
    else if (kind == kTrendsActi) found = ActiGoalGet(&goal, 0, stat);
    if (found != 0 || DietIsNoValue(goal) || goal.magnitude == 0) return {};
    return TrendsDouble(goal);
}
