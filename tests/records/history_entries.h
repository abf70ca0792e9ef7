// Food log entries for the history and archive tests: entries whose bytes
// tell them apart, and days by calendar date.
#pragma once
#include <gtest/gtest.h>

#include "app/records/logs.h"
#include "tests/records/diet_fixture.h"
#include "vrax/support/dates.h"

namespace history_test {

constexpr uint32_t D = kSecondsPerDay;

inline uint32_t Day(int year, int month, int day) {
    return TIM_DateToSeconds(uint16_t(month), uint16_t(day), uint16_t(year), 0, 0, 0);
}

// A food entry whose bytes tell it apart: the date and a serial in the id.
inline Bytes Entry(uint32_t date, int serial) {
    FoodEntry e{};
    DietInitRecord(&e);
    e.date = date + uint32_t(serial % 60);   // seconds past midnight must not matter
    e.foodId = DietIdFromNumber(serial % 10000);
    e.meal = int16_t(serial % 4);
    Bytes b(kFoodEntrySize);
    EXPECT_EQ(FoodEntryPack(e, b.data(), b.size()), kFoodEntrySize);
    return b;
}

}  // namespace history_test
