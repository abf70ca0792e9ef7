#include <functional>
#include <string>

#include "dialogs_fixture.h"

namespace {

constexpr Rect kForm{200, 60, 400, 240};
constexpr Tag kDigitTags[4] = {TAG("Hou1"), TAG("Hou2"), TAG("Min1"), TAG("Min2")};
constexpr Tag kUps[4] = {TAG("H1Up"), TAG("H2Up"), TAG("M1Up"), TAG("M2Up")};
constexpr Tag kDowns[4] = {TAG("H1Dn"), TAG("H2Dn"), TAG("M1Dn"), TAG("M2Dn")};
// The hours sit at x 40 and 80, the minutes at 140 and 180: from index 2 on, 20 extra pixels
// separate the pairs.
Rect DigitRect(int i) { return {int16_t(40 + i * 40 + (i >= 2 ? 20 : 0)), 60, 34, 40}; }
Rect UpRect(int i) { Rect r = DigitRect(i); r.y = 30; r.h = 26; return r; }
constexpr Rect kOk{100, 190, 80, 28}, kCancel{200, 190, 80, 28}, kZero{300, 130, 60, 26};

void TimeForm(Form* f, bool twelve) {
    f->bounds = kForm;
    f->title = CtlDup("Select Time", -1);
    f->defaultButton = f->focus = TAG("Hou1");
    f->cancelButton = TAG("CANC");
    for (int i = 0; i < 4; ++i) {
        AddControl(f, ctlkind::hots, kDigitTags[i], DigitRect(i), {"0"});
        AddControl(f, ctlkind::butn, kUps[i], UpRect(i), {"+"});
        Rect d = DigitRect(i);
        d.y = 104;
        d.h = 24;
        AddControl(f, ctlkind::butn, kDowns[i], d, {"-"});
    }
    // Look appends AM or PM only when it finds this list, so the 24-hour form must not have one.
    if (twelve) AddControl(f, ctlkind::list, TAG("AmPm"), {300, 60, 60, 44}, {"AM", "PM"}, ctlflag::hidden);
    AddControl(f, ctlkind::butn, TAG("Zero"), kZero, {":00"});
    AddControl(f, ctlkind::butn, TAG("OKAY"), kOk, {"&OK"});
    AddControl(f, ctlkind::butn, TAG("CANC"), kCancel, {"Cancel"});
}

std::string g_shown;  // "hh:mm" and " AM"/" PM" when the form was drawn
const char* g_shot = nullptr;
void Look(Form* f) {
    g_shown.clear();
    for (int i = 0; i < 4; ++i) {
        g_shown += CTL_GetItemText(CTL_Find(f, kDigitTags[i]), 0);
        if (i == 1) g_shown += ":";
    }
    if (Control* ampm = CTL_Find(f, TAG("AmPm"))) g_shown += CTL_GetValue(ampm) ? " PM" : " AM";
    if (g_shot) GFX_SurfaceWritePng(nullptr, (std::string(BRISQUEL_BINARY_DIR) + "/dialog_" + g_shot + ".png").c_str());
}

class TimeTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_forms[{TAG("FORM"), dlgform::time12}] = [](Form* f) { TimeForm(f, true); };
        g_forms[{TAG("FORM"), dlgform::time24}] = [](Form* f) { TimeForm(f, false); };
        GUI_DialogSetObserver(Look);
        // Reset for each test, so a name set by one test doesn't make the next one write pictures.
        g_shot = nullptr;
    }
    void TearDown() override {
        GUI_DialogSetObserver(nullptr);
        DialogTest::TearDown();
    }
    // Taps the centre of a form-relative rectangle in window coordinates: kOk gives x 200 + 100 +
    // 40 = 340 and y 60 + 190 + 14 = 264.
    static void TapIn(Rect r) { Tap(kForm.x + r.x + r.w / 2, kForm.y + r.y + r.h / 2); }
    // Runs the picker on a clock with the scripted input; returns "h:m".
    static std::string Pick(int16_t clock, int16_t h, int16_t m, std::function<void()> input) {
        HostEvent ev;
        // A run that ended on a button can leave its Close in the queue, where it would end this
        // run before its own input.
        while (HOST_PollEvent(&ev)) {
        }
        input();
        Post(HostEventKind::Close);
        // The picker returns -1 after OK as well as after Cancel, so only h and m show whether the
        // input was accepted.
        EXPECT_EQ(GUI_PickTimeClock(&h, &m, nullptr, clock), -1);
        return std::to_string(h) + ":" + std::to_string(m);
    }
};

TEST_F(TimeTest, TwelveHourClockOpensAndConfirms) {
    struct Case {
        int16_t h, m;
        const char* shown;
        const char* after;
    } cases[] = {
        {0, 30, "12:30 AM", "0:30"},
        {13, 5, "01:05 PM", "13:5"},
        {0, 15, "12:15 AM", "0:15"},
        {12, 0, "12:00 PM", "12:0"},
        {23, 59, "11:59 PM", "23:59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pick(12, c.h, c.m, [] { TapIn(kOk); }), c.after) << c.shown;
        EXPECT_EQ(g_shown, c.shown);
    }
}

TEST_F(TimeTest, TypingDigitsOnATwelveHourClock) {
    g_shot = "time12";
    // 7 at Hou1 is taken as 07; then 30 and A for AM.
    EXPECT_EQ(Pick(12, 9, 0, [] { Type("730A"); TapIn(kOk); }), "7:30");
    // 1 then 5: a units digit above 2 makes the tens 0.
    EXPECT_EQ(Pick(12, 9, 0, [] { Type("15"); TapIn(kOk); }), "5:0");
    // 0 then 0 becomes 12; P for PM.
    EXPECT_EQ(Pick(12, 9, 0, [] { Type("0045P"); TapIn(kOk); }), "12:45");
    // Telephone letters: "a" is 2, "d" is 3: 2:33 PM stays PM.
    EXPECT_EQ(Pick(12, 14, 0, [] { Type("0add"); TapIn(kOk); }), "14:33");
    // A minutes tens digit above 5 starts again at the hour.
    EXPECT_EQ(Pick(12, 9, 0, [] { Type("107"); TapIn(kOk); }), "7:0");
}

TEST_F(TimeTest, TypingAndTurningOnATwentyFourHourClock) {
    g_shot = "time24";
    // 27 is no hour, so the 7 stays as the units digit and the tens digit becomes 0.
    EXPECT_EQ(Pick(24, 9, 0, [] { Type("27"); TapIn(kOk); }), "7:0");
    EXPECT_EQ(Pick(24, 9, 0, [] { Type("2315"); TapIn(kOk); }), "23:15");
    // Turning Hou1 up from 1 with Hou2 at 9 gives 23.
    EXPECT_EQ(Pick(24, 19, 0, [] { TapIn(UpRect(0)); TapIn(kOk); }), "23:0");
    // Hou1 wraps from 2 to 0; Min1 down from 0 wraps to 5.
    EXPECT_EQ(Pick(24, 21, 10, [] {
                  TapIn(UpRect(0));
                  Rect down = DigitRect(2);
                  down.y = 104;
                  down.h = 24;
                  // Two taps are needed from 21:10: the first takes Min1 from 1 to 0, the second
                  // wraps it to 5, giving 50.
                  TapIn(down);
                  TapIn(down);
                  TapIn(kOk);
              }),
              "1:50");
    EXPECT_EQ(Pick(24, 21, 47, [] { TapIn(kZero); TapIn(kOk); }), "21:0");
}

TEST_F(TimeTest, CancelAndMissingFormsLeaveTheTime) {
    EXPECT_EQ(Pick(24, 8, 20, [] { Type("1111"); TapIn(kCancel); }), "8:20");
    g_forms.clear();
    int16_t h = 5, m = 6;
    // With no form to load, the picker must return by itself; no input or Close is posted here.
    EXPECT_EQ(GUI_PickTimeClock(&h, &m, nullptr, 12), -1);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(m, 6);
}

}  // namespace
