/*
 * Converts between calendar fields and unsigned 32-bit seconds counted from 1904 in local time,
 * and formats times and dates for display. Both directions pass through a day number relative to
 * 1970: fields go through DaysFromCivil and are shifted by kEpochDays, seconds go back through
 * CivilFromDays. The functions share constant tables but no changing state, so they need no order
 * of calls.
 */
#include "vrax/support/dates.h"

#include "host/host.h"
#include "vrax/support/memory.h"
#include "vrax/support/strings.h"

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian); months
// outside 1-12 carry into the year.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Floor division carries the month: 13 gives January of the next year, 0 gives December of the
    // year before.
    int64_t m0 = m - 1;
    y += m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
    m0 -= 12 * (m0 >= 0 ? m0 / 12 : (m0 - 11) / 12);
    int64_t mm = m0 + 1;  // 1-12
    // Years run from March, which puts the leap day last, so the day-of-year formula needs no leap
    // test.
    y -= mm <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The day is simply added, unchecked, so day 0 lands on the last day of the month before.
    const int64_t doy = (153 * (mm + (mm > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month, day;
};

// Inverse of DaysFromCivil, using the same March-based years in 400-year eras of 146097 days.
Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing; the last term keeps day 146096, the era's final
    // one, in year 399 instead of 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2), month, day};
}

// 1904-01-01 as days since 1970-01-01.
constexpr int64_t kEpochDays = -24107;
constexpr int kEpochWeekday = 5;  // a Friday

// Wraps modulo 2^32, so one second before 1904 becomes 0xFFFFFFFF.
uint32_t Low32(int64_t v) { return uint32_t(uint64_t(v)); }

int64_t FieldsToSeconds(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    return (DaysFromCivil(year, month, day) - kEpochDays) * 86400 + hour * 3600 + minute * 60 + second;
}

const char* const kMonthAbbrev[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

}  // namespace

uint32_t TIM_Now() {
    HostDateTime t{};
    int64_t unix = HOST_UnixTime();
    if (!HOST_LocalTime(unix, &t)) return Low32(unix - kEpochDays * 86400);  // UTC as a last resort
    return Low32(FieldsToSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second));
}

// For example, 90061 is day 1 with 3661 seconds left: Saturday, 1904-01-02, 01:01:01.
void TIM_SecondsToDate(uint32_t seconds, uint16_t* dayOfWeek, uint16_t* month, uint16_t* day, uint16_t* year,
                       uint16_t* hour, uint16_t* minute, uint16_t* second) {
    const uint32_t days = seconds / 86400;
    const uint32_t rest = seconds % 86400;
    const Civil c = CivilFromDays(kEpochDays + int64_t(days));
    if (dayOfWeek) *dayOfWeek = uint16_t((days + kEpochWeekday) % 7);
    if (month) *month = uint16_t(c.month);
    if (day) *day = uint16_t(c.day);
    if (year) *year = uint16_t(c.year);
    if (hour) *hour = uint16_t(rest / 3600);
    if (minute) *minute = uint16_t(rest / 60 % 60);
    if (second) *second = uint16_t(rest % 60);
}

uint32_t TIM_DateToSeconds(uint16_t month, uint16_t day, uint16_t year, uint16_t hour, uint16_t minute,
                           uint16_t second) {
    return Low32(FieldsToSeconds(year, month, day, hour, minute, second));
}

int16_t TIM_FormatTime(char* dest, uint16_t hour, uint16_t minute) {
    char text[64];
    HOST_FormatShortTime(text, sizeof text, hour, minute);
    return STR_CopyN(dest, text, 9);
}

const char* TIM_MonthName(uint16_t month, bool abbreviated) {
    // Guards the table index; the result is never null, so TIM_FormatDate can print it directly.
    if (month < 1 || month > 12) return "";
    return (abbreviated ? kMonthAbbrev : kMonthNames)[month - 1];
}

int16_t TIM_FormatDate(char* dest, uint16_t month, uint16_t day, uint16_t year, bool builtInFormat) {
    if (builtInFormat) {
        const char* name = TIM_MonthName(month, true);
        return STR_Printf(dest, 15, "%s %hd, %hd", name, day, year);
    }
    char text[64];
    HOST_FormatShortDate(text, 51, year, month, day);
    // A four-digit year loses its century: 12/31/2009 becomes 12/31/09.
    char yearText[8];
    // Without this step the 8-character limit below would cut 12/31/2009 to 12/31/20.
    if (STR_FromLong(yearText, year) == 4) {
        if (const char* at = STR_Find(text, yearText)) {
            char* p = text + (at - text);
            // The + 1 moves the terminator too: "09" and its zero slide over "2009".
            MEM_Move(p, p + 2, uint32_t(STR_Length(p + 2) + 1));
        }
    }
    return STR_CopyN(dest, text, 9);
}

void TIM_Sleep(uint32_t ms) { HOST_Sleep(ms); }

uint32_t TIM_Ticks() { return HOST_TickCount(); }
