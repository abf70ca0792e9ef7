// Scripted steps for dialogs that run their own modal loop: each step runs
// when the headless host has no input left (after the previous input was
// handled and the screen redrawn). Steps look at the screen and post input.
// When the steps run out, a Close event ends every form, so a test that
// expected more steps fails instead of hanging.
#pragma once
#include <functional>
#include <vector>

#include "dialogs_fixture.h"
#include "vrax/forms/form_loader.h"
#include "vrax/forms/form_module.h"
#include "host/headless/headless.h"

class Steps {
public:
    explicit Steps(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
        current_ = this;
        HOST_HeadlessSetIdleHook(Hook);
    }
    ~Steps() {
        HOST_HeadlessSetIdleHook(nullptr);
        current_ = nullptr;
    }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;
    // Whether every step ran before the dialog ended.
    bool done() const { return at_ == steps_.size(); }
    bool ranOut() const { return ranOut_; }

private:
    static void Hook(uint32_t) {
        Steps* s = current_;
        if (!s) return;
        if (s->at_ < s->steps_.size()) {
            auto step = s->steps_[s->at_++];
            step();
            return;
        }
        s->ranOut_ = true;
        HostEvent e;
        e.kind = HostEventKind::Close;
        HOST_PostEvent(e);
    }
    static inline Steps* current_ = nullptr;
    std::vector<std::function<void()>> steps_;
    size_t at_ = 0;
    bool ranOut_ = false;
};

// The top form and a control's centre in window coordinates.
inline Form* TopForm() { return GUI_FormGetForm(0); }
inline void TapControl(Form* f, Tag tag) {
    Control* c = CTL_Find(f, tag);
    ASSERT_NE(c, nullptr) << "no control " << tag;
    HostEvent e;
    e.button = 1;
    e.x = f->bounds.x + c->bounds.x + c->bounds.w / 2;
    e.y = f->bounds.y + c->bounds.y + c->bounds.h / 2;
    e.kind = HostEventKind::MouseDown;
    HOST_PostEvent(e);
    e.kind = HostEventKind::MouseUp;
    HOST_PostEvent(e);
}
inline void TapForm(Form* f, int x, int y) {
    HostEvent e;
    e.button = 1;
    e.x = f->bounds.x + x;
    e.y = f->bounds.y + y;
    e.kind = HostEventKind::MouseDown;
    HOST_PostEvent(e);
    e.kind = HostEventKind::MouseUp;
    HOST_PostEvent(e);
}
inline void PressKey(uint16_t vk) {
    HostEvent e;
    e.kind = HostEventKind::KeyDown;
    e.key = vk;
    HOST_PostEvent(e);
    e.kind = HostEventKind::KeyUp;
    HOST_PostEvent(e);
}
inline void TypeText(const char* s) {
    for (; *s; ++s) {
        HostEvent e;
        e.kind = HostEventKind::Char;
        e.ch = uint8_t(*s);
        HOST_PostEvent(e);
    }
}
// A window pixel relative to a form.
inline Color FormPixel(const Form* f, int x, int y) {
    Surface* w = nullptr;
    if (GFX_SurfaceOfWindow(&w) != 0) return 0xDEADBEEF;
    Color c = GFX_GetPixelColor(w, f->bounds.x + x, f->bounds.y + y) & 0xFFFFFF;
    GFX_SurfaceDestroy(&w);
    return c;
}

// Forms: a stand-in built by the test when one is registered, otherwise the
// framework's and application's resources from the program's archive.
inline Err StandInOrArchive(Form** out, uint32_t v, Tag type) {
    if (g_forms.count({type, v})) return StandInLoader(out, v, type);
    return GUI_FormLoad(out, v, 0, type);
}

// Dialog tests on the real form resources (stand-ins win where registered).
class ResourceDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_EQ(GUI_FormsStart(), 0);
        GUI_DialogSetLoader(StandInOrArchive);
    }
    void TearDown() override {
        GUI_DialogSetLoader(nullptr);
        GUI_FormsStop();
        DialogTest::TearDown();
    }
};
