// The weekly and monthly averages as CSV text, against hand-written bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/interchange/csvexport.h"
#include "vrax/support/dates.h"

namespace {

TEST(TrendsAveragesCsv, HeaderRowsAndNumbers) {
    const uint32_t mar1 = TIM_DateToSeconds(3, 1, 2026, 0, 0, 0);
    const uint32_t day = 86400;
    const std::vector<TrendsPeriod> rows = {
        {mar1, mar1 + 6 * day, 197, 3},
        {mar1 + 7 * day, mar1 + 13 * day, 181.23456, 7},   // three decimals, rounded
        {mar1 + 14 * day, mar1 + 14 * day, -0.5, 1},
    };
    EXPECT_EQ(XchCsvAveragesText("Weight", "lbs", rows),
              "From,To,Days,Average Weight (lbs)\r\n"
              "2026-03-01,2026-03-07,3,197\r\n"
              "2026-03-08,2026-03-14,7,181.235\r\n"
              "2026-03-15,2026-03-15,1,-0.5\r\n");
    // A name that needs quotes, Windows-1252 letters written as UTF-8, no unit.
    EXPECT_EQ(XchCsvAveragesText("Time, \xE9t\xE9", "", {}), "From,To,Days,\"Average Time, \xC3\xA9t\xC3\xA9\"\r\n");
}

}  // namespace
