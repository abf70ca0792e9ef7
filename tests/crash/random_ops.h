// A seeded stream of record-engine operations over a set of databases. Each
// operation's choices depend only on the random stream and the databases'
// record counts, so two processes starting from equal files and equal seeds
// perform the same operations and reach byte-equal files.
#pragma once
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "vrax/pdb/pdb.h"

namespace crashtest {

// RunOp indexes dbs with a number from 0 to 2, so a caller must pass an array of at least three
// databases.
constexpr int kDatabases = 3;
// A threshold tested before an operation, not a hard ceiling: at 119 records an insert of 3 still
// runs and leaves 122, and from then on inserts turn into removes.
constexpr int kMaxRecords = 120;

// Orders records by their first byte, taken as unsigned. Both records need at least one byte,
// which is why RunOp draws every insert and resize size from 1 up. The difference lies between
// -255 and 255, so it fits the 16-bit result.
inline int16_t ByFirstBytes(const void* a, const void* b, uint32_t) {
    auto* x = static_cast<const uint8_t*>(a);
    auto* y = static_cast<const uint8_t*>(b);
    return int16_t(x[0] != y[0] ? x[0] - y[0] : 0);
}

// Draws one operation, performs it, and describes it in `what`.
inline void RunOp(FileRec* const* dbs, std::mt19937& rng, std::string* what) {
    // Gives 0 to n - 1. For n == 0 it returns 0 without drawing from rng, so equal record counts
    // are needed to keep two streams in step.
    auto pick = [&](uint32_t n) { return n ? uint32_t(rng() % n) : 0u; };
    int d = int(pick(kDatabases));
    FileRec* f = dbs[d];
    int32_t n = DB_NumRecords(f);
    uint32_t roll = pick(100);
    enum { insert, insertData, remove, resize, move, sort, write, fill, info } kind;
    if (roll < 15) kind = insert;
    else if (roll < 25) kind = insertData;
    else if (roll < 40) kind = remove;
    else if (roll < 55) kind = resize;
    else if (roll < 65) kind = move;
    else if (roll < 70) kind = sort;
    else if (roll < 88) kind = write;
    else if (roll < 95) kind = fill;
    else kind = info;
    // The replacements run after the roll. An empty database can only take inserts or an info
    // change, a move or sort needs two records, and a full database shrinks instead of growing.
    // The cases below rely on this for a nonzero n.
    if (n == 0 && kind != info && kind != insertData) kind = insert;
    if (n < 2 && (kind == move || kind == sort)) kind = insert;
    if (n >= kMaxRecords && (kind == insert || kind == insertData)) kind = remove;
    char text[120];
    switch (kind) {
    case insert: {
        // The index may equal n, which appends.
        uint32_t index = pick(uint32_t(n) + 1), size = 1 + pick(300), count = 1 + pick(3);
        std::snprintf(text, sizeof text, "db %d: insert %u x %u bytes at %u", d, count, size, index);
        DB_InsertRecords(f, int16_t(index), size, int16_t(count), nullptr);
        break;
    }
    case insertData: {
        uint32_t index = pick(uint32_t(n) + 1), size = 1 + pick(300), seed = rng();
        std::string bytes(size, '\0');
        // Only the low byte is kept: a seed ending in 250 gives 250, 7, 20.
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = char(seed + k * 13);
        std::snprintf(text, sizeof text, "db %d: insert %u bytes of data at %u", d, size, index);
        DB_InsertRecordData(f, int16_t(index), size, bytes.data(), size - size / 4);
        break;
    }
    case remove: {
        uint32_t index = pick(uint32_t(n));
        // The count stops at the last record: with 10 records and index 8 it is 1 or 2, never 3.
        uint32_t count = 1 + pick(std::min<uint32_t>(3, uint32_t(n) - index));
        std::snprintf(text, sizeof text, "db %d: remove %u at %u", d, count, index);
        DB_RemoveRecords(f, int16_t(index), int16_t(count), nullptr);
        break;
    }
    case resize: {
        uint32_t index = pick(uint32_t(n)), size = 1 + pick(400);
        std::snprintf(text, sizeof text, "db %d: resize %u to %u", d, index, size);
        DB_ResizeRecord(f, int16_t(index), size, nullptr);
        break;
    }
    case move: {
        // At most n - 1 records move, so there are at least two positions to choose from. With n =
        // 5 and count = 4, from and to are each 0 or 1, and may be equal.
        uint32_t count = 1 + pick(std::min<uint32_t>(4, uint32_t(n) - 1));
        uint32_t from = pick(uint32_t(n) - count + 1), to = pick(uint32_t(n) - count + 1);
        std::snprintf(text, sizeof text, "db %d: move %u from %u to %u", d, count, from, to);
        DB_MoveRecords(f, int16_t(from), int16_t(to), int16_t(count), nullptr);
        break;
    }
    case sort:
        std::snprintf(text, sizeof text, "db %d: sort", d);
        DB_Sort(f, ByFirstBytes, 0);
        break;
    case write: {
        uint32_t index = pick(uint32_t(n)), seed = rng();
        int32_t size = DB_RecordSize(f, int16_t(index));
        std::string bytes(size_t(std::max(size, 0)), '\0');
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = char((seed >> (k % 24)) + k * 7);
        std::snprintf(text, sizeof text, "db %d: write record %u (%d bytes)", d, index, size);
        if (size > 0) DB_WriteRecordAt(f, int16_t(index), 0, uint32_t(size), bytes.data());
        break;
    }
    case fill: {
        // Offset and length are drawn raw, before the size is known, so the same number of draws
        // is used whatever the record's size.
        uint32_t index = pick(uint32_t(n)), at = rng(), length = rng(), byte = pick(256);
        int32_t size = DB_RecordSize(f, int16_t(index));
        std::snprintf(text, sizeof text, "db %d: fill record %u", d, index);
        if (size > 0) {
            // Keeps the range inside the record: size 10, at 27 and length 5 give offset 7 and
            // count 1 + 5 % 3 = 3, bytes 7 to 9.
            uint32_t offset = at % uint32_t(size), count = 1 + length % (uint32_t(size) - offset);
            DbRecord* r = nullptr;
            if (DB_LockRecord(&r, f, int16_t(index), offset, count)) DB_Fill(r, 0, uint8_t(byte), count);
            DB_ReleaseRecord(&r);
        }
        break;
    }
    case info: {
        uint32_t date = rng();
        uint16_t version = uint16_t(pick(5));
        std::snprintf(text, sizeof text, "db %d: set modification date and version", d);
        DB_SetInfo(f, 0, nullptr, nullptr, &version, &date, nullptr, nullptr, nullptr, nullptr);
        break;
    }
    }
    if (what) *what = text;
}

}  // namespace crashtest
