// Tab through every form of the program's resources that has a text field, at
// 800 x 480 and 640 x 480: starting from the first field, each Tab lands on a
// control that shows, inside the form, and shows that it has the focus; a
// field that is reached takes the typing; the walk goes in reading order (left
// to right along a row, rows from the top, one wrap from the end to the
// start) and reaches every field.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/core/start.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "tests/shared/resource_forms.h"
#include "tests/shared/temp_folders.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"

namespace {

// The forms named in the resource sources.
std::vector<std::string> ResourceForms() {
    std::vector<std::string> out;
    for (const testforms::ResourceSource& s : testforms::ResourceForms())
        if (s.type == TAG("FORM")) out.push_back(s.tag);
    return out;
}

std::string Name(Tag t) {
    std::string s;
    for (int i = 3; i >= 0; --i) s += char((t >> (8 * i)) & 0xFF);
    return s;
}

bool Shows(const Control* c) { return c && CTL_IsVisible(c) && !(c->flags & ctlflag::layoutHidden); }

// The window's pixels around a control (its focus ring lies just outside).
std::vector<uint32_t> Around(const Form* f, const Control* c) {
    Surface* win = nullptr;
    std::vector<uint32_t> px;
    if (GFX_SurfaceOfWindow(&win) != 0) return px;
    const Rect& b = c->bounds;
    for (int y = f->bounds.y + b.y - 3; y < f->bounds.y + b.y + b.h + 3; ++y)
        for (int x = f->bounds.x + b.x - 3; x < f->bounds.x + b.x + b.w + 3; ++x)
            px.push_back(GFX_GetPixelColor(win, x, y));
    GFX_SurfaceDestroy(&win);
    return px;
}

// Whether b comes after a in reading order: on the same line (at one y, or
// overlapping by half the taller one's height) further right, or lower down.
bool ReadsAfter(const Rect& a, const Rect& b) {
    const int overlap = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    if (a.y == b.y || (overlap > 0 && 2 * overlap >= std::max(a.h, b.h))) return b.x > a.x;
    return b.y > a.y;
}

class TabOrder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("taborder"));
        setenv("TZ", "UTC", 1);
        tzset();
        HOST_SetFakeClock(true, 0, 0);
        ASSERT_EQ(AppStart(), 0);
    }
    void TearDown() override {
        AppStop();
        HOST_SetFakeClock(false, 0, 0);
        folders_.Remove();
    }
    testfs::TempUserFolders folders_;
};

TEST_F(TabOrder, EveryFormTabsThroughItsFieldsInReadingOrder) {
    const std::vector<std::string> forms = ResourceForms();
    ASSERT_GT(forms.size(), 30u);  // the sources were found
    const struct {
        int w, h;
    } sizes[] = {{800, 480}, {640, 480}};
    int walked = 0;
    for (const auto& size : sizes) {
        HOST_DisplayResize(size.w, size.h);
        GUI_FormResizeAll();
        for (const std::string& tagText : forms) {
            Form* f = nullptr;
            const Tag tag = MakeTag(tagText[0], tagText[1], tagText[2], tagText[3]);
            ASSERT_EQ(GUI_DialogLoad(&f, tag, TAG("FORM")), 0) << tagText;
            if (GUI_FormGetForm(0) != f) GUI_FormPush(f);  // the loader may have pushed it
            std::vector<Control*> fields;
            for (Control* c = CTL_First(f); c; c = CTL_Next(c))
                if (Shows(c) && FLD_IsEditable(c) && c->tag) fields.push_back(c);
            if (fields.empty()) {
                GUI_FormClose(&f);
                continue;
            }
            ++walked;
            const std::string form = tagText + " at " + std::to_string(size.w) + " x " + std::to_string(size.h);
            CTL_SetFocus(f, 0, fields[0]->tag);
            CTL_SetFocus(f, 1, fields[0]->tag);
            std::vector<Control*> path{fields[0]};
            int wraps = 0;
            for (int step = 0; step < 200; ++step) {
                uint32_t result = 0;
                Control* from = path.back();
                GUI_FormHandleEvent(f, &result, 9, true, false);
                Control* to = CTL_Find(f, f->focus);
                const std::string what = form + ": Tab from " + Name(from->tag);
                ASSERT_NE(to, nullptr) << what << " leaves the focus on nothing";
                if (to == from) break;  // the only stop
                EXPECT_TRUE(Shows(to)) << what << " lands on " << Name(to->tag) << ", which does not show";
                EXPECT_TRUE(to->bounds.x >= -1 && to->bounds.y >= -1 && to->bounds.x + to->bounds.w <= f->bounds.w &&
                            to->bounds.y + to->bounds.h <= f->bounds.h)
                    << what << " lands on " << Name(to->tag) << ", outside the form";
                if (FLD_IsEditable(to)) {
                    EXPECT_EQ(f->focusField, to->tag) << what << ": " << Name(to->tag) << " does not take the typing";
                }
                // The focus shows: the control looks different without it.
                GUI_FormDraw(f, true);
                const std::vector<uint32_t> focused = Around(f, to);
                const uint32_t focus = f->focus, typing = f->focusField;
                f->focus = FORM_None;
                f->focusField = 0;
                GUI_FormDraw(f, true);
                EXPECT_NE(focused, Around(f, to)) << what << " lands on " << Name(to->tag) << ", which shows no focus";
                f->focus = focus;
                f->focusField = typing;
                if (!ReadsAfter(from->bounds, to->bounds)) ++wraps;
                if (to == path.front()) break;
                path.push_back(to);
            }
            std::string walk;
            for (const Control* c : path) walk += " " + Name(c->tag);
            Control* last = CTL_Find(f, f->focus);
            walk += " -> " + (last ? Name(last->tag) : std::string("nothing"));
            EXPECT_EQ(last, path.front()) << form << ": Tab does not come round again:" << walk;
            EXPECT_LE(wraps, 1) << form << ": Tab goes against the reading order:" << walk;
            for (Control* field : fields)
                EXPECT_NE(std::find(path.begin(), path.end(), field), path.end())
                    << form << ": Tab never reaches " << Name(field->tag);
            GUI_FormClose(&f);
        }
    }
    EXPECT_GT(walked, 10);
}

}  // namespace
