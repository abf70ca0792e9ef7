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
    setenv("BRISQUEL_SCALE", "1", 1);  // whatever scale the desktop running the test has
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

// A place saved on a display that is gone is not used: the window opens on
// the screen there is. A place on it is kept. A minimum size holds.
TEST(SdlDisplay, OpensOnScreenAndKeepsItsMinimum) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("BRISQUEL_SCALE", "1", 1);
    const struct {
        int x, y;
        bool kept;
    } places[] = {{5000, 4000, false}, {2000, 10, false}, {100, 50, true}};
    for (const auto& p : places) {
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(GFX_WindowStart(), 0);
        HOST_DisplayPlace(p.x, p.y, 640, 400);
        HOST_DisplayPresent();
        ASSERT_TRUE(HOST_DisplayIsShown());
        int x = -1, y = -1, w = 0, h = 0;
        ASSERT_TRUE(HOST_DisplayGetPlace(&x, &y, &w, &h));
        if (p.kept) {
            EXPECT_EQ(x, p.x);
            EXPECT_EQ(y, p.y);
        } else {
            EXPECT_GE(x, 0) << p.x;
            EXPECT_LT(x + 100, 1024) << p.x;  // the dummy driver's screen is 1024 x 768
            EXPECT_GE(y, 0) << p.y;
            EXPECT_LT(y + 40, 768) << p.y;
        }
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 400);
        HOST_DisplaySetMinimumSize(700, 450);
        HOST_DisplayResize(500, 300);
        ASSERT_TRUE(HOST_DisplayGetSize(&w, &h));
        EXPECT_EQ(w, 700);
        EXPECT_EQ(h, 450);
        GFX_WindowStop();
        MEM_Stop();
    }
    unsetenv("BRISQUEL_SCALE");
}

}  // namespace
