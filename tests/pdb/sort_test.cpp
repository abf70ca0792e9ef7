#include <algorithm>
#include <cstring>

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

TEST_F(SortTest, FortyFiveReversedRecordsSortInBatchesOf20_20_5) {
    Open();
    std::vector<std::string> sorted;
    for (int i = 0; i < 45; ++i) sorted.push_back(std::string(1, char('0' + i)) + std::string(size_t(i % 3), '.'));
    for (int i = 44; i >= 0; --i) Append(sorted[size_t(i)]);
    g_compares = 0;
    DB_Sort(db_, ByFirstByte, 1234);
    EXPECT_EQ(Records(), sorted);
    // Each new record is smaller than the whole batch, so it is compared with
    // every member: batch 1 scans 44 records (1 + 2 + ... + 19, then 20 each:
    // 690), batch 2 the next 24 (190 + 5 x 20 = 290), batch 3 the last 4 (10).
    EXPECT_EQ(g_compares, 690 + 290 + 10);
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

}  // namespace
