// Every form and alert of the program's resources lays out without a
// collision at 800 x 480, 640 x 480 and the smallest window, 640 x 440 (and at
// those sizes times 150 % and 200 % at those display scales): the fitting reports none, and the
// collision test of the result finds none. Every pop-up list of every form
// opens visibly inside the window at both sizes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/core/start.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "vrax/controls/controls.h"
#include "vrax/controls/ctl_internal.h"
#include "tests/shared/display_pixels.h"
#include "tests/shared/resource_forms.h"
#include "tests/shared/temp_folders.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/form_module.h"
#include "vrax/forms/layout.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"

namespace {

using testforms::ResourceForms;
using Source = testforms::ResourceSource;
using testscreen::Pixel;

// Filled by the debug hook, which captures nothing and so needs a global to write to.
std::vector<std::string> g_reports;

class EveryForm : public ::testing::Test {
protected:
    // The folders, time zone and fake clock are in place before AppStart, so the program starts
    // with them. The hook follows the start, so only reports from the tests themselves are
    // collected.
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("layout"));
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the TZ value just set.
        tzset();
        HOST_SetFakeClock(true, 0, 0);
        ASSERT_EQ(AppStart(), 0);
        g_reports.clear();
        GUI_FormsGlobals()->debugHook = [](Tag channel, const char* text) {
            if (channel == TAG("REPO") && std::string(text).find("collision") != std::string::npos)
                g_reports.push_back(text);
        };
    }
    void TearDown() override {
        GUI_FormsGlobals()->debugHook = nullptr;
        AppStop();
        HOST_SetFakeClock(false, 0, 0);
        folders_.Remove();
    }
    testfs::TempUserFolders folders_;
};

// Every form and alert at 800 x 480, 640 x 480 and the window's minimum size,
// 640 x 440, times the display scale.
void LayOutEveryForm(int16_t percent) {
    const std::vector<Source> forms = ResourceForms();
    ASSERT_GT(forms.size(), 50u);  // the sources were found
    GUI_SetDisplayScale(percent);
    ASSERT_EQ(GFX_DisplayScale(), percent);
    ASSERT_EQ(GUI_FormRunGlobals()->scale, 512 * percent / 100);
    const struct {
        int w, h;
    } sizes[] = {{800 * percent / 100, 480 * percent / 100},
                 {640 * percent / 100, 480 * percent / 100},
                 {640 * percent / 100, 440 * percent / 100}};
    for (const auto& size : sizes) {
        HOST_DisplayResize(size.w, size.h);
        GUI_FormResizeAll();
        int w = 0, h = 0;
        ASSERT_TRUE(HOST_DisplayGetSize(&w, &h));
        ASSERT_EQ(w, size.w);
        ASSERT_EQ(h, size.h);
        for (const Source& s : forms) {
            const std::string what = s.tag + " (" + s.file + ") at " + std::to_string(size.w) + " x " +
                                     std::to_string(size.h) + " (" + std::to_string(percent) + " %)";
            g_reports.clear();
            Form* f = nullptr;
            const Tag tag = MakeTag(s.tag[0], s.tag[1], s.tag[2], s.tag[3]);
            ASSERT_EQ(GUI_DialogLoad(&f, tag, s.type), 0) << what;
            ASSERT_NE(f, nullptr) << what;
            EXPECT_EQ(GUI_FormCheckLayout(f, false), 0) << what;
            for (const std::string& line : g_reports) ADD_FAILURE() << what << ": " << line;
            EXPECT_LE(f->bounds.x + f->bounds.w, size.w) << what;
            EXPECT_LE(f->bounds.y + f->bounds.h, size.h) << what;
            GUI_FormClose(&f);
        }
    }
}

TEST_F(EveryForm, LaysOutWithoutCollisionAtBothWindowSizes) { LayOutEveryForm(100); }

TEST_F(EveryForm, LaysOutWithoutCollisionAt150And200Percent) {
    for (int16_t percent : {150, 200}) {
        LayOutEveryForm(percent);
        if (HasFatalFailure()) return;
    }
}

// What the idle hook saw of the open pop-up list.
struct PopupSeen {
    Control* list = nullptr;
    // Set by the first look, so that later idle calls cannot overwrite what was seen.
    bool looked = false;
    Rect bounds{};
    int16_t selectedRow = -1, rows = 0;
    bool inside = false, selectedOrange = false, upArrow = false, downArrow = false, frameRed = false;
};
// Shared by the test and the idle hook: the test names the list before opening it, and the hook
// fills in the rest while the list is open.
PopupSeen g_seen;

// Any pixel of the frame colour (not the white of a row) in the arrow column
// of a row: its scroll arrow.
bool ArrowIn(const Rect& b, int16_t lh, int16_t row) {
    // The arrow column is a square of one line height at the right end of the row. With a line
    // height of 12, row 2 covers y from b.y + 24 to b.y + 35.
    for (int y = b.y + row * lh; y < b.y + (row + 1) * lh; ++y)
        for (int x = b.x + b.w - lh; x < b.x + b.w; ++x)
            if (Pixel(x, y) != 0xFFFFFF) return true;
    return false;
}

// Runs while the pop-up list waits for input: looks at the window, then
// closes the list with Escape.
void LookAtPopup(uint32_t) {
    if (!g_seen.looked && g_seen.list) {
        Control* c = g_seen.list;
        int w = 0, h = 0, stride = 0;
        HOST_DisplayPixels(&w, &h, &stride);
        const Rect b = c->bounds;  // window coordinates while open
        const int16_t lh = LST_LineHeight(c);
        g_seen.looked = true;
        g_seen.bounds = b;
        g_seen.rows = LST_Rows(c);
        g_seen.inside = b.x >= 1 && b.y >= 1 && b.x + b.w + 1 <= w && b.y + b.h + 1 <= h && b.h >= lh;
        g_seen.selectedRow = int16_t(c->value - int32_t(c->word));
        // Inside the chosen row, clear of any line a line weight wide.
        const int in = GFX_LineWeight();
        g_seen.selectedOrange = Pixel(b.x + in, b.y + g_seen.selectedRow * lh + in) == 0xFF9C00;
        g_seen.frameRed = Pixel(b.x - 1, b.y + b.h / 2) == 0xFF0000;
        g_seen.upArrow = c->word > 0 && ArrowIn(b, lh, 0);
        g_seen.downArrow = int32_t(c->word) + g_seen.rows < c->textCount && ArrowIn(b, lh, int16_t(g_seen.rows - 1));
    }
    HostEvent key;
    key.kind = HostEventKind::KeyDown;
    key.key = 0x1B;
    HOST_PostEvent(key);
    key.kind = HostEventKind::KeyUp;
    HOST_PostEvent(key);
}

// Opens every pop-up list of every form at 800 x 480 and 640 x 480 times the
// display scale.
void OpenEveryPopup(int16_t percent) {
    const std::vector<Source> forms = ResourceForms();
    GUI_SetDisplayScale(percent);
    const struct {
        int w, h;
    } sizes[] = {{800 * percent / 100, 480 * percent / 100}, {640 * percent / 100, 480 * percent / 100}};
    int opened = 0;
    HOST_HeadlessSetIdleHook(LookAtPopup);
    for (const auto& size : sizes) {
        HOST_DisplayResize(size.w, size.h);
        GUI_FormResizeAll();
        HostEvent ev;
        while (HOST_PollEvent(&ev)) {  // the resize is done; its events are not needed
        }
        for (const Source& s : forms) {
            if (s.type != TAG("FORM")) continue;
            Form* f = nullptr;
            const Tag tag = MakeTag(s.tag[0], s.tag[1], s.tag[2], s.tag[3]);
            ASSERT_EQ(GUI_DialogLoad(&f, tag, s.type), 0) << s.tag;
            GUI_FormDraw(f, true);
            for (Control* t = CTL_First(f); t; t = CTL_Next(t)) {
                if (t->kind == ctlkind::ptrg) {
                    EXPECT_EQ(t->action, TAG("Lstg")) << s.tag << ": a pop-up trigger opens its list";
                }
                if (t->action != TAG("Lstg")) continue;
                Control* list = CTL_Find(f, t->actionParam);
                const std::string what = s.tag + ":" + std::string(1, char(t->tag >> 24)) +
                                         char(t->tag >> 16) + char(t->tag >> 8) + char(t->tag) + " at " +
                                         std::to_string(size.w) + " x " + std::to_string(size.h) + " (" +
                                         std::to_string(percent) + " %)";
                ASSERT_NE(list, nullptr) << what << ": the trigger names no list of its form";
                // Lists filled at run time get many items here; the last is
                // chosen, so that it must be scrolled into view.
                if (CTL_GetCount(list) == 0)
                    for (int i = 0; i < 40; ++i) CTL_SetText(list, int16_t(i), ("Item " + std::to_string(i)).c_str());
                list->value = int16_t(CTL_GetCount(list) - 1);
                list->word = 0;
                g_seen = PopupSeen{};
                g_seen.list = list;
                EXPECT_EQ(CTL_Command(list, ctlcmd::popup), -1) << what << ": Escape cancels";
                ASSERT_TRUE(g_seen.looked) << what;
                ++opened;
                EXPECT_TRUE(g_seen.inside) << what << ": list at " << g_seen.bounds.x << "," << g_seen.bounds.y << " "
                                           << g_seen.bounds.w << "x" << g_seen.bounds.h;
                EXPECT_TRUE(g_seen.selectedOrange) << what << ": the chosen row is drawn";
                EXPECT_TRUE(g_seen.frameRed) << what << ": the frame is drawn";
                if (CTL_GetCount(list) > g_seen.rows) {
                    EXPECT_TRUE(g_seen.upArrow) << what << ": the up arrow shows the items above";
                }
                EXPECT_FALSE(g_seen.list->flags & ctlflag::popped) << what;
            }
            GUI_FormClose(&f);
        }
    }
    HOST_HeadlessSetIdleHook(nullptr);
    EXPECT_GE(opened, 2 * 15) << "the pop-up triggers of the sources were found";
}

TEST_F(EveryForm, EveryPopupListOpensInsideTheWindow) { OpenEveryPopup(100); }

TEST_F(EveryForm, EveryPopupListOpensInsideTheWindowAt150And200Percent) {
    for (int16_t percent : {150, 200}) {
        OpenEveryPopup(percent);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
