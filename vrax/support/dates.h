// Dates and times: seconds since 1904-01-01 00:00:00 local time, calendar
// fields, the clock, and display in the user's regional formats.
#pragma once
#include "vrax/support/types.h"

constexpr uint32_t TIM_SecondsPerDay = 86400;
constexpr uint32_t TIM_SecondsPerWeek = 604800;

// Midnight of the day holding t, and that day's number.
constexpr uint32_t TIM_Midnight(uint32_t t) { return t - t % TIM_SecondsPerDay; }
constexpr uint32_t TIM_DayNumber(uint32_t t) { return t / TIM_SecondsPerDay; }

// The current local date-time.
uint32_t TIM_Now();

// Calendar fields of a date-time; day of week 0-6 with 0 for Sunday. Any
// out-parameter may be null.
void TIM_SecondsToDate(uint32_t seconds, uint16_t* dayOfWeek, uint16_t* month, uint16_t* day, uint16_t* year,
                       uint16_t* hour, uint16_t* minute, uint16_t* second);

// Seconds since 1904 of the given fields (month 1-12). Fields beyond their range
// carry over (month 13 is January of the next year, day 0 the last of the month
// before); dates outside 1904-2040 keep the low 32 bits.
uint32_t TIM_DateToSeconds(uint16_t month, uint16_t day, uint16_t year, uint16_t hour, uint16_t minute,
                           uint16_t second);

// The time in the user's short time format without seconds: at most 8
// characters (dest holds 9 bytes). Returns the characters written.
int16_t TIM_FormatTime(char* dest, uint16_t hour, uint16_t minute);

// The date in the user's short date format with a four-digit year shortened to
// two digits, at most 8 characters (dest holds 9 bytes). With builtInFormat,
// "Sep 7, 2009" instead (dest holds 16 bytes). Returns the characters written.
int16_t TIM_FormatDate(char* dest, uint16_t month, uint16_t day, uint16_t year, bool builtInFormat);

// The English name of a month (1 = January), whole or in three letters ("Jan");
// "" outside 1..12.
const char* TIM_MonthName(uint16_t month, bool abbreviated);

// Suspends the thread for that many milliseconds.
void TIM_Sleep(uint32_t ms);
// Milliseconds from the system's tick counter (wraps at 32 bits).
uint32_t TIM_Ticks();
