/*
 * Checks calendar arithmetic and the short date and time texts against known values. The results
 * depend on process-wide state: the TZ and LC_ALL variables, the host's format overrides and its
 * clock. The fixture therefore saves and pins the two variables before a test and undoes the
 * changes afterwards, while a test that needs another zone, format or time sets it just before the
 * call it checks. Short texts go through two helpers that also compare the returned length with
 * the string.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <time.h>

#include <cstdlib>
#include <string>

#include "host/host.h"
#include "vrax/support/dates.h"

namespace {

// Pins the time zone, the locale and the clock for each test and restores them after.
class DatesTest : public ::testing::Test {
protected:
    // Saving must come before pinning, or TearDown would put back the pinned values. UTC0 has
    // neither offset nor summer time.
    void SetUp() override {
        Save("TZ", tz_);
        Save("LC_ALL", lcAll_);
        SetEnv("TZ", "UTC0");
        SetEnv("LC_ALL", "C");
        HOST_SetTimeFormats(nullptr, nullptr);
    }
    // Restore changes only the environment, so the tzset after both calls is what makes the C
    // library read the old zone again.
    void TearDown() override {
        Restore("TZ", tz_);
        Restore("LC_ALL", lcAll_);
        tzset();
        HOST_SetTimeFormats(nullptr, nullptr);
        HOST_SetFakeClock(false, 0, 0);
    }
    static void SetEnv(const char* name, const char* value) {
        setenv(name, value, 1);
        tzset();
    }
    static std::string FormatDate(uint16_t m, uint16_t d, uint16_t y) {
        char buf[16];
        int16_t n = TIM_FormatDate(buf, m, d, y, false);
        EXPECT_EQ(size_t(n), std::string(buf).size());
        return buf;
    }
    static std::string FormatTime(uint16_t h, uint16_t m) {
        char buf[16];
        int16_t n = TIM_FormatTime(buf, h, m);
        EXPECT_EQ(size_t(n), std::string(buf).size());
        return buf;
    }

private:
    // An unset variable is not the same as an empty one; had keeps them apart, so that Restore can
    // unset the first and set the second.
    struct Saved {
        bool had = false;
        std::string value;
    };
    static void Save(const char* name, Saved& s) {
        const char* v = std::getenv(name);
        s.had = v != nullptr;
        s.value = v ? v : "";
    }
    static void Restore(const char* name, const Saved& s) {
        if (s.had) setenv(name, s.value.c_str(), 1);
        else unsetenv(name);
    }
    Saved tz_, lcAll_;
};

// Seconds count from midnight on 1 January 1904. The weekday runs from 0 for Sunday to 6 for
// Saturday: the epoch was a Friday, 5, and two days later the number is 0.
struct Fields {
    uint16_t month, day, year, hour, minute, second;
    uint32_t seconds;
    uint16_t weekday;
};

// Calendar fields and their seconds, checked both ways.
const Fields kDates[] = {
    {1, 1, 1904, 0, 0, 0, 0, 5},
    {1, 2, 1904, 0, 0, 0, 86400, 6},
    {1, 3, 1904, 0, 0, 0, 2 * 86400, 0},
    {2, 29, 1904, 12, 0, 0, 59 * 86400 + 43200, 1},   // leap day of the first year
    {3, 1, 1904, 0, 0, 1, 60 * 86400 + 1, 2},
    {1, 1, 1970, 0, 0, 0, 2082844800u, 4},
    {3, 1, 2000, 0, 0, 0, 3034713600u, 3},             // after the 400-year leap day
    {12, 31, 2009, 23, 59, 59, 3345148799u, 4},
    {2, 6, 2040, 6, 28, 15, 0xFFFFFFFFu, 1},           // the last representable moment
};

TEST_F(DatesTest, FieldsAndSecondsAgree) {
    for (const auto& f : kDates) {
        EXPECT_EQ(TIM_DateToSeconds(f.month, f.day, f.year, f.hour, f.minute, f.second), f.seconds)
            << f.year << "-" << f.month << "-" << f.day;
        uint16_t w, mo, d, y, h, mi, s;
        TIM_SecondsToDate(f.seconds, &w, &mo, &d, &y, &h, &mi, &s);
        EXPECT_EQ(w, f.weekday) << f.seconds;
        EXPECT_EQ(mo, f.month) << f.seconds;
        EXPECT_EQ(d, f.day) << f.seconds;
        EXPECT_EQ(y, f.year) << f.seconds;
        EXPECT_EQ(h, f.hour) << f.seconds;
        EXPECT_EQ(mi, f.minute) << f.seconds;
        EXPECT_EQ(s, f.second) << f.seconds;
    }
    // Any out-parameter may be null.
    uint16_t year = 0;
    TIM_SecondsToDate(3345148799u, nullptr, nullptr, nullptr, &year, nullptr, nullptr, nullptr);
    EXPECT_EQ(year, 2009);
    // The time of day is 23:59:59, which is 23 * 3600 + 59 * 60 + 59 = 86399 seconds, so midnight
    // lies that far back. Day numbers start at 0 on the epoch.
    EXPECT_EQ(TIM_Midnight(3345148799u), 3345148799u - 86399);
    EXPECT_EQ(TIM_DayNumber(86400 * 3 + 5), 3u);
}

TEST_F(DatesTest, EveryDayOfAYearRoundTrips) {
    // Walk day by day over 2039-2040 (a leap year near the end of the range).
    uint32_t start = TIM_DateToSeconds(1, 1, 2039, 0, 0, 0);
    uint16_t prevDow = 0;
    // The 400 days end on 4 February 2040, two days before the last date that 32 bits can hold, so
    // t does not wrap.
    for (uint32_t i = 0; i < 400; ++i) {
        uint32_t t = start + i * 86400;
        uint16_t w, mo, d, y;
        TIM_SecondsToDate(t, &w, &mo, &d, &y, nullptr, nullptr, nullptr);
        EXPECT_EQ(TIM_DateToSeconds(mo, d, y, 0, 0, 0), t);
        if (i > 0) {
            EXPECT_EQ(w, (prevDow + 1) % 7);
        }
        prevDow = w;
    }
}

// A surplus moves into the next larger unit. February 2009 has 28 days, so its day 30 is 2 March,
// and day 0 of March is 28 February.
TEST_F(DatesTest, OutOfRangeFieldsCarryOver) {
    EXPECT_EQ(TIM_DateToSeconds(13, 1, 2009, 0, 0, 0), TIM_DateToSeconds(1, 1, 2010, 0, 0, 0));
    EXPECT_EQ(TIM_DateToSeconds(2, 30, 2009, 0, 0, 0), TIM_DateToSeconds(3, 2, 2009, 0, 0, 0));
    EXPECT_EQ(TIM_DateToSeconds(3, 0, 2009, 0, 0, 0), TIM_DateToSeconds(2, 28, 2009, 0, 0, 0));
    EXPECT_EQ(TIM_DateToSeconds(1, 1, 2009, 24, 0, 0), TIM_DateToSeconds(1, 2, 2009, 0, 0, 0));
    // Before the epoch the low 32 bits remain.
    EXPECT_EQ(TIM_DateToSeconds(12, 31, 1903, 0, 0, 0), uint32_t(-86400));
    EXPECT_EQ(TIM_DateToSeconds(0, 0, 0, 0, 0, 0), TIM_DateToSeconds(0, 0, 0, 0, 0, 0));  // defined, no fault
}

// The count is local wall-clock time, not UTC. 1970 begins 24107 days, or 2082844800 seconds,
// after 1904, and the zone's offset is applied to that. POSIX zone strings count hours west of
// Greenwich, so EST5 is behind UTC and XST-9 ahead of it.
TEST_F(DatesTest, NowIsLocalTimeSince1904) {
    struct {
        const char* tz;
        int64_t unix;
        uint32_t expected;
    } cases[] = {
        {"UTC0", 0, 2082844800u},
        {"EST5", 0, 2082844800u - 5 * 3600},
        {"XST-9", 0, 2082844800u + 9 * 3600},
        // 2009-07-01 12:00 UTC in a zone with summer time: 08:00 local.
        {"EST5EDT,M3.2.0,M11.1.0", 1246449600, TIM_DateToSeconds(7, 1, 2009, 8, 0, 0)},
        // The same zone in winter: 2009-12-31 23:59:59 UTC is 18:59:59 local.
        {"EST5EDT,M3.2.0,M11.1.0", 1262303999, TIM_DateToSeconds(12, 31, 2009, 18, 59, 59)},
    };
    for (const auto& c : cases) {
        SetEnv("TZ", c.tz);
        HOST_SetFakeClock(true, c.unix, 0);
        EXPECT_EQ(TIM_Now(), c.expected) << c.tz << " " << c.unix;
    }
}

// The year loses its century, and only then is the text cut to 8 characters. With 20 February 2020
// the expanded text is 02/20/2020, so removing the first "20" found would damage the day.
TEST_F(DatesTest, ShortDateShortensTheYear) {
    struct {
        const char* format;
        uint16_t month, day, year;
        const char* expected;
    } cases[] = {
        {"%m/%d/%Y", 12, 31, 2009, "12/31/09"},
        {"%m/%d/%y", 12, 31, 2009, "12/31/09"},    // already two digits: unchanged
        {"%Y-%m-%d", 12, 31, 2009, "09-12-31"},    // year first
        {"%d.%m.%Y", 7, 9, 2009, "09.07.09"},
        {"%m/%d/%Y", 2, 20, 2020, "02/20/20"},     // the year's text, not the day's
        {"%A %d %B %Y", 12, 31, 2009, "Thursday"}, // longer than 8: cut
        {"%d/%m/%Y", 1, 1, 1904, "01/01/04"},
        {"%e %b %Y", 3, 5, 2010, " 5 Mar 1"},      // shortened to " 5 Mar 10", then cut to 8
    };
    for (const auto& c : cases) {
        HOST_SetTimeFormats(c.format, nullptr);
        EXPECT_EQ(FormatDate(c.month, c.day, c.year), c.expected) << c.format;
    }
    // The C locale's own short date.
    HOST_SetTimeFormats(nullptr, nullptr);
    EXPECT_EQ(FormatDate(12, 31, 2009), "12/31/09");
}

TEST_F(DatesTest, BuiltInDateFormat) {
    char buf[16];
    EXPECT_EQ(TIM_FormatDate(buf, 9, 7, 2009, true), 11);
    EXPECT_STREQ(buf, "Sep 7, 2009");
    EXPECT_EQ(TIM_FormatDate(buf, 12, 31, 2040, true), 12);
    EXPECT_STREQ(buf, "Dec 31, 2040");
    EXPECT_EQ(TIM_FormatDate(buf, 13, 1, 2009, true), 8);  // no month name for 13
    EXPECT_STREQ(buf, " 1, 2009");
}

// The seconds leave together with one separator: the one before them, or the one after when they
// come first. A 12-hour form keeps its marker, so midnight reads 12:00 AM.
TEST_F(DatesTest, ShortTimeDropsSeconds) {
    struct {
        const char* format;
        uint16_t hour, minute;
        const char* expected;
    } cases[] = {
        {"%H:%M:%S", 23, 59, "23:59"},
        {"%T", 9, 5, "09:05"},
        {"%r", 23, 59, "11:59 PM"},        // the locale's 12-hour form, expanded
        {"%I:%M:%S %p", 0, 0, "12:00 AM"},
        {"%p %I:%M:%S", 13, 7, "PM 01:07"},
        {"%H.%M.%S", 7, 30, "07.30"},
        {"%S:%H:%M", 7, 30, "07:30"},      // seconds first: the separator after them goes
        {"%H:%M", 18, 0, "18:00"},
        {"%H hours %M minutes", 1, 2, "01 hours"},  // cut to 8
    };
    for (const auto& c : cases) {
        HOST_SetTimeFormats(nullptr, c.format);
        EXPECT_EQ(FormatTime(c.hour, c.minute), c.expected) << c.format;
    }
    HOST_SetTimeFormats(nullptr, nullptr);
    EXPECT_EQ(FormatTime(23, 59), "23:59");  // the C locale's own format
}

TEST_F(DatesTest, Utf8LocaleTextBecomesWindows1252) {
    locale_t probe = newlocale(LC_TIME_MASK, "C.UTF-8", locale_t(0));
    if (!probe) GTEST_SKIP() << "C.UTF-8 is not installed";
    freelocale(probe);
    SetEnv("LC_ALL", "C.UTF-8");
    HOST_SetTimeFormats(nullptr, "%H\xC2\xB7%M\xE2\x82\xAC\xE6\x99\x82");  // middle dot, euro, a CJK character
    // The CJK character has no code in Windows-1252 and becomes a question mark. The literal is
    // split after B7 because the hex escape would otherwise take in the digits 59.
    EXPECT_EQ(FormatTime(23, 59), "23\xB7" "59\x80?");
}

TEST_F(DatesTest, SleepAndTicks) {
    // Measured on the real clock, a sleep has only a lower bound. The unsigned difference stays
    // right even if the counter wraps between the readings.
    uint32_t before = TIM_Ticks();
    TIM_Sleep(20);
    EXPECT_GE(uint32_t(TIM_Ticks() - before), 20u);
    HOST_SetFakeClock(true, 0, 1234);
    EXPECT_EQ(TIM_Ticks(), 1234u);
}

}  // namespace
