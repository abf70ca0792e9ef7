// DB_Sort: a stable sort in batches. Each pass picks the (up to) 20 smallest of
// the remaining records, reading every remaining record once, and puts them in
// front of the rest, which keep their order.
#include <algorithm>

#include "vrax/pdb/pdb_internal.h"
#include "vrax/support/memory.h"

using namespace pdb;

namespace {

constexpr int kBatch = 20;

struct BatchItem {
    DbRecord* record;
    int32_t index;
};

bool InBatch(const BatchItem* batch, int len, int32_t index) {
    for (int k = 0; k < len; ++k)
        if (batch[k].index == index) return true;
    return false;
}

// Rewrites records p .. n - 1 as: the batch in its order, then every other
// record in its old order. Runs of other records move as one block, from the
// end of the file backwards so that nothing is overwritten before it is read;
// the batch's bytes come from its locked copies.
// The first batch that changes anything opens the sort's journal: what it and
// every later batch change lies inside the records from p on. False when the
// journal cannot be written.
bool PlaceBatch(FileRec* f, Change& change, int32_t p, int32_t n, const BatchItem* batch, int len) {
    bool inPlace = true;
    for (int k = 0; k < len; ++k)
        if (batch[k].index != p + k) inPlace = false;
    if (inPlace) return true;

    PositionGuard keep(f);
    int es = EntrySize(f);
    int32_t fileSize = FIO_Size(f);
    int32_t count = n - p;
    MemPtr<uint8_t> oldEntries, newEntries;
    MemPtr<uint32_t> offsets;
    if (oldEntries.alloc(uint32_t(count * es), false, __FILE__, __LINE__) ||
        newEntries.alloc(uint32_t(count * es), false, __FILE__, __LINE__) ||
        offsets.alloc(uint32_t(count + 1) * 4, false, __FILE__, __LINE__))
        return false;
    if (!ReadAt(f, EntryPos(es, p), oldEntries.get(), count * es)) return false;
    auto oldOffset = [&](int32_t i) {
        return i >= n ? uint32_t(fileSize) : Get32(oldEntries.get() + (i - p) * es + OffsetField(es));
    };
    if (change.begin({{EntryPos(es, p), count * es}, {int32_t(oldOffset(p)), int32_t(fileSize - oldOffset(p))}}))
        return false;

    uint32_t write = uint32_t(fileSize);
    for (int32_t i = n - 1; i >= p;) {
        if (InBatch(batch, len, i)) {
            --i;
            continue;
        }
        int32_t j = i;
        while (j - 1 >= p && !InBatch(batch, len, j - 1)) --j;
        uint32_t start = oldOffset(j), end = oldOffset(i + 1);
        write -= end - start;
        int64_t delta = int64_t(write) - start;
        if (delta != 0)
            FIO_CopyRange(f, f, int32_t(start), int32_t(write), int32_t(end - start), nullptr, 64 * 1024, nullptr);
        for (int32_t k = j; k <= i; ++k) offsets[k - p] = uint32_t(int64_t(oldOffset(k)) + delta);
        i = j - 1;
    }

    uint32_t at = oldOffset(p);
    int32_t out = 0;
    for (int k = 0; k < len; ++k, ++out) {
        const DbRecord* r = batch[k].record;
        WriteAt(f, int32_t(at), r->copyAddress, int32_t(r->windowLength));
        uint8_t* e = newEntries.get() + out * es;
        std::memcpy(e, oldEntries.get() + (batch[k].index - p) * es, size_t(es));
        Put32(e + OffsetField(es), at);
        at += r->windowLength;
    }
    for (int32_t i = p; i < n; ++i) {
        if (InBatch(batch, len, i)) continue;
        uint8_t* e = newEntries.get() + out++ * es;
        std::memcpy(e, oldEntries.get() + (i - p) * es, size_t(es));
        Put32(e + OffsetField(es), offsets[i - p]);
    }
    WriteAt(f, EntryPos(es, p), newEntries.get(), count * es);
    FIO_DbCachesForget(f);
    if (!change.open()) FIO_Flush(f);
    return true;
}

}  // namespace

void DB_Sort(FileRec* f, DbCompareFn compare, uint32_t context) {
    if (!f || !compare || FIO_JournalSettle(f) != 0 || DB_CheckList(f) != 0) return;
    // The whole sort is one change: a crash leaves the records in their old
    // order or sorted, never half sorted.
    Change change(f);
    bool ok = true;
    int32_t n = DB_NumRecords(f);
    BatchItem batch[kBatch];
    for (int32_t p = 0; p < n - 1;) {
        DbRecord* first = nullptr;
        if (!DB_LockRecord(&first, f, int16_t(p), 0, 0)) {
            ++p;
            continue;
        }
        int len = 0;
        batch[len++] = {first, p};
        for (int32_t q = p + 1; q < n; ++q) {
            DbRecord* r = nullptr;
            const void* bytes = DB_LockRecord(&r, f, int16_t(q), 0, 0);
            if (!bytes) continue;
            int k = len;
            while (k > 0 && compare(batch[k - 1].record->copyAddress, bytes, context) > 0) --k;
            if (k == kBatch) {
                DB_ReleaseRecord(&r);
                continue;
            }
            if (len == kBatch) DB_ReleaseRecord(&batch[--len].record);
            std::move_backward(batch + k, batch + len, batch + len + 1);
            batch[k] = {r, q};
            ++len;
        }
        ok = PlaceBatch(f, change, p, n, batch, len);
        for (int k = 0; k < len; ++k) DB_ReleaseRecord(&batch[k].record);
        if (!ok) break;
        p += len;
    }
    change.commit(ok ? 0 : fioerr::journal);
}
