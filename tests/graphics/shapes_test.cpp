/*
 * Draws round rectangles, ellipses and polygons at small coordinates and compares the resulting
 * pixels with exact expectations. The fixture supplies the window, which the tests expect to start
 * out white. Row takes y, then the first x and a length, and gives '#' for black and '.' for
 * white; CountBlack checks areas, and GFX_GetPixelColor is used for single points and colours. A
 * test that draws again in the same place has to clear it first, or old pixels would count.
 */
#include <vector>

#include "gfx_fixture.h"

namespace {

using ShapesTest = GfxTest;

TEST_F(ShapesTest, RadiusZeroFillIsARectangle) {
    GFX_FillRoundRect(win, nullptr, 5, 5, 10, 6, 0, 0, 0);
    EXPECT_EQ(CountBlack(win, 40, 40), 60);
    // The row starts one pixel before the shape and ends one after it, so both edges are checked:
    // black covers x = 5 to 14.
    EXPECT_EQ(Row(win, 5, 4, 12), ".##########.");
    // With option 4 even radius 0 goes through the gradient.
    GFX_FillRoundRect(win, nullptr, 20, 20, 10, 16, 0, 0, GFX_ShapeGradient);
    // A plain fill would give 0 here; the light first row proves that the gradient was used.
    EXPECT_EQ(GFX_GetPixelColor(win, 20, 20), 0xF0F0F0u);
}

TEST_F(ShapesTest, FrameRoundRectCorners) {
    GFX_FrameRoundRect(win, nullptr, 0, 0, 20, 10, 3, 0, 0);
    // The straight part of the top side is 14 pixels, the arcs take 3 at each end.
    std::string top = Row(win, 0, 0, 20);
    EXPECT_EQ(top.substr(3, 14), std::string(14, '#'));
    EXPECT_EQ(top[0], '.');
    EXPECT_EQ(top[19], '.');
    // Left side: straight rows 3..6 (4 pixels).
    std::string left;
    for (int y = 0; y < 10; ++y) left += GFX_GetPixelColor(win, 0, y) == 0 ? '#' : '.';
    EXPECT_EQ(left.substr(3, 4), "####");
    EXPECT_EQ(left[0], '.');
    EXPECT_EQ(left[9], '.');
    EXPECT_EQ(Row(win, 9, 3, 14), std::string(14, '#'));
    // Inside stays empty and the outline is symmetric.
    EXPECT_EQ(GFX_GetPixelColor(win, 10, 5), 0xFFFFFFu);
    for (int y = 0; y < 10; ++y) {
        std::string r = Row(win, y, 0, 20);
        EXPECT_EQ(r, std::string(r.rbegin(), r.rend())) << y;
    }
    // The second frame shares the box of the first, so its outline must go before the corners can
    // be checked.
    GFX_FillRect(win, nullptr, 0, 0, 40, 40, 0xFFFFFF, 0);
    GFX_FrameRoundRect(win, nullptr, 0, 0, 20, 10, 0, 0, 0);  // radius 0: a plain frame
    EXPECT_EQ(Row(win, 0, 0, 21), std::string(20, '#') + ".");
}

TEST_F(ShapesTest, GradientRows) {
    GFX_FillRoundRect(win, nullptr, 0, 0, 4, 16, 0, 0x0000FF, GFX_ShapeGradient);
    std::vector<Color> rows;
    for (int y = 0; y < 16; ++y) rows.push_back(GFX_GetPixelColor(win, 1, y));
    EXPECT_EQ(rows[0], 0xF0F0F0u);
    EXPECT_EQ(rows[5], rows[6]);
    // Rows 7 to 13 form a flat band of one colour between the two changing parts.
    for (int y = 7; y <= 13; ++y) EXPECT_EQ(rows[y], rows[7]) << y;
    EXPECT_NE(rows[4], rows[5]);
    // k = 7: a = 0, weight 2: blue 0xF0 * 14 / 16 = 0xD2.
    EXPECT_EQ(rows[7], 0x0000D2u);
    // Blue is 0xF0 * (16 - 4) / 16 = 180 = 0xB4.
    EXPECT_EQ(rows[15], 0x0000B4u);  // weight 4
}

TEST_F(ShapesTest, EllipseIsSymmetricAndFillsItsBox) {
    GFX_FillEllipse(win, nullptr, 0, 0, 11, 7, 0, 0);
    EXPECT_EQ(Row(win, 3, 0, 12), "###########.");
    for (int y = 0; y < 7; ++y) {
        std::string r = Row(win, y, 0, 11);
        EXPECT_EQ(r, std::string(r.rbegin(), r.rend())) << y;
        // With 7 rows, row y mirrors row 6 - y and row 3 is its own mirror.
        EXPECT_EQ(r, Row(win, 6 - y, 0, 11)) << y;
    }
    EXPECT_EQ(GFX_GetPixelColor(win, 0, 0), 0xFFFFFFu);
    GFX_EraseEllipse(win, nullptr, 0, 0, 11, 7, -1, 0);
    EXPECT_EQ(CountBlack(win, 20, 20), 0);
}

TEST_F(ShapesTest, PolygonFill) {
    const GfxPoint square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // Two points enclose no area: the call succeeds and draws nothing.
    EXPECT_EQ(GFX_FillPolygon(win, nullptr, square, 2, 0, 0, 0, 0), 0);
    EXPECT_EQ(CountBlack(win, 10, 10), 0);
    EXPECT_EQ(GFX_FillPolygon(win, nullptr, square, 4, 0, 0, 0, 0), 0);
    // The right and bottom edges are not filled, so corners at 0 and 4 give 4 x 4 pixels, not 5 x
    // 5.
    EXPECT_EQ(CountBlack(win, 10, 10), 16);
    EXPECT_EQ(Row(win, 3, 0, 5), "####.");
    EXPECT_EQ(Row(win, 4, 0, 5), ".....");
    // Offsets and the draw window.
    Rect r{20, 20, 100, 100};
    GFX_SetDrawWindow(win, &r);
    GFX_FillPolygon(win, nullptr, square, 4, 5, 5, 0, 0);
    GFX_SetDrawWindow(win, nullptr);
    // Offsets count from the draw window's corner: 20 + 5 = 25 is the first black column.
    EXPECT_EQ(Row(win, 25, 24, 6), ".####.");
}

TEST_F(ShapesTest, SelfCrossingPolygonsFillEvenOdd) {
    // A bow tie: the left and right wedges are inside, top and bottom outside.
    const GfxPoint bow[] = {{0, 0}, {8, 8}, {8, 0}, {0, 8}};
    // At y = 1 the edges cross at x = 0, 1, 7 and 8. The fill runs between the first two and the
    // last two, which leaves x = 4 white.
    GFX_FillPolygon(win, nullptr, bow, 4, 0, 0, 0, 0);
    EXPECT_EQ(GFX_GetPixelColor(win, 1, 4), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 7, 4), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 4, 1), 0xFFFFFFu);
    EXPECT_EQ(GFX_GetPixelColor(win, 4, 7), 0xFFFFFFu);
    // A five-pointed star drawn in one stroke: its centre is crossed twice, so empty.
    const GfxPoint star[] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
    GFX_FillPolygon(win, nullptr, star, 5, 50, 0, 0, 0);
    EXPECT_EQ(GFX_GetPixelColor(win, 70, 20), 0xFFFFFFu);
    EXPECT_EQ(GFX_GetPixelColor(win, 70, 5), 0u);   // top point
    EXPECT_EQ(GFX_GetPixelColor(win, 53, 15), 0u);  // left point
}

TEST_F(ShapesTest, TooManyPointsOnMemory) {
    Surface* s = nullptr;
    ASSERT_EQ(GFX_SurfaceCreate(&s, 16, 16, 2, 256, false, 0), 0);
    // 500 points are the most this off-screen surface accepts. The refused call comes first, so
    // the second also shows that the surface still works after it.
    std::vector<GfxPoint> pts(501);
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = {int16_t(i % 16), int16_t(i % 7)};
    EXPECT_EQ(GFX_FillPolygon(s, nullptr, pts.data(), 501, 0, 0, 0, 0), gfxerr::failed);
    EXPECT_EQ(GFX_FillPolygon(s, nullptr, pts.data(), 500, 0, 0, 0, 0), 0);
    GFX_SurfaceDestroy(&s);
}

TEST_F(ShapesTest, FramePolygonClosesTheOutline) {
    const GfxPoint tri[] = {{0, 0}, {6, 0}, {0, 6}};
    GFX_FramePolygon(win, nullptr, tri, 3, 1, 1, 0, 0, 0);
    // Unlike a fill, the outline includes its end point: x = 1 to 7 is seven pixels.
    EXPECT_EQ(Row(win, 1, 0, 9), ".#######.");
    // Only the side from the last point back to the first passes here, as the slanted side is at x
    // = 2 in this row.
    EXPECT_EQ(GFX_GetPixelColor(win, 1, 6), 0u);
}

}  // namespace
