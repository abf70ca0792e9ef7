// The unit a statistic's name carries, which the Trends screen's figures of
// exercise statistics show.
#include <gtest/gtest.h>

#include <string>

#include "app/trends/trendsform.h"

namespace {

TEST(TrendsUnits, TheUnitInAName) {
    const struct {
        const char* name;
        const char* unit;
    } cases[] = {
        {"Time (min)", "min"},     {"Swim (laps)", "laps"}, {"Pace (min per km)", "min per km"},
        {"RPE (1-10)", ""},        // a scale, not a unit
        {"Calories", ""},          {"Distance", ""},        {"", ""},
        {"()", ""},                {"Time (min) x", ""},    {"Load (kg) (x2)", ""},
        {"Heart (bpm)", "bpm"},    {"a)", ""},              {"(m)", "m"},
        {"HR (avg)", ""},          {"HR (max)", ""},        // which value, not a unit
    };
    for (const auto& c : cases) EXPECT_EQ(TrendsUnitInName(c.name), c.unit) << c.name;
}

}  // namespace
