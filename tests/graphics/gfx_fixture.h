// Common set-up for the drawing tests: memory manager and window module on the
// headless host.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "vrax/graphics/graphics.h"
#include "vrax/support/memory.h"

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(GFX_WindowStart(), 0);
        ASSERT_EQ(GFX_SurfaceOfWindow(&win), 0);
        GFX_FillRect(win, nullptr, 0, 0, win->width, win->height, 0xFFFFFF, 0);
    }
    void TearDown() override {
        GFX_SurfaceDestroy(&win);
        GFX_WindowStop();
        MEM_Stop();
    }
    // Pixels of a row of the surface as a string: '#' for black, '.' for
    // white, '?' for anything else.
    static std::string Row(Surface* s, int y, int x0, int n) {
        std::string r;
        for (int x = x0; x < x0 + n; ++x) {
            Color c = GFX_GetPixelColor(s, x, y);
            r += c == 0 ? '#' : c == 0xFFFFFF ? '.' : '?';
        }
        return r;
    }
    static int CountBlack(Surface* s, int w, int h) {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += GFX_GetPixelColor(s, x, y) == 0;
        return n;
    }
    Surface* win = nullptr;
};
