/*
 * Splits a time into month, day and year, lets the date picker work on them in place, and builds
 * midnight of the resulting day.
 */
#include "app/core/datepick.h"

#include "vrax/dialogs/dialogs.h"
#include "vrax/support/dates.h"

uint32_t DietPickDate(const char* title, uint32_t date) {
    uint16_t month = 1, day = 1, year = 2000;
    TIM_SecondsToDate(date, nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
    int16_t m = int16_t(month), d = int16_t(day), y = int16_t(year);
    GUI_PickDate(&m, &d, &y, title && *title ? title : nullptr);
    return TIM_DateToSeconds(uint16_t(m), uint16_t(d), uint16_t(y), 0, 0, 0);
}
