// The picker and the quantity form fit the window at 800 x 480 and 640 x 480:
// no two objects collide and every object lies inside the window.
#include "foodadd_fixture.h"
#include "host/host_display.h"
#include "vrax/forms/layout.h"

namespace {

using FoodAddForms = FoodAddTest;

TEST_F(FoodAddForms, FitTheWindowAtBothSizes) {
    const struct {
        int w, h;
    } sizes[] = {{800, 480}, {640, 480}};
    for (const auto& size : sizes) {
        HOST_DisplayResize(size.w, size.h);
        GUI_FormResizeAll();
        for (const char* tag : {"fAdd", "fQua"}) {
            Form* f = Load(tag);
            ASSERT_TRUE(f) << tag;
            EXPECT_EQ(GUI_FormCheckLayout(f, false), 0) << tag << " at " << size.w;
            EXPECT_GE(f->bounds.x, 0) << tag;
            EXPECT_LE(f->bounds.x + f->bounds.w, size.w) << tag << " at " << size.w;
            EXPECT_LE(f->bounds.y + f->bounds.h, size.h) << tag << " at " << size.w;
            for (Control* c = CTL_First(f); c; c = CTL_Next(c)) {
                if (c->flags & ctlflag::hidden) continue;   // hidden lists, popup lists
                EXPECT_LE(c->bounds.x + c->bounds.w, f->bounds.w) << tag << " " << std::string(1, char(c->tag >> 24));
                EXPECT_LE(c->bounds.y + c->bounds.h, f->bounds.h) << tag;
            }
            GUI_FormClose(&form_);
        }
    }
}

}  // namespace
