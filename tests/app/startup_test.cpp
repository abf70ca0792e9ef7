// The command line, the first start's units on a metric desktop, and the
// places Help's "Manual" looks for the guide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/cmdline.h"
#include "app/core/globals.h"
#include "app/main/manual.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "tests/app/app_fixture.h"
#include "vrax/support/memory.h"
#include "vrax/files/fileio.h"

namespace {

// Puts the program's name at index 0, as in main's argument vector, so a case lists only what the
// user types. The empty list thus reaches the parser as a count of 1.
AppCommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "brisquel");
    return AppParseCommandLine(int(args.size()), args.data());
}

TEST(CommandLine, AnswersHelpAndVersionAndRefusesTheRest) {
    struct Case {
        std::vector<const char*> args;
        AppCommand what;
        int status;
        const char* firstLine;  // of the text printed
    } cases[] = {
        {{}, AppCommand::run, 0, ""},
        {{"--help"}, AppCommand::help, 0, "Usage: brisquel [--help | --version]"},
        {{"-h"}, AppCommand::help, 0, "Usage: brisquel [--help | --version]"},
        {{"--version"}, AppCommand::version, 0, "brisquel 1.26"},
        {{"--verbose"}, AppCommand::bad, 2, "brisquel: unknown option '--verbose'"},
        {{"-"}, AppCommand::bad, 2, "brisquel: unknown option '-'"},
        {{"--help=x"}, AppCommand::bad, 2, "brisquel: unknown option '--help=x'"},
        {{"diary.pdb"}, AppCommand::bad, 2, "brisquel: unexpected argument 'diary.pdb' (it takes none)"},
        {{""}, AppCommand::bad, 2, "brisquel: unexpected argument '' (it takes none)"},
        {{"--help", "--version"}, AppCommand::bad, 2,
         "brisquel: too many arguments (it takes none, or one of --help and --version)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        AppCommandLine r = Parse(c.args);
        EXPECT_EQ(r.what, c.what);
        EXPECT_EQ(r.status, c.status);
        // Only the first line is compared. For the empty text of a plain run, find gives npos and
        // substr returns the whole empty string, which matches "".
        EXPECT_EQ(r.text.substr(0, r.text.find('\n')), c.firstLine);
        // A run prints nothing, and back() on an empty string is undefined, so that case is left
        // out.
        if (c.what != AppCommand::run) EXPECT_EQ(r.text.back(), '\n');
        if (c.what == AppCommand::bad) EXPECT_NE(r.text.find("brisquel --help"), std::string::npos);
    }
    // No argument vector at all runs the program too.
    EXPECT_EQ(AppParseCommandLine(0, nullptr).what, AppCommand::run);
}

TEST(DesktopLocale, MetricUnlessUnitedStatesLiberiaOrMyanmar) {
    struct Case {
        const char* name;
        bool metric;
    } cases[] = {
        {"de_DE.UTF-8", true},  {"en_GB.UTF-8", true},   {"fr_CA", true},        {"en_AU.utf8", true},
        {"sr_RS@latin", true},  {"de_DE@euro", true},    {"en_IN", true},        {"de", true},
        {"en_US.UTF-8", false}, {"en_US", false},        {"es_US.UTF-8", false}, {"en_us.utf8", false},
        {"en_LR.UTF-8", false}, {"my_MM.UTF-8", false},  {"C", false},           {"C.UTF-8", false},
        {"POSIX", false},       {"en", false},           {"", false},            {nullptr, false},
        {"en_", false},         {"_", false},
    };
    // A name without a territory does not settle the answer by itself: "de" counts as metric but
    // "en" does not. An empty territory, as in "en_" or "_", counts as not metric.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(HOST_LocaleIsMetric(c.name), c.metric);
    }
}

class StartedFiles : public AppFolderTest {
protected:
    // The base sets up first, then memory, then files; TearDown goes the other way round. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        AppFolderTest::SetUp();
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
    }
    void TearDown() override {
        // The metric setting belongs to the headless host and outlives AppGlobalsInit. If it
        // stayed on, a later test that expects pounds and inches would start in metric units.
        HOST_HeadlessSetMetric(false);
        FIO_Stop();
        MEM_Stop();
        AppFolderTest::TearDown();
    }
};

TEST_F(StartedFiles, MetricDesktopStartsInKilogramsAndCentimetres) {
    HOST_HeadlessSetMetric(true);
    // The units are chosen inside this call, so the desktop must be set to metric before it.
    AppGlobalsInit(3'000'000'000u, 800);
    const SavedPrefs& p = App().prefs;
    EXPECT_EQ(p.weightUnit, 1);
    EXPECT_EQ(p.heightUnit, 1);
    EXPECT_EQ(DEC_ToLongRounded(&p.bodyWeight), 68);  // 150 lbs
    // 150 lbs are about 68.04 kg. Rounding alone would accept that too, but it would need a
    // negative exponent; exponent 0 shows that the stored weight itself was rounded to 68.
    EXPECT_EQ(p.bodyWeight.exponent, 0);              // a whole number
    EXPECT_EQ(p.height, 152);                         // 60 in
    EXPECT_STREQ(p.measUnits[0], "Kg");
    EXPECT_STREQ(p.measUnits[1], "cm");
    EXPECT_STREQ(p.measUnits[3], "cm");
    EXPECT_STREQ(p.measUnits[4], "cm");
}

TEST_F(StartedFiles, ImperialDesktopAndSavedPreferencesKeepTheirUnits) {
    // Relies on the desktop not being metric, which TearDown restores after each test of this
    // fixture.
    AppGlobalsInit(3'000'000'000u, 800);
    EXPECT_EQ(App().prefs.weightUnit, 0);
    EXPECT_EQ(App().prefs.height, 60);
    EXPECT_STREQ(App().prefs.measUnits[0], "lbs");
    // Saved in pounds: a metric desktop does not change them later.
    ASSERT_EQ(PrefsSave(App().prefs, kPrefsVersion), 0);
    HOST_HeadlessSetMetric(true);
    // Starts a second time, now with a preferences file present. The saved units must win over the
    // metric desktop, and weight and height must not be converted.
    AppGlobalsInit(3'000'000'000u, 800);
    EXPECT_EQ(App().prefs.weightUnit, 0);
    EXPECT_EQ(App().prefs.heightUnit, 0);
    EXPECT_EQ(DEC_ToLongRounded(&App().prefs.bodyWeight), 150);
    EXPECT_STREQ(App().prefs.measUnits[0], "lbs");
}

TEST_F(StartedFiles, ManualIsLookedForBesideTheProgramThenInTheSourceTree) {
    // The test program is in the build folder's tests/: the installed place
    // first, then the source tree the build folder's cache names.
    std::vector<std::string> places = AppManualPlaces();
    // Stops the test when the count is wrong, because the lines below index both entries.
    ASSERT_EQ(places.size(), 2u);
    // Only the tail is compared, since the front depends on the folder the test program runs from.
    EXPECT_NE(places[0].find("/../share/doc/brisquel/guide.md"), std::string::npos);
    EXPECT_EQ(places[1], std::string(BRISQUEL_SOURCE_DIR) + "/docs/guide.md");
    EXPECT_EQ(AppManualPath(), places[1]);
}

}  // namespace
