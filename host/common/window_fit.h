// Where a window goes when its size changes under it (a new display scale):
// whole on the usable part of its display when it can be, else its top-left
// corner at the area's, so that its title and menus stay within reach.
#pragma once

namespace host_fit {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The frame's borders around the client area (the title bar is the top one).
struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// The client area's new place and size: the size is cut to what the area
// holds inside the borders (not below minW x minH), then the frame is moved
// no further than needed to lie within the area, its top and left first. An
// empty area leaves the client as it is.
Box Fit(const Box& client, const Borders& borders, const Box& area, int minW, int minH);

}  // namespace host_fit
