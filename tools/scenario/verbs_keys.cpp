// Scenario actions about the keyboard: where the focus is, and the sounds
// that tell the user a key was refused.
#include <cstdlib>
#include <string>

#include "host/headless/headless.h"
#include "tools/scenario/verbs.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"

namespace {

// Sounds of the log already counted by an earlier check.
size_t& SoundsSeen() {
    static size_t seen = 0;
    return seen;
}

// beeps <n>: n error sounds (a refused key, an error alert) since the start
// or the previous check.
std::string Beeps(const ScriptLine& l, bool*) {
    if (l.args.size() != 1) return "beeps needs a count";
    char* end = nullptr;
    long want = std::strtol(l.args[0].c_str(), &end, 10);
    if (l.args[0].empty() || *end || want < 0) return "bad count " + l.args[0];
    const auto& log = HOST_HeadlessSounds();
    size_t& seen = SoundsSeen();
    if (seen > log.size()) seen = 0;  // the log was cleared
    long got = 0;
    for (size_t i = seen; i < log.size(); ++i) got += log[i] == "beep 2";
    seen = log.size();
    if (got != want) return "expected " + std::to_string(want) + " error sounds, heard " + std::to_string(got);
    return "";
}

std::string TagText(uint32_t t) {
    std::string s;
    for (int i = 3; i >= 0; --i) s += char((t >> (8 * i)) & 0xFF);
    return s;
}

// focus <tag>: the top form's focus is on that control and the control
// shows; a text field holds the typing too (its caret and focus ring).
std::string Focus(const ScriptLine& l, bool*) {
    if (l.args.size() != 1) return "focus needs a control tag";
    Form* top = GUI_FormGetForm(0);
    if (!top) return "no form is open";
    std::string want = l.args[0];
    want.resize(4, ' ');
    const Tag tag = MakeTag(want[0], want[1], want[2], want[3]);
    if (top->focus != tag)
        return "the focus is on " + (top->focus == FORM_None ? std::string("nothing") : TagText(top->focus));
    Control* c = CTL_Find(top, tag);
    if (!c || !CTL_IsVisible(c)) return l.args[0] + " has the focus but does not show";
    if (c->kind == ctlkind::feld && FLD_IsEditable(c) && top->focusField != tag)
        return l.args[0] + " has the focus but typing goes to " +
               (top->focusField ? TagText(top->focusField) : std::string("nothing"));
    return "";
}

const ScenarioVerbs kKeyVerbs{{"beeps", false, Beeps}, {"focus", false, Focus}};

}  // namespace
