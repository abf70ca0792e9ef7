// Scenario actions of the pointer and the clipboard: the mouse wheel, double
// clicks, where a list or text is scrolled to, and the desktop's clipboard.
#include <cstdlib>
#include <string>

#include "host/host.h"
#include "tools/scenario/verbs.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"

namespace {

bool IsNumber(const std::string& w) {
    if (w.empty()) return false;
    size_t i = (w[0] == '-') ? 1 : 0;
    if (i == w.size()) return false;
    for (; i < w.size(); ++i)
        if (w[i] < '0' || w[i] > '9') return false;
    return true;
}

Tag TagWord(std::string w) {
    w.resize(4, ' ');
    return MakeTag(w[0], w[1], w[2], w[3]);
}

// The control of the top form named by the word, and its window place (an
// open pop-up list has window coordinates already).
Control* Named(const std::string& word, Rect* place, std::string* error) {
    Form* f = GUI_FormGetForm(0);
    Control* c = f ? CTL_Find(f, TagWord(word)) : nullptr;
    if (!c) {
        *error = f ? "the top form has no control " + word : "no form is open";
        return nullptr;
    }
    if (!CTL_IsVisible(c)) {
        *error = word + " is not visible";
        return nullptr;
    }
    const bool popped = c->flags & ctlflag::popped;
    *place = c->bounds;
    if (!popped) {
        place->x = int16_t(place->x + f->bounds.x);
        place->y = int16_t(place->y + f->bounds.y);
    }
    return c;
}

void PostPress(HostEventKind kind, int x, int y, uint8_t clicks) {
    HostEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = 1;
    e.clicks = clicks;
    HOST_PostEvent(e);
}

// wheel <x> <y> <notches> / wheel <tag> <notches>: turns the wheel with the
// pointer at a window point or over the middle of a control; notches are
// positive towards the user (scrolling down).
std::string Wheel(const ScriptLine& l, bool* posted) {
    const auto& a = l.args;
    int x = 0, y = 0, notches = 0;
    if (a.size() == 3 && IsNumber(a[0]) && IsNumber(a[1]) && IsNumber(a[2])) {
        x = std::atoi(a[0].c_str());
        y = std::atoi(a[1].c_str());
        notches = std::atoi(a[2].c_str());
    } else if (a.size() == 2 && IsNumber(a[1])) {
        Rect r{};
        std::string error;
        if (!Named(a[0], &r, &error)) return error;
        x = r.x + r.w / 2;
        y = r.y + r.h / 2;
        notches = std::atoi(a[1].c_str());
    } else {
        return "wheel <x> <y> <notches> or wheel <tag> <notches>";
    }
    if (notches == 0) return "a wheel turn of no notches";
    HostEvent e;
    e.kind = HostEventKind::MouseWheel;
    e.x = x;
    e.y = y;
    e.wheel = int16_t(-notches);  // the host counts away from the user
    HOST_PostEvent(e);
    *posted = true;
    return "";
}

// dbltap <tag> <row> / dbltap <tag> <x> <y>: a double click on a shown row of
// a list (counted from its first item) or at a point inside a control.
std::string DoubleTap(const ScriptLine& l, bool* posted) {
    const auto& a = l.args;
    if (a.size() < 2 || !IsNumber(a[1]) || (a.size() >= 3 && !IsNumber(a[2])))
        return "dbltap <tag> <row>, dbltap <tag> <x> <y> or dbltap <x> <y>";
    int x = 0, y = 0;
    if (a.size() == 2 && IsNumber(a[0])) {  // a window point
        x = std::atoi(a[0].c_str());
        y = std::atoi(a[1].c_str());
        PostPress(HostEventKind::MouseDown, x, y, 1);
        PostPress(HostEventKind::MouseUp, x, y, 1);
        PostPress(HostEventKind::MouseDown, x, y, 2);
        PostPress(HostEventKind::MouseUp, x, y, 2);
        *posted = true;
        return "";
    }
    Rect r{};
    std::string error;
    Control* c = Named(a[0], &r, &error);
    if (!c) return error;
    if (a.size() >= 3) {
        x = r.x + std::atoi(a[1].c_str());
        y = r.y + std::atoi(a[2].c_str());
    } else {
        if (c->kind != ctlkind::list && c->kind != ctlkind::clst) return a[0] + " is not a list";
        int row = std::atoi(a[1].c_str());
        int top = int(c->word), rows = LST_Rows(c), lh = LST_LineHeight(c);
        if (row < top || row >= top + rows || row >= CTL_GetCount(c))
            return "row " + a[1] + " of " + a[0] + " is not shown";
        // Right of a check list's boxes, left of the scroll arrows.
        x = r.x + r.w / 2;
        y = r.y + (row - top) * lh + lh / 2;
    }
    PostPress(HostEventKind::MouseDown, x, y, 1);
    PostPress(HostEventKind::MouseUp, x, y, 1);
    PostPress(HostEventKind::MouseDown, x, y, 2);
    PostPress(HostEventKind::MouseUp, x, y, 2);
    *posted = true;
    return "";
}

// toprow <tag> <n>: a list shows item n as its first row, or a text field
// shows its line n (from 0) as its first line.
std::string TopRow(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() != 2 || !IsNumber(a[1])) return "toprow <tag> <n>";
    Form* f = GUI_FormGetForm(0);
    Control* c = f ? CTL_Find(f, TagWord(a[0])) : nullptr;
    if (!c) return "the top form has no control " + a[0];
    int want = std::atoi(a[1].c_str()), have = 0;
    if (c->kind == ctlkind::list || c->kind == ctlkind::clst || c->kind == ctlkind::tabl) {
        have = int(c->word);
    } else if (c->kind == ctlkind::feld) {
        FLD_Init(c);
        if (!c->edit) return a[0] + " holds no text";
        int16_t starts[512];
        int16_t n = FLD_LineStarts(c, starts, 512);
        for (int16_t i = 0; i < n; ++i)
            if (starts[i] <= c->edit->firstVisible) have = i;
    } else {
        return a[0] + " neither a list nor a text field";
    }
    return have == want ? "" : a[0] + " shows row " + std::to_string(have) + " first";
}

// selection <tag> <start> <end>: a text field's selection (start = end: the caret).
std::string Selection(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() != 3 || !IsNumber(a[1]) || !IsNumber(a[2])) return "selection <tag> <start> <end>";
    Form* f = GUI_FormGetForm(0);
    Control* c = f ? CTL_Find(f, TagWord(a[0])) : nullptr;
    if (!c || c->kind != ctlkind::feld) return "the top form has no text field " + a[0];
    FLD_Init(c);
    if (!c->edit) return a[0] + " has no edit state";
    int start = c->edit->selStart, end = c->edit->selStart + c->edit->selLen;
    if (start == std::atoi(a[1].c_str()) && end == std::atoi(a[2].c_str())) return "";
    return a[0] + " selects " + std::to_string(start) + " to " + std::to_string(end);
}

// clipboard "text": puts the text on the desktop's clipboard.
// clipboardis "text": checks the clipboard's text.
std::string Clipboard(const ScriptLine& l, bool*) {
    if (l.args.size() != 1) return "clipboard \"text\"";
    return HOST_ClipboardSetText(l.args[0].data(), int32_t(l.args[0].size())) ? "" : "the clipboard refused the text";
}

std::string ClipboardIs(const ScriptLine& l, bool*) {
    if (l.args.size() != 1) return "clipboardis \"text\"";
    int32_t n = HOST_ClipboardGetText(nullptr, 0);
    if (n < 0) return "the clipboard holds no text";
    std::string text(size_t(n) + 1, '\0');
    HOST_ClipboardGetText(text.data(), n + 1);
    text.resize(size_t(n));
    return text == l.args[0] ? "" : "the clipboard holds \"" + text + "\"";
}

const ScenarioVerbs kPointerVerbs{
    {"wheel", false, Wheel},
    {"dbltap", false, DoubleTap},
    {"toprow", false, TopRow},
    {"selection", false, Selection},
    {"clipboard", false, Clipboard},
    {"clipboardis", false, ClipboardIs},
};

}  // namespace
