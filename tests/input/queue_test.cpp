/*
 * Tests the key queue, the translation of keys as they are taken, and the polled state of keys and
 * pen. EVT_PostKey fills the queue and INP_GetKey empties it, translating through the map last
 * given to INP_LoadKeyMap. The key state tests bypass the queue: INP_GetKeyState asks callbacks
 * set with INP_SetHost, and these read the global g_fake, which each such test resets first.
 */
#include <gtest/gtest.h>

#include <set>

#include "vrax/input/input.h"
#include "vrax/support/memory.h"

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(INP_Start(), 0);
    }
    void TearDown() override {
        INP_Stop();
        MEM_Stop();
    }
};

TEST_F(InputTest, NotStarted) {
    // Undoes the fixture's start so that both calls meet a stopped module; input is started again
    // at the end to leave the state TearDown expects.
    INP_Stop();
    uint32_t k = 0;
    EXPECT_EQ(EVT_PostKey(1, 0, 0, 0), inperr::notStarted);
    EXPECT_EQ(INP_GetKey(&k, nullptr, nullptr, 0, TAG("Main")), inperr::notStarted);
    ASSERT_EQ(INP_Start(), 0);
}

TEST_F(InputTest, QueueIsFirstInFirstOutAndHoldsTwenty) {
    // Key, character and third value each differ per entry (for i = 3: 'd', 3 and 103), so a
    // mixed-up order or swapped fields would show.
    for (uint32_t i = 0; i < 20; ++i) ASSERT_EQ(EVT_PostKey('a' + i, i, 100 + i, INP_KindChar), 0);
    EXPECT_EQ(EVT_PostKey('z', 0, 0, INP_KindChar), inperr::queueFull);
    EXPECT_EQ(INP_QueueCount(), 20);
    for (uint32_t i = 0; i < 20; ++i) {
        uint32_t k = 0, c = 0, d = 0;
        ASSERT_EQ(INP_GetKey(&k, &c, &d, 0, TAG("Main")), 0);
        EXPECT_EQ(k, 'a' + i);
        EXPECT_EQ(c, i);
        EXPECT_EQ(d, 100 + i);
    }
    uint32_t k = 0;
    EXPECT_EQ(INP_GetKey(&k, nullptr, nullptr, 0, TAG("Main")), inperr::queueEmpty);
    // The refused key was lost; the queue takes keys again once emptied.
    EXPECT_EQ(EVT_PostKey(0x26, 0, 0, INP_KindVirtual), 0);
    ASSERT_EQ(INP_GetKey(&k, nullptr, nullptr, 0, TAG("Main")), 0);
    EXPECT_EQ(k, TAG("MVUP"));
}

// INP_RawTag reads a separate record of the latest post: it gives 0x24 untranslated while 0x22 is
// still first in the queue, and the count stays at 2.
TEST_F(InputTest, RawTagReturnsTheLastPostedKeyWithoutTakingIt) {
    ASSERT_EQ(EVT_PostKey(0x22, 5, 7, INP_KindVirtual), 0);
    ASSERT_EQ(EVT_PostKey(0x24, 6, 8, INP_KindVirtual), 0);
    uint32_t k = 0, c = 0, d = 0;
    ASSERT_EQ(INP_GetKey(&k, &c, &d, 0, INP_RawTag), 0);
    EXPECT_EQ(k, 0x24u);
    EXPECT_EQ(c, 6u);
    EXPECT_EQ(d, 8u);
    EXPECT_EQ(INP_QueueCount(), 2);
    ASSERT_EQ(INP_GetKey(&k, nullptr, nullptr, 0, TAG("Main")), 0);
    EXPECT_EQ(k, TAG("SCDN"));
    ASSERT_EQ(INP_GetKey(&k, nullptr, nullptr, 0, TAG("Main")), 0);
    EXPECT_EQ(k, TAG("SLCT"));
    // Still kept after it was taken.
    ASSERT_EQ(INP_GetKey(&k, nullptr, nullptr, 0, INP_RawTag), 0);
    EXPECT_EQ(k, 0x24u);
}

TEST_F(InputTest, KeyMapAppliesToItsTagAndWrongModeClearsTheKey) {
    // The cases cover a NULL line that keeps the default, a wildcard that matches "PUP " by its
    // first three characters, a tag without lines in the map, and INP_NoMap, which ignores the map
    // although Main has a line for the key.
    INP_LoadKeyMap("MAP@Main NULL PDWN\nMAP@Main APP2 PUP*\n", nullptr);
    const struct {
        uint32_t vk;
        Tag map;
        uint32_t expect;
    } cases[] = {
        {0x28, TAG("Main"), TAG("MVDN")},
        {0x26, TAG("Main"), TAG("APP2")},
        {0x26, TAG("fDay"), TAG("MVUP")},
        {0x26, INP_NoMap, TAG("MVUP")},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(EVT_PostKey(c.vk, 0, 0, INP_KindVirtual), 0);
        uint32_t k = 0;
        ASSERT_EQ(INP_GetKey(&k, nullptr, nullptr, 0, c.map), 0);
        EXPECT_EQ(k, c.expect);
    }
    ASSERT_EQ(EVT_PostKey('a', 'a', 0, INP_KindChar), 0);
    // Starts at 99 so that the 0 below proves the failing call wrote it. The key is also used up:
    // mode 1 refuses a character key, yet the queue is empty afterwards.
    uint32_t k = 99;
    EXPECT_EQ(INP_GetKey(&k, nullptr, nullptr, 1, TAG("Main")), inperr::wrongMode);
    EXPECT_EQ(k, 0u);
    EXPECT_EQ(INP_QueueCount(), 0);
}

TEST_F(InputTest, LoadKeyMapChoosesBetweenUserAndResource) {
    INP_LoadKeyMap(nullptr, nullptr);
    EXPECT_STREQ(INP_GetKeyMap(), "");
    INP_LoadKeyMap("MAP@Main SLCT PUP \n", nullptr);
    EXPECT_STREQ(INP_GetKeyMap(), "MAP@Main SLCT PUP \n");
    INP_LoadKeyMap(nullptr, "MAP@Main MVDN PUP \n");
    EXPECT_STREQ(INP_GetKeyMap(), "MAP@Main MVDN PUP \n");
    // The user map has no line for PDWN, so the resource's lines are taken; PUP keeps the user's
    // SLCT and PDWN brings the resource's MVUP.
    INP_LoadKeyMap("MAP@Main SLCT PUP \n", "MAP@Main MVDN PUP \nMAP@Main MVUP PDWN\n");
    EXPECT_STREQ(INP_GetKeyMap(), "MAP@Main SLCT PUP \nMAP@Main MVUP PDWN\n");
}

// A scripted window side for the key state.
struct FakeHost {
    std::set<uint16_t> keys;
    bool penDown = false;
    int16_t x = 0, y = 0;
    bool caps = false;
    int dispatches = 0;
    // Changes applied on the n-th dispatch.
    int releasePenAt = -1, releaseKeysAt = -1;
};
// Global because the callbacks below capture nothing and can reach the script only this way.
FakeHost g_fake;

InpHost MakeHost() {
    InpHost h;
    h.dispatch = [](uint32_t, bool) {
        // Counted before the comparison, so the first dispatch is number 1 and the default of -1
        // never matches.
        ++g_fake.dispatches;
        if (g_fake.dispatches == g_fake.releasePenAt) g_fake.penDown = false;
        if (g_fake.dispatches == g_fake.releaseKeysAt) g_fake.keys.clear();
    };
    h.pen = [](int16_t* x, int16_t* y) {
        *x = g_fake.x;
        *y = g_fake.y;
        return g_fake.penDown;
    };
    h.capsCounted = [] { return g_fake.caps; };
    h.keyDown = [](uint16_t vk) { return g_fake.keys.count(vk) != 0; };
    return h;
}

// One key is held at a time, so each bit is tested alone. Two virtual keys share 0x0400, and 0x41
// has no bit, which makes the call return 0.
TEST_F(InputTest, KeyStateBitsAndPen) {
    g_fake = FakeHost{};
    INP_SetHost(MakeHost());
    const struct {
        uint16_t vk;
        uint32_t bit;
    } keys[] = {
        {0x1B, 0x0001}, {0x21, 0x0002}, {0x22, 0x0004}, {0x70, 0x0008}, {0x71, 0x0010},
        {0x72, 0x0020}, {0x73, 0x0040}, {0x24, 0x0080}, {0x03, 0x0100}, {0x74, 0x0200},
        {0xA1, 0x0400}, {0x14, 0x0400}, {0xA2, 0x0800}, {0x12, 0x1000}, {0x41, 0},
    };
    for (const auto& k : keys) {
        g_fake.keys = {k.vk};
        uint32_t held = 99;
        // Zero is a possible pen position, so the -1 expected in both shows that a lifted pen
        // overwrites the coordinates.
        int16_t x = 0, y = 0;
        EXPECT_EQ(INP_GetKeyState(0x40, &x, &y, &held), k.bit ? 1 : 0);
        EXPECT_EQ(held, k.bit) << std::hex << k.vk;
        EXPECT_EQ(x, -1);
        EXPECT_EQ(y, -1);
    }
    g_fake.keys.clear();
    g_fake.caps = true;
    uint32_t held = 0;
    // No key is down here; the caps callback alone sets the shift bit. The null coordinates show
    // that a caller may leave out the position.
    INP_GetKeyState(0, nullptr, nullptr, &held);
    EXPECT_EQ(held, inpkey::shift);
    g_fake.caps = false;

    g_fake.penDown = true;
    g_fake.x = 12;
    g_fake.y = 34;
    int16_t x = 0, y = 0;
    EXPECT_EQ(INP_GetKeyState(inpwait::ifPenDown, &x, &y, &held), 1);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    EXPECT_EQ(INP_GetKeyState(inpwait::ifPenUp, &x, &y, &held), 0);
    // True because keys and caps were both cleared above; the pen that is down does not count as a
    // key.
    EXPECT_EQ(INP_GetKeyState(inpwait::ifNoKey, &x, &y, &held), 1);
}

TEST_F(InputTest, WaitsUntilPenAndKeysAreReleased) {
    g_fake = FakeHost{};
    g_fake.penDown = true;
    g_fake.keys = {0x1B};
    g_fake.releasePenAt = 3;
    g_fake.releaseKeysAt = 5;
    INP_SetHost(MakeHost());
    int16_t x = 0, y = 0;
    uint32_t held = 0;
    // The pen goes up on the third dispatch and ends this wait, while escape is still held. The
    // counter runs on, so the second wait needs only two more dispatches to reach the fifth.
    INP_GetKeyState(inpwait::penUp, &x, &y, &held);
    EXPECT_EQ(g_fake.dispatches, 3);
    EXPECT_EQ(held, inpkey::escape);
    INP_GetKeyState(inpwait::noKey, &x, &y, &held);
    EXPECT_EQ(g_fake.dispatches, 5);
    EXPECT_EQ(held, 0u);
}

TEST_F(InputTest, MustReleaseKeysCountAgainOnlyAfterRelease) {
    g_fake = FakeHost{};
    g_fake.keys = {0x1B, 0x21};
    INP_SetHost(MakeHost());
    // Escape is held at this moment and is hidden until a poll has seen it up. The first poll
    // reports page up alone, the second finds escape released, and the third counts it again.
    // Without the middle poll the release would go unnoticed.
    INP_SetMustRelease(inpkey::escape);
    uint32_t held = 0;
    INP_GetKeyState(0, nullptr, nullptr, &held);
    EXPECT_EQ(held, inpkey::pageUp);
    g_fake.keys = {0x21};
    INP_GetKeyState(0, nullptr, nullptr, &held);
    g_fake.keys = {0x1B};
    INP_GetKeyState(0, nullptr, nullptr, &held);
    EXPECT_EQ(held, inpkey::escape);
}

}  // namespace
