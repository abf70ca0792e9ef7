// Common set-up of the chart tests: memory, tick (debug output), the window
// and text modules on the headless host, and an off-screen 32-bit surface.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrax/chart/chart.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/memory.h"
#include "vrax/support/tick.h"
#include "vrax/text/text.h"

// One callback event as the engine reported it.
struct SeenEvent {
    int16_t event, series, point;
    Rect plot;
    intptr_t v[8];
    std::string text;  // events 60 and 61
};

struct EventLog {
    std::vector<SeenEvent> seen;
    std::vector<int16_t> handled;  // events the callback claims to have drawn
    int Count(int16_t event) const {
        int n = 0;
        for (const SeenEvent& e : seen) n += e.event == event;
        return n;
    }
    std::vector<SeenEvent> Of(int16_t event) const {
        std::vector<SeenEvent> r;
        for (const SeenEvent& e : seen)
            if (e.event == event) r.push_back(e);
        return r;
    }
};

inline int32_t RecordEvent(Surface* surface, const Rect* chart, void* context, const Rect* plot, int16_t event,
                           int16_t series, int16_t point, Surface* target, intptr_t reserved, const intptr_t* values) {
    auto* log = static_cast<EventLog*>(context);
    EXPECT_EQ(surface, target);
    EXPECT_EQ(reserved, 0);
    EXPECT_NE(chart, nullptr);
    SeenEvent e{event, series, point, *plot, {}, {}};
    for (int i = 0; i < 8; ++i) e.v[i] = values[i];
    if (event == 60 || event == 61) e.text = reinterpret_cast<const char*>(values[0]);
    log->seen.push_back(e);
    for (int16_t h : log->handled)
        if (h == event) return 1;
    return 0;
}

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(TICK_Start(), 0);
        ASSERT_EQ(GFX_WindowStart(), 0);
        ASSERT_EQ(GFX_GraphicsStart(), 0);
        ASSERT_EQ(GFX_SurfaceCreate(&surf, kW, kH, 32, 256, false, 0), 0);
        Clear();
    }
    void TearDown() override {
        GFX_SurfaceDestroy(&surf);
        GFX_GraphicsStop();
        GFX_WindowStop();
        TICK_Stop();
        MEM_Stop();
    }
    void Clear(Color c = 0xFFFFFF) { GFX_FillRect(surf, nullptr, 0, 0, kW, kH, int32_t(c), 0); }
    Color At(int x, int y) { return GFX_GetPixelColor(surf, x, y) & 0xFFFFFF; }
    // True when every pixel of the surface is still c.
    bool Untouched(Color c = 0xFFFFFF) {
        for (int y = 0; y < kH; y += 3)
            for (int x = 0; x < kW; x += 3)
                if (At(x, y) != c) return false;
        return true;
    }
    static constexpr int16_t kW = 400, kH = 300;
    Surface* surf = nullptr;
};
