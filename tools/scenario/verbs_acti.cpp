// Script actions of the exercise log: activities with calories and masks,
// goals, preferences and damaged entries before the program starts; the
// exercise records, goals, quick list, body weight and week graph bars while
// it runs; tapping a list row.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/globals.h"
#include "app/core/prefs.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "host/host_display.h"
#include "tools/scenario/verbs.h"
#include "vrax/controls/controls.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/dates.h"

namespace {

// The reverse of ScenarioId: the highest byte is the first character, so 0x41424344 reads "ABCD".
// A tag of 0 would give four zero bytes, which is why CheckQuick prints "0" for it instead.
std::string IdText(Tag t) {
    std::string s;
    for (int i = 3; i >= 0; --i) s += char((t >> (8 * i)) & 0xFF);
    return s;
}

// "-" is the empty value (-999).
bool Number(const std::string& s, Decimal* d) {
    if (s == "-") {
        *d = DEC_NoValue;
        return true;
    }
    return DEC_ReadField(s.c_str(), d) == 0;
}

// Writes the empty value as "-", the word Number accepts for it, so messages use the same notation
// as the script.
std::string Text(const Decimal& d) {
    if (DietIsNoValue(d)) return "-";
    char text[32];
    DEC_ToText(&d, text, int16_t(sizeof text));
    return text;
}

// Values compare by what they are, not by their representation (85 = 85.0).
bool Same(const Decimal& a, const Decimal& b) {
    // An empty value equals only another empty value; without this test -999 would take part in
    // the numeric comparison as an ordinary number.
    if (DietIsNoValue(a) || DietIsNoValue(b)) return DietIsNoValue(a) == DietIsNoValue(b);
    // DEC_Op takes its left operand through a pointer it may write to, so it gets a copy and the
    // caller's value stays as it was.
    Decimal x = a;
    return DEC_Op(&x, DEC_OP("=="), &b) == 1;
}

// activity <id> "name" <kcal per lb-hr> <mask>
std::string SeedActivity(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 4) return "activity <id> <name> <kcal per lb-hr> <mask>";
    char names[kMaxItemDbList][kItemDbNameSize];
    char user[kItemDbNameSize];
    DietListItemDatabases(kKindActi, names, user, kActiUserDbName);
    DietDb db(kActiUserDbName, kDietModeReadWrite);
    if (!db) return "cannot open the activity user database";
    ActiItem item{};
    item.id = ScenarioId(a[0]);
    if (!Number(a[2], &item.calories)) return "bad calories";
    // Base 0 lets the script write the mask as decimal or hexadecimal: "16" and "0x10" both give
    // 16.
    item.mask = uint16_t(std::strtoul(a[3].c_str(), nullptr, 0));
    // The item starts zeroed and the last byte is never copied to, so a name that is too long is
    // cut but still terminated.
    std::strncpy(item.name, a[1].c_str(), sizeof item.name - 1);
    int16_t index = 0;
    // Zero means the id was found. Otherwise the search has left in index the place where the new
    // record is inserted below.
    if (DietFindIdIndex(db.get(), item.id, &index) == 0) return "activity id already used";
    return ActiItemInsert(db.get(), &item, index) == 0 ? "" : "cannot insert the activity";
}

// actigoal <id|TOTL> <statistic> <value>
std::string SeedGoal(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 3) return "actigoal <id> <statistic> <value>";
    int s = std::atoi(a[1].c_str());
    if (s < 0 || s >= kGoalStats) return "statistic 0-15";
    DietDb db(kActiGoalsDbName, kDietModeReadWrite);
    if (!db) return "cannot open the exercise goals";
    ActiGoal g{};
    g.actiId = ScenarioId(a[0]);
    // Statistics the script has not set must read as having no goal, not as a goal of zero.
    for (Decimal& d : g.goals) d = DEC_NoValue;
    int16_t at = 0;
    // With the same id at both ends the range matches just that id. An existing record is read
    // before one statistic is changed, so several actigoal lines for one activity add up instead
    // of replacing each other.
    int16_t found = DietFindRange(db.get(), g.actiId, g.actiId, &at, true);
    if (found >= 0) ActiGoalRead(db.get(), found, &g);
    if (!Number(a[2], &g.goals[s])) return "bad value";
    return ActiGoalStore(db.get(), &g) == 0 ? "" : "cannot store the goal";
}

// actidamaged <date>: a record too short for an exercise entry.
std::string SeedDamaged(const ScriptLine& l, bool*) {
    uint32_t date = 0;
    if (l.args.empty() || !ScenarioDay(l.args[0], &date)) return "actidamaged <date>";
    DietDb db(kActiHistoryDbName, kDietModeReadWrite);
    if (!db) return "cannot open the exercise log";
    // The record is placed by its date like a real entry, so the log stays in date order around
    // it.
    int16_t at = ActiEntryInsertIndex(db.get(), date, "");
    if (DietDbInsert(db.get(), at, 6) != 0) return "cannot insert the record";
    // The date goes high byte first, so 0x01020304 is stored as 01 02 03 04, followed by two '0'
    // characters. The length has to agree with the 6 bytes inserted above.
    const uint8_t bytes[6] = {uint8_t(date >> 24), uint8_t(date >> 16), uint8_t(date >> 8), uint8_t(date), 0x30, 0x30};
    return DietDbWrite(db.get(), at, bytes, 6) == 0 ? "" : "cannot write the record";
}

// actipref weight lbs|kg, actipref bodyweight <n>, actipref tips <flags>, actipref quick <slot 0-11> <id|0>
std::string SeedPref(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 2) return "actipref <name> <value>";
    SavedPrefs& p = App().prefs;
    // The stored preferences are loaded first, so saving them again changes one setting and keeps
    // those of earlier actipref lines. The error returns below leave before PrefsSave, so a bad
    // line stores nothing.
    PrefsLoad(p, kPrefsVersion);
    if (a[0] == "weight") {
        // Any word other than "kg" selects pounds.
        p.weightUnit = a[1] == "kg" ? 1 : 0;
        PrefsLoadMeasUnitNames(p);
    } else if (a[0] == "bodyweight") {
        if (!Number(a[1], &p.bodyWeight)) return "bad weight";
    } else if (a[0] == "tips") {
        p.tipFlags = uint32_t(std::strtoul(a[1].c_str(), nullptr, 0));
    } else if (a[0] == "quick") {
        if (a.size() < 3) return "actipref quick <slot> <id|0>";
        int slot = std::atoi(a[1].c_str());
        if (slot < 0 || slot >= 12) return "slot 0-11";
        // "0" empties the slot. It needs its own test because ScenarioId("0") would give the tag
        // "0000", which is not zero.
        p.actiQuickList[slot] = a[2] == "0" ? 0 : ScenarioId(a[2]);
    } else {
        return "unknown preference " + a[0];
    }
    PrefsSave(p, kPrefsVersion);
    return "";
}

// actientry <index> <date> <id> [slot values...]: record index of the exercise log.
std::string CheckEntry(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 3) return "actientry <index> <date> <id> [values]";
    DietDb db(kActiHistoryDbName, kDietModeRead);
    if (!db) return "cannot open the exercise log";
    int index = std::atoi(a[0].c_str());
    ActiEntry e{};
    if (ActiEntryRead(db.get(), int16_t(index), &e) != 0) return "no exercise record " + a[0];
    uint32_t date = 0;
    if (!ScenarioDay(a[1], &date)) return "bad date";
    // ScenarioDay gives midnight and the comparison is in seconds, so the entry must be dated at
    // midnight exactly.
    if (e.date != date) {
        uint16_t m = 0, d = 0, y = 0;
        TIM_SecondsToDate(e.date, nullptr, &m, &d, &y, nullptr, nullptr, nullptr);
        char got[32];
        std::snprintf(got, sizeof got, "%04u-%02u-%02u", unsigned(y), unsigned(m), unsigned(d));
        return "record " + a[0] + " is dated " + got;
    }
    if (e.actiId != ScenarioId(a[2])) return "record " + a[0] + " holds activity " + IdText(e.actiId);
    // Words from the fourth on are the values of slots 0, 1 and so on: "30 -" expects 30 in slot 0
    // and an empty slot 1. Slots beyond the last word are not checked.
    for (size_t k = 3; k < a.size(); ++k) {
        Decimal want;
        if (!Number(a[k], &want)) return "bad value " + a[k];
        size_t slot = k - 3;
        if (slot >= size_t(kActiSlots)) return "at most ten slots";
        if (!Same(e.values[slot], want))
            return "slot " + std::to_string(slot) + " of record " + a[0] + " is " + Text(e.values[slot]) +
                   ", expected " + a[k];
    }
    return "";
}

// acticount <n>: records in the exercise log.
std::string CheckCount(const ScriptLine& l, bool*) {
    if (l.args.empty()) return "acticount <n>";
    DietDb db(kActiHistoryDbName, kDietModeRead);
    // A log that cannot be opened counts as empty, so "acticount 0" also holds when there is no
    // log.
    int got = db ? DietDbCount(db.get()) : 0;
    int want = std::atoi(l.args[0].c_str());
    return got == want ? "" : "the exercise log holds " + std::to_string(got) + " records, expected " + l.args[0];
}

// actigoalis <id|TOTL> <statistic> <value|->
std::string CheckGoal(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    if (a.size() < 3) return "actigoalis <id> <statistic> <value>";
    int s = std::atoi(a[1].c_str());
    if (s < 0 || s >= kGoalStats) return "statistic 0-15";
    DietDb db(kActiGoalsDbName, kDietModeRead);
    ActiGoal g{};
    // These values stay when the database or the activity's record is missing, so expecting "-"
    // succeeds in those cases too.
    for (Decimal& d : g.goals) d = DEC_NoValue;
    int16_t at = 0;
    Tag id = ScenarioId(a[0]);
    int16_t found = db ? DietFindRange(db.get(), id, id, &at, true) : kNoIndex;
    if (found >= 0) ActiGoalRead(db.get(), found, &g);
    Decimal want;
    if (!Number(a[2], &want)) return "bad value";
    return Same(g.goals[s], want) ? "" : "goal " + a[1] + " of " + a[0] + " is " + Text(g.goals[s]) + ", expected " + a[2];
}

// quickslot <slot> <id|0>
std::string CheckQuick(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "quickslot <slot> <id|0>";
    int slot = std::atoi(l.args[0].c_str());
    if (slot < 0 || slot >= 12) return "slot 0-11";
    // As in SeedPref, "0" stands for an empty slot and must not be padded to "0000".
    Tag want = l.args[1] == "0" ? 0 : ScenarioId(l.args[1]);
    Tag got = App().prefs.actiQuickList[slot];
    return got == want ? "" : "quick list slot " + l.args[0] + " holds " + (got ? IdText(got) : "0");
}

// bodyweight <value>
std::string CheckBodyWeight(const ScriptLine& l, bool*) {
    Decimal want;
    if (l.args.empty() || !Number(l.args[0], &want)) return "bodyweight <value>";
    // This is the value the running program holds in memory, not the one last saved.
    const Decimal& got = App().prefs.bodyWeight;
    return Same(got, want) ? "" : "body weight is " + Text(got) + ", expected " + l.args[0];
}

// tapline <tag> <row>: taps the row (counted from the top row shown) of a list of the top form.
std::string TapLine(const ScriptLine& l, bool* posted) {
    if (l.args.size() < 2) return "tapline <tag> <row>";
    Form* f = GUI_FormGetForm(0);
    if (!f) return "no form is open";
    Control* c = CTL_Find(f, ScenarioId(l.args[0]));
    // The LST_ calls below are meant for lists, so the control's kind is checked before they are
    // used.
    if (!c || (c->kind != ctlkind::list && c->kind != ctlkind::clst)) return "no list " + l.args[0];
    if (!CTL_IsVisible(c)) return l.args[0] + " is not visible";
    int row = std::atoi(l.args[1].c_str());
    int16_t lh = LST_LineHeight(c);
    // Rows count from the top row shown, so a scrolled list needs no offset, and a row outside the
    // visible ones is refused rather than tapped elsewhere.
    if (row < 0 || row >= LST_Rows(c)) return "row " + l.args[1] + " is not shown";
    // An open pop-up list has window coordinates.
    const bool popped = c->flags & ctlflag::popped;
    // The tap lands two line heights and 4 pixels in from the left edge, and halfway down the row.
    // With a line height of 12, row 3 is tapped at 28 across and 3 * 12 + 6 = 42 down from the
    // list's corner.
    int x = (popped ? 0 : f->bounds.x) + c->bounds.x + 2 * lh + 4;
    int y = (popped ? 0 : f->bounds.y) + c->bounds.y + row * lh + lh / 2;
    ScenarioTap(x, y);
    *posted = true;
    return "";
}

// tapbutton <n>: taps button n (from 0) of the top form's button strip (alerts).
std::string TapButton(const ScriptLine& l, bool* posted) {
    if (l.args.empty()) return "tapbutton <n>";
    Form* f = GUI_FormGetForm(0);
    if (!f) return "no form is open";
    // The strip's buttons are tagged from 1 while the script counts from 0, so "tapbutton 0" looks
    // for tag 1.
    Tag want = Tag(std::atoi(l.args[0].c_str()) + 1);
    for (Control* c = CTL_First(f); c; c = CTL_Next(c)) {
        if (c->kind != ctlkind::btns || c->tag != want || !CTL_IsVisible(c)) continue;
        // Control bounds are relative to the form, so the form's origin is added. A button 60 wide
        // at x 100, on a form at x 20, is tapped at 20 + 100 + 30 = 150.
        ScenarioTap(f->bounds.x + c->bounds.x + c->bounds.w / 2, f->bounds.y + c->bounds.y + c->bounds.h / 2);
        *posted = true;
        return "";
    }
    return "the top form has no button " + l.args[0];
}

// The week graph's column of a day, or -1.
int GraphDay(const std::string& text) {
    uint32_t date = 0;
    if (!ScenarioDay(text, &date)) return -1;
    AppGlobals& g = App();
    // The search is held to both the number of bars in use and the array's size. Day dates are cut
    // to midnight first, since ScenarioDay gives midnight.
    for (int i = 0; i < g.graphBarCount && i < kGraphDays; ++i)
        if (DietMidnight(g.dayDates[i]) == date) return i;
    return -1;
}

// graphbar <date> 0|1: the week graph shows no bar / a bar for that day.
// graphbar <date> taller <date>: the first day's bar is the taller one.
std::string CheckBar(const ScriptLine& l, bool*) {
    if (l.args.size() < 2) return "graphbar <date> 0|1";
    AppGlobals& g = App();
    int d = GraphDay(l.args[0]);
    if (d < 0) return "the week graph does not show " + l.args[0];
    if (l.args[1] == "taller") {
        // A second date that is missing, malformed or outside the graph gives -1 and ends in the
        // usage message.
        int other = l.args.size() > 2 ? GraphDay(l.args[2]) : -1;
        if (other < 0) return "graphbar <date> taller <date in the graph>";
        // Bars of equal height do not pass: the first must be strictly taller.
        if (g.barRects[d].h > g.barRects[other].h) return "";
        return "the bar of " + l.args[0] + " (" + std::to_string(g.barRects[d].h) + " px) is not taller than that of " +
               l.args[2] + " (" + std::to_string(g.barRects[other].h) + " px)";
    }
    const Rect& bar = g.barRects[d];
    // A rectangle of 2 pixels or less in either direction counts as no bar, and its pixels are
    // then not looked at.
    bool drawn = bar.w > 2 && bar.h > 2;
    if (drawn) {
        // The bar's inside is filled: not the day column's colours.
        int w = 0, h = 0, stride = 0;
        const uint32_t* px = HOST_DisplayPixels(&w, &h, &stride);
        int x = bar.x + bar.w / 2, y = bar.y + bar.h / 2;
        if (!px || x < 0 || y < 0 || x >= w || y >= h) return "the bar lies outside the window";
        // The stride counts pixels, not bytes, because px points to 32-bit values: with a stride
        // of 640, x 5 on row 10 is element 6405. The mask drops the top byte, leaving the 24
        // colour bits to compare.
        uint32_t c = px[size_t(y) * size_t(stride) + size_t(x)] & 0xFFFFFF;
        drawn = c != 0xFFFFCC && c != 0xFFFF99 && c != 0x6699CC;
    }
    // Only "1" expects a bar; any other word that gets this far expects none.
    bool want = l.args[1] == "1";
    if (drawn == want) return "";
    return want ? "no bar on " + l.args[0] : "a bar on " + l.args[0];
}

// Constructing this object registers the verbs. The flag marks those run before the program
// starts, which get a null posted pointer; TapLine and TapButton write through it, so theirs must
// stay false.
const ScenarioVerbs kActiVerbs{
    {"activity", true, SeedActivity},
    {"actigoal", true, SeedGoal},
    {"actidamaged", true, SeedDamaged},
    {"actipref", true, SeedPref},
    {"actientry", false, CheckEntry},
    {"acticount", false, CheckCount},
    {"actigoalis", false, CheckGoal},
    {"quickslot", false, CheckQuick},
    {"bodyweight", false, CheckBodyWeight},
    {"tapline", false, TapLine},
    {"tapbutton", false, TapButton},
    {"graphbar", false, CheckBar},
};

}  // namespace
