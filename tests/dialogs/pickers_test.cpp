/*
 * Runs GUI_PickDate against a date form built by hand and checks both what the form showed and the
 * date it gave back. The fixture registers DateForm as the builder and Look as the dialog
 * observer. Taps, keys and a closing event are queued before the call, because the dialog takes
 * them from the queue while the call runs. Look copies the form's state into g_seen, which is read
 * once the call has returned.
 */
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "vrax/support/dates.h"

namespace {

constexpr Rect kDateForm{200, 60, 400, 300};

// Seven cells to a row, 54 apart across and 24 down, measured from the form's corner: cell 8 is
// column 1 of row 1, at x 64 and y 104.
Rect CellRect(int k) { return {int16_t(10 + (k % 7) * 54), int16_t(80 + (k / 7) * 24), 50, 22}; }
Rect MonthRect(int i) { return {int16_t(160 + (i % 6) * 38), int16_t(28 + (i / 6) * 24), 36, 22}; }
constexpr Rect kYLeft{10, 40, 30, 22}, kYRight{120, 40, 30, 22}, kToday{100, 240, 80, 26}, kCancel{200, 240, 80, 26};

// The tens and ones of k are added to the two zero characters separately, so cell 37 adds 0x0307
// and gets the tag DY37.
Tag CellTag(int k) { return TAG("DY00") + Tag(((k / 10) << 8) | (k % 10)); }

void DateForm(Form* f) {
    f->bounds = kDateForm;
    f->title = CtlDup("Pick Date", -1);
    AddControl(f, ctlkind::butn, TAG("YLFT"), kYLeft, {"<"});
    AddControl(f, ctlkind::feld, TAG("YLAB"), {50, 40, 60, 22}, {""}, ctlflag::numeric | ctlflag::underlined);
    AddControl(f, ctlkind::butn, TAG("YRGT"), kYRight, {">"});
    static const char* names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        Control* m = AddControl(f, ctlkind::push, TAG("MONA") + Tag(i), MonthRect(i), {names[i]});
        m->limit = 1;  // one group
    }
    // Day 1 can fall as late as cell 6, and 31 days from there end at cell 36, so 38 cells hold
    // any month.
    for (int k = 0; k < 38; ++k) AddControl(f, ctlkind::butn, CellTag(k), CellRect(k), {"?"}, ctlflag::fixedWidth);
    AddControl(f, ctlkind::butn, TAG("TDAY"), kToday, {"&Today"});
    AddControl(f, ctlkind::butn, TAG("CANC"), kCancel, {"&Cancel"});
}

// What the form showed when it was first drawn.
struct Seen {
    std::vector<int> shown;  // visible cells
    std::vector<std::string> texts;
    std::string year;
    int month = -1;
};
Seen g_seen;
const char* g_shot = nullptr;
void Look(Form* f) {
    // Nothing of an earlier dialog may remain; month also stays -1 if no month button is set.
    g_seen = {};
    for (int k = 0; k < 38; ++k) {
        Control* c = CTL_Find(f, CellTag(k));
        // Hidden cells are recorded too, so an index into texts is the cell number, while shown
        // lists visible cells in rising order.
        g_seen.texts.push_back(CTL_GetItemText(c, 0));
        if (CTL_IsVisible(c)) g_seen.shown.push_back(k);
    }
    g_seen.year = FLD_Text(CTL_Find(f, TAG("YLAB")));
    for (int i = 0; i < 12; ++i)
        if (CTL_GetValue(CTL_Find(f, TAG("MONA") + Tag(i)))) g_seen.month = i + 1;
    if (g_shot) GFX_SurfaceWritePng(nullptr, (std::string(BRISQUEL_BINARY_DIR) + "/dialog_" + g_shot + ".png").c_str());
}

class PickerTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_forms[{TAG("FORM"), dlgform::date}] = DateForm;
        GUI_DialogSetObserver(Look);
        g_shot = nullptr;
    }
    void TearDown() override {
        GUI_DialogSetObserver(nullptr);
        DialogTest::TearDown();
    }
    // Control rectangles are relative to the form, so its origin is added to the middle of r:
    // kToday is tapped at 340, 313.
    static void TapIn(Rect r) { Tap(kDateForm.x + r.x + r.w / 2, kDateForm.y + r.y + r.h / 2); }
    // When a tap ends the dialog, the Close queued behind it is left over and would reach the next
    // dialog.
    static void Drain() {
        HostEvent ev;
        while (HOST_PollEvent(&ev)) {
        }
    }
};

TEST_F(PickerTest, MonthGridStartsAtTheWeekdayOfDayOne) {
    struct Case {
        int16_t month, year;
        int first, last;
    } cases[] = {
        {3, 2008, 6, 36},  // day 1 a Saturday, 31 days
        {2, 2009, 0, 27},  // 28 days from a Sunday
        {2, 2008, 5, 33},  // leap February from a Friday
    };
    for (const Case& c : cases) {
        int16_t m = c.month, d = 17, y = c.year;
        Post(HostEventKind::Close);
        GUI_PickDate(&m, &d, &y, nullptr);
        Drain();
        ASSERT_FALSE(g_seen.shown.empty());
        EXPECT_EQ(g_seen.shown.front(), c.first) << c.month << "/" << c.year;
        EXPECT_EQ(g_seen.shown.back(), c.last) << c.month << "/" << c.year;
        // With the first and last cell known, the count proves there is no gap: March 2008 gives
        // 36 - 6 + 1 = 31.
        EXPECT_EQ(int(g_seen.shown.size()), c.last - c.first + 1);
        EXPECT_EQ(g_seen.texts[size_t(c.first)], "1");
        EXPECT_EQ(g_seen.texts[size_t(c.first + 16)], "(17)") << "the working day is marked";
        EXPECT_EQ(g_seen.texts[size_t(c.first + 15)], "16");
        EXPECT_EQ(g_seen.year, std::to_string(c.year));
        EXPECT_EQ(g_seen.month, c.month);
    }
}

TEST_F(PickerTest, YearAndMonthButtonsThenADay) {
    int16_t m = 12, d = 17, y = 2008;
    g_shot = "date";
    TapIn(kYRight);          // December 2009
    TapIn(MonthRect(0));     // January 2009 (the shown year)
    TapIn(CellRect(4 + 4));  // 1 January 2009 is a Thursday: day 5 is cell 8
    Post(HostEventKind::Close);
    EXPECT_EQ(GUI_PickDate(&m, &d, &y, "Graph Date"), 0);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(y, 2009);
    Drain();

    // This call starts from the 5 January 2009 written back by the first one, so two steps left
    // reach 2007.
    TapIn(kYLeft);
    TapIn(kYLeft);
    TapIn(CellRect(1));  // 1 January 2007 is a Monday
    Post(HostEventKind::Close);
    EXPECT_EQ(GUI_PickDate(&m, &d, &y, nullptr), 0);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(y, 2007);
}

TEST_F(PickerTest, CancelTodayAndMissingForm) {
    int16_t m = 6, d = 9, y = 2011;
    // Moves the shown year first, so that cancelling has a change to throw away.
    TapIn(kYRight);
    TapIn(kCancel);
    Post(HostEventKind::Close);
    EXPECT_EQ(GUI_PickDate(&m, &d, &y, nullptr), -1);
    EXPECT_EQ(m, 6);
    EXPECT_EQ(d, 9);
    EXPECT_EQ(y, 2011);
    Drain();

    // 1 March 2012, 15:00 UTC, on the fake clock.
    HOST_SetFakeClock(true, 1330614000, 100000);
    // The expected date is derived from the same fake clock that the Today button reads.
    uint16_t tw, tm, td, ty, th, tn, ts;
    TIM_SecondsToDate(TIM_Now(), &tw, &tm, &td, &ty, &th, &tn, &ts);
    TapIn(kToday);
    Post(HostEventKind::Close);
    EXPECT_EQ(GUI_PickDate(&m, &d, &y, nullptr), 0);
    EXPECT_EQ(m, tm);
    EXPECT_EQ(d, td);
    EXPECT_EQ(y, ty);
    Drain();

    // Null numbers stand for 1 January 2000.
    Post(HostEventKind::Close);
    GUI_PickDate(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_seen.year, "2000");
    EXPECT_EQ(g_seen.month, 1);
    EXPECT_EQ(g_seen.texts[6], "(1)");  // 1 January 2000 was a Saturday
    Drain();

    // Without a registered builder the result is the same -1 as for cancelling, and the date set
    // by Today must survive.
    g_forms.clear();
    EXPECT_EQ(GUI_PickDate(&m, &d, &y, nullptr), -1);
    EXPECT_EQ(m, tm);
}

TEST_F(PickerTest, TypedYearSwitchesAtTheNextTick) {
    int16_t m = 5, d = 2, y = 2008;
    // Type into the year field; a timer tick follows; then pick day 1.
    TapIn({50, 40, 60, 22});
    Type("\b\b\b\b\x7f\x7f\x7f\x7f");  // clears the field wherever the caret is
    Type("2010");
    HostEvent tick;
    tick.kind = HostEventKind::Timer;
    tick.timerId = 1;
    // The tick has to come before the day tap: while the grid still shows May 2008, cell 6 is day
    // 3, not day 1.
    HOST_PostEvent(tick);
    TapIn(CellRect(6));  // 1 May 2010 is a Saturday
    Post(HostEventKind::Close);
    EXPECT_EQ(GUI_PickDate(&m, &d, &y, nullptr), 0);
    EXPECT_EQ(y, 2010);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(d, 1);
    Drain();

    // 1800 is ignored: the grid stays on May 2008 (1 May 2008 was a Thursday).
    y = 2008;
    TapIn({50, 40, 60, 22});
    Type("\b\b\b\b\x7f\x7f\x7f\x7f");  // clears the field wherever the caret is
    Type("1800");
    HOST_PostEvent(tick);
    TapIn(CellRect(4));
    Post(HostEventKind::Close);
    EXPECT_EQ(GUI_PickDate(&m, &d, &y, nullptr), 0);
    EXPECT_EQ(y, 2008);
    EXPECT_EQ(d, 1);
}

}  // namespace
