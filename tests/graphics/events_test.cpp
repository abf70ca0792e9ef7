#include <gtest/gtest.h>

#include "host/common/cp1252.h"
#include "host/host.h"

namespace {

class HeadlessEvents : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(HOST_DisplayOpen("t", 320, 200)); }
    void TearDown() override {
        HOST_DisplayClose();
        HOST_SetFakeClock(false, 0, 0);
    }
};

TEST_F(HeadlessEvents, QueueOrderPaintMergingAndKeyState) {
    HostEvent e;
    e.kind = HostEventKind::KeyDown;
    e.key = 0x41;
    HOST_PostEvent(e);
    HostEvent p;
    p.kind = HostEventKind::Paint;
    HOST_PostEvent(p);
    HOST_PostEvent(p);  // merged with the one queued
    e.kind = HostEventKind::KeyUp;
    HOST_PostEvent(e);
    HostEvent got;
    ASSERT_TRUE(HOST_PollEvent(&got));
    EXPECT_EQ(got.kind, HostEventKind::KeyDown);
    EXPECT_TRUE(HOST_KeyIsDown(0x41));
    ASSERT_TRUE(HOST_PollEvent(&got));
    EXPECT_EQ(got.kind, HostEventKind::Paint);
    ASSERT_TRUE(HOST_PollEvent(&got));
    EXPECT_EQ(got.kind, HostEventKind::KeyUp);
    EXPECT_FALSE(HOST_KeyIsDown(0x41));
    EXPECT_FALSE(HOST_PollEvent(&got));
}

TEST_F(HeadlessEvents, TimersFollowTheTestClock) {
    HOST_SetFakeClock(true, 0, 1000);
    HOST_SetTimer(3, 100);
    HostEvent got;
    EXPECT_FALSE(HOST_WaitEvent(&got, 500));  // the headless host never sleeps
    HOST_AdvanceFakeClock(100);
    ASSERT_TRUE(HOST_PollEvent(&got));
    EXPECT_EQ(got.kind, HostEventKind::Timer);
    EXPECT_EQ(got.timerId, 3u);
    EXPECT_FALSE(HOST_PollEvent(&got));
    HOST_AdvanceFakeClock(350);  // late: fires once, not three times
    EXPECT_TRUE(HOST_PollEvent(&got));
    EXPECT_FALSE(HOST_PollEvent(&got));
    HOST_KillTimer(3);
    HOST_AdvanceFakeClock(1000);
    EXPECT_FALSE(HOST_PollEvent(&got));
}

TEST_F(HeadlessEvents, ResizeKeepsPixelsAndReportsTheSize) {
    int w = 0, h = 0, stride = 0;
    uint32_t* px = HOST_DisplayPixels(&w, &h, &stride);
    ASSERT_NE(px, nullptr);
    px[5 * stride + 7] = 0x123456;
    HOST_DisplayResize(400, 100);
    px = HOST_DisplayPixels(&w, &h, &stride);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(px[5 * stride + 7], 0x123456u);
    EXPECT_EQ(px[5 * stride + 399], 0xFFFFFFu);  // new area is white
    HostEvent got;
    ASSERT_TRUE(HOST_PollEvent(&got));
    EXPECT_EQ(got.kind, HostEventKind::Size);
    EXPECT_EQ(got.x, 400);
    EXPECT_EQ(got.y, 100);
}

// The window appears with its first frame: placing it before that only
// decides where and how large it will be made, and announces nothing.
TEST_F(HeadlessEvents, PlacedBeforeItsFirstFrameWithoutEvents) {
    EXPECT_FALSE(HOST_DisplayIsShown());
    HostEvent got;
    EXPECT_FALSE(HOST_PollEvent(&got));  // the black buffer is not a frame
    EXPECT_FALSE(HOST_DisplayIsShown());
    HOST_DisplayPlace(40, 30, 760, 450);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(HOST_DisplayGetPlace(&x, &y, &w, &h));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(w, 760);
    EXPECT_EQ(h, 450);
    EXPECT_FALSE(HOST_PollEvent(&got));
    EXPECT_FALSE(HOST_DisplayIsShown());

    // Drawing shows it at the next poll.
    int stride = 0;
    HOST_DisplayPixels(&w, &h, &stride)[0] = 0x123456;
    HOST_DisplayInvalidate();
    EXPECT_FALSE(HOST_PollEvent(&got));
    EXPECT_TRUE(HOST_DisplayIsShown());

    // Once shown, a new size is announced; a place of its own (-1) is kept as such.
    HOST_DisplayPlace(-1, -1, 640, 400);
    ASSERT_TRUE(HOST_PollEvent(&got));
    EXPECT_EQ(got.kind, HostEventKind::Size);
    EXPECT_EQ(got.x, 640);
    EXPECT_EQ(got.y, 400);
    ASSERT_TRUE(HOST_DisplayGetPlace(&x, &y, &w, &h));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    // The same size again: nothing to announce.
    while (HOST_PollEvent(&got)) {
    }
    HOST_DisplayPlace(5, 6, 640, 400);
    EXPECT_FALSE(HOST_PollEvent(&got));
}

TEST(Cp1252, MapsBothWays) {
    EXPECT_EQ(HOST_Cp1252ToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(HOST_Cp1252ToUnicode(0x96), 0x2013u);
    EXPECT_EQ(HOST_Cp1252ToUnicode(0xE9), 0xE9u);
    EXPECT_EQ(HOST_UnicodeToCp1252(0x20AC), 0x80);
    EXPECT_EQ(HOST_UnicodeToCp1252(0x41), 0x41);
    EXPECT_EQ(HOST_UnicodeToCp1252(0x4E2D), -1);
}

// Clipboard and typed text arrive as UTF-8: characters the code page holds
// become its bytes, others are dropped, and a cut sequence never reads past
// the end; cut sequences and stray continuation bytes are dropped.
TEST(Cp1252, FromUtf8) {
    struct Case {
        const char* utf8;
        std::string want;
    } cases[] = {
        {"abc", "abc"},
        {"caf\xC3\xA9", "caf\xE9"},             // e acute
        {"\xE2\x82\xAC" "5", "\x80" "5"},         // euro sign
        {"a\xE4\xB8\xAD" "b", "ab"},               // CJK: not in the code page
        {"x\xF0\x9F\x98\x80y", "xy"},          // emoji
        {"z\xC3", "z"},                          // cut two-byte sequence
        {"p\xE2\x82q", "pq"},                     // cut three-byte sequence
        {"\xA9r", "r"},                          // stray continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(host_text::Utf8ToCp1252(c.utf8), c.want) << c.utf8;
}

}  // namespace
