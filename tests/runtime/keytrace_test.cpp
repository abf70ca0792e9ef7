// Key tracing: key messages reported on the screen debug channel.
#include <string>
#include <utility>
#include <vector>

#include "runtime_fixture.h"
#include "vrax/forms/form_module.h"

namespace {

// Filled by the hook, whose lambda captures nothing and so needs a target at namespace scope; the
// test clears it before installing the hook.
std::vector<std::pair<Tag, std::string>> g_lines;

TEST_F(RuntimeTest, KeyTracingReportsEveryKeyMessageWhileOn) {
    ASSERT_EQ(GUI_FormsStart(), 0);
    g_lines.clear();
    GUI_FormsGlobals()->debugHook = [](Tag channel, const char* text) { g_lines.push_back({channel, text}); };
    Form* f = NewForm(TAG("test"), {0, 0, 400, 300});
    Ready(f);

    GUI_FormKeyTrace(true);
    Key(0x41, HOST_ModShift);  // key down and up
    Type("A", HOST_ModShift);
    Run(f);
    GUI_FormKeyTrace(false);
    Again(f);
    Key(0x42);  // not traced
    Run(f);

    // Key yields the Down and Up pair and Type the Char line, both with Shift shown as $1. With
    // the two switch messages that makes five; the 0x42 key adds none.
    const std::vector<std::string> want = {
        "(K) Key tracing enabled...   ", "Down Key ($41, $1)", "Up Key ($41, $1)", "Char ($41, $1)",
        "(K) Key tracing disabled...   "};
    ASSERT_EQ(g_lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(g_lines[i].first, TAG("scrn"));
        EXPECT_EQ(g_lines[i].second, want[i]);
    }
    GUI_FormsStop();
}

}  // namespace
