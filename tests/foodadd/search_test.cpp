// The word search: folding and splitting of queries, which names match, the
// order of a ranked table of names, and the picker's use of it (logged items
// first, a dropped search, damaged records, the foods eaten lately).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/logs/itemhistory.h"
#include "app/logs/itempicker.h"
#include "app/logs/itemsearch.h"
#include "app/records/logs.h"
#include "foodadd_fixture.h"
#include "vrax/input/input.h"
#include "vrax/support/dates.h"

namespace {

std::vector<std::string> Ranked(const char* query, const std::vector<std::string_view>& names,
                                const std::vector<uint16_t>& uses = {}) {
    std::vector<std::string> out;
    for (size_t i : SearchRankNames(SearchQueryParse(query), names, uses)) out.emplace_back(names[i]);
    return out;
}

TEST(SearchQuery, WordsAreSplitAtEveryNonLetterAndFolded) {
    const struct {
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        {"  apple  RAW ", {"apple", "raw"}},
        {"Cr\xE8me BR\xDBL\xC9" "E", {"creme", "brulee"}},
        {"\xC6" "bleskiver \x8C" "uf stra\xDF" "e", {"aebleskiver", "oeuf", "strasse"}},
        {"t-bone,2%milk", {"t", "bone", "2", "milk"}},
        {"\xB5g caf\xE9's", {"ug", "cafe", "s"}},
        // bytes Windows-1252 leaves undefined, controls and symbols separate words
        {"a\x81" "b\x8D" "c\x09" "d\xD7" "e\xBD" "f", {"a", "b", "c", "d", "e", "f"}},
        {" .,;:!?-()[]/ \xA0\x96\x97 ", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SearchQueryParse(c.text).words, c.words) << c.text;
}

TEST(SearchQuery, OverLongQueriesAreCut) {
    const std::string longWord(500, 'a');
    SearchQuery q = SearchQueryParse(longWord);
    ASSERT_EQ(q.words.size(), 1u);
    EXPECT_EQ(q.words[0].size(), kSearchMaxQueryBytes);
    q = SearchQueryParse("a b c d e f g h i j k l m n o p");
    EXPECT_EQ(q.words.size(), kSearchMaxWords);
    EXPECT_EQ(q.words.back(), "l");
}

TEST(SearchMatch, EveryWordInAnyOrderCaseAndAccentBlind) {
    const struct {
        const char* query;
        const char* name;
        bool match;
    } cases[] = {
        {"apple raw", "Apples, raw, with skin", true},
        {"raw apple", "Apples, raw, with skin", true},
        {"APPLE RAW", "apples, RAW", true},
        {"apple raw", "Applesauce, canned, unsweetened", false},
        {"creme", "Cr\xE8me fra\xEE" "che", true},
        {"CR\xC8ME", "Creme of mushroom", true},
        {"fraiche creme", "Cr\xE8me fra\xEE" "che", true},
        {"oeuf", "\x8C" "ufs", true},
        {"nutmeg", "Spices, nutmeg, ground", true},
        {"egg", "Veggie burger", true},
        {"egg", "Spices, nutmeg, ground", false},
        {"apple", "Ap ple", false},        // a word never spans two words of the name
        {"chicken breast", "Chicken, broilers or fryers, breast, meat only", true},
        {"chicken thigh", "Chicken, broilers or fryers, breast, meat only", false},
        {"...", "Anything", false},        // no words: nothing matches
    };
    for (const auto& c : cases) {
        SearchRank rank;
        EXPECT_EQ(SearchNameMatch(SearchQueryParse(c.query), c.name, 0, &rank), c.match)
            << c.query << " / " << c.name;
    }
}

// A query of one word of ASCII letters and digits finds exactly the names
// that hold it as a piece without regard to ASCII case (the plain search).
TEST(SearchMatch, OneWordFindsWhatThePlainSearchFinds) {
    const std::vector<std::string> names = {
        "APPLEBEE'S, 9 oz house sirloin steak", "Apples, raw, with skin", "Pineapple, raw", "Crabapples, raw",
        "Snapper, cooked", "Babyfood, apple-banana juice", "Applesauce, canned", "Egg, whole", "Eggnog",
        "Spices, nutmeg", "2% milk", "Milk, reduced fat, 2%", "Oat bran", "Goat cheese", "Boat", "ap ple"};
    auto plain = [](const std::string& name, const std::string& word) {
        std::string n = name, w = word;
        for (char& ch : n) ch = char(std::tolower(uint8_t(ch)));
        for (char& ch : w) ch = char(std::tolower(uint8_t(ch)));
        return n.find(w) != std::string::npos;
    };
    for (const char* word : {"app", "APPLE", "apples", "egg", "meg", "2", "milk", "oat", "at", "e", "raw", "pple"}) {
        const SearchQuery q = SearchQueryParse(word);
        for (const std::string& name : names)
            EXPECT_EQ(SearchNameMatch(q, name, 0, nullptr), plain(name, word)) << word << " / " << name;
    }
}

TEST(SearchRank, TableOfNamesRanked) {
    const struct {
        const char* query;
        std::vector<std::string_view> names;   // in byte order, as the picker hands them
        std::vector<std::string> want;
    } cases[] = {
        // a whole word before a word's start before inside a word; a leading
        // part that holds nothing unasked before one that does
        {"egg",
         {"Beverages, eggnog-flavor mix", "Egg substitute, powder", "Egg, whole, raw, fresh", "Eggnog",
          "Spices, nutmeg, ground", "Veggie burger"},
         {"Egg, whole, raw, fresh", "Egg substitute, powder", "Eggnog", "Beverages, eggnog-flavor mix",
          "Veggie burger"}},
        // both words whole (a plural counts as whole); fewer words not asked for
        {"apple raw",
         {"APPLEBEE'S, 9 oz house sirloin steak", "Apples, raw, with skin (Includes foods for USDA's Food "
          "Distribution Program)", "Apples, raw, with skin", "Apples, raw, without skin", "Crabapples, raw"},
         {"Apples, raw, with skin", "Apples, raw, without skin",
          "Apples, raw, with skin (Includes foods for USDA's Food Distribution Program)", "Crabapples, raw"}},
        // matches in the leading words first
        {"orange juice",
         {"Beverages, orange juice drink", "Juice, orange, canned", "Orange juice, raw"},
         {"Orange juice, raw", "Juice, orange, canned", "Beverages, orange juice drink"}},
        // a name with an unasked word in capitals only (a brand) after a
        // plain one, even with fewer words; a capital word the query asks
        // for, or one letter in capitals, is no brand
        {"cereals",
         {"Cereals, CHEERIOS", "Cereals, corn flakes", "Cereals, oats, vitamin A added"},
         {"Cereals, corn flakes", "Cereals, oats, vitamin A added", "Cereals, CHEERIOS"}},
        {"cheerios", {"Cereals, CHEERIOS", "Cheerios, plain"}, {"Cheerios, plain", "Cereals, CHEERIOS"}},
        // among equal matches the name whose rarest unasked word most of them
        // share comes first ("whole" and "fluid" against "sheep", "dry",
        // "reduced"); then fewer words, shorter names
        {"milk",
         {"Milk, reduced fat, fluid", "Milk, sheep, fluid", "Milk, whole, dry", "Milk, whole, fluid"},
         {"Milk, whole, fluid", "Milk, whole, dry", "Milk, sheep, fluid", "Milk, reduced fat, fluid"}},
        // names that only add words at the end of another are its variants:
        // they do not make "without" common
        {"apple raw",
         {"Apples, raw, with skin", "Apples, raw, without skin", "Apples, raw, without skin, cooked, boiled",
          "Apples, raw, without skin, cooked, microwave"},
         {"Apples, raw, with skin", "Apples, raw, without skin", "Apples, raw, without skin, cooked, boiled",
          "Apples, raw, without skin, cooked, microwave"}},
        // words without a letter ("2%") tell no kind: "milkfat" and "fluid"
        // are shared, "goat" is not
        {"milk",
         {"Milk, 1% milkfat, fluid", "Milk, 2% milkfat, fluid", "Milk, goat, fluid"},
         {"Milk, 1% milkfat, fluid", "Milk, 2% milkfat, fluid", "Milk, goat, fluid"}},
        // the rarest word decides wherever it stands ("brown" and "glutinous"
        // are as rare), each word counted costs a little ("long-grain" is two
        // words), and only names equal in the earlier questions are compared
        // (the baby food matches at its second word)
        {"rice",
         {"Babyfood, rice cereal", "Rice, brown, cooked", "Rice, white, cooked", "Rice, white, glutinous",
          "Rice, white, long-grain, cooked"},
         {"Rice, white, cooked", "Rice, brown, cooked", "Rice, white, glutinous", "Rice, white, long-grain, cooked",
          "Babyfood, rice cereal"}},
        // equal ranks keep the order given
        {"kiwi", {"Kiwi, gold", "Kiwi, green"}, {"Kiwi, gold", "Kiwi, green"}},
        {"  ", {"Kiwi"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Ranked(c.query, c.names), c.want) << c.query;
}

TEST(SearchRank, LoggedItemsFirstTheMoreOftenTheHigher) {
    const std::vector<std::string_view> names = {"Apple juice, canned", "Apples, raw, with skin", "Pineapple, raw",
                                                 "Snapple tea"};
    // never logged: by the name alone ("juice" is a word of the leading part not asked for)
    EXPECT_EQ(Ranked("apple", names), (std::vector<std::string>{"Apples, raw, with skin", "Apple juice, canned",
                                                               "Pineapple, raw", "Snapple tea"}));
    // logged once beats never; four times beats once, whatever the name
    EXPECT_EQ(Ranked("apple", names, {1, 0, 4, 0}),
              (std::vector<std::string>{"Pineapple, raw", "Apple juice, canned", "Apples, raw, with skin",
                                        "Snapple tea"}));
    // within one class of doubling (2 and 3) the name decides
    EXPECT_EQ(Ranked("apple", names, {0, 2, 3, 0}),
              (std::vector<std::string>{"Apples, raw, with skin", "Pineapple, raw", "Apple juice, canned",
                                        "Snapple tea"}));
}

// ---- the picker over item databases ----

using SearchPickerTest = FoodAddTest;

std::string Code4(int n) {
    char code[8];
    std::snprintf(code, sizeof code, "%04d", n);
    return code;
}

void LogFood(uint32_t day, int16_t meal, const char* code) {
    DietDb log(kFoodHistoryDbName, kDietModeReadWrite);
    ASSERT_TRUE(log);
    FoodEntry e;
    DietInitRecord(&e);
    e.date = day * kSecondsPerDay;
    e.foodId = MakeTag(code[0], code[1], code[2], code[3]);
    e.meal = meal;
    e.quantity = DietDecimal(1);
    ASSERT_EQ(FoodEntryInsert(log.get(), FoodEntryInsertIndex(log.get(), e.date, e.meal), &e), 0);
}

std::vector<std::string> Names(const std::vector<PickerRow>& rows) {
    std::vector<std::string> out;
    for (const PickerRow& r : rows) out.emplace_back(r.name);
    return out;
}

TEST_F(SearchPickerTest, HistoryCountsTheLastNinetyDaysAndRecentFoodsTheLastThirty) {
    UserFood("0001", "Apples, raw", "FR");
    UserFood("0002", "Banana, raw", "FR");
    UserFood("0003", "Cheddar cheese", "DA");
    UserFood("0004", "Dates, dried", "FR");
    UserFood("0005", "Eggs, boiled", "DA");
    OpenSet();
    HOST_SetFakeClock(true, 1767787200, 0);   // 2026-01-07 12:00 UTC
    const uint32_t now = TIM_Now();
    const uint32_t today = now / kSecondsPerDay;
    LogFood(today - 120, 0, "0004");   // beyond 90 days
    LogFood(today - 89, 1, "0003");    // the 90th day back
    LogFood(today - 40, 0, "0003");
    LogFood(today - 29, 0, "0001");    // the 30th day back
    LogFood(today - 1, 0, "0002");
    LogFood(today, 0, "0001");
    LogFood(today, 2, "0002");         // dinner after breakfast: the most recent
    LogFood(today + 1, 0, "0005");     // logged ahead: not counted

    const ItemUses uses = DietItemUses(kKindFood, now);
    EXPECT_EQ(uses.size(), 3u);
    EXPECT_EQ(uses.at(MakeTag('0', '0', '0', '1')), 2);
    EXPECT_EQ(uses.at(MakeTag('0', '0', '0', '2')), 2);
    EXPECT_EQ(uses.at(MakeTag('0', '0', '0', '3')), 2);

    const std::vector<LoggedItem> recent = FoodRecentItems(now);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].id, MakeTag('0', '0', '0', '2'));
    EXPECT_EQ(recent[1].id, MakeTag('0', '0', '0', '1'));
    EXPECT_EQ(Names(DietItemRowsOf(kKindFood, recent)), (std::vector<std::string>{"Banana, raw", "Apples, raw"}));

    // the search puts the logged foods first among its matches ("Eggs" would
    // otherwise lead, "e" starting its first word)
    EXPECT_EQ(Names(DietItemRowsGather(kKindFood, 0, "e", nullptr)),
              (std::vector<std::string>{"Cheddar cheese", "Apples, raw", "Eggs, boiled", "Dates, dried"}));
}

// A cached place that still holds the code is used; a stale one (another
// item there, or past the end) falls back to the search by code; a code no
// database holds is left out.
TEST_F(SearchPickerTest, RecentRowsFromTheCachedPlaceOrByCode) {
    UserFood("0001", "Apples, raw", "FR");
    UserFood("0003", "Cheddar cheese", "DA");
    Food("Brisquel_FoodImport.PDB", TAG("FD01"), "0009", "Imported figs", "FR");
    OpenSet();
    auto tag = [](const char* c) { return MakeTag(c[0], c[1], c[2], c[3]); };
    const std::vector<LoggedItem> items = {{tag("0003"), 0, 0},      // stale: record 0 is the apples
                                           {tag("0002"), -999, -999},
                                           {tag("0009"), 0, 1},      // right
                                           {tag("0001"), 40, 0}};    // past the end
    const auto rows = DietItemRowsOf(kKindFood, items);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Cheddar cheese", "Imported figs", "Apples, raw"}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].recordIndex, 1);
    EXPECT_EQ(rows[1].dbIndex, 1);
    EXPECT_EQ(rows[2].recordIndex, 0);
}

TEST_F(SearchPickerTest, ASearchIsDroppedWhenAKeyComes) {
    UserFood("0001", "Apples, raw", "FR");
    OpenSet();
    std::vector<PickerRow> rows;
    int asked = 0;
    EXPECT_FALSE(DietItemRowsSearch(kKindFood, SearchQueryParse("apple"), nullptr, nullptr,
                                    [&] { return ++asked > 0; }, &rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(DietItemRowsSearch(kKindFood, SearchQueryParse("apple"), nullptr, nullptr, [] { return false; },
                                   &rows));
    EXPECT_EQ(Names(rows), std::vector<std::string>{"Apples, raw"});

    // A typed character waiting in the host's queue is seen and left there.
    EXPECT_FALSE(INP_InputWaiting(false));
    HostEvent ch;
    ch.kind = HostEventKind::Char;
    ch.ch = 'x';
    HOST_PostEvent(ch);
    EXPECT_TRUE(INP_InputWaiting(false));
    HostEvent again;
    ASSERT_TRUE(HOST_PollEvent(&again));
    EXPECT_EQ(again.kind, HostEventKind::Char);
    EXPECT_EQ(again.ch, 'x');
}

// As the field is typed the items are read once (at an idle moment, or at
// the first search) and ranked in memory; a waiting key keeps them from
// being read; forgetting them (the database editor came back) reads them
// again.
TEST_F(SearchPickerTest, TypedSearchRanksTheItemsReadOnceUntilForgotten) {
    UserFood("0001", "Apples, raw", "FR");
    OpenSet();
    Form* form = Load("fAdd");
    ASSERT_TRUE(form);
    Control* field = CTL_Find(form, TAG("Text"));
    ASSERT_TRUE(field);
    std::vector<PickerRow> rows;

    // an idle moment with the text unchanged: nothing listed, the items read
    PickerTyping idle{kKindFood, {}, {}, false, {}, false};
    EXPECT_EQ(DietItemTypedSearch(form, &idle, false, &rows), PickerTyped::none);
    EXPECT_TRUE(idle.itemsRead);
    EXPECT_EQ(idle.items.rows.size(), 1u);

    // a key waiting: neither read nor searched
    PickerTyping busy{kKindFood, {}, {}, false, {}, false};
    CTL_SetText(field, 0, "apple");
    HostEvent ch;
    ch.kind = HostEventKind::Char;
    ch.ch = 'x';
    HOST_PostEvent(ch);
    EXPECT_EQ(DietItemTypedSearch(form, &busy, false, &rows), PickerTyped::none);
    EXPECT_FALSE(busy.itemsRead);
    HostEvent drained;
    ASSERT_TRUE(HOST_PollEvent(&drained));

    PickerTyping typing{kKindFood, {}, {}, false, {}, false};
    ASSERT_EQ(DietItemTypedSearch(form, &typing, false, &rows), PickerTyped::searched);
    EXPECT_EQ(Names(rows), std::vector<std::string>{"Apples, raw"});
    // a food filed after the reading is not seen until the rows are forgotten
    UserFood("0002", "Applesauce, canned", "FR");
    ASSERT_EQ(DietItemTypedSearch(form, &typing, true, &rows), PickerTyped::searched);
    EXPECT_EQ(Names(rows), std::vector<std::string>{"Apples, raw"});
    DietItemTypedForget(&typing);
    EXPECT_FALSE(typing.itemsRead);
    ASSERT_EQ(DietItemTypedSearch(form, &typing, true, &rows), PickerTyped::searched);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Apples, raw", "Applesauce, canned"}));
}

// Thousands of foods with one damaged record among them: the search lists
// every sound match and leaves the database as it was.
TEST_F(SearchPickerTest, DamagedRecordAmongThousands) {
    {
        DietDb db(kFoodUserDbName, kDietModeReadWrite);
        ASSERT_TRUE(db);
        ASSERT_EQ(DietDbSetHeader(db.get(), TAG("FD99")), 0);
        HOST_SetFlushEnabled(false);
        ASSERT_EQ(DietDbInsert(db.get(), 0, kFoodItemSize, 3000), 0);
        for (int i = 0; i < 3000; ++i) {
            FoodItem item{};
            std::string code = Code4(i);
            item.id = MakeTag(code[0], code[1], code[2], code[3]);
            item.category = Cat("FR");
            item.servingSize = DietDecimal(1);
            std::snprintf(item.name, sizeof item.name, "%s, number %d", i % 3 ? "Pear" : "Apple", i);
            ASSERT_EQ(FoodItemWrite(db.get(), int16_t(i), &item), 0);
        }
        // record 1500 (an apple) cut to 40 bytes
        ASSERT_EQ(DietDbRemove(db.get(), 1500), 0);
        ASSERT_EQ(DietDbInsert(db.get(), 1500, 40), 0);
        HOST_SetFlushEnabled(true);
    }
    OpenSet();
    const auto rows = DietItemRowsGather(kKindFood, 0, "apple number", nullptr);
    EXPECT_EQ(rows.size(), 999u);
    for (const PickerRow& r : rows) EXPECT_NE(r.recordIndex, 1500);
    DietDb db(kFoodUserDbName, kDietModeRead);
    EXPECT_EQ(DietDbCount(db.get()), 3000);
}

}  // namespace
