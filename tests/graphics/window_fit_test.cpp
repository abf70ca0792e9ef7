// A window whose size changes (a new display scale) stays on the usable part
// of its display: moved no further than needed, cut to the area, never below
// its minimum, its title bar first when it cannot fit.
#include <gtest/gtest.h>

#include "host/common/window_fit.h"

namespace {

using host_fit::Borders;
using host_fit::Box;

TEST(WindowFit, KeptOnTheUsableArea) {
    const Box screen{0, 0, 1280, 800};
    const Borders none{}, frame{30, 2, 2, 2};
    const struct Case {
        const char* what;
        Box client;
        Borders borders;
        Box area;
        int minW, minH;
        Box want;
    } cases[] = {
        {"fits where it is", {240, 160, 800, 480}, none, screen, 640, 440, {240, 160, 800, 480}},
        {"150 % runs off the bottom: moved up", {240, 160, 960, 720}, none, screen, 960, 660, {240, 80, 960, 720}},
        {"moved up and left with its frame", {600, 200, 960, 720}, frame, screen, 960, 660, {318, 78, 960, 720}},
        {"taller than the screen: cut to it", {240, 160, 1200, 900}, none, screen, 960, 660, {80, 0, 1200, 800}},
        {"cut no further than its minimum; the title stays on the screen", {100, 100, 1600, 1200}, frame, screen,
         1280, 880, {2, 30, 1280, 880}},
        {"a second display to the right, with a panel on top", {1500, 300, 960, 720}, none, {1280, 28, 1920, 1052},
         960, 660, {1500, 300, 960, 720}},
        {"above and left of the area: brought in", {-50, -20, 800, 480}, none, {0, 28, 1280, 772}, 640, 440,
         {0, 28, 800, 480}},
        {"no area known: left as it is", {240, 700, 960, 720}, none, {0, 0, 0, 0}, 960, 660, {240, 700, 960, 720}},
    };
    for (const Case& c : cases) {
        const Box got = host_fit::Fit(c.client, c.borders, c.area, c.minW, c.minH);
        EXPECT_EQ(got.x, c.want.x) << c.what;
        EXPECT_EQ(got.y, c.want.y) << c.what;
        EXPECT_EQ(got.w, c.want.w) << c.what;
        EXPECT_EQ(got.h, c.want.h) << c.what;
    }
}

}  // namespace
