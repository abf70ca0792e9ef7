#include "host/common/window_fit.h"

#include <algorithm>

namespace host_fit {

Box Fit(const Box& client, const Borders& b, const Box& area, int minW, int minH) {
    if (area.w <= 0 || area.h <= 0) return client;
    Box r = client;
    r.w = std::max(std::min(r.w, area.w - b.left - b.right), minW);
    r.h = std::max(std::min(r.h, area.h - b.top - b.bottom), minH);
    // The frame's right and bottom edges into the area, then its left and top
    // (which win when the frame is larger than the area).
    r.x = std::min(r.x, area.x + area.w - b.right - r.w);
    r.y = std::min(r.y, area.y + area.h - b.bottom - r.h);
    r.x = std::max(r.x, area.x + b.left);
    r.y = std::max(r.y, area.y + b.top);
    return r;
}

}  // namespace host_fit
