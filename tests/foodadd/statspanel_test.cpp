// The statistics panel of the quantity form: values shortened to fit five
// characters (on the item itself), Vitamin A in IU or mcg, and paging.
#include <string>

#include "app/logs/foodadd.h"
#include "foodadd_fixture.h"

namespace {

// Drives FoodStatsPanel on the fQua form and reads back what its rows show. Each test starts from
// an item whose statistics hold no value, fills in what it needs, calls the panel with a command
// and checks rows by tag, a two-letter prefix plus the row number. The panel keeps its page
// between calls, so their order matters: 2 goes to the first page, 1 and -1 step forward and back,
// 0 stays.
class StatsPanelTest : public FoodAddTest {
protected:
    void SetUp() override {
        FoodAddTest::SetUp();
        item_.servingSize = DietDecimal(250, -1);
        // Row va04 is expected to be empty because its statistic keeps this initial value.
        for (Decimal& s : item_.stats) s = DietNoValue();
        std::strcpy(item_.name, "Test food");
        ASSERT_TRUE(Load("fQua"));
    }
    // Reads the first four characters of the tag, so a shorter string must not be passed.
    std::string Text(const char* tag) {
        return CTL_GetItemText(CTL_Find(form_, MakeTag(tag[0], tag[1], tag[2], tag[3])), 0);
    }
    bool Shown(const char* tag) { return CTL_IsVisible(CTL_Find(form_, MakeTag(tag[0], tag[1], tag[2], tag[3]))); }
    FoodItem item_{};
};

TEST_F(StatsPanelTest, LargeValuesAreShortenedOnTheItem) {
    // Digits past the fourth are cut, not rounded: 123456 becomes 1234 with exponent 2, shown as
    // 123400, and 12345 with exponent -3 becomes 1234 with exponent -2.
    const struct {
        Decimal stored;
        const char* shown;
        Decimal kept;
    } cases[] = {
        {DietDecimal(9999), "9999", DietDecimal(9999)},
        {DietDecimal(123456), "123400", DietDecimal(1234, 2)},
        {DietDecimal(12345, -3), "12.34", DietDecimal(1234, -2)},
        {DietDecimal(5, -1), "0.5", DietDecimal(5, -1)},
    };
    for (int i = 0; i < 4; ++i) item_.stats[i] = cases[i].stored;
    FoodStatsPanel(2, &item_, true, form_);
    EXPECT_EQ(Text("name"), "Test food");
    EXPECT_EQ(Text("ssze"), "25");   // stored as 25.0: shown without the trailing zero
    for (int i = 0; i < 4; ++i) {
        std::string tag = "va0" + std::to_string(i);
        EXPECT_EQ(Text(tag.c_str()), cases[i].shown) << i;
        // The shortened value replaces the stored one, so the cut digits are gone from the item
        // too.
        EXPECT_EQ(item_.stats[i], cases[i].kept) << i;
    }
    EXPECT_EQ(Text("lb04"), "Cholesterol:");
    EXPECT_EQ(Text("va04"), "");   // no value
}

TEST_F(StatsPanelTest, VitaminAFollowsThePreference) {
    // In mcg the value is three tenths of the IU with the fraction dropped: 9999 gives 2999.7,
    // shown as 2999, and 1 gives 0.3, shown as 0.
    const struct {
        uint32_t stored;
        uint8_t unit;
        const char* shown;
    } cases[] = {{5000, 0, "5000"}, {5000, 1, "1500"}, {10, 1, "3"}, {1, 1, "0"}, {9999, 1, "2999"}};
    for (const auto& c : cases) {
        App().prefs.vitaminAUnit = c.unit;
        AppSetElementRows(false);
        item_.stats[25] = DietDecimal(c.stored);
        // Each round has to return to the first page, since the one before it ended on the last.
        FoodStatsPanel(2, &item_, false, form_);
        FoodStatsPanel(1, &item_, false, form_);
        FoodStatsPanel(1, &item_, false, form_);   // statistics 22-29
        EXPECT_EQ(Text("lb03"), "Vitamin A:");
        EXPECT_EQ(Text("va03"), c.shown) << c.stored << " unit " << int(c.unit);
        EXPECT_EQ(Text("un03"), c.unit ? "mcg" : "IU");
        EXPECT_EQ(item_.stats[25], DietDecimal(c.stored));   // the stored IU stay
    }
}

TEST_F(StatsPanelTest, PagingShowsAndHidesRowsAndButtons) {
    FoodStatsPanel(2, &item_, false, form_);
    EXPECT_FALSE(Shown("UPPP"));
    EXPECT_TRUE(Shown("DOWN"));
    EXPECT_TRUE(Shown("lb11"));
    FoodStatsPanel(-1, &item_, false, form_);   // already at the top
    EXPECT_EQ(Text("lb00"), "Calories:");
    FoodStatsPanel(1, &item_, false, form_);
    FoodStatsPanel(1, &item_, false, form_);
    EXPECT_EQ(Text("lb00"), "Vitamin B-6:");
    // The last page holds eight statistics, 22 to 29, so its rows stop at lb07.
    EXPECT_TRUE(Shown("lb07"));
    EXPECT_FALSE(Shown("lb08"));
    EXPECT_FALSE(Shown("un11"));
    EXPECT_FALSE(Shown("DOWN"));
    FoodStatsPanel(1, &item_, false, form_);    // the last page stays
    EXPECT_EQ(Text("lb00"), "Vitamin B-6:");
    FoodStatsPanel(0, &item_, false, form_);
    EXPECT_EQ(Text("lb00"), "Vitamin B-6:");
    FoodStatsPanel(-1, &item_, false, form_);
    EXPECT_EQ(Text("lb00"), "Potassium:");
    EXPECT_TRUE(Shown("lb08"));
    EXPECT_TRUE(Shown("UPPP"));
}

}  // namespace
