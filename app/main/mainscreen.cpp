// The main screen's event handler and refresh: tabs, popups, entry counts,
// date navigation, zoom and taps on the week graph.
#include "app/main/mainscreen.h"
#include "app/nutrients/nutrientsform.h"

#include <cctype>
#include <cstring>

#include "app/core/appstrings.h"
#include "app/core/datepick.h"
#include "app/core/globals.h"
#include "app/core/listdraw.h"
#include "app/core/start.h"
#include "app/interchange/commands.h"
#include "app/interchange/csvexport.h"
#include "app/interchange/report.h"
#include "app/items/actidb.h"
#include "app/items/fooddb.h"
#include "app/logs/actilog.h"
#include "app/logs/foodlog.h"
#include "app/logs/measlog.h"
#include "app/main/archive.h"
#include "app/main/maindebug.h"
#include "app/main/manual.h"
#include "app/main/prefsform.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/history.h"
#include "app/records/logs.h"
#include "app/trends/trendsform.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/dates.h"
#include "vrax/support/modules.h"
#include "vrax/text/text.h"

namespace {

constexpr uint32_t kDay = 86400;
constexpr uint16_t kMainModuleId = 0x0101;  // the main screen's working records
// Colour of the frame drawn around the focused graph, indexed by mainTab % 3; the order must
// follow the tab constants.
constexpr uint32_t kTabFrame[3] = {0x660033, 0x006666, 0x006699};
constexpr uint32_t kTipCalorieAdjustForm = 179;  // tFAj
constexpr uint32_t kTipCalorieAdjust = 0x0400;

// Working records of the screen (not saved).
struct MainScreen {
    // Filled by the AppGather calls in AppRefreshMain and kept, so that RedrawGraph can draw again
    // without reading the logs.
    WeekGraphData data;
    // Result of the last gather; with 0 RedrawGraph shows just the date label.
    int16_t days;
    // Distinct activities with entries in the graph window, in the order they were met; actiCount
    // of them are valid.
    Tag actiIds[80];
    int16_t actiCount;
    Tag selectedActi;     // 0: all activities
    // Index into measNames, not a position in the title list, which leaves out unnamed statistics.
    int16_t selectedMeas;
    // Set when the focus moves to the graph and used up by the next tick, which draws the frame.
    uint8_t graphFocus;
    // Set when a tap hits a day; the day's log opens at the following pen-up.
    uint8_t tapPending;
    // The tap's position relative to the form, kept because pen-up looks up the day from here and
    // not from where the pen was lifted.
    int16_t tapX, tapY;
    uint8_t noFoodAlert;  // shown once the screen has been drawn
    uint8_t archiveNotes; // the notes about unreadable archives, likewise
};

// Finds the screen's record or registers one on first use. The result is null when registering
// fails, so callers must test it.
MainScreen* State() {
    MainScreen* m = MOD_Get<MainScreen>(kMainModuleId);
    if (!m && MOD_Register(&m, kMainModuleId) != 0) m = nullptr;
    return m;
}

// Integer division drops the time of day: 90000 / 86400 is 1, which gives 86400, the start of the
// second day.
uint32_t Midnight(uint32_t t) { return t / kDay * kDay; }


const char* LogName(int16_t tab) {
    return tab == kTabFood ? kFoodHistoryDbName : tab == kTabMeas ? kMeasHistoryDbName : kActiHistoryDbName;
}

// An unchanged text is not set again, and a form without the control is left as it is.
void SetText(Form* f, Tag tag, const char* text) {
    Control* c = CTL_Find(f, tag);
    if (c && std::strcmp(CTL_GetItemText(c, 0), text) != 0) CTL_SetText(c, 0, text);
}

// Fills a list from index 0 and removes surplus items of an earlier fill.
void FillList(Control* list, const char* const* items, int16_t count) {
    if (!list) return;
    // The index is tested against the count first, because a new position has no old text to
    // compare. Surplus items are then removed from the end, so the kept ones stay in place.
    for (int16_t i = 0; i < count; ++i)
        if (i >= CTL_GetCount(list) || std::strcmp(CTL_GetItemText(list, i), items[i]) != 0)
            CTL_SetText(list, i, items[i]);
    while (CTL_GetCount(list) > count) CTL_SetText(list, int16_t(CTL_GetCount(list) - 1), nullptr);
}

// Shows the saved choice on the trigger, falling back to the default item
// when the choice is not in the list; the list is placed under its trigger.
void ChooseItem(Form* f, Tag trigger, Tag listTag, char* choice, size_t choiceSize, int16_t defaultItem) {
    Control* list = CTL_Find(f, listTag);
    Control* trig = CTL_Find(f, trigger);
    if (!list || !trig) return;
    int16_t found = -1;
    for (int16_t i = 0; i < CTL_GetCount(list); ++i)
        if (!std::strcmp(CTL_GetItemText(list, i), choice)) found = i;
    // The fallback is written into the caller's buffer as well, so a saved choice that has left
    // the list is replaced in the preferences. With an empty list found stays -1 and the old
    // choice is still shown.
    if (found < 0 && CTL_GetCount(list) > 0) {
        found = defaultItem < CTL_GetCount(list) ? defaultItem : int16_t(0);
        STR_CopyN(choice, CTL_GetItemText(list, found), int16_t(choiceSize));
    }
    list->value = found;
    list->bounds.x = trig->bounds.x;
    list->bounds.y = int16_t(trig->bounds.y + trig->bounds.h);
    SetText(f, trigger, choice);
}

// The date label's text: "Today", "Yesterday", "Tomorrow" or the short date.
void DateText(uint32_t day, char* text, size_t size) {
    // Taken from the clock and not from App().today, so the words stay right after midnight even
    // before App().today is renewed.
    uint32_t today = Midnight(TIM_Now());
    day = Midnight(day);
    text[0] = 0;
    if (day == today) AppString(TAG("$Tod"), "Today", text, size);
    else if (day + kDay == today) AppString(TAG("$Yst"), "Yesterday", text, size);
    else if (day == today + kDay) AppString(TAG("$Tom"), "Tomorrow", text, size);
    else {
        uint16_t month = 1, d = 1, year = 2000;
        TIM_SecondsToDate(day, nullptr, &month, &d, &year, nullptr, nullptr, nullptr);
        TIM_FormatDate(text, month, d, year, false);
    }
}

// The status block: volume name, entry counts and the graph day. Set at
// every refresh, so that any drawing of the form shows them.
void UpdateStatus(Form* f) {
    char name[64] = "";
    if (VOL_GetName(0, name, int16_t(sizeof name)) == 0) SetText(f, TAG("dNam"), name);
    char date[32];
    DateText(App().graphDate, date, sizeof date);
    SetText(f, TAG("date"), date);
    const struct {
        Tag tag;
        int16_t log;
    } counts[3] = {{TAG("fEnt"), kLogFood}, {TAG("aEnt"), kLogActi}, {TAG("mEnt"), kLogMeas}};
    for (const auto& c : counts) {
        // A log whose database does not exist leaves its label as it was.
        if (!DietDbExists(DietLogName(c.log))) continue;
        Control* label = CTL_Find(f, c.tag);
        if (!label) continue;
        // The whole history: the live log and its yearly archives.
        char text[80];
        // Text 1 of the label holds the caption and text 0 the shown result. Building from text 1
        // keeps the counts from piling up at successive refreshes.
        STR_Format(text, "%s %ld", CTL_GetItemText(label, 1), int32_t(DietHistoryCount(c.log)));
        SetText(f, c.tag, text);
    }
}

// Fills the exercise tab's lists: collects the activities of the window, looks up and sorts their
// names, finds the saved one, then offers the statistics its mask allows. It also sets
// selectedActi, which the gathering of graph data needs afterwards.
void ActiLists(Form* f, MainScreen* m) {
    AppGlobals& g = App();
    // Activities with entries in the window.
    m->actiCount = 0;
    DietHistoryForEach(kLogActi, g.graphStart, g.graphEnd, [&](FileRec* db, int16_t i, uint32_t) {
        ActiEntry e{};
        if (ActiEntryRead(db, i, &e) != 0) return true;
        bool seen = false;
        for (int16_t k = 0; k < m->actiCount; ++k) seen |= m->actiIds[k] == e.actiId;
        // The arrays hold 80 activities; further ones in the same window are left out of the list.
        if (!seen && m->actiCount < 80) m->actiIds[m->actiCount++] = e.actiId;
        return true;
    });
    struct Named {
        char name[60];
        Tag id;
        uint16_t mask;
    };
    static_assert(sizeof(Named) < 80);
    Named named[80];
    int16_t n = 0;
    Control* subl = CTL_Find(f, TAG("subl"));
    int16_t width = subl ? subl->bounds.w : 200;
    DrawState st;
    GFX_DrawStateInit(&st);
    for (int16_t k = 0; k < m->actiCount; ++k) {
        // The slot is claimed by ++n at the end of the loop body, so an activity skipped by
        // continue leaves it free for the next one.
        Named& it = named[n];
        char full[60] = "";
        int16_t rec = 0, dbi = 0;
        // An activity that is not found, or has no name, gets no list item, though its id stays in
        // actiIds.
        if (DietFindItem(m->actiIds[k], full, kKindActi, &it.mask, &rec, &dbi) != 0 || !full[0]) continue;
        it.id = m->actiIds[k];
        STR_CopyN(it.name, full, int16_t(sizeof it.name));
        // Cut to the list's width with "..." when the name does not fit.
        if (TXT_GetWidth(&st, it.name, int16_t(std::strlen(it.name))) > width - 8) {
            // Drops one character at a time until the rest plus "..." fits, stopping at one
            // character. The probe has room for the longest case: 59 characters, three dots and
            // the terminator make 63 of 64.
            size_t len = std::strlen(it.name);
            while (len > 1) {
                it.name[--len] = 0;
                char probe[64];
                STR_Format(probe, "%s...", it.name);
                if (TXT_GetWidth(&st, probe, int16_t(std::strlen(probe))) <= width - 8) break;
            }
            char cut[64];
            STR_Format(cut, "%s...", it.name);
            STR_CopyN(it.name, cut, int16_t(sizeof it.name));
        }
        ++n;
    }
    // Sort by name: swap the first pair out of order and scan again.
    for (bool again = true; again;) {
        again = false;
        // The comparison must stay strict: if equal names counted as out of order, they would be
        // swapped again at each scan and the loop would not end.
        for (int16_t i = 0; i + 1 < n; ++i)
            if (std::strcmp(named[i].name, named[i + 1].name) > 0) {
                Named t = named[i];
                named[i] = named[i + 1];
                named[i + 1] = t;
                again = true;
                break;
            }
    }
    // One more than the 80 activities, for the "All Activities" item at the end.
    const char* items[81];
    const char* codes[81];
    char codeText[80][5];
    m->selectedActi = 0;
    // Bits 0 to 2: with all activities chosen, the first three statistics are offered.
    uint16_t mask = 7;
    for (int16_t i = 0; i < n; ++i) {
        items[i] = named[i].name;
        // Spells the id as four characters, highest byte first: 0x57616C6B becomes "Walk".
        for (int b = 0; b < 4; ++b) codeText[i][b] = char(named[i].id >> (24 - 8 * b));
        codeText[i][4] = 0;
        codes[i] = codeText[i];
        // The saved subtitle is a copy of the list's text, so it is compared with the name as
        // shortened for the list and not with the full name.
        if (!std::strcmp(named[i].name, g.prefs.graphSubtitle[kTabActi])) {
            m->selectedActi = named[i].id;
            mask = named[i].mask;
        }
    }
    // Added after the sort so that it stays last; its index n is also the default passed to
    // ChooseItem.
    items[n] = "All Activities";
    codes[n] = "0000";
    FillList(subl, items, int16_t(n + 1));
    FillList(CTL_Find(f, TAG("tids")), codes, int16_t(n + 1));
    ChooseItem(f, TAG("subt"), TAG("subl"), g.prefs.graphSubtitle[kTabActi], sizeof g.prefs.graphSubtitle[0], n);
    if (m->selectedActi == 0) mask = 7;

    // Title list: the statistics of the mask.
    const char* stats[16];
    int16_t sn = 0;
    // Bit s of the mask stands for statistic s: a mask of 5 offers statistics 0 and 2, provided
    // they have names.
    for (int s = 0; s < 16; ++s)
        if ((mask & (1u << s)) && g.actiStatNames[s][0]) stats[sn++] = g.actiStatNames[s];
    FillList(CTL_Find(f, TAG("ttll")), stats, sn);
    Control* ttle = CTL_Find(f, TAG("ttle"));
    // With nothing to choose, the trigger is hidden and the saved title emptied. The other branch
    // shows the trigger again, since an earlier activity may have hidden it.
    if (sn == 0) {
        g.prefs.graphTitle[kTabActi][0] = 0;
        if (ttle) CTL_Hide(ttle);
    } else {
        if (ttle && !CTL_IsVisible(ttle)) CTL_Show(ttle, true);
        ChooseItem(f, TAG("ttle"), TAG("ttll"), g.prefs.graphTitle[kTabActi], sizeof g.prefs.graphTitle[0], 0);
    }
}

void FoodLists(Form* f) {
    AppGlobals& g = App();
    const char* items[kNutrientRows];
    int16_t n = 0;
    // The nutrient table counts as ended at its first empty name, and AppRefreshMain stops its
    // search at the same place.
    for (int i = 0; i < kNutrientRows && g.nutrients[i].name[0]; ++i) items[n++] = g.nutrients[i].name;
    FillList(CTL_Find(f, TAG("ttll")), items, n);
    ChooseItem(f, TAG("ttle"), TAG("ttll"), g.prefs.graphTitle[kTabFood], sizeof g.prefs.graphTitle[0], 0);
    const char* meals[5];
    for (int i = 0; i < 5; ++i) meals[i] = g.mealNames[i];
    FillList(CTL_Find(f, TAG("subl")), meals, 5);
    // Item 4 is the default, matching AppRefreshMain, which uses meal 4 when the subtitle is none
    // of the first four names.
    ChooseItem(f, TAG("subt"), TAG("subl"), g.prefs.graphSubtitle[kTabFood], sizeof g.prefs.graphSubtitle[0], 4);
}

// Unnamed statistics may lie between named ones, so idx maps list positions back to statistics.
// With just 0 and 3 named, the list has positions 0 and 1, idx holds 0 and 3, and the codes are
// "0000" and "0003".
void MeasLists(Form* f, MainScreen* m) {
    AppGlobals& g = App();
    const char* items[16];
    const char* codes[16];
    char codeText[16][5];
    int16_t idx[16];
    int16_t n = 0;
    for (int i = 0; i < 16; ++i) {
        if (!g.prefs.measNames[i][0]) continue;
        items[n] = g.prefs.measNames[i];
        STR_Format(codeText[n], "00%02hd", int16_t(i));
        codes[n] = codeText[n];
        idx[n] = int16_t(i);
        ++n;
    }
    FillList(CTL_Find(f, TAG("ttll")), items, n);
    FillList(CTL_Find(f, TAG("tids")), codes, n);
    ChooseItem(f, TAG("ttle"), TAG("ttll"), g.prefs.graphTitle[kTabMeas], sizeof g.prefs.graphTitle[0], 0);
    // Must follow ChooseItem, which may have replaced the saved title by the first item. Statistic
    // 0 remains when no name matches.
    m->selectedMeas = 0;
    for (int16_t i = 0; i < n; ++i)
        if (!std::strcmp(items[i], g.prefs.graphTitle[kTabMeas])) m->selectedMeas = idx[i];
    AppString(TAG("nosn"), "No subtitle", g.prefs.graphSubtitle[kTabMeas], sizeof g.prefs.graphSubtitle[0]);
}

// An unknown name gives 0, the same as the first entry, so the graph falls back to the first
// statistic.
int16_t IndexOf(const char* name, const char (*names)[20], int count) {
    for (int i = 0; i < count; ++i)
        if (!std::strcmp(names[i], name)) return int16_t(i);
    return 0;
}

// Draws from the data of the last refresh and gathers nothing itself; after a change to the logs
// or the window, AppRefreshMain has to run first.
void RedrawGraph(Form* f) {
    MainScreen* m = State();
    if (m && m->days > 0) AppDrawWeekGraph(f, App().prefs.mainTab, m->days, &m->data);
    else if (f) AppShowDate(f, TAG("date"), TAG("dats"), App().graphDate);
}

// The redrawn form gets its graph; on the first start the alert about missing
// food databases follows once the screen behind it is complete.
void Drawn(Form* f, MainScreen* m) {
    // Each drawing of the form renews the current day, so a program left open overnight catches up
    // here.
    App().today = Midnight(TIM_Now());
    RedrawGraph(f);
    if (m->archiveNotes) {
        // Cleared before the alerts appear, so that a redraw they cause does not show them a
        // second time.
        m->archiveNotes = 0;
        AppArchiveNotes();
    }
    if (!m->noFoodAlert) return;
    m->noFoodAlert = 0;
    GUI_Alert(TAG("fNun"));
}

// The backdrop and the panels are background objects whose colour is the
// text "#RRGGBB" among their texts.
void ColourPanels(Form* f) {
    for (Control* c = CTL_First(f); c; c = CTL_Next(c)) {
        if (c->kind != ctlkind::back) continue;
        for (int16_t i = 0; i < c->textCount; ++i) {
            const char* t = CTL_GetItemText(c, i);
            if (t[0] != '#' || std::strlen(t) != 7) continue;
            bool hex = true;
            // The cast matters: isxdigit is undefined for negative values, which a plain char
            // above 127 can have.
            for (int k = 1; k < 7; ++k) hex = hex && std::isxdigit(static_cast<unsigned char>(t[k]));
            // Skips the "#": "#660033" sets 0x660033. If several texts qualify, the last one wins.
            if (hex) CTL_Command(c, ctlcmd::setColor, intptr_t(STR_ParseHex(t + 1)));
        }
    }
}

void Open(Form* f) {
    AppGlobals& g = App();
    ColourPanels(f);
    // The databases are opened before the archive move and the refresh, which both work on the
    // logs. The alert about missing food waits for Drawn.
    if (!DietOpenDatabaseSet()) {
        if (MainScreen* m = State()) m->noFoodAlert = 1;
    }
    AppArchiveFullLogs();
    Tag tab = g.prefs.mainTab == kTabFood ? TAG("food") : g.prefs.mainTab == kTabMeas ? TAG("meas") : TAG("acty");
    // AppOpenDayLog goes by the values of the tab controls, so the saved tab has to be switched on
    // here.
    if (Control* c = CTL_Find(f, tab)) CTL_SetValue(c, 1);
    if (MainScreen* m = State()) m->archiveNotes = 1;
    // No drawing yet: the drawn event follows and paints the graph from what is gathered now.
    AppRefreshMain(f, false);
}

// Changing tabs also returns the graph to the current day; the window is set from that date before
// the refresh reads it.
void SetTab(Form* f, uint8_t tab) {
    AppGlobals& g = App();
    g.prefs.mainTab = tab;
    g.graphDate = g.today;
    AppSetGraphWindow();
    AppRefreshMain(f, true);
}

// Moves the graph day, sliding the window by a week when the day leaves it. One slide is enough
// for the single days the callers pass. The refreshes do not draw, because RedrawGraph does so at
// the end in either case.
void Step(Form* f, int32_t days) {
    AppGlobals& g = App();
    g.graphDate = uint32_t(int64_t(g.graphDate) + int64_t(days) * kDay);
    if (g.graphDate < g.graphStart) {
        g.graphStart -= 7 * kDay;
        g.graphEnd -= 7 * kDay;
        AppRefreshMain(f, false);
    } else if (g.graphDate > g.graphEnd) {
        g.graphStart += 7 * kDay;
        g.graphEnd += 7 * kDay;
        AppRefreshMain(f, false);
    }
    RedrawGraph(f);
}

// Day and window move by the same seven days whatever the span, so the day keeps its place within
// the window.
void Week(Form* f, int32_t sign) {
    AppGlobals& g = App();
    int64_t delta = int64_t(sign) * 7 * kDay;
    g.graphDate = uint32_t(int64_t(g.graphDate) + delta);
    g.graphStart = uint32_t(int64_t(g.graphStart) + delta);
    g.graphEnd = uint32_t(int64_t(g.graphEnd) + delta);
    AppRefreshMain(f, true);
}

// Takes a rectangle relative to the form and adds the form's origin, as drawing uses window
// coordinates.
void Outline(Form* f, const Rect& r, uint32_t color) {
    AppDrawSurface surface(f);
    Surface* s = surface.get();
    if (!s) return;
    DrawState st;
    GFX_DrawStateInit(&st);
    GFX_FrameRect(s, &st, int16_t(r.x + f->bounds.x), int16_t(r.y + f->bounds.y), r.w, r.h, int32_t(color));
}

// dayRects are in window coordinates; taps arrive relative to the form.
int16_t HitDay(Form* f, int16_t x, int16_t y, int16_t count) {
    AppGlobals& g = App();
    int16_t wx = int16_t(x + f->bounds.x), wy = int16_t(y + f->bounds.y);
    for (int16_t i = 0; i < count && i < kGraphDays; ++i) {
        const Rect& r = g.dayRects[i];
        // Left and top edges belong to the day, right and bottom do not: x 10 with width 20 covers
        // 10 to 29, so adjoining days do not both match.
        if (wx >= r.x && wy >= r.y && wx < r.x + r.w && wy < r.y + r.h) return i;
    }
    return -1;
}

int16_t Select(Form* f, Tag tag, EventArgs a) {
    AppGlobals& g = App();
    MainScreen* m = State();
    switch (tag) {
    case TAG("food"): SetTab(f, kTabFood); break;
    case TAG("acty"): SetTab(f, kTabActi); break;
    case TAG("meas"): SetTab(f, kTabMeas); break;
    case TAG("Zom1"): case TAG("Zom2"): case TAG("Zom3"): case TAG("Zom4"):
        // The tag's last character is the number of weeks: "Zom3" gives 7 * 3 = 21 days.
        g.prefs.graphSpan = int16_t(7 * ((tag & 0xFF) - '0'));
        AppSetGraphWindow();
        AppRefreshMain(f, true);
        break;
    case TAG("date"): {
        g.graphDate = Midnight(DietPickDate("Graph Date", g.graphDate));
        // A date inside the window leaves the window where it is; it is set anew just for a date
        // outside.
        if (g.graphDate < g.graphStart || g.graphDate > g.graphEnd) AppSetGraphWindow();
        AppRefreshMain(f, true);
        break;
    }
    case TAG("dlft"): Week(f, -1); break;
    case TAG("drit"): Week(f, 1); break;
    case TAG("left"): Step(f, -1); break;
    case TAG("rite"): Step(f, 1); break;
    case TAG("grph"): {
        int16_t x = int16_t(a[3]), y = int16_t(a[4]);
        // A negative x is taken as a selection without a tap position, so the log of the current
        // graph day opens at once.
        if (x < 0) {
            g.logDate = g.graphDate;
            AppOpenDayLog(f);
            AppRefreshMain(f, true);
            break;
        }
        int16_t hit = HitDay(f, x, y, g.prefs.graphSpan);
        if (hit >= 0 && m) {
            // Outline adds the form's origin again, so it is taken off here. The log does not open
            // yet: the outline marks the day until pen-up.
            Rect r = g.dayRects[hit];
            r.x = int16_t(r.x - f->bounds.x);
            r.y = int16_t(r.y - f->bounds.y);
            Outline(f, r, 0xFF9999);
            m->tapPending = 1;
            m->tapX = x;
            m->tapY = y;
        }
        break;
    }
    case TAG("trnd"):
        TrendsOpen();
        AppRefreshMain(f, true);
        break;
    case TAG("addd"):
        g.logDate = g.graphDate;
        AppOpenDayLog(f);
        // The user may have added entries, so the log can have passed the archive threshold; the
        // move comes before the refresh that counts and gathers.
        AppArchiveFullLogs();
        AppRefreshMain(f, true);
        break;
    case TAG("ttll"):
        if (Control* list = CTL_Find(f, TAG("ttll"))) {
            // The choice is saved as text, and the refresh finds the statistic again by that name.
            // The modulo keeps the index inside the three tabs.
            AppCopy(g.prefs.graphTitle[g.prefs.mainTab % 3], CTL_GetItemText(list, CTL_GetValue(list)));
            AppRefreshMain(f, true);
        }
        break;
    case TAG("subl"):
        if (Control* list = CTL_Find(f, TAG("subl"))) {
            AppCopy(g.prefs.graphSubtitle[g.prefs.mainTab % 3], CTL_GetItemText(list, CTL_GetValue(list)));
            AppRefreshMain(f, true);
        }
        break;
    default: break;
    }
    return 0;
}

// Food Calorie Adjustment: the tip, then the choice bound to calorieAdjust.
// The graph keeps what it shows until its next refresh.
void CalorieAdjust() {
    AppGlobals& g = App();
    Form* form = nullptr;
    if (GUI_DialogLoad(&form, TAG("fAut"), TAG("FORM")) != 0 || !form) return;
    GUI_Tip(kTipCalorieAdjustForm, &g.prefs.tipFlags, kTipCalorieAdjust);
    const DlgArg bindings[] = {6, TAG("lbon"), TAG("tbon"), &g.prefs.calorieAdjust, 0};
    GUI_DialogPopupForm(form, bindings);
    GUI_FormClose(&form);
}

// The result goes back to the form as the handler's own result.
int16_t Menu(Form* f, Tag item) {
    switch (item) {
    case TAG("Prfs"): return AppRunPreferences(f) ? 1 : 0;
    case TAG("fGol"): CalorieAdjust(); return 1;
    case TAG("fEdi"): FoodDbOpen(); return 0;
    case TAG("aEdi"): ActiDbOpen(); return 0;
    case TAG("aGol"):
        ActiTotalGoalsOpen();
        AppRefreshMain(f, false);
        // Called separately because AppRefreshMain draws nothing when there are no bars, while
        // RedrawGraph then still shows the date.
        RedrawGraph(f);
        return 1;
    case TAG("fImp"): XchImportFoodsCommand(); return 1;
    case TAG("aImp"): XchImportActivitiesCommand(); return 1;
    case TAG("fExp"): XchExportFoodsCommand(); return 1;
    case TAG("aExp"): XchExportActivitiesCommand(); return 1;
    case TAG("fCsv"): XchExportLogCsvCommand(kCsvFoodLog); return 1;
    case TAG("fCsP"): XchExportLogCsvCommand(kCsvFoodLog, true); return 1;
    case TAG("aCsv"): XchExportLogCsvCommand(kCsvExerciseLog); return 1;
    case TAG("mCsv"): XchExportLogCsvCommand(kCsvMeasurementLog); return 1;
    case TAG("Repo"): ReportCommand(); return 1;
    case TAG("Trnd"):
        TrendsOpen();
        AppRefreshMain(f, true);
        return 1;
    case TAG("hArc"):
        AppArchiveYearsCommand();
        AppRefreshMain(f, true);
        return 1;
    case TAG("Nutr"): NutrientsOpen(); return 1;
    case TAG("Help"): GUI_ShowText(TAG("Help"), nullptr); return 0;
    case TAG("Abou"): GUI_ShowText(TAG("Abou"), nullptr); return 0;
    case TAG("Manl"): AppOpenManual(); return 0;
    default: return 0;
    }
}

}  // namespace

void AppShowDate(Form* f, Tag dateTag, Tag templateTag, uint32_t day) {
    Control* c = CTL_Find(f, dateTag);
    if (!c) return;
    day = Midnight(day);
    char text[32];
    DateText(day, text, sizeof text);
    // The date is kept for the picker; the label shows the text.
    CTL_Command(c, ctlcmd::setDate, intptr_t(day));
    if (std::strcmp(CTL_GetItemText(c, 0), text) != 0) CTL_SetText(c, 0, text);
    // With a template the label takes that control's size, whatever its text; a zero tag keeps the
    // size as it is.
    if (templateTag) {
        if (Control* t = CTL_Find(f, templateTag)) {
            c->bounds.w = t->bounds.w;
            c->bounds.h = t->bounds.h;
        }
    }
    CTL_Draw(c);
}

void AppOpenDayLog(Form* f) {
    if (!f) return;
    auto on = [f](Tag tag) {
        Control* c = CTL_Find(f, tag);
        return c && CTL_GetValue(c) != 0;
    };
    if (on(TAG("food")))
        FoodLogOpen();
    else if (on(TAG("meas")))
        MeasLogOpen();
    else if (on(TAG("acty")))
        ActiLogOpen();
}

// Rebuilds the screen from the preferences and logs: status block, then the tab's lists, then the
// graph data. The lists come before the gathering because they settle which activity, statistic or
// meal is meant. With draw false the caller, or the drawn event, has to paint the graph.
void AppRefreshMain(Form* f, bool draw) {
    AppGlobals& g = App();
    MainScreen* m = State();
    if (!f || !m) return;
    // The marks and the goal of the previous gather are cleared first, so that they do not carry
    // over to another tab or window.
    for (uint8_t& flag : m->data.noEntry) flag = 0;
    m->data.goal = DEC_NoValue;
    if (Control* noin = CTL_Find(f, TAG("noin"))) CTL_Hide(noin);
    UpdateStatus(f);
    int16_t tab = g.prefs.mainTab % 3;
    // Without the tab's log there is nothing to gather; the status block is already up to date.
    if (!DietDbExists(LogName(tab))) return;
    Control* subt = CTL_Find(f, TAG("subt"));
    if (tab == kTabActi) {
        if (subt && !CTL_IsVisible(subt)) CTL_Show(subt, true);
        ActiLists(f, m);
        // Read after ActiLists, which may have changed the saved title to one that the chosen
        // activity offers.
        int16_t stat = IndexOf(g.prefs.graphTitle[kTabActi], g.actiStatNames, 16);
        m->days = AppGatherActi(g.graphStart, g.graphEnd, m->selectedActi, stat, &m->data);
    } else if (tab == kTabFood) {
        if (subt && !CTL_IsVisible(subt)) CTL_Show(subt, true);
        if (Control* ttle = CTL_Find(f, TAG("ttle")); ttle && !CTL_IsVisible(ttle)) CTL_Show(ttle, true);
        FoodLists(f);
        // Defaults for names that match nothing: meal 4 and the first nutrient.
        int16_t meal = 4, nutrient = 0;
        for (int16_t i = 0; i < 4; ++i)
            if (!std::strcmp(g.mealNames[i], g.prefs.graphSubtitle[kTabFood])) meal = i;
        for (int16_t i = 0; i < kNutrientRows && g.nutrients[i].name[0]; ++i)
            if (!std::strcmp(g.nutrients[i].name, g.prefs.graphTitle[kTabFood])) nutrient = i;
        m->days = AppGatherFood(g.graphStart, g.graphEnd, meal, nutrient, &m->data);
    } else {
        if (subt) CTL_Hide(subt);
        if (Control* ttle = CTL_Find(f, TAG("ttle")); ttle && !CTL_IsVisible(ttle)) CTL_Show(ttle, true);
        MeasLists(f, m);
        m->days = AppGatherMeas(g.graphStart, g.graphEnd, m->selectedMeas, &m->data);
    }
    g.graphBarCount = uint16_t(m->days);
    if (draw && g.graphBarCount) AppDrawWeekGraph(f, tab, m->days, &m->data);
}

int16_t AppMainFormHandler(Tag, Form* f, intptr_t, uint32_t*, int16_t event, EventArgs a) {
    // Handled before State() is called, since State() would register the record anew after it has
    // been released.
    if (event == formevt::closing) {
        MOD_Unregister(kMainModuleId);
        return 0;
    }
    AppGlobals& g = App();
    MainScreen* m = State();
    if (!m) return 0;
    switch (event) {
    case formevt::open: Open(f); return 0;
    case formevt::drawn: Drawn(f, m); return 0;
    case formevt::tick:
        if (m->graphFocus) {
            if (Control* c = CTL_Find(f, TAG("grph"))) {
                // The frame lies one pixel outside the control: bounds 10, 20, 100, 50 give 9, 19,
                // 102, 52.
                Rect r = c->bounds;
                Outline(f, Rect{int16_t(r.x - 1), int16_t(r.y - 1), int16_t(r.w + 2), int16_t(r.h + 2)},
                        kTabFrame[g.prefs.mainTab % 3]);
            }
            m->graphFocus = 0;
        }
        return 0;
    case formevt::focusMove:
        if (Tag(a[1]) == TAG("grph")) m->graphFocus = 1;
        return 0;
    case formevt::focusNone:
        if (Tag(a[0]) == TAG("MVLF")) {
            Step(f, -1);
            return 1;
        }
        if (Tag(a[0]) == TAG("MVRT")) {
            Step(f, 1);
            return 1;
        }
        return 0;
    case formevt::select: return Select(f, Tag(a[0]), a);
    case formevt::wheel: {
        // Over the week graph each notch is a day: towards the user (down)
        // the next day, away from the user (up) the day before.
        Control* graph = CTL_Find(f, TAG("grph"));
        int16_t x = int16_t(a[3]), y = int16_t(a[4]);
        if (!graph || !CTL_IsVisible(graph) || x < graph->bounds.x || y < graph->bounds.y ||
            x >= graph->bounds.x + graph->bounds.w || y >= graph->bounds.y + graph->bounds.h)
            return 0;
        int32_t notches = int32_t(a[2]);
        // One call per notch and not one call with the sum, because Step slides the window by at
        // most one week: three notches up are three steps of -1.
        for (int32_t i = 0; i < (notches < 0 ? -notches : notches); ++i) Step(f, notches < 0 ? -1 : 1);
        return 1;
    }
    case formevt::penUp:
        if (m->tapPending) {
            // Looks up the day under the stored tap and opens its log; dayDates runs parallel to
            // dayRects, so the same index serves both.
            int16_t hit = HitDay(f, m->tapX, m->tapY, kGraphDays);
            if (hit >= 0) {
                g.logDate = Midnight(g.dayDates[hit]);
                AppOpenDayLog(f);
                AppRefreshMain(f, true);
            }
            m->tapPending = 0;
        }
        return 0;
    case formevt::key: {
        uint32_t key = uint32_t(a[0]);
        bool noFocus = f->focus == FORM_None || f->focus == 0;
        // Returns 1 so that these two keys count as handled while no control has the focus. The
        // developer keys below return 0.
        if ((key == 10 || key == TAG("SLCT")) && noFocus) return 1;
        switch (key) {
        case 'F': AppDumpLog(kTabFood, TAG("scrn")); break;
        case 'E': AppDumpLog(kTabActi, TAG("scrn")); break;
        case 'M': AppDumpLog(kTabMeas, TAG("scrn")); break;
        case '!': AppWriteBackdrop(); break;
        default: break;
        }
        return 0;
    }
    case formevt::menu: return Menu(f, Tag(a[0]));
    default: return 0;
    }
}
