/*
 * Checks the nutrient reference intakes from raw text to the value for one person. The fixture
 * loads the program's own table, and its tests pass that table with a person, a statistic and a
 * calorie goal to NutrientReferenceFor, or scan the table's arrays directly. The remaining tests
 * need no archive: they cover the choice of a group from age, sex and life stage, the age in
 * completed months, and the parser on text built in place. A group's position in the table ties
 * these together, because it selects the column that a person's values come from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/nutrients/reference.h"
#include "host/host.h"
#include "tests/shared/temp_folders.h"
#include "vrax/files/fileio.h"
#include "vrax/resources/resources.h"
#include "vrax/support/dates.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"

namespace {

// The table as the program carries it, read from the test's archive.
class ReferenceTable : public ::testing::Test {
protected:
    // The order matters: the folder comes first, then memory, then files, and the table is loaded
    // only once the archive is known to be there. A failed ASSERT leaves this method early and the
    // test body is skipped, but googletest still calls TearDown.
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("nutrients_ref"));
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        ASSERT_TRUE(RES_HasArchive());
        ASSERT_TRUE(NutrientTableLoad(&table_));
    }
    // Each loop stops its module until MOD_Get no longer finds it, so it does nothing for a module
    // that never started and repeats if one stop is not enough. Files stop before memory, the
    // reverse of the start order.
    void TearDown() override {
        while (MOD_Get<void>(modid::files)) FIO_Stop();
        while (MOD_Get<void>(modid::memory)) MEM_Stop();
        // Removed last, once the file module is down and no longer working in the folder.
        folders_.Remove();
    }
    testfs::TempUserFolders folders_;
    NutrientTable table_;
};

// Builds a person from an age in years plus extra months, which are added together: 3 years and 11
// months become 47 months. Infants are written with 0 years, such as Person(F, 0, 7).
NutrientPerson Person(uint8_t sex, int32_t years, int32_t months = 0, uint8_t stage = kLifeStageNone) {
    NutrientPerson p;
    p.sex = sex;
    p.ageMonths = years * 12 + months;
    p.lifeStage = stage;
    return p;
}
constexpr uint8_t F = 0, M = 1;
// Marks a missing target or upper level. The parser leaves the same -1 in the table for a
// statistic that the text does not mention, so the two can be compared directly.
constexpr double None = -1;

// Rows of the Food and Nutrition Board's DRI summary tables (RDA or AI, and
// UL), with the 2019 sodium and potassium revision; copper in mg.
TEST_F(ReferenceTable, MatchesThePublishedTables) {
    struct Case {
        const char* who;
        NutrientPerson person;
        // Index of the statistic, used as the first subscript of the table's arrays.
        int16_t stat;
        double target;
        // True where the target is an adequate intake (AI) and not an RDA. It is compared only for
        // rows that have a target.
        bool ai;
        double upper;
    };
    const Case cases[] = {
        {"woman 25", Person(F, 25), 17, 75, false, 2000},
        {"woman 25", Person(F, 25), 8, 18, false, 45},
        {"woman 25", Person(F, 25), 7, 1000, false, 2500},
        {"woman 25", Person(F, 25), 11, 2600, true, None},
        {"woman 25", Person(F, 25), 12, 1500, true, 2300},
        {"woman 25", Person(F, 25), 25, 700, false, None},
        {"woman 25", Person(F, 25), 6, 2700, true, None},
        {"man 40", Person(M, 40), 17, 90, false, 2000},
        {"man 40", Person(M, 40), 9, 420, false, None},
        {"man 40", Person(M, 40), 13, 11, false, 40},
        {"man 40", Person(M, 40), 11, 3400, true, None},
        {"man 40", Person(M, 40), 14, 0.9, false, 10},
        {"man 40", Person(M, 40), 15, 2.3, true, 11},
        {"man 40", Person(M, 40), 16, 55, false, 400},
        {"man 40", Person(M, 40), 20, 16, false, None},
        {"man 75", Person(M, 75), 7, 1200, false, 2000},
        {"man 75", Person(M, 75), 22, 1.7, false, 100},
        {"man 75", Person(M, 75), 10, 700, false, 3000},
        {"woman 60", Person(F, 60), 8, 8, false, 45},
        {"woman 60", Person(F, 60), 7, 1200, false, 2000},
        {"woman 60", Person(F, 60), 22, 1.5, false, 100},
        {"boy 16", Person(M, 16), 10, 1250, false, 4000},
        {"boy 16", Person(M, 16), 8, 11, false, 45},
        {"boy 16", Person(M, 16), 13, 11, false, 34},
        {"girl 16", Person(F, 16), 8, 15, false, 45},
        {"girl 16", Person(F, 16), 13, 9, false, 34},
        {"girl 10", Person(F, 10), 7, 1300, false, 3000},
        {"girl 10", Person(F, 10), 8, 8, false, 40},
        {"child 2", Person(F, 2), 7, 700, false, 2500},
        {"child 2", Person(M, 2), 12, 800, true, 1200},
        {"child 6", Person(M, 6), 17, 25, false, 650},
        {"infant 3 months", Person(F, 0, 3), 7, 200, true, 1000},
        {"infant 3 months", Person(M, 0, 3), 8, 0.27, true, 40},
        {"infant 9 months", Person(F, 0, 9), 8, 11, false, 40},
        {"infant 9 months", Person(F, 0, 9), 12, 370, true, None},
        {"pregnant 25", Person(F, 25, 0, kLifeStagePregnant), 8, 27, false, 45},
        {"pregnant 25", Person(F, 25, 0, kLifeStagePregnant), 23, 600, false, None},
        {"pregnant 25", Person(F, 25, 0, kLifeStagePregnant), 25, 770, false, None},
        {"pregnant 25", Person(F, 25, 0, kLifeStagePregnant), 17, 85, false, 2000},
        {"pregnant 25", Person(F, 25, 0, kLifeStagePregnant), 11, 2900, true, None},
        {"pregnant 17", Person(F, 17, 0, kLifeStagePregnant), 17, 80, false, 1800},
        {"pregnant 17", Person(F, 17, 0, kLifeStagePregnant), 7, 1300, false, 3000},
        {"pregnant 17", Person(F, 17, 0, kLifeStagePregnant), 10, 1250, false, 3500},
        {"lactating 32", Person(F, 32, 0, kLifeStageLactating), 17, 120, false, 2000},
        {"lactating 32", Person(F, 32, 0, kLifeStageLactating), 25, 1300, false, None},
        {"lactating 32", Person(F, 32, 0, kLifeStageLactating), 13, 12, false, 40},
        {"lactating 32", Person(F, 32, 0, kLifeStageLactating), 11, 2800, true, None},
        {"lactating 32", Person(F, 32, 0, kLifeStageLactating), 10, 700, false, 4000},
        {"lactating 16", Person(F, 16, 0, kLifeStageLactating), 13, 13, false, 34},
        {"lactating 16", Person(F, 16, 0, kLifeStageLactating), 11, 2500, true, None},
        // Pregnancy is a woman's: a man keeps his own group.
        {"man 30, pregnancy set", Person(M, 30, 0, kLifeStagePregnant), 8, 8, false, 45},
        // Statistics without a reference intake.
        {"woman 25", Person(F, 25), 4, None, false, None},
        {"woman 25", Person(F, 25), 27, None, false, None},
        {"woman 25", Person(F, 25), 0, None, false, None},
    };
    for (const Case& c : cases) {
        // The calorie goal is 0, meaning no goal, so the expected numbers come from the table
        // alone.
        NutrientReference r = NutrientReferenceFor(table_, c.person, c.stat, 0);
        // Several rows share the same person, so the statistic is added to tell them apart in a
        // failure message.
        std::string what = std::string(c.who) + ", statistic " + std::to_string(c.stat);
        EXPECT_DOUBLE_EQ(r.target, c.target) << what;
        EXPECT_DOUBLE_EQ(r.upper, c.upper) << what;
        // Without a target the flag has no meaning, so it is left unchecked.
        if (c.target >= 0) EXPECT_EQ(r.adequate, c.ai) << what;
    }
}

TEST_F(ReferenceTable, FibreFollowsTheCalorieGoal) {
    struct Case {
        NutrientPerson person;
        int32_t kcal;
        double target;
        // Tells whether the target was worked out from the calorie goal or taken from the table.
        bool fromCalories;
    };
    // With a goal the target is kcal / 1000 x 14, so 1800 gives 25.2 and 2500 gives 35. Both 0 and
    // the no-value number -999 fall back to the table. A goal does not create a target for a group
    // that has none, as the infant row with 2000 kcal shows.
    const Case cases[] = {
        {Person(F, 25), 1800, 25.2, true},   // 14 g per 1,000 kcal
        {Person(M, 40), 2500, 35, true},
        {Person(F, 25), 0, 25, false},       // no goal: the AI of the table
        {Person(M, 40), -999, 38, false},
        {Person(M, 60), 0, 30, false},
        {Person(F, 0, 4), 2000, None, false},   // no fibre AI for infants
    };
    for (const Case& c : cases) {
        NutrientReference r = NutrientReferenceFor(table_, c.person, kNutrientFiberStat, c.kcal);
        // A tolerance is used because a product such as 25.2 need not be exact in binary.
        EXPECT_NEAR(r.target, c.target, 1e-9) << c.kcal;
        EXPECT_EQ(r.fromCalories, c.fromCalories) << c.kcal;
    }
}

// Every statistic with a reference has one for every group that the
// published tables give (fibre only from one year on).
TEST_F(ReferenceTable, HasAValueForEveryGroup) {
    for (int16_t stat : {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26})
        for (int g = 0; g < kNutrientGroups; ++g) EXPECT_GT(table_.target[stat][g], 0) << stat << " group " << g;
    // Starts at 2 to pass over the two infant groups, which stand first in the table.
    for (int g = 2; g < kNutrientGroups; ++g) EXPECT_GT(table_.target[kNutrientFiberStat][g], 0) << g;
    // An upper level is never below the target.
    for (int s = 0; s < kNutrientRefStats; ++s)
        for (int g = 0; g < kNutrientGroups; ++g)
            if (table_.upper[s][g] >= 0) EXPECT_GE(table_.upper[s][g], table_.target[s][g]) << s << " group " << g;
}

TEST(ReferenceGroups, ByAgeSexAndLifeStage) {
    struct Case {
        NutrientPerson person;
        const char* group;
    };
    // The ages sit on both sides of the group limits: 6 months is still the first group and 7
    // months the second, 3 years 11 months is still 1-3 and 4 years is 4-8. A child of exactly 12
    // months already belongs to 1-3 years, despite the name of the group before. Pregnancy at 12
    // or 55 falls outside the published ages and takes the nearest pregnancy group, while a man's
    // life stage is ignored.
    const Case cases[] = {
        {Person(F, 0, 0), "Infants 0-6 months"},   {Person(M, 0, 6), "Infants 0-6 months"},
        {Person(M, 0, 7), "Infants 7-12 months"},  {Person(F, 1, 0), "Children 1-3 years"},
        {Person(F, 3, 11), "Children 1-3 years"},  {Person(M, 4, 0), "Children 4-8 years"},
        {Person(M, 9, 0), "Males 9-13 years"},     {Person(F, 13, 11), "Females 9-13 years"},
        {Person(F, 14, 0), "Females 14-18 years"}, {Person(M, 19, 0), "Males 19-30 years"},
        {Person(M, 30, 11), "Males 19-30 years"},  {Person(F, 31, 0), "Females 31-50 years"},
        {Person(F, 51, 0), "Females 51-70 years"}, {Person(M, 70, 11), "Males 51-70 years"},
        {Person(M, 71, 0), "Males over 70 years"}, {Person(F, 120, 0), "Females over 70 years"},
        {Person(F, 12, 0, kLifeStagePregnant), "Pregnancy 14-18 years"},
        {Person(F, 18, 0, kLifeStagePregnant), "Pregnancy 14-18 years"},
        {Person(F, 19, 0, kLifeStagePregnant), "Pregnancy 19-30 years"},
        {Person(F, 45, 0, kLifeStagePregnant), "Pregnancy 31-50 years"},
        {Person(F, 55, 0, kLifeStagePregnant), "Pregnancy 31-50 years"},
        {Person(F, 30, 0, kLifeStageLactating), "Lactation 19-30 years"},
        {Person(M, 30, 0, kLifeStageLactating), "Males 19-30 years"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(NutrientGroupName(NutrientGroupOf(c.person)), c.group) << c.person.ageMonths;
}

TEST(ReferenceGroups, AgeInCompletedMonthsAndPlausibleBirthDates) {
    // Takes year, month, day for readable rows and reorders them, since TIM_DateToSeconds expects
    // the month first.
    auto day = [](uint16_t y, uint16_t m, uint16_t d) { return TIM_DateToSeconds(m, d, y, 0, 0, 0); };
    struct Case {
        uint32_t birth, on;
        int32_t months;
        bool plausible;
    };
    // A month counts only once its day is reached: 10 May to 9 May gives 311 months, not 312, and
    // 31 December to 30 January gives 0. Plausible ages run from 0 to 1440 months inclusive, so
    // 120 years and one day still passes at 1440 but 1441 does not.
    const Case cases[] = {
        {day(2000, 5, 10), day(2026, 5, 10), 26 * 12, true},
        {day(2000, 5, 10), day(2026, 5, 9), 26 * 12 - 1, true},
        {day(2025, 12, 31), day(2026, 1, 30), 0, true},
        {day(2025, 12, 31), day(2026, 1, 31), 1, true},
        {day(2026, 1, 8), day(2026, 1, 7), -1, false},                   // in the future
        {day(1906, 1, 7), day(2026, 1, 7), 120 * 12, true},
        {day(1906, 1, 6), day(2026, 1, 7), 120 * 12, true},
        {day(1905, 12, 6), day(2026, 1, 7), 120 * 12 + 1, false},        // over 120 years
        {day(1904, 1, 1), day(2026, 1, 7), 122 * 12, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NutrientAgeMonths(c.birth, c.on), c.months) << c.birth;
        EXPECT_EQ(NutrientBirthPlausible(c.birth, c.on), c.plausible) << c.birth;
    }
}

TEST(ReferenceParse, RefusesDamagedText) {
    const std::string groups = "groups I0 I7 C1 C4 M9 M14 M19 M31 M51 M71 F9 F14 F19 F31 F51 F71 P14 P19 P31 L14 L19 L31\n";
    // One value for each of the 22 groups, each equal to its position counted from 1, so a value
    // read back shows which column it landed in.
    const std::string row = " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22\n";
    struct Case {
        std::string text;
        // The number of the refused line, counted from 1, or 0 when the whole text is accepted.
        int32_t bad;
    };
    const Case cases[] = {
        {groups + "target 7" + row, 0},
        {groups + "; a comment\n\ntarget 7" + row, 0},
        {"target 7" + row, 1},                                           // values before the groups
        {groups + "target 7 1 2 3\n", 2},                                // too few values
        {groups + "target 35" + row, 2},                                 // no such statistic
        {groups + "target -1" + row, 2},
        {groups + "upper 7 1a 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22\n", 2},   // an upper AI
        {groups + "target 7 1x 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22\n", 2},
        {groups + "target 7 1.2.3 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22\n", 2},
        {groups + "fiber\n", 2},
        {groups + "lower 7" + row, 2},
        {"groups I0 I7\n", 1},                                           // the wrong groups
        {"", 1},                                                          // empty
    };
    for (const Case& c : cases) {
        NutrientTable t;
        EXPECT_EQ(NutrientTableParse(c.text.data(), c.text.size(), &t), c.bad) << c.text;
    }
    NutrientTable t;
    std::string ok = groups + "target 7" + row + "fiber 14\n";
    // An ASSERT, because the checks below would read a table that was not filled.
    ASSERT_EQ(NutrientTableParse(ok.data(), ok.size(), &t), 0);
    // Column 21 is the last group, L31, and holds the last number of the row.
    EXPECT_DOUBLE_EQ(t.target[7][21], 22);
    EXPECT_DOUBLE_EQ(t.fiberPer1000Kcal, 14);
    EXPECT_DOUBLE_EQ(t.target[8][0], -1);
    // A NUL inside ends the text; a text cut in the middle of a line is read
    // as far as it goes.
    std::string cut = groups + "target 7 1 2";
    EXPECT_EQ(NutrientTableParse(cut.data(), cut.size(), &t), 2);
    // A null pointer with length 0 gives the same result as the empty text above.
    EXPECT_EQ(NutrientTableParse(nullptr, 0, &t), 1);
}

}  // namespace
