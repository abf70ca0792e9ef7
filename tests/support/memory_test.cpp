/*
 * Exercises the tracked allocator, the registry of module globals and the node lists built on
 * both. The fixture starts the memory module before a test and stops it until its globals are
 * gone, so a test may start it again or stop it itself. Allocation calls work on the caller's
 * pointer variable, and the results are then checked through the list of live blocks, its count
 * and its per-block records. Node tests share the fixture because nodes count as live blocks too.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vrax/support/memory.h"
#include "vrax/support/modules.h"
#include "vrax/support/nodes.h"

namespace {

class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(MEM_Start(), 0); }
    // Loops because a test may leave the module started more than once; when the test has already
    // made the last stop, the loop body does not run.
    void TearDown() override {
        while (MOD_Get<void>(modid::memory)) MEM_Stop();
    }
};

TEST_F(MemoryTest, SizeLimitIsInclusive) {
    void* p = nullptr;
    // One byte over the limit is refused without touching the block list; the limit itself is
    // accepted below.
    EXPECT_EQ(MEM_Alloc(&p, MEM_MaxRequest + 1, 0, 0, 0, __FILE__, __LINE__), errc::noMemory);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(MEM_LiveCount(), 0);
    ASSERT_EQ(MEM_Alloc(&p, MEM_MaxRequest, 0, 0, 0, __FILE__, __LINE__), 0);
    EXPECT_EQ(MEM_PtrSize(p), MEM_MaxRequest);
    EXPECT_EQ(MEM_Free(&p, 0), 0);
    EXPECT_EQ(p, nullptr);
}

TEST_F(MemoryTest, BlocksCarryFileLineTagAndAreAligned) {
    void* p = nullptr;
    ASSERT_EQ(MEM_Alloc(&p, 10, 0x1234, MEM_Clear, 0, "some/file.cpp", 77), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(static_cast<unsigned char*>(p)[i], 0);
    MemBlockInfo info{};
    // Index 0 is the sole block here, as the fixture begins with an empty list.
    ASSERT_TRUE(MEM_LiveBlock(0, &info));
    EXPECT_EQ(info.size, 10u);
    EXPECT_EQ(info.tag, 0x1234);
    EXPECT_TRUE(info.isPointer);
    EXPECT_STREQ(info.file, "some/file.cpp");
    EXPECT_EQ(info.line, 77);
    MEM_Free(&p, 0);
}

TEST_F(MemoryTest, HandleAllocationLocksToData) {
    void* h = nullptr;
    ASSERT_EQ(MEM_Alloc(&h, 8, 0, 0, MEM_Handle, "f", 1), 0);
    auto* d = static_cast<char*>(MEM_HandleLock(h));
    ASSERT_NE(d, nullptr);
    // A handle is not the data address. It has to be locked first, and MEM_PtrSize takes the
    // locked address.
    EXPECT_NE(static_cast<void*>(d), h);
    std::memcpy(d, "abcdefg", 8);
    EXPECT_EQ(MEM_PtrSize(d), 8u);
    MemBlockInfo info{};
    ASSERT_TRUE(MEM_LiveBlock(0, &info));
    EXPECT_FALSE(info.isPointer);
    EXPECT_EQ(MEM_HandleLock(nullptr), nullptr);
    // The free passes the same MEM_Handle flag that the allocation used.
    EXPECT_EQ(MEM_Free(&h, MEM_Handle), 0);
    EXPECT_EQ(MEM_LiveCount(), 0);
}

TEST_F(MemoryTest, FreeingOnlyBlockEmptiesList) {
    void* p = nullptr;
    void* q = nullptr;
    void* r = nullptr;
    MEM_Alloc(&p, 4, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(MEM_LiveCount(), 1);
    MEM_Free(&p, 0);
    EXPECT_EQ(MEM_LiveCount(), 0);
    // Middle, first and last unlinking keep the list walkable.
    MEM_Alloc(&p, 1, 1, 0, 0, nullptr, 0);
    MEM_Alloc(&q, 2, 2, 0, 0, nullptr, 0);
    MEM_Alloc(&r, 3, 3, 0, 0, nullptr, 0);
    // The tags 1, 2 and 3 tell the blocks apart. With the middle one gone, indexes 0 and 1 give
    // tags 1 and 3, so the list runs from oldest to newest.
    MEM_Free(&q, 0);
    MemBlockInfo a{}, b{};
    ASSERT_TRUE(MEM_LiveBlock(0, &a));
    ASSERT_TRUE(MEM_LiveBlock(1, &b));
    EXPECT_EQ(a.tag, 1);
    EXPECT_EQ(b.tag, 3);
    MEM_Free(&p, 0);
    MEM_Free(&r, 0);
    EXPECT_EQ(MEM_LiveCount(), 0);
    EXPECT_EQ(MEM_Free(&r, 0), 0);  // freeing a null variable is harmless
}

TEST_F(MemoryTest, NestedStartKeepsBlocksUntilLastStop) {
    ASSERT_EQ(MEM_Start(), 0);
    void* p = nullptr;
    void* q = nullptr;
    MEM_Alloc(&p, 100, 0, 0, 0, __FILE__, __LINE__);
    MEM_Alloc(&q, 200, 0, 0, 0, __FILE__, __LINE__);
    // The fixture made the first start and this test the second, so this stop leaves the module
    // and both blocks alive.
    EXPECT_EQ(MEM_Stop(), 0);
    EXPECT_EQ(MEM_LiveCount(), 2);
    EXPECT_EQ(MEM_Stop(), 0);  // releases both (the sanitizer run checks nothing leaks)
    EXPECT_EQ(MOD_Get<void>(modid::memory), nullptr);
    void* r = nullptr;
    // After the last stop the calls report memNotStarted and do not start the module again.
    EXPECT_EQ(MEM_Alloc(&r, 1, 0, 0, 0, nullptr, 0), errc::memNotStarted);
    EXPECT_EQ(MEM_Stop(), errc::memNotStarted);
}

TEST_F(MemoryTest, ResizeKeepsContents) {
    void* p = nullptr;
    MEM_Alloc(&p, 4, 0, 0, 0, nullptr, 0);
    std::memcpy(p, "wxyz", 4);
    ASSERT_EQ(MEM_Resize(&p, 2, 0, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(MEM_PtrSize(p), 2u);
    EXPECT_EQ(std::memcmp(p, "wx", 2), 0);
    // The old bytes "yz" must not come back: what lies beyond the two kept bytes is cleared.
    ASSERT_EQ(MEM_Resize(&p, 6, 0, MEM_Clear, 0, nullptr, 0), 0);
    EXPECT_EQ(std::memcmp(p, "wx\0\0\0\0", 6), 0);
    // A failed resize leaves the caller's pointer, size and block as they were.
    EXPECT_EQ(MEM_Resize(&p, MEM_MaxRequest + 1, 0, 0, 0, nullptr, 0), errc::noMemory);
    EXPECT_EQ(MEM_PtrSize(p), 6u);  // old block left in place
    EXPECT_EQ(MEM_LiveCount(), 1);
    MEM_Free(&p, 0);
}

TEST(MemoryHelpers, CompareMoveSetHeapFree) {
    struct Case { const char* a; const char* b; uint32_t n; int sign; };
    const Case cases[] = {
        {"abc", "abd", 0, 0}, {"abc", "abc", 3, 0}, {"abc", "abd", 3, -1}, {"b", "a", 1, 1},
        {"\xff", "\x01", 1, 1},
    };
    for (const Case& c : cases) {
        int r = MEM_Compare(c.a, c.b, c.n);
        // Reduces the result to -1, 0 or 1, since these cases fix the sign and not the size of the
        // difference. The \xff case shows that bytes compare unsigned.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(MEM_Compare("\x05", "\x02", 1), 3);
    char buf[8] = "abcdef";
    // Copying forward byte by byte would smear the first letter; a correct move turns "abcdef"
    // into "aabcde".
    MEM_Move(buf + 1, buf, 5);  // overlapping
    EXPECT_STREQ(buf, "aabcde");
    MEM_Set(buf, 'z', 2);
    EXPECT_STREQ(buf, "zzbcde");
    uint32_t bytes = 7;
    for (int heap : {-5, -3, -1}) {
        EXPECT_EQ(MEM_HeapFree(&bytes, heap), 0);
        EXPECT_EQ(bytes, 0u);
    }
    for (int heap : {-6, 0, 1}) EXPECT_EQ(MEM_HeapFree(&bytes, heap), errc::memBadArg);
}

TEST(Modules, RegistryFindsNewestFirstAndUnregisters) {
    void* g = nullptr;
    EXPECT_EQ(MOD_Find(&g, 0x1100), errc::noGlobals);
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(MOD_Register(&a, 0x1100, 16), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<unsigned char*>(a)[i], 0);
    ASSERT_EQ(MOD_Register(&b, 0x1100, 8), 0);
    ASSERT_EQ(MOD_Find(&g, 0x1100), 0);
    EXPECT_EQ(g, b);  // most recently registered first
    // Removes the newest entry under the id, so the older one becomes visible again.
    MOD_Unregister(0x1100);
    ASSERT_EQ(MOD_Find(&g, 0x1100), 0);
    EXPECT_EQ(g, a);
    MOD_Unregister(0x1100);
    EXPECT_EQ(MOD_Find(&g, 0x1100), errc::noGlobals);
    MOD_Unregister(0x1100);  // silent when absent
}

// Nodes whose destroy callback records the order and can refuse.
struct TestNode {
    // Has to stay the first member: the casts between Node* and TestNode* rely on both having the
    // same address.
    Node node;
    int id;
    Err result;
};
int g_destroyed[8];
int g_destroyedCount;
// The refusal is checked before recording, so a node that refuses leaves no trace in g_destroyed.
Err RecordDestroy(Node* n, uint32_t) {
    auto* t = reinterpret_cast<TestNode*>(n);
    if (t->result) return t->result;
    g_destroyed[g_destroyedCount++] = t->id;
    return 0;
}

TEST_F(MemoryTest, DestroyAllStopsAtFirstRefusal) {
    NodeList list;
    NODE_ListInit(&list);
    for (int i = 0; i < 3; ++i) {
        Node* n = nullptr;
        // The size passed covers the whole TestNode, which gives id and result their room behind
        // the node.
        ASSERT_EQ(NODE_New(&n, sizeof(TestNode), RecordDestroy), 0);
        auto* t = reinterpret_cast<TestNode*>(n);
        t->id = i;
        t->result = (i == 1) ? Err(0x1234) : Err(0);
        NODE_Insert(list.prev, n, true);  // append
    }
    g_destroyedCount = 0;
    // Node 0 is destroyed, node 1 refuses with 0x1234, and nodes 1 and 2 stay linked and
    // allocated.
    EXPECT_EQ(NODE_DestroyAll(&list, true, 0), 0x1234);
    ASSERT_EQ(g_destroyedCount, 1);
    EXPECT_EQ(g_destroyed[0], 0);
    EXPECT_EQ(reinterpret_cast<TestNode*>(list.next)->id, 1);
    EXPECT_EQ(MEM_LiveCount(), 2);
    // Without callbacks everything goes.
    EXPECT_EQ(NODE_DestroyAll(&list, false, 0), 0);
    // An empty list is a ring whose head points to itself.
    EXPECT_EQ(list.next, reinterpret_cast<Node*>(&list));
    EXPECT_EQ(MEM_LiveCount(), 0);
}

}  // namespace
