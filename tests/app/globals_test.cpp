/*
 * Starts and stops the whole application in temporary folders and checks its global state and the
 * preference file it leaves behind. A test fixes the clock, starts, changes preferences through
 * App(), stops to have them saved, and often starts again to see what was loaded. The last test
 * instead calls the graph window calculation directly on the running application.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/core/globals.h"
#include "app/core/start.h"
#include "app_fixture.h"
#include "host/headless/headless.h"
#include "tests/shared/scripted_input.h"
#include "vrax/forms/form.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/dates.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"

namespace {

// 2026-12-16 (a Wednesday) 15:30 UTC.
constexpr int64_t kWednesday = 1797435000;

class AppStartTest : public AppFolderTest {
protected:
    // The clock is set first because starting derives today's date and the default birth date from
    // it.
    void StartAt(int64_t unixTime) {
        HOST_SetFakeClock(true, unixTime, 1000);
        ASSERT_EQ(AppStart(), 0);
    }
    // A missing file gives an empty vector, so callers check the size before looking at bytes.
    std::vector<uint8_t> PrefsFile() const {
        std::ifstream in(PrefsPath(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(AppStartTest, FirstStartDefaultsAndStopSavesPreferences) {
    StartAt(kWednesday);
    AppGlobals& g = App();
    const uint32_t now = TIM_Now();
    // The division drops the time of day, leaving midnight.
    EXPECT_EQ(g.today, now / 86400 * 86400);
    EXPECT_EQ(g.logDate, g.today);
    EXPECT_EQ(g.graphDate, g.today);
    EXPECT_EQ(g.prefs.mainTab, 0) << "exercise tab";
    EXPECT_EQ(g.prefs.graphSpan, 14);
    EXPECT_EQ(g.prefs.weightUnit, 0);
    EXPECT_STREQ(g.prefs.measUnits[0], "lbs");
    EXPECT_STREQ(g.prefs.measUnits[1], "in");
    EXPECT_EQ(g.prefs.calorieGoal, 1800);
    EXPECT_EQ(g.prefs.bodyWeight.magnitude, 150u);
    // 7300 days are 20 years of 365 days, counted back from now with the time of day kept.
    EXPECT_EQ(g.prefs.birthDate, now - 7300u * 86400u);
    EXPECT_EQ(g.noValue, (Decimal{999, 0, 1, 10}));
    EXPECT_STREQ(g.mealNames[4], "All Meals");
    EXPECT_STREQ(g.servingUnits[3], "fl oz");
    EXPECT_STREQ(g.actiStatNames[9], "BP");
    EXPECT_STREQ(g.actiStatNames[10], "");
    struct Row { int i; const char* name; const char* unit; int16_t goal; };
    const Row rows[] = {{0, "Calories", "kcal", 1500}, {11, "Potassium", "mg", 2625},
                        {12, "Sodium", "mg", 1800},    {16, "Selenium", "mcg", 52},
                        {25, "Vitamin A", "IU", 3750}, {26, "Vitamin E", "mg_ATE", 225},
                        {29, "Polyunsaturated Fat", "g", 15}, {30, "", "", 0}};
    for (const Row& r : rows) {
        EXPECT_STREQ(g.nutrients[r.i].name, r.name) << r.i;
        EXPECT_STREQ(g.nutrients[r.i].unit, r.unit) << r.i;
        EXPECT_EQ(g.nutrients[r.i].goal, r.goal) << r.i;
    }
    // Starting alone writes nothing; the file appears when the application stops.
    EXPECT_FALSE(std::filesystem::exists(PrefsPath()));
    AppStop();
    std::vector<uint8_t> file = PrefsFile();
    ASSERT_EQ(file.size(), 12u + 2638u);
    // After the four letters come the version, 5, and the block size, both with the low byte
    // first: 4E 0A is 0x0A4E, or 2638, the length of what follows the 12 byte header.
    EXPECT_EQ(std::memcmp(file.data(), "PREF\x05\x00\x00\x00\x4E\x0A\x00\x00", 12), 0);
    // The save goes through a file with this suffix, and none may remain after a good save.
    EXPECT_FALSE(std::filesystem::exists(PrefsPath() + ".new"));
    EXPECT_EQ(MOD_Get<void>(modid::memory), nullptr) << "every module stopped";
}

TEST_F(AppStartTest, PreferencesSurviveARestart) {
    StartAt(kWednesday);
    App().prefs.mainTab = 2;
    App().prefs.elementNa = 1;
    App().prefs.vitaminAUnit = 1;
    // Below the allowed range on purpose; the next start has to correct it.
    App().prefs.graphSpan = 0;
    AppStop();
    StartAt(kWednesday + 86400);
    AppGlobals& g = App();
    EXPECT_EQ(g.prefs.mainTab, 2);
    EXPECT_EQ(g.prefs.graphSpan, 7) << "a span below 7 is raised";
    EXPECT_STREQ(g.nutrients[12].name, "Natrium");
    EXPECT_STREQ(g.nutrients[25].unit, "mcg");
    // Micrograms are 0.3 of the IU figure: the default goal of 3750 becomes 1125. After
    // AppSetElementRows(true) the base is 7500 IU, hence 2250 and, back in IU, 7500.
    EXPECT_EQ(g.nutrients[25].goal, 1125);
    AppSetElementRows(true);  // as the preferences form does when it closes
    EXPECT_EQ(g.nutrients[25].goal, 2250);
    App().prefs.vitaminAUnit = 0;
    AppSetElementRows(true);
    EXPECT_EQ(g.nutrients[25].goal, 7500);
    AppStop();
}

TEST_F(AppStartTest, OlderVersionIsIgnoredAndReplaced) {
    std::filesystem::create_directories(base_ + "/Docs/Brisquel");
    {
        std::vector<uint8_t> old(12 + 2638, 0x33);
        // The header has the right size field and differs only in version 4. The body of 0x33
        // bytes would give odd settings if it were read, so the default calorie goal shows that it
        // was not.
        std::memcpy(old.data(), "PREF\x04\x00\x00\x00\x4E\x0A\x00\x00", 12);
        std::ofstream(PrefsPath(), std::ios::binary).write(reinterpret_cast<char*>(old.data()), std::streamsize(old.size()));
    }
    StartAt(kWednesday);
    EXPECT_EQ(App().prefs.calorieGoal, 1800);
    AppStop();
    std::vector<uint8_t> file = PrefsFile();
    ASSERT_GE(file.size(), 6u);
    EXPECT_EQ(file[4], 5);
}

TEST_F(AppStartTest, FailedSaveKeepsThePreviousFile) {
    StartAt(kWednesday);
    App().prefs.mainTab = 1;
    AppStop();
    const std::vector<uint8_t> before = PrefsFile();
    ASSERT_EQ(before.size(), 2650u);
    // A folder in the way of the new file makes the save fail part-way.
    std::filesystem::create_directories(PrefsPath() + ".new/x");
    StartAt(kWednesday);
    App().prefs.mainTab = 2;
    // The program tells the user before it ends: the alert shown is noted
    // and closed with Enter.
    static Tag shown = 0;
    // Static so that the hook, which captures nothing, can write to it; cleared here in case the
    // test runs more than once in a process.
    shown = 0;
    // AppStop waits in the alert until it is closed, so the answer has to come from this idle
    // hook. It must be in place before the stop and is removed right after.
    HOST_HeadlessSetIdleHook([](uint32_t) {
        Form* top = GUI_FormGetForm(0);
        if (!top || top->resType != TAG("ALRT")) return;
        shown = top->tag;
        testinput::ScriptedInput::Key(0x0D);
        testinput::ScriptedInput::Type("\r");
    });
    AppStop();
    HOST_HeadlessSetIdleHook(nullptr);
    EXPECT_EQ(shown, TAG("dPrf"));
    // The old file must be unchanged byte for byte, still holding tab 1.
    EXPECT_EQ(PrefsFile(), before);
}

// The large span is saved as it is and brought down to 28 at the next start.
TEST_F(AppStartTest, HugeStoredSpanIsLimited) {
    StartAt(kWednesday);
    App().prefs.graphSpan = 30000;
    AppStop();
    StartAt(kWednesday);
    EXPECT_EQ(App().prefs.graphSpan, 28);
    AppStop();
}

TEST_F(AppStartTest, GraphWindowEndsOnTheLastDayOfTheWeek) {
    StartAt(kWednesday);
    AppGlobals& g = App();
    const uint32_t wed = TIM_DateToSeconds(12, 16, 2026, 0, 0, 0);
    uint16_t dow = 0;
    TIM_SecondsToDate(wed, &dow, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Days count from Sunday as 0, which makes Wednesday 3; the table below depends on it.
    ASSERT_EQ(dow, 3);
    struct Case { int16_t span; uint8_t first; int startBack; int endAhead; };
    // The end lies 6 - (3 - first + 7) % 7 days ahead, and the start span - 1 days before the end.
    // For span 21 and first day 6 the remainder is 4, so the end is 2 days ahead and the start 18
    // days back.
    const Case cases[] = {
        {14, 0, 10, 3},  // Sunday 10 days before through the following Saturday
        {7, 0, 3, 3},
        {7, 1, 2, 4},    // weeks from Monday
        {7, 3, 0, 6},    // the week starts on the graph day itself
        {28, 4, 27, 0},  // Thursday weeks: Wednesday is the last day
        {21, 6, 18, 2},
    };
    for (const Case& c : cases) {
        g.prefs.graphSpan = c.span;
        g.prefs.firstDayOfWeek = c.first;
        // A time within the day must be cut off, or the window's edges would not fall on midnight.
        g.graphDate = wed + 12345;  // not at midnight
        AppSetGraphWindow();
        EXPECT_EQ(g.graphDate, wed);
        EXPECT_EQ(g.graphStart, wed - uint32_t(c.startBack) * 86400) << c.span << "/" << int(c.first);
        EXPECT_EQ(g.graphEnd, wed + uint32_t(c.endAhead) * 86400) << c.span << "/" << int(c.first);
    }
    AppStop();
}

}  // namespace
