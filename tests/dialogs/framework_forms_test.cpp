// The framework's dialog forms from the archive: each fits the window, keeps
// its controls inside itself, and is photographed for review.
#include <string>
#include <vector>

#include "steps.h"

namespace {

// Visible controls that stick out of the form or overlap the title.
std::vector<std::string> Outside(const Form* f) {
    std::vector<std::string> out;
    for (Control* c = CTL_First(f); c; c = CTL_Next(c)) {
        // Hidden controls are skipped, so one that is shown only later is not measured here.
        if (!CTL_IsVisible(c) || c->kind == ctlkind::fstr) continue;
        const Rect& b = c->bounds;
        // Control bounds are relative to the form, so they are compared with its width and height,
        // not with its place in the window. Touching an edge is allowed: in a form 400 wide, x 300
        // with width 100 passes and width 101 is reported.
        if (b.x < 0 || b.y < f->titleHeight || b.x + b.w > f->bounds.w || b.y + b.h > f->bounds.h) {
            // The tag holds four characters, the first in the highest byte; the closing 0 makes
            // them a C string for the message.
            char name[5] = {char(c->tag >> 24), char(c->tag >> 16), char(c->tag >> 8), char(c->tag), 0};
            out.push_back(std::string(name) + " " + std::to_string(b.x) + "," + std::to_string(b.y) + " " +
                          std::to_string(b.w) + "x" + std::to_string(b.h));
        }
    }
    return out;
}

struct Look {
    std::string title;
    std::vector<std::string> outside;
    bool fitsWindow = false;
};

// One step: look at the dialog on top, photograph it and close it.
std::function<void()> LookAndClose(Look* look, const char* shot, std::function<void(Form*)> close) {
    // The step copies its captures, so the shot name and the close action outlive this call. The
    // Look is reached through a pointer and must live until the dialog has ended.
    return [=] {
        Form* f = TopForm();
        // The assertion leaves this step only; the Look then keeps its empty title, and the title
        // check in the test fails too.
        ASSERT_NE(f, nullptr);
        look->title = f->title ? f->title : "";
        look->outside = Outside(f);
        look->fitsWindow = f->bounds.x >= 0 && f->bounds.y >= 0 && f->bounds.x + f->bounds.w <= 800 &&
                           f->bounds.y + f->bounds.h <= 480;
        // The picture has to be taken before the form is closed.
        GFX_SurfaceWritePng(nullptr, (std::string(BRISQUEL_BINARY_DIR) + "/dialog_" + shot + ".png").c_str());
        close(f);
    };
}

TEST_F(ResourceDialogTest, FrameworkDialogFormsFitAndKeepTheirControlsInside) {
    struct Case {
        const char* shot;
        const char* title;
        std::function<void()> run;
        std::function<void(Form*)> close;
    } cases[] = {
        {"form_date", "Pick Date",
         [] {
             int16_t m = 3, d = 14, y = 2009;
             GUI_PickDate(&m, &d, &y, nullptr);
         },
         [](Form* f) { TapControl(f, TAG("CANC")); }},
        {"form_time12", "Select Time",
         [] {
             int16_t h = 21, n = 5;
             GUI_PickTimeClock(&h, &n, nullptr, 12);
         },
         [](Form* f) { TapControl(f, TAG("CANC")); }},
        {"form_time24", "Select Time",
         [] {
             int16_t h = 21, n = 5;
             GUI_PickTimeClock(&h, &n, nullptr, 24);
         },
         [](Form* f) { TapControl(f, TAG("CANC")); }},
        {"form_text_viewer", "About", [] { GUI_ShowText(10002, "About"); },
         [](Form* f) { TapControl(f, TAG("OKAY")); }},
        {"form_color_picker", "System/Web Colors",
         [] {
             Color c = 0x336699;
             GUI_PickColor(nullptr, &c, 24, nullptr);
         },
         [](Form* f) { TapControl(f, TAG("CANC")); }},
    };
    for (const Case& c : cases) {
        // A fresh Look starts with fitsWindow false, so a step that did not run cannot pass on the
        // previous case's result.
        Look look;
        // The steps must be in place before the dialog call, which returns only when the dialog
        // has ended.
        Steps steps({LookAndClose(&look, c.shot, c.close)});
        c.run();
        EXPECT_TRUE(steps.done()) << c.shot;
        EXPECT_FALSE(steps.ranOut()) << c.shot << ": the close step did not end the dialog";
        EXPECT_EQ(look.title, c.title) << c.shot;
        EXPECT_TRUE(look.fitsWindow) << c.shot;
        EXPECT_EQ(look.outside, std::vector<std::string>{}) << c.shot;
    }
}

}  // namespace
