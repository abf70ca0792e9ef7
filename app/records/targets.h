// Personal nutrient targets: "Brisquel_NutrientTargets.PDB", one record per
// statistic whose target the user set (docs/nutrient-targets.md gives the
// byte layout). A statistic without a record uses its reference intake.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/records/codec.h"

extern const char kNutrientTargetsDbName[];   // "Brisquel_NutrientTargets.PDB"
constexpr int16_t kNutrientTargetSize = 12;
constexpr int kNutrientTargetStats = 35;

// Record (12 bytes): the statistic (16 bits), a flags word (0), the target
// (Decimal, in the statistic's unit; vitamin A in mcg RAE).
struct NutrientTarget {
    int16_t stat;
    uint16_t flags;
    Decimal target;
};

std::array<DietField, 4> NutrientTargetFields(NutrientTarget& t);
// Byte images: unpack 0 or -1 (too short; record unchanged); pack the bytes
// packed or -1.
int16_t NutrientTargetUnpack(const uint8_t* rec, size_t size, NutrientTarget* t);
int32_t NutrientTargetPack(const NutrientTarget& t, uint8_t* out, size_t cap);
// A record that can be used: a statistic 0-34 and a target that is a number
// of at least 0.
bool NutrientTargetValid(const NutrientTarget& t);

// The targets kept, by statistic.
struct NutrientTargetSet {
    bool set[kNutrientTargetStats] = {};
    Decimal target[kNutrientTargetStats] = {};
};

// Reads every usable record of an open targets database into `out` (a later
// record of the same statistic wins). Returns the number of records that
// could not be used (damaged), 0 when all were fine.
int16_t NutrientTargetsRead(FileRec* db, NutrientTargetSet* out);

// What loading the database found.
enum class NutrientTargetsState : uint8_t { fine, missing, unreadable, damagedRecords };
// Loads the targets from the data folder: missing (no file, no targets),
// unreadable (the file is not a database that opens; no targets), or some
// records damaged (the others are used).
NutrientTargetsState NutrientTargetsLoad(NutrientTargetSet* out);

// Stores a target for `stat` (rewriting its record, or inserting one in
// statistic order), or removes it when `target` is null (the reference then
// applies again). Records that cannot be read are left as they are.
// 0; -1 when the database cannot be opened or changed (nothing changed).
int16_t NutrientTargetStore(int16_t stat, const Decimal* target);
