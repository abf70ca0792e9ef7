// The scenario driver: runs the real AppMain on the headless host with its own
// data folder and clock, feeds it the actions of a script whenever the form
// loop waits for input, writes screenshots and reports PASS or FAIL.
//
//   brisquel_scenario <script> <data folder> <screenshot folder>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/start.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "tools/scenario/script.h"
#include "tools/scenario/seed.h"
#include "tools/scenario/sweep.h"
#include "tools/scenario/verbs.h"
#include "vrax/controls/controls.h"
#include "vrax/debug/debug.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/notify.h"

namespace fs = std::filesystem;

namespace {

struct Driver {
    std::vector<ScriptLine> lines;
    size_t next = 0;
    uint32_t waitLeft = 0;
    bool together = false;  // the next action's input waits while the program works on the one before
    bool done = false;      // the script ended or failed: close the program
    bool restart = false;   // run AppMain again once it has ended
    bool failed = false;
    int64_t unixTime = 0;
    uint32_t ticks = 100000;
    std::string shots;
    std::string script;
    std::string data;
    size_t firstAction = 0;  // the first line after the seed actions
    int64_t startTime = 0;   // the clock when the program first starts
    uint32_t startTicks = 0;
};
Driver g;

// A full-disk sweep (sweep.h): where it lies in the script and how the
// current run goes.
struct SweepState {
    size_t begin = 0;          // index of the `sweep` line; 0 when there is none
    size_t end = 0;            // index of the `endsweep` line
    bool faultRun = false;     // false for the reference run
    const sweep::Mode* mode = nullptr;
    int64_t n = 0;             // the failing call of this run
    int64_t calls = 0;         // host file calls of the actions in the reference run
    sweep::Files before, after;
    bool reachedEnd = false;
    bool hit = false;          // the failing call was made
    bool alertShown = false;   // an alert was up when the actions ended
    bool dismissing = false;   // closing alerts before ending the run
    int dismissed = 0;
    bool onceOnly = false;     // `sweep once`: the disk fails at one call only
};
SweepState sw;

void Fail(const ScriptLine& l, const std::string& message) {
    std::printf("FAIL line %d (%s): %s\n", l.number, l.verb.c_str(), message.c_str());
    g.failed = true;
    g.done = true;
}

void PostClose() {
    HostEvent e;
    e.kind = HostEventKind::Close;
    HOST_PostEvent(e);
}

void PostMouse(HostEventKind kind, int x, int y) {
    HostEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = 1;
    HOST_PostEvent(e);
}

// A key press as the window delivers it: key down, the character it types
// (Enter, Tab, Backspace, Space, letters and digits; Control+letter types
// 1-26), key up.
void PostKey(uint16_t vk, uint16_t mods) {
    // Alt is held as a key of its own around the key it modifies, as a user
    // presses it (the program reads held keys from the key state).
    HostEvent alt;
    alt.kind = HostEventKind::KeyDown;
    alt.key = 0xA4;
    alt.mods = HOST_ModAlt;
    if (mods & HOST_ModAlt) HOST_PostEvent(alt);
    HostEvent e;
    e.kind = HostEventKind::KeyDown;
    e.key = vk;
    e.mods = mods;
    HOST_PostEvent(e);
    uint8_t ch = 0;
    if (vk == 0x0D || vk == 0x09 || vk == 0x08 || vk == 0x20) ch = uint8_t(vk);
    else if (vk >= 'A' && vk <= 'Z') ch = (mods & HOST_ModCtrl) ? uint8_t(vk - 'A' + 1)
                                          : (mods & HOST_ModShift) ? uint8_t(vk) : uint8_t(vk + 32);
    else if (vk >= '0' && vk <= '9' && !(mods & HOST_ModCtrl)) ch = uint8_t(vk);
    if (ch) {
        HostEvent c;
        c.kind = HostEventKind::Char;
        c.ch = ch;
        c.mods = mods;
        HOST_PostEvent(c);
    }
    e.kind = HostEventKind::KeyUp;
    HOST_PostEvent(e);
    alt.kind = HostEventKind::KeyUp;
    if (mods & HOST_ModAlt) HOST_PostEvent(alt);
}

Tag TagOf(const std::string& word) {
    char t[4] = {' ', ' ', ' ', ' '};
    for (size_t i = 0; i < 4 && i < word.size(); ++i) t[i] = word[i];
    return MakeTag(t[0], t[1], t[2], t[3]);
}

std::string TagText(Tag t) {
    std::string s;
    for (int i = 3; i >= 0; --i) s += char((t >> (8 * i)) & 0xFF);
    return s;
}

// A control of the top form by its tag, or of a form further down the stack
// written as form:tag (Main:date).
Control* Find(const ScriptLine& l, Form** formOut = nullptr) {
    if (l.args.empty()) {
        Fail(l, "no control tag given");
        return nullptr;
    }
    std::string word = l.args[0];
    Form* form = GUI_FormGetForm(0);
    if (size_t colon = word.find(':'); colon != std::string::npos) {
        form = GUI_FormGetForm(int32_t(TagOf(word.substr(0, colon))));
        if (!form) {
            Fail(l, "no form " + word.substr(0, colon) + " is open");
            return nullptr;
        }
        word = word.substr(colon + 1);
    }
    if (!form) {
        Fail(l, "no form is open");
        return nullptr;
    }
    if (formOut) *formOut = form;
    Control* c = CTL_Find(form, TagOf(word));
    if (!c) Fail(l, "form " + TagText(form->tag) + " has no control " + word);
    return c;
}

// A colour written as RRGGBB (hexadecimal, an optional leading #).
bool ParseColour(std::string text, uint32_t* out) {
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.size() != 6) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (*end) return false;
    *out = uint32_t(v);
    return true;
}

std::string ColourText(uint32_t c) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", unsigned(c & 0xFFFFFF));
    return text;
}

// A script's points and sizes are at 100 %: at another display scale they
// name the same place of the design.
int Design(const std::string& number) { return std::atoi(number.c_str()) * GFX_DisplayScale() / 100; }

bool Need(const ScriptLine& l, size_t count) {
    if (l.args.size() >= count) return true;
    Fail(l, "needs " + std::to_string(count) + " argument(s)");
    return false;
}

void SetClock() { HOST_SetFakeClock(true, g.unixTime, g.ticks); }

// Runs one action; returns false when the action left nothing for the
// program to do (so the next one may follow at once).
bool Run(const ScriptLine& l) {
    const std::string& v = l.verb;
    if (v == "date") {
        if (!Need(l, 1)) return false;
        int64_t t = 0;
        if (!ScriptDate(l.args[0], l.args.size() > 1 ? l.args[1] : "", &t)) {
            Fail(l, "bad date");
            return false;
        }
        g.unixTime = t;
        g.ticks = HOST_TickCount();
        SetClock();
        return false;
    }
    if (v == "tap") {
        if (l.args.size() >= 2 && std::isdigit(uint8_t(l.args[0][0]))) {
            int x = Design(l.args[0]), y = Design(l.args[1]);
            PostMouse(HostEventKind::MouseDown, x, y);
            PostMouse(HostEventKind::MouseUp, x, y);
            return true;
        }
        Form* f = nullptr;
        Control* c = Find(l, &f);
        if (!c) return false;
        if (!CTL_IsVisible(c)) {
            Fail(l, l.args[0] + " is not visible");
            return false;
        }
        int x = f->bounds.x + c->bounds.x + c->bounds.w / 2;
        int y = f->bounds.y + c->bounds.y + c->bounds.h / 2;
        if (l.args.size() >= 3) {  // a point inside the control
            x = f->bounds.x + c->bounds.x + Design(l.args[1]);
            y = f->bounds.y + c->bounds.y + Design(l.args[2]);
        }
        PostMouse(HostEventKind::MouseDown, x, y);
        PostMouse(HostEventKind::MouseUp, x, y);
        return true;
    }
    if (v == "key") {
        if (!Need(l, 1)) return false;
        uint16_t vk = 0, mods = 0;
        if (!ScriptKey(l.args[0], &vk, &mods)) {
            Fail(l, "unknown key " + l.args[0]);
            return false;
        }
        PostKey(vk, mods);
        return true;
    }
    if (v == "type") {
        if (!Need(l, 1)) return false;
        for (char ch : l.args[0]) {
            HostEvent e;
            e.kind = HostEventKind::Char;
            e.ch = uint8_t(ch);
            HOST_PostEvent(e);
        }
        return true;
    }
    if (v == "menu") {
        if (!Need(l, 1)) return false;
        Form* top = GUI_FormGetForm(0);
        if (!top) {
            Fail(l, "no form is open");
            return false;
        }
        // What the menu bar sends when the user picks the item.
        GUI_FormSendEvent(top, formevt::menu, intptr_t(TagOf(l.args[0])));
        return true;
    }
    if (v == "together") {
        // The next action that gives the program input is followed at once by
        // the one after it, so that its input is already waiting while the
        // program works on the first (as when a user presses keys quickly).
        g.together = true;
        return false;
    }
    if (v == "wait") {
        if (!Need(l, 1)) return false;
        g.waitLeft = uint32_t(std::atoi(l.args[0].c_str()));
        return true;
    }
    if (v == "shot") {
        if (!Need(l, 1)) return false;
        int w = 0, h = 0, stride = 0;
        const uint32_t* px = HOST_DisplayPixels(&w, &h, &stride);
        std::string path = g.shots + "/" + l.args[0] + ".png";
        if (!px || !HOST_WritePng(path.c_str(), px, w, h, stride)) Fail(l, "cannot write " + path);
        else std::printf("screenshot %s\n", path.c_str());
        return false;
    }
    if (v == "form") {
        if (!Need(l, 1)) return false;
        Form* top = GUI_FormGetForm(0);
        std::string got = top ? TagText(top->tag) : "(none)";
        if (got != l.args[0]) {
            if (TagText(TagOf(l.args[0])) != got) Fail(l, "top form is " + got + ", expected " + l.args[0]);
        }
        return false;
    }
    if (v == "title") {
        if (!Need(l, 1)) return false;
        Form* top = GUI_FormGetForm(0);
        std::string got = top && top->title ? top->title : "";
        if (got != l.args[0]) Fail(l, "title is \"" + got + "\", expected \"" + l.args[0] + "\"");
        return false;
    }
    if (v == "text" || v == "item") {
        size_t n = v == "text" ? 2 : 3;
        if (!Need(l, n)) return false;
        Control* c = Find(l);
        if (!c) return false;
        int16_t index = v == "text" ? 0 : int16_t(std::atoi(l.args[1].c_str()));
        std::string got = CTL_GetItemText(c, index);
        if (got != l.args[n - 1])
            Fail(l, l.args[0] + " shows \"" + got + "\", expected \"" + l.args[n - 1] + "\"");
        return false;
    }
    if (v == "value" || v == "count" || v == "visible") {
        if (!Need(l, 2)) return false;
        Control* c = Find(l);
        if (!c) return false;
        int got = v == "value" ? CTL_GetValue(c) : v == "count" ? CTL_GetCount(c) : CTL_IsVisible(c) ? 1 : 0;
        int want = std::atoi(l.args[1].c_str());
        if (got != want)
            Fail(l, v + " of " + l.args[0] + " is " + std::to_string(got) + ", expected " + std::to_string(want));
        return false;
    }
    if (v == "pixel") {  // pixel <x> <y> <RRGGBB> or pixel <x> <y> not <RRGGBB>
        if (!Need(l, 3)) return false;
        bool negate = l.args[2] == "not";
        if (negate && !Need(l, 4)) return false;
        uint32_t want = 0;
        if (!ParseColour(l.args[negate ? 3 : 2], &want)) {
            Fail(l, "bad colour");
            return false;
        }
        int w = 0, h = 0, stride = 0;
        const uint32_t* px = HOST_DisplayPixels(&w, &h, &stride);
        int x = Design(l.args[0]), y = Design(l.args[1]);
        if (!px || x < 0 || y < 0 || x >= w || y >= h) {
            Fail(l, "the point lies outside the window");
            return false;
        }
        uint32_t got = px[size_t(y) * size_t(stride) + size_t(x)] & 0xFFFFFF;
        if ((got == want) == negate)
            Fail(l, "pixel is " + ColourText(got) + (negate ? ", expected anything but " : ", expected ") +
                        ColourText(want));
        return false;
    }
    if (v == "paint") {  // the window asks for its contents again, as after being uncovered
        HostEvent e;
        e.kind = HostEventKind::Paint;
        HOST_PostEvent(e);
        return true;
    }
    if (v == "resize") {
        if (!Need(l, 2)) return false;
        int w = Design(l.args[0]), h = Design(l.args[1]);
        if (w <= 0 || h <= 0) {
            Fail(l, "bad size");
            return false;
        }
        HOST_DisplayResize(w, h);
        return true;
    }
    if (v == "winsize") {  // winsize <width> <height>: the window's client size at 100 %
        if (!Need(l, 2)) return false;
        int w = 0, h = 0;
        HOST_DisplayGetSize(&w, &h);
        const int pct = GFX_DisplayScale();
        const std::string have = std::to_string(w * 100 / pct) + " " + std::to_string(h * 100 / pct);
        if (have != l.args[0] + " " + l.args[1]) Fail(l, "the window is " + have + " at 100 % (" + std::to_string(w) +
                                                          " x " + std::to_string(h) + " pixels)");
        return false;
    }
    if (v == "scale") {  // scale <percent>: the display scale, as the Preferences' Display size sets it
        if (!Need(l, 1)) return false;
        int pct = std::atoi(l.args[0].c_str());
        if (pct < 100 || pct > 400 || pct % 25) {
            Fail(l, "bad scale");
            return false;
        }
        GUI_SetDisplayScale(int16_t(pct));
        return true;
    }
    if (v == "file") {  // file <name in the program folder> <size in bytes>
        if (!Need(l, 2)) return false;
        std::error_code ec;
        fs::path path = fs::path(g.data) / "Documents" / "Brisquel" / l.args[0];
        if (!fs::exists(path, ec)) {
            Fail(l, l.args[0] + " does not exist");
            return false;
        }
        auto size = fs::file_size(path, ec);
        if (ec || std::to_string(size) != l.args[1])
            Fail(l, l.args[0] + " holds " + std::to_string(size) + " bytes, expected " + l.args[1]);
        return false;
    }
    if (v == "sweep") {
        if (!sw.faultRun) {
            sw.before = sweep::Snapshot(g.data);
            HOST_FaultSet(hostfault::all, int64_t(1) << 40, 0, false, false);
        } else {
            if (sweep::Snapshot(g.data) != sw.before) {
                Fail(l, "the files differ from the reference run when the actions start");
                return false;
            }
            HOST_FaultSet(hostfault::all, sw.n, sw.mode->error, sw.mode->persistent, false);
        }
        return false;
    }
    if (v == "endsweep") {
        sw.reachedEnd = true;
        if (!sw.faultRun) {
            sw.calls = HOST_FaultCount();
            HOST_FaultClear();
            sw.after = sweep::Snapshot(g.data);
            if (sw.after == sw.before || sw.calls == 0) Fail(l, "the actions wrote nothing");
            return false;
        }
        sw.hit = HOST_FaultCount() >= sw.n;
        HOST_FaultClear();
        sw.alertShown = sweep::IsErrorAlert(GUI_FormGetForm(0));
        sw.dismissing = true;
        return false;
    }
    if (v == "quit") {
        g.done = true;
        PostClose();
        return true;
    }
    if (v == "restart") {
        g.restart = true;
        PostClose();
        return true;
    }
    if (const ScenarioVerb* extra = ScenarioFindVerb(v); extra && !extra->seed) {
        bool posted = false;
        std::string error = extra->run(l, &posted);
        if (!error.empty()) Fail(l, error);
        return error.empty() && posted;
    }
    Fail(l, "unknown action");
    return false;
}

// Called by the headless host whenever the form loop finds no input.
void Idle(uint32_t) {
    if (g.waitLeft > 0) {
        uint32_t step = g.waitLeft < 100 ? g.waitLeft : 100;
        HOST_AdvanceFakeClock(step);
        g.waitLeft -= step;
        return;
    }
    if (sw.dismissing && !g.done) {
        // The failure has been shown: close the alerts; the program must then
        // be back on one of its screens.
        if (sweep::IsAlert(GUI_FormGetForm(0))) {
            if (++sw.dismissed > 20) {
                std::printf("FAIL: the alerts do not close\n");
                g.failed = true;
                g.done = true;
                PostClose();
                return;
            }
            PostKey(0x0D, 0);
            return;
        }
        if (!GUI_FormGetForm(0)) {
            std::printf("FAIL: no form is open after the alerts closed\n");
            g.failed = true;
        }
        sw.dismissing = false;
        g.done = true;
        PostClose();
        return;
    }
    while (!g.done && !g.restart) {
        // Once a fault run has shown its alert, the remaining actions are skipped.
        if (sw.faultRun && g.next > sw.begin && g.next < sw.end && HOST_FaultCount() >= sw.n &&
            sweep::IsAlert(GUI_FormGetForm(0)))
            g.next = sw.end;
        if (g.next >= g.lines.size()) {
            g.done = true;
            break;
        }
        const ScriptLine& l = g.lines[g.next++];
        const bool posted = Run(l);
        if (posted && g.together && g.next < g.lines.size()) {
            g.together = false;
            continue;
        }
        if (posted || sw.dismissing) return;
    }
    PostClose();
}

// A data folder the driver may clear: absent, empty, or made by the driver.
bool PrepareDataFolder(const std::string& dir) {
    std::error_code ec;
    fs::path root(dir);
    if (fs::exists(root, ec)) {
        bool empty = fs::is_empty(root, ec);
        if (!empty && !fs::exists(root / ".scenario", ec)) {
            std::fprintf(stderr, "%s is not a scenario data folder (no .scenario file); not touching it\n",
                         dir.c_str());
            return false;
        }
        fs::remove_all(root, ec);
    }
    fs::create_directories(root / "Documents", ec);
    fs::create_directories(root / "Desktop", ec);
    std::FILE* marker = std::fopen((root / ".scenario").c_str(), "w");
    if (marker) std::fclose(marker);
    return !ec;
}

// Runs the program until the script (or the sweep run) ends it.
void RunProgram() {
    int runs = 0;
    while (!g.failed && (runs == 0 || g.restart)) {
        g.restart = false;
        ++runs;
        AppMain(TAG("NORM"), 0, 0);
        APP_NotifyFree();
    }
}

// The sweep's fault runs: the whole script up to the end of the sweep again,
// failing at call 1, 2, ... until a run makes no failing call.
void RunSweeps() {
    for (const sweep::Mode& mode : sweep::Modes()) {
        if (sw.onceOnly && mode.persistent) continue;
        int failedRuns = 0, cleanRuns = 0, savedLater = 0;
        for (int64_t n = 1; !g.failed; ++n) {
            if (n > sw.calls + 50) {
                std::printf("FAIL sweep (%s): still failing at call %lld\n", mode.name, (long long)n);
                g.failed = true;
                break;
            }
            if (!sweep::RestoreSeed(g.data)) {
                std::printf("FAIL sweep: cannot restore the data folder\n");
                g.failed = true;
                break;
            }
            HostEvent drop;
            while (HOST_PollEvent(&drop)) {
            }
            sw.faultRun = true;
            sw.mode = &mode;
            sw.n = n;
            sw.reachedEnd = sw.hit = sw.alertShown = sw.dismissing = false;
            sw.dismissed = 0;
            g.next = g.firstAction;
            g.done = g.restart = false;
            g.waitLeft = 0;
            g.unixTime = g.startTime;
            g.ticks = g.startTicks;
            SetClock();
            RunProgram();
            HOST_FaultClear();
            std::string where = "sweep (" + std::string(mode.name) + ", call " + std::to_string(n) + ")";
            if (g.failed) {
                std::printf("FAIL %s\n", where.c_str());
                break;
            }
            if (!sw.reachedEnd) {
                std::printf("FAIL %s: the program ended before endsweep\n", where.c_str());
                g.failed = true;
                break;
            }
            sweep::RecoverJournals(g.data);
            sweep::Files now = sweep::Snapshot(g.data);
            if (now == sw.after) {
                ++cleanRuns;
                if (sw.hit && sw.alertShown) ++savedLater;
            } else if (now == sw.before) {
                ++failedRuns;
                if (!sw.alertShown) {
                    std::printf("FAIL %s: nothing was changed and no error alert was shown\n", where.c_str());
                    g.failed = true;
                }
            } else {
                std::printf("FAIL %s: the files are neither as before nor as after the actions: %s / %s\n",
                            where.c_str(), sweep::Difference(sw.before, now).c_str(),
                            sweep::Difference(sw.after, now).c_str());
                g.failed = true;
            }
            if (!sw.hit) break;
        }
        if (g.failed) break;
        std::printf("sweep (%s): %lld calls, %d runs failed with an alert, %d ran to the end (%d of them after "
                    "an alert)\n",
                    mode.name, (long long)sw.calls, failedRuns, cleanRuns, savedLater);
    }
    sw.faultRun = false;
}

}  // namespace

const std::string& ScenarioDataFolder() { return g.data; }

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <script> <data folder> <screenshot folder>\n", argv[0]);
        return 2;
    }
    // Local time is UTC, so dates in scripts mean the same everywhere.
    setenv("TZ", "UTC", 1);
    tzset();
    // As in the program: the reporter channel's notes only with BRISQUEL_DEBUG.
    DBG_SetReporterConsole(std::getenv("BRISQUEL_DEBUG") != nullptr);
    g.script = argv[1];
    std::string error;
    if (!ScriptRead(g.script, &g.lines, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::printf("FAIL %s\n", g.script.c_str());
        return 1;
    }
    if (!PrepareDataFolder(argv[2])) return 2;
    g.shots = argv[3];
    g.data = argv[2];
    std::error_code ec;
    fs::create_directories(g.shots, ec);
    std::string docs = std::string(argv[2]) + "/Documents", desk = std::string(argv[2]) + "/Desktop";
    HOST_SetUserFolders(docs.c_str(), desk.c_str());
    ScriptDate("2026-01-07", "09:00", &g.unixTime);
    // Leading date actions set the clock the program starts with; leading
    // record actions fill the data folder.
    while (g.next < g.lines.size() && !g.failed) {
        const ScriptLine& l = g.lines[g.next];
        if (l.verb == "date") {
            Run(l);
        } else if (SeedIsAction(l.verb)) {
            SetClock();
            std::string error = SeedRun(l);
            if (!error.empty()) Fail(l, error);
        } else {
            break;
        }
        ++g.next;
    }
    g.firstAction = g.next;
    for (size_t i = g.next; i < g.lines.size(); ++i) {
        if (g.lines[i].verb == "sweep" && sw.begin == 0) {
            sw.begin = i;
            sw.onceOnly = !g.lines[i].args.empty() && g.lines[i].args[0] == "once";
        }
        if (g.lines[i].verb == "endsweep" && sw.begin != 0 && sw.end == 0) sw.end = i;
    }
    if (sw.begin != 0 && sw.end == 0) {
        std::printf("FAIL line %d: sweep without endsweep\n", g.lines[sw.begin].number);
        g.failed = true;
    }
    if (sw.begin != 0) {
        // Flushes still count as calls that can fail; only the waiting is skipped.
        HOST_SetFlushEnabled(false);
        if (!sweep::SaveSeed(g.data)) {
            std::printf("FAIL: cannot keep a copy of the data folder\n");
            g.failed = true;
        }
    }
    SetClock();
    g.startTime = g.unixTime;
    g.startTicks = g.ticks;
    HOST_HeadlessSetIdleHook(Idle);
    RunProgram();
    if (!g.failed && sw.begin != 0) {
        RunSweeps();
        g.next = g.lines.size();
    }
    HOST_HeadlessSetIdleHook(nullptr);
    if (!g.failed && g.next < g.lines.size()) {
        std::printf("FAIL line %d: the program ended before this action\n", g.lines[g.next].number);
        g.failed = true;
    }
    std::printf("%s %s\n", g.failed ? "FAIL" : "PASS", g.script.c_str());
    return g.failed ? 1 : 0;
}
