// Scenario actions about the window as a whole: whether what it shows is what
// a fresh drawing of the form stack shows (no pieces of closed dialogs, no
// stale text left behind).
#include <cstdio>
#include <string>
#include <vector>

#include "host/host_display.h"
#include "tools/scenario/verbs.h"
#include "vrax/forms/runtime.h"

namespace {

// whole: the window shows exactly what drawing every form again shows. The
// back buffer is first filled with a colour no form uses, so that a part the
// fresh drawing leaves out counts as a difference too.
std::string Whole(const ScriptLine&, bool*) {
    int w = 0, h = 0, stride = 0;
    uint32_t* px = HOST_DisplayPixels(&w, &h, &stride);
    if (!px) return "no window";
    std::vector<uint32_t> shown(size_t(stride) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) shown[size_t(y) * stride + x] = px[size_t(y) * stride + x] & 0xFFFFFF;
    constexpr uint32_t kMarker = 0xFE01FE;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * stride + x] = kMarker;
    GUI_FormRedrawAll();
    px = HOST_DisplayPixels(&w, &h, &stride);
    int differ = 0, firstX = -1, firstY = -1, minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t fresh = px[size_t(y) * stride + x] & 0xFFFFFF;
            if (fresh == shown[size_t(y) * stride + x]) continue;
            if (differ++ == 0) firstX = x, firstY = y;
            minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        }
    HOST_DisplayInvalidate();
    if (!differ) return "";
    char text[160];
    std::snprintf(text, sizeof text, "%d pixels differ from a fresh drawing, first at %d,%d, within %d,%d-%d,%d", differ,
                  firstX, firstY, minX, minY, maxX, maxY);
    return text;
}

const ScenarioVerbs kVerbs{
    {"whole", false, Whole},
};

}  // namespace
