#include "app/records/measunits.h"

#include <cmath>
#include <cstdlib>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/history.h"
#include "app/records/logs.h"
#include "vrax/files/fileio.h"

namespace {

constexpr long double kKgPerPound = 0.45359237L;   // exact by definition
constexpr long double kCmPerInch = 2.54L;          // exact by definition
constexpr int64_t kMaxMagnitude = 0x7FFFFFFF;      // Decimal arithmetic keeps magnitudes below 2^31

// The factor that turns a value of the old unit into the new one; 0 when the
// change leaves this kind of value alone.
long double Factor(const MeasUnitChange& c, bool isWeight) {
    if (isWeight) {
        if (!c.weightChanges()) return 0;
        return c.weightTo ? kKgPerPound : 1 / kKgPerPound;
    }
    if (!c.lengthChanges()) return 0;
    return c.lengthTo ? kCmPerInch : 1 / kCmPerInch;
}

// The number a Decimal holds, or false for one this does not convert: the
// empty value, zero, another radix, or an exponent far outside what a
// measurement could be.
bool ToNumber(const Decimal& d, long double* out) {
    if (DietIsNoValue(d) || d.magnitude == 0) return false;
    if (d.radix != 10 && d.radix != 0) return false;
    if (d.exponent < -30 || d.exponent > 30) return false;
    long double v = static_cast<long double>(d.magnitude) * std::pow(10.0L, d.exponent);
    *out = d.negative ? -v : v;
    return std::isfinite(*out);
}

// v rounded to two decimals below 100, one below 1000, none above; a number
// too large for the magnitude keeps its leading digits with a positive exponent.
Decimal FromNumber(long double v) {
    long double a = std::fabs(v);
    int decimals = a < 100 ? 2 : (a < 1000 ? 1 : 0);
    int exponent = -decimals;
    long double scaled = std::round(a * std::pow(10.0L, decimals));
    while (scaled > kMaxMagnitude) {
        ++exponent;
        scaled = std::round(a / std::pow(10.0L, exponent));
    }
    auto magnitude = static_cast<int64_t>(scaled);
    while (exponent < 0 && magnitude != 0 && magnitude % 10 == 0) {
        magnitude /= 10;
        ++exponent;
    }
    Decimal d = DietDecimal(uint32_t(magnitude), int16_t(exponent), v < 0 && magnitude != 0);
    return d;
}

// Converts the weight and length statistics of one record; the number changed.
int ConvertRecord(const MeasUnitChange& c, MeasEntry* e) {
    int changed = 0;
    if (MeasConvertValue(c, true, &e->values[kMeasWeightStat])) ++changed;
    for (int stat : kMeasLengthStats)
        if (MeasConvertValue(c, false, &e->values[stat])) ++changed;
    return changed;
}

// Walks the records of one database (the whole log, or record 0 of the goals),
// converting each readable record in a copy; `store` gets the records that
// changed. Records that cannot be read, and those marked "NONE" (which are
// never written), are left alone. Returns the values converted, or -1 when
// `store` failed.
template <class Store>
int32_t WalkRecords(FileRec* db, int16_t count, const MeasUnitChange& c, Store store) {
    int32_t total = 0;
    for (int16_t i = 0; i < count; ++i) {
        MeasEntry e{};
        if (MeasEntryReadRaw(db, i, &e) != 0 || e.unused == kTagNone) continue;
        int changed = ConvertRecord(c, &e);
        if (changed == 0) continue;
        if (!store(i, e)) return -1;
        total += changed;
    }
    return total;
}

int16_t GoalRecords(FileRec* db) { return DietDbCount(db) > 0 ? int16_t(1) : int16_t(0); }

}  // namespace

bool MeasConvertValue(const MeasUnitChange& change, bool isWeight, Decimal* value) {
    long double factor = Factor(change, isWeight);
    long double v = 0;
    if (factor == 0 || !value || !ToNumber(*value, &v)) return false;
    *value = FromNumber(v * factor);
    return true;
}

bool MeasConvertWholeHeight(const MeasUnitChange& change, int16_t* height) {
    long double factor = Factor(change, false);
    if (factor == 0 || !height || *height == 0) return false;
    long double v = std::round(*height * factor);
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    *height = int16_t(v);
    return true;
}

bool MeasConversionBlocked(DietHistoryNote* blocker) {
    std::vector<DietHistoryNote> notes;
    DietHistoryArchives(kLogMeas, &notes);
    for (const DietHistoryNote& n : notes)
        if (n.problem == DietHistoryProblem::unreadable || n.problem == DietHistoryProblem::missing) {
            if (blocker) *blocker = n;
            return true;
        }
    return false;
}

int32_t MeasCountConvertible(const MeasUnitChange& change) {
    if (!change.any()) return 0;
    int32_t total = 0;
    auto count = [](int16_t, const MeasEntry&) { return true; };
    // The whole history: the live log and its yearly archives.
    for (const std::string& name : DietHistoryNames(kLogMeas))
        if (DietDb log(name.c_str(), kDietModeRead); log) total += WalkRecords(log.get(), DietDbCount(log.get()), change, count);
    if (DietDb goals(kMeasGoalsDbName, kDietModeRead); goals)
        total += WalkRecords(goals.get(), GoalRecords(goals.get()), change, count);
    return total;
}

Err MeasConvertStored(const MeasUnitChange& change) {
    if (!change.any()) return 0;
    if (MeasConversionBlocked(nullptr)) return fioerr::open;
    // Every database changes together or not at all: a failure anywhere rolls
    // the set back, so no value is ever left in the other unit than its neighbours.
    DietDbChangeSet set;
    if (Err e = set.begin()) return e;
    std::vector<std::string> names = DietHistoryNames(kLogMeas);
    names.emplace_back(kMeasGoalsDbName);
    for (const std::string& name : names) {
        if (!DietDbExists(name.c_str())) continue;
        DietDb db(name.c_str(), kDietModeReadWrite);
        if (!db) return fioerr::open;
        bool isGoals = name == kMeasGoalsDbName;
        int16_t count = isGoals ? GoalRecords(db.get()) : DietDbCount(db.get());
        FileRec* f = db.get();
        auto write = [f](int16_t index, const MeasEntry& e) { return MeasEntryWrite(f, index, &e) == 0; };
        if (WalkRecords(f, count, change, write) < 0) return fioerr::journal;
    }
    return set.commit();
}
