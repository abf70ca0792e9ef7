// Local time, the user's regional date and time formats, and sleeping.
#pragma once
#include <cstddef>
#include <cstdint>

// Calendar fields in the local time zone; month 1-12, weekday 0-6 with 0 for Sunday.
struct HostDateTime {
    int year, month, day, hour, minute, second, weekday;
};

// The local calendar fields of a Unix time (seconds since 1970 UTC), following
// the TZ setting as it is now; false when the time cannot be converted.
bool HOST_LocalTime(int64_t unixTime, HostDateTime* out);

// The date in the user's short date format, and the time in the user's time
// format without seconds, as Windows-1252 text. The locale comes from the
// environment (LC_ALL, LC_TIME, LC_CTYPE, LANG); "C" when it is not installed. Returns the
// characters written; the text is cut to fit and always NUL-terminated when size > 0.
size_t HOST_FormatShortDate(char* buffer, size_t size, int year, int month, int day);
size_t HOST_FormatShortTime(char* buffer, size_t size, int hour, int minute);

// Test hook: strftime formats used in place of the locale's (null for either
// restores the locale's format).
void HOST_SetTimeFormats(const char* dateFormat, const char* timeFormat);

// Suspends the thread for that many milliseconds.
void HOST_Sleep(uint32_t ms);
