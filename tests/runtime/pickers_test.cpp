// Selector triggers with the date and time picker actions: the framework's
// picker forms from the archive, driven by taps once they are drawn.
#include <cstring>
#include <functional>
#include <string>

#include "runtime_fixture.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/form_module.h"
#include "vrax/support/dates.h"

namespace {

// What the current test does with a picker once it is shown. The observer is a plain function, so
// test lambdas, which capture locals, are reached through this variable.
std::function<void(Form*)> g_onPicker;

// Registered as the dialog observer in SetUp; does nothing while no test has set a callback.
void Observe(Form* f) {
    if (g_onPicker) g_onPicker(f);
}

// Taps the middle of an object of a form (window coordinates).
void TapObject(Form* f, Tag tag) {
    Control* c = CTL_Find(f, tag);
    ASSERT_NE(c, nullptr) << std::hex << tag;
    RuntimeTest::Tap(f->bounds.x + c->bounds.x + c->bounds.w / 2, f->bounds.y + c->bounds.y + c->bounds.h / 2);
}

// The day cell of the shown month whose text is the day number.
Tag DayCell(Form* f, int day) {
    char want[8];
    std::snprintf(want, sizeof want, "%d", day);
    // Builds the tags DY00 to DY37 by adding the tens to the third character and the units to the
    // fourth: for k = 23, 0x0203 turns "00" into "23".
    for (int k = 0; k < 38; ++k) {
        Tag t = TAG("DY00") + Tag(((k / 10) << 8) | (k % 10));
        Control* c = CTL_Find(f, t);
        // Hidden cells are skipped, and the text is compared because a cell's number need not
        // equal the day it shows. Without a match the result is 0, which the caller checks.
        if (c && CTL_IsVisible(c) && !std::strcmp(CTL_GetItemText(c, 0), want)) return t;
    }
    return 0;
}

// Opens the framework's own picker forms through a trigger control and acts on them from the
// observer, because a picker runs inside the GUI_FormRun of the form below it.
class PickerActionTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ASSERT_EQ(GUI_FormsStart(), 0);  // the picker forms come from the archive
        GUI_DialogSetObserver(Observe);
        g_onPicker = nullptr;
    }
    // Undoes SetUp in reverse: the callback and observer go first, then the forms, then the base
    // fixture.
    void TearDown() override {
        g_onPicker = nullptr;
        GUI_DialogSetObserver(nullptr);
        GUI_FormsStop();
        RuntimeTest::TearDown();
    }
    // A form with one selector trigger holding `when`, with the action.
    Control* Trigger(Tag action, uint32_t when, Form** form) {
        Form* f = NewForm(TAG("test"), {0, 0, 800, 480});
        Control* c = Add(f, ctlkind::strg, TAG("when"), {20, 40, 160, 28}, {"?"}, ctlflag::fixedWidth);
        c->action = action;
        // The value is stored with the command matching the action, a date for DPck and otherwise
        // a time. Both take the full seconds value, so the part not shown can be checked later.
        CTL_Command(c, action == TAG("DPck") ? ctlcmd::setDate : ctlcmd::setTime, intptr_t(when));
        Ready(f);
        *form = f;
        return c;
    }
    static std::string DateLabel(uint32_t when) {
        uint16_t m, d, y;
        // Null is passed for the parts the label doesn't need.
        TIM_SecondsToDate(when, nullptr, &m, &d, &y, nullptr, nullptr, nullptr);
        char s[16] = {};
        TIM_FormatDate(s, m, d, y, false);
        return s;
    }
    static std::string TimeLabel(uint32_t when) {
        uint16_t h, n;
        TIM_SecondsToDate(when, nullptr, nullptr, nullptr, nullptr, &h, &n, nullptr);
        char s[16] = {};
        TIM_FormatTime(s, h, n);
        return s;
    }
};

TEST_F(PickerActionTest, DatePickerSetsTheDayAndKeepsTheTime) {
    const uint32_t start = TIM_DateToSeconds(3, 15, 2021, 10, 20, 30);
    struct Case {
        const char* name;
        bool pick;
        uint32_t expect;
    } cases[] = {{"pick the 20th", true, TIM_DateToSeconds(3, 20, 2021, 10, 20, 30)},
                 {"cancel", false, start}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Form* f = nullptr;
        Control* c = Trigger(TAG("DPck"), start, &f);
        bool opened = false;
        // The lambda refers to locals of this pass, so the next case assigns a new one before its
        // picker can open, and TearDown drops the last.
        g_onPicker = [&](Form* picker) {
            opened = true;
            EXPECT_EQ(picker->tag, TAG("DATE"));
            if (k.pick) {
                Tag cell = DayCell(picker, 20);
                ASSERT_NE(cell, 0u);
                TapObject(picker, cell);
            } else {
                TapObject(picker, TAG("CANC"));
            }
            Close();  // ends the form below once the picker has closed
        };
        // The tap is only queued here; GUI_FormRun handles it and opens the picker.
        TapObject(f, TAG("when"));
        GUI_FormRun(f, {{formparam::handler, RecordingHandler}});
        EXPECT_TRUE(opened);
        // Picking the 20th changes the day alone: 10:20:30 stays. After a cancel the value is the
        // starting one.
        EXPECT_EQ(uint32_t(CTL_Command(c, ctlcmd::getDate)), k.expect);
        EXPECT_EQ(CTL_GetItemText(c, 0), DateLabel(k.expect));
        EXPECT_EQ(GUI_FormGetForm(0), f);  // the picker is gone
        GUI_FormClose(&f);
        // Resets the quit state left from ending this form, before the next case runs its own.
        GUI_FormRunGlobals()->quit = 0;
    }
}

TEST_F(PickerActionTest, TimePickerSetsTheTimeAndKeepsTheDay) {
    const uint32_t start = TIM_DateToSeconds(3, 15, 2021, 9, 41, 7);
    struct Case {
        const char* name;
        Tag end;
        uint32_t expect;
    } cases[] = {{"minute up, OK", TAG("OKAY"), TIM_DateToSeconds(3, 15, 2021, 9, 42, 7)},
                 {"minute up, cancel", TAG("CANC"), start}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Form* f = nullptr;
        Control* c = Trigger(TAG("TPck"), start, &f);
        bool opened = false;
        g_onPicker = [&](Form* picker) {
            opened = true;
            // The minute is raised in both cases, so the cancel case shows that a change made in
            // the picker is dropped.
            TapObject(picker, TAG("M2Up"));
            TapObject(picker, k.end);
            Close();
        };
        TapObject(f, TAG("when"));
        GUI_FormRun(f, {{formparam::handler, RecordingHandler}});
        EXPECT_TRUE(opened);
        // With OK, 9:41:07 becomes 9:42:07: the seconds and the date are kept although the picker
        // changed just the minute.
        EXPECT_EQ(uint32_t(CTL_Command(c, ctlcmd::getTime)), k.expect);
        EXPECT_EQ(CTL_GetItemText(c, 0), TimeLabel(k.expect));
        GUI_FormClose(&f);
        GUI_FormRunGlobals()->quit = 0;
    }
}

}  // namespace
