#include <vector>

#include "dialogs_fixture.h"
#include "vrax/support/modules.h"

namespace {

// Every pixel of the window, to compare before and after.
std::vector<Color> Screen() {
    std::vector<Color> all;
    Surface* w = nullptr;
    if (GFX_SurfaceOfWindow(&w) != 0) return all;
    for (int y = 0; y < w->height; ++y)
        for (int x = 0; x < w->width; ++x) all.push_back(GFX_GetPixelColor(w, x, y));
    GFX_SurfaceDestroy(&w);
    return all;
}

// A screen with something on it: stripes of two colours.
void Paint() {
    Surface* w = nullptr;
    ASSERT_EQ(GFX_SurfaceOfWindow(&w), 0);
    for (int16_t y = 0; y < w->height; y = int16_t(y + 8))
        GFX_FillRect(w, nullptr, 0, y, w->width, 8, (y / 8) % 2 ? 0x336699 : 0xEEDD00, 0);
    GFX_SurfaceDestroy(&w);
}

class ProgressTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        GUI_FormRunGlobals()->scale = 256;  // a box of 140 pixels: its bar is 120 wide
        Paint();
    }
    void TearDown() override {
        if (box_) GUI_DialogProgressClose(&box_);
        DialogTest::TearDown();
    }
    ProgressGeometry Geometry() {
        ProgressGeometry g;
        GUI_DialogProgressGeometry(box_, &g);
        return g;
    }
    ProgressBox* box_ = nullptr;
};

TEST_F(ProgressTest, BarFillsInProportionWithItsBands) {
    ASSERT_EQ(GUI_DialogProgressOpen(&box_, progtag::title, "Exporting", progtag::button, "Cancel"), 0);
    ProgressGeometry g = Geometry();
    ASSERT_EQ(g.bar.w, 120);
    ASSERT_EQ(g.bar.h, 10);
    EXPECT_EQ(g.box.w, 140);
    EXPECT_EQ(GUI_DialogProgressUpdate(box_, 1000, 250, "%ld of %ld", 250, 1000), 0);
    const int ix = g.bar.x + 2, iy = g.bar.y + 2;
    // 115 x 250 / 1000 + 1 = 29 filled pixels, then white.
    EXPECT_EQ(Pixel(ix + 28, iy + 3), 0x0000CAu);
    EXPECT_EQ(Pixel(ix + 29, iy + 3), 0xFFFFFFu);
    // Bands from the top: one row 0x0000CA, 6 / 5 rows 0x6666FF, none of
    // 0x6B6BFF, 0x0000CA down to the last row, which is 0x0000A4.
    const Color rows[6] = {0x0000CA, 0x6666FF, 0x0000CA, 0x0000CA, 0x0000CA, 0x0000A4};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(Pixel(ix, iy + r), rows[r]) << "row " << r;
    EXPECT_EQ(Pixel(g.bar.x, g.bar.y), 0x000000u) << "black frame";
    EXPECT_EQ(Pixel(g.bar.x + 1, g.bar.y + 1), 0xFFFFFFu) << "white frame inside it";
    Shot("progress");

    // A huge maximum is divided down first; half still fills half.
    EXPECT_EQ(GUI_DialogProgressUpdate(box_, 0x7FFFFFFF, 0x3FFFFFFF, nullptr), 0);
    EXPECT_EQ(Pixel(ix + 57, iy + 3), 0x0000CAu);
    EXPECT_EQ(Pixel(ix + 58, iy + 3), 0xFFFFFFu);

    // A current of -1 (or a maximum of 0) leaves the bar as it is.
    EXPECT_EQ(GUI_DialogProgressUpdate(box_, 1000, -1, "text only"), 0);
    EXPECT_EQ(Pixel(ix + 57, iy + 3), 0x0000CAu);
    EXPECT_EQ(GUI_DialogProgressUpdate(box_, 0, 5, nullptr), 0);
    EXPECT_EQ(Pixel(ix + 57, iy + 3), 0x0000CAu);
    // More than the maximum stays inside the bar.
    EXPECT_EQ(GUI_DialogProgressUpdate(box_, 10, 50, nullptr), 0);
    EXPECT_EQ(Pixel(ix + 115, iy + 3), 0x0000CAu);
    EXPECT_EQ(Pixel(g.bar.x + g.bar.w - 1, iy + 3), 0x000000u);
}

TEST_F(ProgressTest, ClosingGivesTheScreenBack) {
    const std::vector<Color> before = Screen();
    ASSERT_EQ(GUI_DialogProgressOpen(&box_, progtag::title, "Importing", progtag::button, "Stop",
                                     progtag::options, progopt::centre),
              0);
    GUI_DialogProgressUpdate(box_, 10, 3, "Item %ld", 3);
    EXPECT_NE(Screen(), before);
    ProgressGeometry g = Geometry();
    EXPECT_LT(g.saved.y, g.box.y) << "the saved area takes in the title band";
    GUI_DialogProgressClose(&box_);
    EXPECT_EQ(box_, nullptr);
    const std::vector<Color> after = Screen();
    ASSERT_EQ(after.size(), before.size());
    int differ = 0;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i] && differ++ < 5) ADD_FAILURE() << "pixel " << i % 800 << "," << i / 800;
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(MOD_Get<void>(GUI_ProgressModule), nullptr);
}

// At a larger display scale the title's text box (with the text's margins,
// which grow with the scale) stays inside the area the box gives back.
TEST_F(ProgressTest, ClosingGivesTheScreenBackAtEveryDisplayScale) {
    for (int16_t percent : {150, 200, 300}) {
        GUI_SetDisplayScale(percent);
        Paint();
        const std::vector<Color> before = Screen();
        ASSERT_EQ(GUI_DialogProgressOpen(&box_, progtag::title, "Importing", progtag::button, "Stop"), 0);
        GUI_DialogProgressUpdate(box_, 10, 3, "Item %ld", 3);
        if (percent == 200) Shot("progress_200");
        Surface* w = nullptr;
        ASSERT_EQ(GFX_SurfaceOfWindow(&w), 0);
        const int width = w->width;
        GFX_SurfaceDestroy(&w);
        GUI_DialogProgressClose(&box_);
        const std::vector<Color> after = Screen();
        ASSERT_EQ(after.size(), before.size());
        int differ = 0;
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i] && differ++ < 3)
                ADD_FAILURE() << percent << " %: pixel " << i % size_t(width) << "," << i / size_t(width);
        EXPECT_EQ(differ, 0) << percent << " %";
    }
    GUI_SetDisplayScale(100);
}

TEST_F(ProgressTest, BadTagsAndNullHandles) {
    EXPECT_EQ(GUI_DialogProgressOpen(&box_, 6, 1), 0xF001);
    EXPECT_EQ(box_, nullptr);
    EXPECT_EQ(MOD_Get<void>(GUI_ProgressModule), nullptr);
    EXPECT_EQ(GUI_DialogProgressUpdate(nullptr, 10, 1, nullptr), -1);
    GUI_DialogProgressClose(nullptr);
    ProgressBox* none = nullptr;
    GUI_DialogProgressClose(&none);
}

TEST_F(ProgressTest, HoldingTheButtonAbortsATapBetweenUpdatesDoesNot) {
    ASSERT_EQ(GUI_DialogProgressOpen(&box_, progtag::button, "Cancel"), 0);
    ProgressGeometry g = Geometry();
    const int bx = g.button.x + g.button.w / 2, by = g.button.y + g.button.h / 2;
    // A whole tap before the update: nothing.
    Post(HostEventKind::MouseDown, bx, by);
    Post(HostEventKind::MouseUp, bx, by);
    EXPECT_EQ(GUI_DialogProgressUpdate(box_, 10, 1, nullptr), 0);
    // Held down outside the button: nothing.
    Post(HostEventKind::MouseDown, g.box.x - 20, by);
    EXPECT_EQ(GUI_DialogProgressUpdate(box_, 10, 2, nullptr), 0);
    Post(HostEventKind::MouseUp, g.box.x - 20, by);
    // Held down inside the button during the update: abort once it is released.
    Post(HostEventKind::MouseDown, bx, by);
    EXPECT_EQ(GUI_DialogProgressUpdate(box_, 10, 3, nullptr), int32_t(TAG("ABRT")));
    // Other events stay queued for the forms.
    Post(HostEventKind::Close);
    EXPECT_EQ(GUI_DialogProgressUpdate(box_, 10, 4, nullptr), 0);
    HostEvent ev;
    ASSERT_TRUE(HOST_PollEvent(&ev));
    EXPECT_EQ(ev.kind, HostEventKind::Close);
}

TEST_F(ProgressTest, ByteProgressOpensThrottlesAndCloses) {
    const std::vector<Color> before = Screen();
    HOST_SetFakeClock(true, 0, 500000);
    EXPECT_EQ(GUI_ProgressBytes(10240, 2048, nullptr), 0);
    auto* held = MOD_Get<ProgressBox*>(GUI_ProgressModule);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(*held, nullptr);
    box_ = *held;
    ProgressGeometry g = Geometry();
    const int ix = g.bar.x + 2, iy = g.bar.y + 5;
    // 115 x 2048 / 10240 + 1 = 24.
    EXPECT_EQ(Pixel(ix + 23, iy), 0x0000CAu);
    EXPECT_EQ(Pixel(ix + 24, iy), 0xFFFFFFu);
    Shot("progress_bytes");
    // Within 200 ms nothing is drawn.
    HOST_SetFakeClock(true, 0, 500150);
    GUI_ProgressBytes(10240, 8192, nullptr);
    EXPECT_EQ(Pixel(ix + 24, iy), 0xFFFFFFu);
    HOST_SetFakeClock(true, 0, 500250);
    GUI_ProgressBytes(10240, 8192, nullptr);
    EXPECT_EQ(Pixel(ix + 24, iy), 0x0000CAu);
    // Done: the automatic box closes and the screen comes back.
    box_ = nullptr;
    GUI_ProgressBytes(10240, 10240, nullptr);
    EXPECT_EQ(MOD_Get<void>(GUI_ProgressModule), nullptr);
    EXPECT_EQ(Screen(), before);
}

TEST_F(ProgressTest, ByteProgressWritesIntoTheCallersBoxAndLeavesItsBar) {
    ASSERT_EQ(GUI_DialogProgressOpen(&box_, progtag::title, "Copying"), 0);
    ProgressGeometry g = Geometry();
    const int ix = g.bar.x + 2, iy = g.bar.y + 5;
    GUI_DialogProgressUpdate(box_, 4, 1, nullptr);  // the caller's bar: 115 / 4 + 1 = 29
    EXPECT_EQ(Pixel(ix + 28, iy), 0x0000CAu);
    EXPECT_EQ(Pixel(ix + 29, iy), 0xFFFFFFu);
    HOST_SetFakeClock(true, 0, 900000);
    GUI_ProgressBytes(1000, 900, nullptr);
    EXPECT_EQ(Pixel(ix + 29, iy), 0xFFFFFFu) << "the bar stays the caller's";
    GUI_ProgressBytes(1000, 1000, nullptr);
    EXPECT_NE(MOD_Get<void>(GUI_ProgressModule), nullptr) << "the caller's box stays open";
}

}  // namespace
