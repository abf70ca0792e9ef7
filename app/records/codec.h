// The diet record codec: records are packed big-endian field lists.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/records/decimal_use.h"
#include "vrax/support/types.h"

struct FileRec;

// One entry of a field list: `count` consecutive fields of `size` bytes at
// `data`. Sizes 2, 4 and 8 are 16-bit, 32-bit and Decimal fields converted
// from and to big-endian; size kDietText is one NUL-terminated text whose
// destination holds `count` bytes (its capacity, NUL included) and which ends
// the list; any other size is copied as count x size raw bytes. A null `data`
// skips the field's bytes when reading (and writes zeros when packing). A
// count of 0 ends the list.
struct DietField {
    int16_t count;
    int16_t size;
    void* data;
};
constexpr int16_t kDietText = -1;

// Decimal exponents beyond this bound cannot come from the program's own
// arithmetic; such a field read from a file is damaged and reads as no value.
constexpr int16_t kDietExponentLimit = 64;

// Reads the fields of `fields` from a record of `size` bytes. Every fixed
// field must lie inside the record (else -1, and the destinations may be
// partly filled); a text ends at its NUL, at the record's end or at its
// capacity, whichever comes first, and is always NUL-terminated. A Decimal
// whose radix is neither 0 nor 10, whose negative flag is neither 0 nor 1 or
// whose exponent is beyond kDietExponentLimit reads as no value (-999).
int16_t DietUnpackFields(const uint8_t* record, size_t size, const DietField* fields);

// Packs the fields into `out` (capacity `cap`); a text contributes its
// characters and its NUL (at most its capacity). Returns the number of bytes
// packed, or -1 when they do not fit.
int32_t DietPackFields(uint8_t* out, size_t cap, const DietField* fields);

// A typed record through its field list (`fieldsOf(record)` gives the list).
// The read goes into a scratch copy that starts as `start`, so a failed read
// leaves *out alone; fields the list skips take start's values.
template <class R, class F>
int16_t DietUnpackRecord(const uint8_t* rec, size_t size, R* out, F fieldsOf, const R& start) {
    R tmp = start;
    auto fields = fieldsOf(tmp);
    if (DietUnpackFields(rec, size, fields.data()) != 0) return -1;
    *out = tmp;
    return 0;
}

template <class R, class F>
int32_t DietPackRecord(const R& rec, uint8_t* out, size_t cap, F fieldsOf) {
    R tmp = rec;
    auto fields = fieldsOf(tmp);
    return DietPackFields(out, cap, fields.data());
}

// The same on a record of an open database.
// DietRecordRead: 0, or -1 when the record cannot be fetched or is too short.
int16_t DietRecordRead(FileRec* db, int16_t index, const DietField* fields);
// DietRecordWrite: writes the packed fields from the record's first byte; the
// record keeps its length. 0, or -2560 when the record cannot be fetched for
// writing or is too short to hold the packed fields.
int16_t DietRecordWrite(FileRec* db, int16_t index, const DietField* fields);
constexpr int16_t kDietWriteFailed = -2560;
// An insertion refused because the database already holds the most records
// it can (its record indexes are 16-bit); nothing was changed.
constexpr int16_t kDietFull = -2561;
constexpr int16_t kDietMaxRecords = 32767;

// Big-endian helpers shared by the record modules and their tests.
inline uint16_t DietGet16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t DietGet32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void DietPut16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void DietPut32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
