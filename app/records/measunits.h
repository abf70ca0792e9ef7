// Converting the stored measurements when the weight or length unit changes:
// the weights (statistic 0) and lengths (height, waist, hips) of every
// measurement entry and of the measurement goals, and the body weight and
// height preferences.
#pragma once
#include <cstdint>

#include "app/records/history.h"
#include "vrax/support/decimal.h"
#include "vrax/support/types.h"

// A change of units, as the preferences store them: 0 pounds / inches,
// anything else kilograms / centimetres.
struct MeasUnitChange {
    uint8_t weightFrom = 0, weightTo = 0;
    uint8_t lengthFrom = 0, lengthTo = 0;
    bool weightChanges() const { return (weightFrom != 0) != (weightTo != 0); }
    bool lengthChanges() const { return (lengthFrom != 0) != (lengthTo != 0); }
    bool any() const { return weightChanges() || lengthChanges(); }
};

// The statistics of a measurement entry that hold a weight or a length.
constexpr int kMeasWeightStat = 0;
constexpr int kMeasLengthStats[] = {1, 3, 4};

// A weight (isWeight) or length converted by the change and rounded to at
// most two decimals, fewer where the number has more digits (86.18, 177.8,
// 1234), so that it keeps fitting a five-character value field. False, and
// the value untouched, when the change does not concern it or the value is
// empty (-999), zero or not a number this can convert.
bool MeasConvertValue(const MeasUnitChange& change, bool isWeight, Decimal* value);
// A whole-unit height converted and rounded to the nearest whole number;
// false when it does not change.
bool MeasConvertWholeHeight(const MeasUnitChange& change, int16_t* height);

// The first yearly archive of the measurement log that a conversion cannot
// reach: one that does not read, or a year recorded as archived whose archive
// is gone (`missing`). False when the whole history can be converted.
bool MeasConversionBlocked(DietHistoryNote* blocker);

// The number of values of the measurement log and the goal record that the
// change converts (a log that cannot be read counts nothing).
int32_t MeasCountConvertible(const MeasUnitChange& change);
// Converts those values in one change set over the measurement log, its
// archives and the goals: 0 when all were converted, otherwise the error, and
// every database is as it was. Nothing is converted (fioerr::open) while an
// archive is out of reach (MeasConversionBlocked): part of the history would
// be left in the old units.
Err MeasConvertStored(const MeasUnitChange& change);
