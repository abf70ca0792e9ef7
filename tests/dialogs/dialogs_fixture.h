// Dialog tests on the headless host: forms built by hand stand in for the
// framework's form resources, and scripted pen and key input drives them.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "host/host.h"
#include "tests/shared/hand_forms.h"
#include "tests/shared/scripted_input.h"
#include "tests/shared/temp_folders.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/input/input.h"
#include "vrax/support/memory.h"
#include "vrax/text/text.h"

// Builders of the stand-in forms, by (type, id or tag).
inline std::map<std::pair<Tag, uint32_t>, std::function<void(Form*)>> g_forms;
inline int g_nextId = 0;

inline Control* AddControl(Form* f, Tag kind, Tag tag, Rect b, std::initializer_list<const char*> texts = {},
                           uint32_t flags = 0) {
    return testforms::NewControl(f, kind, tag, b, texts, flags, uint16_t(9000 + g_nextId++));
}

inline Err StandInLoader(Form** out, uint32_t v, Tag type) {
    auto it = g_forms.find({type, v});
    if (it == g_forms.end()) return 0xFFFF;
    Form* f = nullptr;
    if (Err e = GUI_FormNew(&f)) return e;
    f->resType = type;
    f->id = uint16_t(v < 0x10000 ? v : 0);
    f->tag = v < 0x10000 ? 0 : v;
    f->bounds = {200, 100, 400, 240};
    f->flags = formflag::modal | formflag::titled;
    f->titleHeight = 24;
    f->screenDepth = 32;
    it->second(f);
    GUI_FormPush(f);
    GUI_FormInitObjects(f);
    *out = f;
    return 0;
}

class DialogTest : public ::testing::Test, public testinput::ScriptedInput {
protected:
    void SetUp() override {
        // Volumes on a fresh folder (the file layer also opens the archive).
        ASSERT_TRUE(folders_.Create("dialogs"));
        HOST_SetFakeClock(true, 0, 100000);
        g_forms.clear();
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        ASSERT_EQ(GFX_WindowStart(), 0);
        ASSERT_EQ(INP_Start(), 0);
        ASSERT_EQ(GUI_FormStart(), 0);
        textStarted_ = GFX_GraphicsStart() == 0;
        GUI_DialogSetLoader(StandInLoader);
        Drain();
    }
    void TearDown() override {
        GUI_DialogSetLoader(nullptr);
        GUI_FormStop();
        if (textStarted_) GFX_GraphicsStop();
        INP_Stop();
        GFX_WindowStop();
        FIO_Stop();
        MEM_Stop();
        HOST_SetFakeClock(false, 0, 0);
        folders_.Remove();
        g_forms.clear();
    }

    // A tap in the middle of a control of the form that will be loaded at
    // (200, 100).
    static void TapAt(Rect b) { Tap(200 + b.x + b.w / 2, 100 + b.y + b.h / 2); }
    static Color Pixel(int x, int y) {
        Surface* w = nullptr;
        if (GFX_SurfaceOfWindow(&w) != 0) return 0xDEAD;
        Color c = GFX_GetPixelColor(w, x, y);
        GFX_SurfaceDestroy(&w);
        return c;
    }
    static void Shot(const char* name) { EXPECT_EQ(GFX_SurfaceWritePng(nullptr, ShotPath(name).c_str()), 0); }
    // Where the test run keeps its screenshots.
    static std::string ShotPath(const char* name) {
        return std::string(BRISQUEL_BINARY_DIR) + "/dialog_" + name + ".png";
    }

private:
    bool textStarted_ = false;
    testfs::TempUserFolders folders_;
};
