#include <algorithm>
#include <cstring>

#include "vrax/files/fileio.h"

#include "pdb_fixture.h"

namespace {

using SortTest = PdbTest;

int g_compares = 0;

// Orders records by their first byte only, so records that share it are ties.
int16_t ByFirstByte(const void* a, const void* b, uint32_t context) {
    EXPECT_EQ(context, 1234u);
    ++g_compares;
    return int16_t(*static_cast<const uint8_t*>(a) - *static_cast<const uint8_t*>(b));
}

TEST_F(SortTest, EqualRecordsChangeNothing) {
    Open();
    for (int i = 0; i < 30; ++i) Append("k" + std::to_string(i));
    auto before = Bytes();
    DB_Sort(db_, ByFirstByte, 1234);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(SortTest, FortyFiveReversedRecordsSortWithFewComparisons) {
    Open();
    std::vector<std::string> sorted;
    for (int i = 0; i < 45; ++i) sorted.push_back(std::string(1, char('0' + i)) + std::string(size_t(i % 3), '.'));
    for (int i = 44; i >= 0; --i) Append(sorted[size_t(i)]);
    g_compares = 0;
    DB_Sort(db_, ByFirstByte, 1234);
    EXPECT_EQ(Records(), sorted);
    // Each record is read once and the order found in memory: at most
    // n log2 n comparisons (45 x 6), where a selection in batches of 20 that
    // reads the remaining records once per batch needs 990.
    EXPECT_GT(g_compares, 0);
    EXPECT_LE(g_compares, 45 * 6);
    EXPECT_EQ(DB_CheckList(db_), 0);
}

TEST_F(SortTest, TiesKeepTheirOrderAcrossBatches) {
    Open();
    // Two equal "B" records separated by larger ones, with enough smaller "A"
    // records to fill the first batch: a swap-based placement would move B1
    // behind B2.
    std::vector<std::string> input = {"B1", "X", "B2"};
    for (int i = 0; i < 25; ++i) input.push_back("A" + std::to_string(100 + i));
    input.insert(input.begin() + 10, "C");
    for (auto& s : input) Append(s);
    DB_Sort(db_, ByFirstByte, 1234);
    auto expected = input;
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) { return a[0] < b[0]; });
    EXPECT_EQ(Records(), expected);
}

TEST_F(SortTest, RandomContentMatchesStableSort) {
    Open();
    std::vector<std::string> input;
    uint32_t seed = 7;
    for (int i = 0; i < 90; ++i) {
        seed = seed * 1103515245 + 12345;
        input.push_back(std::string(1, char('a' + (seed >> 16) % 6)) + std::to_string(i) +
                        std::string((seed >> 8) % 9, '~'));
        Append(input.back());
    }
    DB_Sort(db_, ByFirstByte, 1234);
    std::stable_sort(input.begin(), input.end(), [](const std::string& a, const std::string& b) { return a[0] < b[0]; });
    EXPECT_EQ(Records(), input);
    EXPECT_EQ(DB_CheckList(db_), 0);
    EXPECT_EQ(MEM_LiveCount(), baseline_ + 1);
}

// The order a selection in batches of 20 gives, worked out on strings:
// each batch takes the (up to) 20 smallest remaining records by first byte,
// equal ones in their order, and puts them in front of the rest, which keep
// their order; an empty record is never compared, and stays where it is when
// a batch would start with it. Returns the old index of each final record.
std::vector<size_t> BatchedOrder(const std::vector<std::string>& input) {
    std::vector<size_t> seq(input.size());
    for (size_t i = 0; i < seq.size(); ++i) seq[i] = i;
    auto greater = [&](size_t a, size_t b) { return uint8_t(input[a][0]) > uint8_t(input[b][0]); };
    for (size_t p = 0; p + 1 < seq.size();) {
        if (input[seq[p]].empty()) {
            ++p;
            continue;
        }
        std::vector<size_t> batch{seq[p]};
        for (size_t q = p + 1; q < seq.size(); ++q) {
            if (input[seq[q]].empty()) continue;
            size_t k = batch.size();
            while (k > 0 && greater(batch[k - 1], seq[q])) --k;
            if (k == 20) continue;
            if (batch.size() == 20) batch.pop_back();
            batch.insert(batch.begin() + long(k), seq[q]);
        }
        std::vector<size_t> next(seq.begin(), seq.begin() + long(p));
        next.insert(next.end(), batch.begin(), batch.end());
        for (size_t q = p; q < seq.size(); ++q)
            if (std::find(batch.begin(), batch.end(), seq[q]) == batch.end()) next.push_back(seq[q]);
        seq = next;
        p += batch.size();
    }
    return seq;
}

uint32_t Get32At(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The file a record database becomes when its records are put in `order`:
// the header and the bytes before the first record kept, each list entry
// (attributes and unique id) travelling with its record, the offsets counted
// again and the records written one after another.
std::vector<uint8_t> Reordered(const std::vector<uint8_t>& file, const std::vector<size_t>& order) {
    size_t n = order.size();
    auto offset = [&](size_t i) { return i < n ? Get32At(file, 78 + 8 * i) : uint32_t(file.size()); };
    std::vector<uint8_t> out(file.begin(), file.begin() + 78);
    std::vector<uint8_t> data;
    uint32_t at = offset(0);
    for (size_t i : order) {
        std::vector<uint8_t> e(file.begin() + long(78 + 8 * i), file.begin() + long(78 + 8 * i + 8));
        auto where = Be32(at + uint32_t(data.size()));
        std::copy(where.begin(), where.end(), e.begin());
        out.insert(out.end(), e.begin(), e.end());
        data.insert(data.end(), file.begin() + offset(i), file.begin() + offset(i + 1));
    }
    out.insert(out.end(), file.begin() + long(78 + 8 * n), file.begin() + offset(0));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

struct SortCase {
    const char* what;
    std::vector<std::string> records;
};

std::vector<std::string> Many(int count, int keys, uint32_t seed, int emptyEvery) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245 + 12345;
        if (emptyEvery && i % emptyEvery == emptyEvery - 1) {
            out.emplace_back();
            continue;
        }
        out.push_back(std::string(1, char('a' + (seed >> 16) % uint32_t(keys))) + std::to_string(i) +
                      std::string((seed >> 8) % 7, '~'));
    }
    return out;
}

std::vector<std::string> Reversed(int count) {
    std::vector<std::string> out;
    for (int i = count - 1; i >= 0; --i) out.push_back(std::string(1, char(' ' + i % 90)) + std::to_string(i));
    return out;
}

// Every case ends as the batched selection orders it, byte for byte: the
// records and their list entries (attributes and unique ids) in that order,
// the header and everything before the first record untouched.
TEST_F(SortTest, SameFileAsTheBatchedSelection) {
    std::vector<std::string> tiesAcross = {"B1", "X", "B2"};
    for (int i = 0; i < 25; ++i) tiesAcross.push_back("A" + std::to_string(100 + i));
    std::vector<std::string> emptyAfterSmall = {"z", "", "a", "b"};
    std::vector<std::string> emptyBehindBatch;
    for (int i = 0; i < 30; ++i) emptyBehindBatch.push_back(std::string(1, char('a' + i % 3)) + std::to_string(i));
    emptyBehindBatch.insert(emptyBehindBatch.begin() + 25, "");
    emptyBehindBatch.insert(emptyBehindBatch.begin() + 2, "");
    const SortCase cases[] = {
        {"two records out of order", {"b", "a"}},
        {"already in order", {"a", "b", "b", "c"}},
        {"all equal", {"k3", "k1", "k2", "k0"}},
        {"ties across batches", tiesAcross},
        {"45 reversed", Reversed(45)},
        {"empty record first", {"", "c", "b", "a"}},
        {"empty record after a larger one", emptyAfterSmall},
        {"empty records among batches", emptyBehindBatch},
        {"empty records only", {"", "", ""}},
        {"one record among empty ones", {"", "x", ""}},
        {"many with few keys and empties", Many(130, 4, 11, 9)},
        {"many with many keys", Many(200, 26, 3, 0)},
        {"many equal with one smaller at the end", [] {
             std::vector<std::string> v(60, "m");
             for (size_t i = 0; i < v.size(); ++i) v[i] += std::to_string(i);
             v.push_back("a");
             return v;
         }()},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.what);
        FIO_Close(&db_);
        FIO_Delete(0, "!", "Sort.PDB");
        Open("Sort.PDB");
        HOST_SetFlushEnabled(false);   // building the input needs no durability
        for (const std::string& r : c.records) Append(r);
        HOST_SetFlushEnabled(true);
        // Distinct attributes and unique ids, so that entries can be told apart.
        for (size_t i = 0; i < c.records.size(); ++i) {
            const uint8_t marks[4] = {uint8_t(i % 16), uint8_t(i >> 8), uint8_t(i), 0x5A};
            FIO_Seek(db_, int32_t(78 + 8 * i + 4), 0);
            ASSERT_EQ(FIO_Write(db_, marks, 4), 4);
        }
        std::vector<uint8_t> before = Bytes();
        std::vector<size_t> order = BatchedOrder(c.records);
        DB_Sort(db_, ByFirstByte, 1234);
        EXPECT_EQ(Bytes(), Reordered(before, order));
        EXPECT_EQ(DB_CheckList(db_), 0);
        EXPECT_FALSE(FIO_Exists(0, "!", "Sort.PDB.jnl"));
    }
}

}  // namespace
