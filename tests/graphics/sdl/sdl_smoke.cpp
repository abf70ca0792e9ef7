// Opens the real SDL window on SDL's dummy video driver, draws through the
// framework and reads the shown pixels back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/host.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/memory.h"

namespace {

TEST(SdlDisplay, DrawsAndReadsBack) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(MEM_Start(), 0);
    ASSERT_EQ(GFX_WindowStart(), 0);
    // The window appears with its first frame, not before.
    EXPECT_FALSE(HOST_DisplayIsShown());
    int w = 0, h = 0;
    ASSERT_TRUE(HOST_DisplayGetSize(&w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 480);
    Surface* win = nullptr;
    ASSERT_EQ(GFX_SurfaceOfWindow(&win), 0);
    GFX_FillRect(win, nullptr, 0, 0, 800, 480, 0xFFFFFF, 0);
    GFX_FillRect(win, nullptr, 10, 20, 30, 40, 0x336699, 0);
    GFX_DrawLine(win, nullptr, 0, 100, 3, 100, 0);
    std::vector<uint32_t> shown(size_t(w) * h);
    ASSERT_TRUE(HOST_DisplayReadBack(shown.data(), w, h));
    auto at = [&](int x, int y) { return shown[size_t(y) * w + x]; };
    EXPECT_EQ(at(10, 20), 0x336699u);
    EXPECT_EQ(at(39, 59), 0x336699u);
    EXPECT_EQ(at(40, 59), 0xFFFFFFu);
    EXPECT_EQ(at(3, 100), 0u);
    EXPECT_EQ(at(4, 100), 0xFFFFFFu);
    EXPECT_TRUE(HOST_DisplayIsShown());

    // Later frames reach the window as the rectangles that changed: two
    // spots far apart, and the rest as it was.
    GFX_FillRect(win, nullptr, 700, 400, 5, 5, 0xCC0000, 0);
    GFX_FillRect(win, nullptr, 2, 470, 3, 2, 0x00CC00, 0);
    ASSERT_TRUE(HOST_DisplayReadBack(shown.data(), w, h));
    EXPECT_EQ(at(700, 400), 0xCC0000u);
    EXPECT_EQ(at(704, 404), 0xCC0000u);
    EXPECT_EQ(at(705, 404), 0xFFFFFFu);
    EXPECT_EQ(at(4, 471), 0x00CC00u);
    EXPECT_EQ(at(10, 20), 0x336699u);
    EXPECT_EQ(at(3, 100), 0u);

    // Resizing keeps the drawing and reports the new size.
    HOST_DisplayResize(640, 400);
    HostEvent ev;
    bool sized = false;
    while (HOST_PollEvent(&ev))
        if (ev.kind == HostEventKind::Size) sized = ev.x == 640 && ev.y == 400;
    EXPECT_TRUE(sized);
    EXPECT_EQ(GFX_GetMetric(256), 640u);
    shown.assign(640 * 400, 0);
    ASSERT_TRUE(HOST_DisplayReadBack(shown.data(), 640, 400));
    EXPECT_EQ(shown[size_t(20) * 640 + 10], 0x336699u);

    // Timers arrive through the queue.
    HOST_SetTimer(7, 10);
    bool timer = false;
    for (int i = 0; i < 50 && !timer; ++i)
        if (HOST_WaitEvent(&ev, 100) && ev.kind == HostEventKind::Timer) timer = ev.timerId == 7;
    EXPECT_TRUE(timer);
    HOST_KillTimer(7);

    GFX_SurfaceDestroy(&win);
    GFX_WindowStop();
    EXPECT_FALSE(HOST_DisplayIsOpen());
    MEM_Stop();
}

}  // namespace
