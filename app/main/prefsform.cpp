#include "app/main/prefsform.h"

#include "app/core/formglue.h"
#include "app/core/globals.h"
#include "app/core/start.h"
#include "app/main/mainscreen.h"
#include "vrax/controls/controls.h"
#include "vrax/forms/runtime.h"
#include "vrax/resources/resources.h"
#include "vrax/support/dates.h"
#include "vrax/text/text.h"

namespace {

// A byte preference shown by a group of push buttons, one per value.
struct Group {
    const char* tags;  // the buttons' tags, four characters each
    int count;
    uint8_t SavedPrefs::*field;
};
const Group kGroups[] = {
    {"Day0Day1Day2Day3Day4Day5Day6", 7, &SavedPrefs::firstDayOfWeek},
    {"Wgt0Wgt1", 2, &SavedPrefs::weightUnit},
    {"Hgt0Hgt1", 2, &SavedPrefs::heightUnit},
    {"Vol0Vol1", 2, &SavedPrefs::volumeUnit},  // the form holds no such buttons
    {"Nam0Nam1", 2, &SavedPrefs::elementNa},
    {"VtA0VtA1", 2, &SavedPrefs::vitaminAUnit},
};
// A byte preference chosen from a popup list.
struct Popup {
    Tag list, trigger;
    uint8_t SavedPrefs::*field;
};
const Popup kPopups[] = {
    {TAG("FanL"), TAG("FanT"), &SavedPrefs::fancyFonts},
    {TAG("sex1"), TAG("sex0"), &SavedPrefs::gender},
};

Tag GroupTag(const Group& g, int i) {
    const char* t = g.tags + 4 * i;
    return MakeTag(t[0], t[1], t[2], t[3]);
}

void ShowBirthDate(Form* f, uint32_t date) {
    Control* c = CTL_Find(f, TAG("date"));
    if (!c) return;
    CTL_Command(c, ctlcmd::setDate, intptr_t(date));
    uint16_t month = 1, day = 1, year = 2000;
    TIM_SecondsToDate(date, nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
    char text[16];
    TIM_FormatDate(text, month, day, year, false);
    CTL_SetText(c, 0, text);
}

// Each control starts from its preference.
void Fill(Form* f, const SavedPrefs& p) {
    ShowBirthDate(f, p.birthDate);
    for (const Popup& pop : kPopups) {
        Control* list = CTL_Find(f, pop.list);
        Control* trig = CTL_Find(f, pop.trigger);
        if (!list) continue;
        int16_t v = p.*pop.field;
        if (v >= CTL_GetCount(list)) v = 0;
        CTL_SetValue(list, v);
        if (trig) CTL_SetText(trig, 0, CTL_GetItemText(list, v));
    }
    for (const Group& g : kGroups)
        for (int i = 0; i < g.count; ++i)
            if (Control* c = CTL_Find(f, GroupTag(g, i))) CTL_SetValue(c, p.*g.field == i ? 1 : 0);
    if (Control* c = CTL_Find(f, TAG("Zero"))) CTL_SetValue(c, p.anchorZero ? 1 : 0);
}

// The controls' values go back into the preferences.
void Store(Form* f, SavedPrefs& p) {
    if (Control* c = CTL_Find(f, TAG("date"))) p.birthDate = uint32_t(CTL_Command(c, ctlcmd::getDate));
    for (const Popup& pop : kPopups)
        if (Control* list = CTL_Find(f, pop.list); list && CTL_GetValue(list) >= 0)
            p.*pop.field = uint8_t(CTL_GetValue(list));
    for (const Group& g : kGroups)
        for (int i = 0; i < g.count; ++i)
            if (Control* c = CTL_Find(f, GroupTag(g, i)); c && CTL_GetValue(c)) p.*g.field = uint8_t(i);
    if (Control* c = CTL_Find(f, TAG("Zero"))) p.anchorZero = CTL_GetValue(c) ? 1 : 0;
}

int16_t PrefsHandler(Tag, Form* f, intptr_t, uint32_t*, int16_t event, EventArgs) {
    if (event == formevt::open) Fill(f, App().prefs);
    return 0;
}

}  // namespace

bool AppRunPreferences(Form* mainForm) {
    AppGlobals& g = App();
    SavedPrefs& p = g.prefs;
    Form* f = nullptr;
    if (AppFormLoad(&f, TAG("prfs"), restype::form) != 0) return false;
    uint32_t result = GUI_FormRun(f, {{formparam::handler, PrefsHandler}});
    if (result != TAG("CANC")) Store(f, p);
    // Whatever closed the form:
    if (result == TAG("tips") && AppAlert(TAG("pTip")) == 0) p.tipFlags = 0;
    FNT_SetOption(1, p.fancyFonts);
    GUI_FormClose(&f);
    AppSetGraphWindow();
    AppLoadMeasUnitNames();
    AppSetElementRows(true);
    AppRefreshMain(mainForm, true);
    return true;
}

bool AppPickDate(Form*, const char*, uint32_t*) {
    // The date picker dialog is not available yet: the graph day stays.
    return false;
}
