// DB_Sort: a stable sort of a database's records, done in memory. The record
// list and the records are read once, the new order is worked out, and the
// records from the first one that moves to the end of the file are written
// once, in their new order, as one journaled change.
//
// The order is the one a selection in batches of 20 gives: the records are
// taken smallest first (records that compare equal keep their order), and an
// empty record, which cannot be locked and so never compared, stays where the
// batches leave it: in front of the next batch once every record that stood
// before it has been placed.
#include <algorithm>
#include <vector>

#include "vrax/pdb/pdb_internal.h"
#include "vrax/support/memory.h"

using namespace pdb;

namespace {

constexpr int32_t kBatch = 20;

// The final place of each record: order[k] is the old index of the record
// that ends at index k. `sorted` holds the non-empty records in sorted order;
// `empty[i]` marks the empty ones.
std::vector<int32_t> FinalOrder(int32_t n, const std::vector<int32_t>& sorted, const std::vector<bool>& empty) {
    // rank[i]: place of non-empty record i in the sorted order.
    std::vector<int32_t> rank(size_t(n), -1);
    for (size_t k = 0; k < sorted.size(); ++k) rank[size_t(sorted[k])] = int32_t(k);
    std::vector<int32_t> order;
    order.reserve(size_t(n));
    int32_t total = int32_t(sorted.size());
    // An empty record is placed once the batches have taken every non-empty
    // record before it: after the batch that takes the highest-ranked of them.
    // after[0] lists the empty records before every non-empty one, after[b + 1]
    // those placed right behind batch b.
    int32_t batches = (total + kBatch - 1) / kBatch;
    std::vector<std::vector<int32_t>> after(size_t(batches) + 1);
    int32_t highest = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (!empty[size_t(i)]) {
            highest = std::max(highest, rank[size_t(i)]);
            continue;
        }
        after[size_t(highest < 0 ? 0 : highest / kBatch + 1)].push_back(i);
    }
    for (int32_t i : after[0]) order.push_back(i);
    for (int32_t b = 0; b < batches; ++b) {
        for (int32_t k = b * kBatch; k < std::min(total, (b + 1) * kBatch); ++k) order.push_back(sorted[size_t(k)]);
        for (int32_t i : after[size_t(b) + 1]) order.push_back(i);
    }
    return order;
}

}  // namespace

void DB_Sort(FileRec* f, DbCompareFn compare, uint32_t context) {
    if (!f || !compare || FIO_JournalSettle(f) != 0 || DB_CheckList(f) != 0) return;
    PositionGuard keep(f);
    const int es = EntrySize(f);
    const int32_t n = RawCount(f);
    const int32_t fileSize = FIO_Size(f);
    if (n < 2 || fileSize < 0) return;

    MemPtr<uint8_t> entries;
    if (entries.alloc(uint32_t(n * es), false, __FILE__, __LINE__) != 0) return;
    if (!ReadAt(f, EntryPos(es, 0), entries.get(), n * es)) return;
    auto offsetOf = [&](int32_t i) {
        return i >= n ? uint32_t(fileSize) : Get32(entries.get() + i * es + OffsetField(es));
    };

    // Records of size 0 cannot be locked and are never compared.
    std::vector<bool> empty(static_cast<size_t>(n), false);
    std::vector<int32_t> sorted;
    for (int32_t i = 0; i < n; ++i) {
        empty[size_t(i)] = offsetOf(i + 1) == offsetOf(i);
        if (!empty[size_t(i)]) sorted.push_back(i);
    }
    if (sorted.size() < 2) return;

    const uint32_t dataStart = offsetOf(0);
    const uint32_t dataSize = uint32_t(fileSize) - dataStart;
    MemPtr<uint8_t> data;
    if (data.alloc(dataSize, false, __FILE__, __LINE__) != 0) return;
    if (!ReadAt(f, int32_t(dataStart), data.get(), int32_t(dataSize))) return;
    auto bytesOf = [&](int32_t i) -> const void* { return data.get() + (offsetOf(i) - dataStart); };
    // A record goes before an earlier one only when that one compares greater.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](int32_t a, int32_t b) { return compare(bytesOf(b), bytesOf(a), context) > 0; });
    std::vector<int32_t> order = FinalOrder(n, sorted, empty);

    int32_t p = 0;
    while (p < n && order[size_t(p)] == p) ++p;
    if (p == n) return;   // already in order: nothing is written

    // Records p .. n - 1 and their entries, rewritten in the new order.
    const uint32_t from = offsetOf(p);
    MemPtr<uint8_t> newEntries, newData;
    if (newEntries.alloc(uint32_t((n - p) * es), false, __FILE__, __LINE__) != 0 ||
        newData.alloc(uint32_t(fileSize) - from, false, __FILE__, __LINE__) != 0)
        return;
    uint32_t at = from;
    for (int32_t k = p; k < n; ++k) {
        int32_t i = order[size_t(k)];
        uint32_t size = offsetOf(i + 1) - offsetOf(i);
        uint8_t* e = newEntries.get() + (k - p) * es;
        std::memcpy(e, entries.get() + i * es, size_t(es));
        Put32(e + OffsetField(es), at);
        std::memcpy(newData.get() + (at - from), bytesOf(i), size);
        at += size;
    }

    // The whole sort is one change: a crash leaves the records in their old
    // order or sorted, never half sorted.
    Change change(f);
    if (change.begin({{EntryPos(es, p), (n - p) * es}, {int32_t(from), fileSize - int32_t(from)}}) != 0) return;
    bool ok = WriteAt(f, EntryPos(es, p), newEntries.get(), (n - p) * es) &&
              WriteAt(f, int32_t(from), newData.get(), fileSize - int32_t(from));
    FIO_DbCachesForget(f);
    if (!change.open()) FIO_Flush(f);
    change.commit(ok ? 0 : fioerr::shortWrite);
}
