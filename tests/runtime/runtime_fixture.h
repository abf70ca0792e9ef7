// Forms built by hand on the headless host, scripted pen and key input, and a
// recording event handler.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <initializer_list>
#include <vector>

#include "host/headless/headless.h"
#include "host/host.h"
#include "tests/shared/hand_forms.h"
#include "tests/shared/scripted_input.h"
#include "tests/shared/temp_folders.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/input/input.h"
#include "vrax/text/text.h"
#include "vrax/support/memory.h"

struct Seen {
    int16_t event;
    intptr_t a[6];
};

// The recording handler's log and an optional reaction (its return value).
inline std::vector<Seen> g_seen;
inline std::function<int16_t(Form*, uint32_t*, int16_t, EventArgs)> g_react;

inline int16_t RecordingHandler(Tag, Form* f, intptr_t, uint32_t* result, int16_t event, EventArgs a) {
    g_seen.push_back(Seen{event, {a[0], a[1], a[2], a[3], a[4], a[5]}});
    return g_react ? g_react(f, result, event, a) : 0;
}

class RuntimeTest : public ::testing::Test, public testinput::ScriptedInput {
protected:
    void SetUp() override {
        // The file layer (which opens the resource archive) on a temporary
        // Documents folder.
        ASSERT_TRUE(folders_.Create("runtime"));
        base_ = folders_.Base();
        HOST_SetFakeClock(true, 0, 100000);
        g_seen.clear();
        g_react = nullptr;
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        ASSERT_EQ(GFX_WindowStart(), 0);
        ASSERT_EQ(GFX_GraphicsStart(), 0);
        ASSERT_EQ(INP_Start(), 0);
        ASSERT_EQ(GUI_FormStart(), 0);
        Drain();
    }
    void TearDown() override {
        g_react = nullptr;
        GUI_FormStop();
        INP_Stop();
        GFX_GraphicsStop();
        GFX_WindowStop();
        FIO_Stop();
        MEM_Stop();
        HOST_SetFakeClock(false, 0, 0);
        folders_.Remove();
    }

protected:
    // A form on the form stack; bounds in window coordinates.
    Form* NewForm(Tag tag, Rect bounds, uint32_t flags = 0) {
        Form* f = nullptr;
        EXPECT_EQ(GUI_FormNew(&f), 0);
        f->tag = tag;
        f->bounds = bounds;
        f->flags = flags;
        f->titleHeight = 24;
        f->screenDepth = 32;
        GUI_FormPush(f);
        return f;
    }
    Control* Add(Form* f, Tag kind, Tag tag, Rect b, std::initializer_list<const char*> texts = {},
                 uint32_t flags = 0) {
        return testforms::NewControl(f, kind, tag, b, texts, flags, uint16_t(9000 + count_++));
    }
    void Ready(Form* f) { GUI_FormInitObjects(f); }

public:
    // Runs the form until the script's closing event; returns the result.
    static uint32_t Run(Form* f) {
        Close();
        return GUI_FormRun(f, {{formparam::handler, RecordingHandler}});
    }
    // Ready for another scripted run of the same form.
    static void Again(Form* f) {
        Drain();
        GUI_FormRunGlobals()->quit = 0;
        f->result = 0;
        g_seen.clear();
    }
    static int Count(int16_t event) {
        int n = 0;
        for (const Seen& s : g_seen) n += s.event == event;
        return n;
    }
    // The last event with that code (its arguments), or null.
    static const Seen* Last(int16_t event) {
        for (auto it = g_seen.rbegin(); it != g_seen.rend(); ++it)
            if (it->event == event) return &*it;
        return nullptr;
    }
    static std::vector<intptr_t> Selected() {
        std::vector<intptr_t> tags;
        for (const Seen& s : g_seen)
            if (s.event == formevt::select) tags.push_back(s.a[0]);
        return tags;
    }

    testfs::TempUserFolders folders_;
    std::string base_;

private:
    int count_ = 0;
};
