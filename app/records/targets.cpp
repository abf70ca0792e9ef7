#include "app/records/targets.h"

#include <vector>

#include "app/records/dbfile.h"
#include "app/records/decimal_use.h"
#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"

const char kNutrientTargetsDbName[] = "Brisquel_NutrientTargets.PDB";

std::array<DietField, 4> NutrientTargetFields(NutrientTarget& t) {
    return {{{1, 2, &t.stat}, {1, 2, &t.flags}, {1, 8, &t.target}, {0, 0, nullptr}}};
}

int16_t NutrientTargetUnpack(const uint8_t* rec, size_t size, NutrientTarget* t) {
    return DietUnpackRecord(rec, size, t, NutrientTargetFields, *t);
}

int32_t NutrientTargetPack(const NutrientTarget& t, uint8_t* out, size_t cap) {
    return DietPackRecord(t, out, cap, NutrientTargetFields);
}

bool NutrientTargetValid(const NutrientTarget& t) {
    if (t.stat < 0 || t.stat >= kNutrientTargetStats || DietIsNoValue(t.target)) return false;
    return !t.target.negative || t.target.magnitude == 0;
}

int16_t NutrientTargetsRead(FileRec* db, NutrientTargetSet* out) {
    *out = NutrientTargetSet{};
    int16_t bad = 0;
    int16_t n = DietDbCount(db);
    for (int16_t i = 0; i < n; ++i) {
        std::vector<uint8_t> rec;
        NutrientTarget t{};
        if (!DietDbFetch(db, i, &rec) || NutrientTargetUnpack(rec.data(), rec.size(), &t) != 0 ||
            !NutrientTargetValid(t)) {
            ++bad;
            continue;
        }
        out->set[t.stat] = true;
        out->target[t.stat] = t.target;
    }
    return bad;
}

NutrientTargetsState NutrientTargetsLoad(NutrientTargetSet* out) {
    *out = NutrientTargetSet{};
    if (!DietDbExists(kNutrientTargetsDbName)) return NutrientTargetsState::missing;
    DietDb db(kNutrientTargetsDbName, kDietModeRead);
    // An empty file is what a creation that could not be written leaves:
    // nothing was stored. Any other file that is not a database of ours is
    // damaged.
    if (db && FIO_Size(db.get()) == 0) return NutrientTargetsState::missing;
    if (!db || DietDbType(db.get()) != kDietLogType) return NutrientTargetsState::unreadable;
    return NutrientTargetsRead(db.get(), out) == 0 ? NutrientTargetsState::fine
                                                    : NutrientTargetsState::damagedRecords;
}

namespace {

// The records holding `stat`, found by reading each one (the database is a
// few dozen records at most); damaged records are never matched.
std::vector<int16_t> RecordsOf(FileRec* db, int16_t stat, int16_t* insertAt) {
    std::vector<int16_t> found;
    int16_t n = DietDbCount(db);
    *insertAt = n;
    bool placed = false;
    for (int16_t i = 0; i < n; ++i) {
        std::vector<uint8_t> rec;
        NutrientTarget t{};
        if (!DietDbFetch(db, i, &rec) || NutrientTargetUnpack(rec.data(), rec.size(), &t) != 0 ||
            !NutrientTargetValid(t))
            continue;
        if (t.stat == stat) found.push_back(i);
        if (!placed && t.stat > stat) {
            *insertAt = i;
            placed = true;
        }
    }
    return found;
}

}  // namespace

int16_t NutrientTargetStore(int16_t stat, const Decimal* target) {
    if (stat < 0 || stat >= kNutrientTargetStats) return -1;
    NutrientTarget t{stat, 0, target ? *target : DietNoValue()};
    if (target && !NutrientTargetValid(t)) return -1;
    bool existed = DietDbExists(kNutrientTargetsDbName);
    if (!existed && !target) return 0;   // nothing kept, nothing to remove
    DietDb db(kNutrientTargetsDbName, kDietModeReadWrite);
    if (!db) return -1;
    // An empty file (a creation that could not be written) starts afresh; a
    // damaged one stays as it is.
    if (existed && FIO_Size(db.get()) == 0) existed = false;
    if (existed && DietDbType(db.get()) != kDietLogType) return -1;
    // Header, removals and the new record are one change.
    DietDbChange change;
    if (change.begin(db.get()) != 0) return -1;
    if (!existed && DietDbSetHeader(db.get(), kDietLogType) != 0) return -1;
    int16_t insertAt = 0;
    std::vector<int16_t> found = RecordsOf(db.get(), stat, &insertAt);
    const bool had = !found.empty();
    if (target && had) {
        // Rewrite the first; later duplicates go.
        uint8_t packed[kNutrientTargetSize] = {};
        if (NutrientTargetPack(t, packed, sizeof packed) != kNutrientTargetSize) return -1;
        if (DietDbWrite(db.get(), found[0], packed, kNutrientTargetSize) != 0) return -1;
        found.erase(found.begin());
    }
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (DietDbRemove(db.get(), *it) != 0) return -1;
    if (target && !had) {
        uint8_t packed[kNutrientTargetSize] = {};
        if (NutrientTargetPack(t, packed, sizeof packed) != kNutrientTargetSize) return -1;
        if (DB_InsertRecordData(db.get(), insertAt, kNutrientTargetSize, packed, kNutrientTargetSize) != 0) return -1;
    }
    return change.commit() == 0 ? 0 : -1;
}
