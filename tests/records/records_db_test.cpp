// Item and log record operations on real databases, and the calculations
// built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "app/records/calc.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "tests/records/diet_fixture.h"

namespace {

// Multiples of D are midnights, so 2 * D + 9 is nine seconds into the day that starts at 2 * D.
constexpr uint32_t D = kSecondsPerDay;

Tag Id(const char (&s)[5]) { return TAG(s); }

// All statistics but the first, the calories, are set to no value, which reads as -999. A test
// that needs another statistic has to set it after the call.
FoodItem Food(const char (&id)[5], const char* name, uint32_t kcal, uint32_t serving, int16_t unit) {
    FoodItem it{};
    it.id = TAG(id);
    it.category = 0x554E;
    it.servingSize = DietDecimal(serving);
    for (auto& s : it.stats) s = DietNoValue();
    it.stats[0] = DietDecimal(kcal);
    it.servingUnit = unit;
    std::snprintf(it.name, sizeof it.name, "%s", name);
    return it;
}

// Each bit of the mask stands for one statistic the activity keeps: bit 0 time, bit 1 calories,
// bit 2 distance, bit 3 level. 0x000B therefore means all but distance.
ActiItem Acti(const char (&id)[5], const char* name, uint16_t mask) {
    ActiItem it{};
    it.id = TAG(id);
    it.calories = DietDecimal(3);
    it.mask = mask;
    std::snprintf(it.name, sizeof it.name, "%s", name);
    return it;
}

// DietInitRecord has to come first, as the struct starts uninitialised and the assignments after
// it must not be overwritten. The defaults give one serving.
FoodEntry Entry(uint32_t date, const char (&id)[5], int16_t meal, Decimal qty = DietDecimal(1),
                int16_t unit = kUnitServing) {
    FoodEntry e;
    DietInitRecord(&e);
    e.date = date;
    e.foodId = TAG(id);
    e.meal = meal;
    e.quantity = qty;
    e.unit = unit;
    return e;
}

// Compares numbers by worth and not by representation: 1655 with exponent -1 gives 165.5. A
// no-value Decimal comes out as -999, which the goal cases rely on.
double Value(const Decimal& d) {
    double v = double(d.magnitude) * std::pow(10.0, d.exponent);
    return d.negative ? -v : v;
}

class DietRecordsDbTest : public DietDbTest {
protected:
    // Fills the application's tables of food and activity databases, then creates the databases
    // that do not exist yet. Tests that add to the program's own databases call it first; those
    // that write their file with WritePdb do not.
    void ListDatabases() {
        App().foodDbs.count = DietListItemDatabases(kKindFood, App().foodDbs.names, App().foodDbs.userName,
                                                    kFoodUserDbName);
        App().actiDbs.count = DietListItemDatabases(kKindActi, App().actiDbs.names, App().actiDbs.userName,
                                                    kActiUserDbName);
        DietCreateMissingDatabases();
    }
    // The lookup must return -1 for a new id, and leaves in `at` the place where that id belongs.
    // Inserting there keeps the items in ascending id order, whatever order the tests add them in.
    // The local database handle ends with the call, before the test opens the same file itself.
    void AddFood(const FoodItem& it) {
        DietDb db(kFoodUserDbName, kDietModeReadWrite);
        int16_t at = 0;
        ASSERT_EQ(DietFindIdIndex(db.get(), it.id, &at), -1);
        ASSERT_EQ(FoodItemInsert(db.get(), &it, at), 0);
    }
    void AddActi(const ActiItem& it) {
        DietDb db(kActiUserDbName, kDietModeReadWrite);
        int16_t at = 0;
        ASSERT_EQ(DietFindIdIndex(db.get(), it.id, &at), -1);
        ASSERT_EQ(ActiItemInsert(db.get(), &it, at), 0);
    }
};

// Pins the stored layout of a food item, then checks that writes to positions that do not exist
// are refused. The second half rewrites record 0 and reads it back both whole and as a summary.
TEST_F(DietRecordsDbTest, FoodItemOnDiskAndWritesOutsideTheRecords) {
    ListDatabases();
    FoodItem it = Food("0001", "Bread", 250, 100, kUnitGram);
    AddFood(it);
    auto recs = Records(kFoodUserDbName);
    ASSERT_EQ(recs.size(), 1u);
    ASSERT_EQ(recs[0].size(), 377u);
    // The name starts at byte 296, which leaves 81 of the 377 bytes for it. Six bytes are compared
    // so that the zero after the five letters is checked too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&recs[0][296]), 6), std::string("Bread\0", 6));

    // One record exists, so 0 is the only valid index. The whole file is kept here to be compared
    // after the refused writes.
    Bytes before = ReadHostFile(Prog(kFoodUserDbName));
    DietDb db(kFoodUserDbName, kDietModeReadWrite);
    EXPECT_EQ(FoodItemWrite(db.get(), 1, &it), -1);    // index equal to the count
    EXPECT_EQ(FoodItemWrite(db.get(), -1, &it), -1);
    ActiItem a = Acti("0001", "x", 3);
    EXPECT_EQ(ActiItemWrite(db.get(), 1, &a), -1);
    // The file is compared after the close, so a write held back until then would show as well.
    db.close();
    EXPECT_EQ(ReadHostFile(Prog(kFoodUserDbName)), before);

    db.open(kFoodUserDbName, kDietModeReadWrite);
    std::snprintf(it.name, sizeof it.name, "Rye");
    ASSERT_EQ(FoodItemWrite(db.get(), 0, &it), 0);
    FoodItem back{};
    ASSERT_EQ(FoodItemRead(db.get(), 0, &back), 0);
    EXPECT_STREQ(back.name, "Rye");
    char name[81];
    Tag id = 0;
    uint16_t cat = 0;
    ASSERT_EQ(FoodItemReadSummary(db.get(), 0, name, &id, &cat), 0);
    EXPECT_EQ(id, Id("0001"));
    EXPECT_EQ(cat, 0x554E);
    EXPECT_EQ(FoodItemRead(db.get(), 1, &back), -1);
    // Rewriting record 0 must not have added a record.
    EXPECT_EQ(DietDbCount(db.get()), 1);
}

// Damaged records: too short for their type, or too short to take a write.
TEST_F(DietRecordsDbTest, ShortRecordsFailWithoutTouchingTheirNeighbours) {
    // The first record is 10 bytes long, too short for a food entry. Its neighbour is filled with
    // another byte value, so a write that runs over the end of the first would be visible in the
    // second.
    Bytes shortEntry(10, 0x11);
    Bytes next(24, 0x22);
    WritePdb("log", kDietLogType, {shortEntry, next});
    DietDb db("log", kDietModeReadWrite);
    FoodEntry e = Entry(D, "0001", 0);
    FoodEntry read = e;
    EXPECT_EQ(FoodEntryRead(db.get(), 0, &read), -1);
    // A failed read must leave the caller's entry as it was.
    EXPECT_EQ(read.foodId, Id("0001"));
    EXPECT_EQ(FoodEntryWrite(db.get(), 0, &e), -1);
    // The fields ask for 4 + 4 + 8 = 16 bytes and the record has 10. The first two would fit, so
    // finding the record unchanged below shows that nothing is written unless the whole list fits.
    // The zero entry ends the list.
    DietField f[] = {{1, 4, &e.date}, {1, 4, &e.foodId}, {1, 8, &e.quantity}, {0, 0, nullptr}};
    EXPECT_EQ(DietRecordWrite(db.get(), 0, f), kDietWriteFailed);
    // Index 2 is the first one past the two records.
    EXPECT_EQ(DietRecordWrite(db.get(), 2, f), kDietWriteFailed);
    db.close();
    auto recs = Records("log");
    EXPECT_EQ(recs[0], shortEntry);
    EXPECT_EQ(recs[1], next);
}

// A stored meal or unit outside its range reads as Snack or servings.
TEST_F(DietRecordsDbTest, OutOfRangeMealAndUnitReadAsDefaults) {
    struct Case {
        int16_t unit, meal, wantUnit, wantMeal;
    };
    // Units 0 to 4 and meals 0 to 3 are kept. The two are judged separately: unit 0x7FFF with meal
    // 0 becomes servings but stays in meal 0.
    const Case cases[] = {{2, 1, 2, 1}, {4, 3, 4, 3}, {5, 4, 0, 3}, {-1, -999, 0, 3}, {0x7FFF, 0, 0, 0}};
    std::vector<Bytes> recs;
    for (const auto& c : cases) {
        // The record is put together byte by byte, with the unit at offset 20 and the meal at 22,
        // so that the bad values reach the file exactly as listed.
        Bytes r(kFoodEntrySize, 0);
        DietPut32(&r[4], TAG("0001"));
        DietPut16(&r[20], uint16_t(c.unit));
        DietPut16(&r[22], uint16_t(c.meal));
        recs.push_back(r);
    }
    WritePdb("log", kDietLogType, recs);
    DietDb db("log", kDietModeRead);
    for (int16_t i = 0; i < int16_t(std::size(cases)); ++i) {
        FoodEntry e{};
        ASSERT_EQ(FoodEntryRead(db.get(), i, &e), 0);
        EXPECT_EQ(e.unit, cases[i].wantUnit) << i;
        EXPECT_EQ(e.meal, cases[i].wantMeal) << i;
    }
}

// Within a date meals ascend; a new entry goes before the first of its meal.
TEST_F(DietRecordsDbTest, FoodEntryOrder) {
    ListDatabases();
    struct Add {
        uint32_t date;
        int16_t meal;
        const char* label;
    };
    // Entries are added in this order, each where the order rule puts it.
    const Add adds[] = {
        {2 * D, kMealLunch, "L1"},     {2 * D, kMealBreakfast, "B1"}, {1 * D + 50, kMealDinner, "D0"},
        {2 * D, kMealBreakfast, "B2"}, {3 * D, kMealSnack, "S3"},     {2 * D, kMealSnack, "S2"},
        {2 * D, 9, "X2"},   // a meal outside 0..3 counts as Snack
    };
    DietDb db(kFoodHistoryDbName, kDietModeReadWrite);
    for (const auto& a : adds) {
        FoodEntry e = Entry(a.date, "0000", a.meal);
        // The two-letter label takes the place of a food code, which lets the final order be read
        // back from the stored entries.
        e.foodId = MakeTag(a.label[0], a.label[1], ' ', ' ');
        // The raw meal goes into the entry while the corrected one decides the position. Meal 9 is
        // placed as Snack.
        int16_t at = FoodEntryInsertIndex(db.get(), a.date, DietFixMeal(a.meal));
        ASSERT_EQ(FoodEntryInsert(db.get(), at, &e), 0);
    }
    std::string order;
    for (int16_t i = 0; i < DietDbCount(db.get()); ++i) {
        FoodEntry e{};
        ASSERT_EQ(FoodEntryRead(db.get(), i, &e), 0);
        // MakeTag puts the first character into the highest byte, so these two shifts recover the
        // label.
        order += char(e.foodId >> 24);
        order += char(e.foodId >> 16);
        order += ' ';
        if (i == 0) {
            EXPECT_EQ(e.date, 1 * D);   // stored as a midnight
        }
    }
    // D0 was added third but has the earliest date. B2 stands before B1, and X2 before S2, because
    // a later entry goes in front of its meal; X2 shows that meal 9 shares the group of Snack.
    EXPECT_EQ(order, "D0 B2 B1 L1 X2 S2 S3 ");
    FoodEntry none = Entry(D, "0000", 0);
    // An entry with the code kTagNone is refused, and the count stays at the seven added above.
    none.foodId = kTagNone;
    EXPECT_EQ(FoodEntryInsert(db.get(), 0, &none), -1);
    EXPECT_EQ(DietDbCount(db.get()), 7);
}

// Exercise entries are ordered by date and, within a day, by the name of the activity. The entry
// holds only the code, so the name is passed to ActiEntryInsertIndex separately.
TEST_F(DietRecordsDbTest, ExerciseEntriesInNameOrderAndSums) {
    ListDatabases();
    AddActi(Acti("0001", "Walking", 0x000B));   // time, calories, level
    AddActi(Acti("0002", "Cycling", 0x0007));
    AddActi(Acti("0003", "Aerobics", 0x0003));
    DietDb db(kActiHistoryDbName, kDietModeReadWrite);
    struct Add {
        uint32_t date;
        const char* id;
        const char* name;
        uint16_t mask;
        int values[3];
    };
    const Add adds[] = {
        {2 * D, "0001", "Walking", 0x000B, {30, 200, 5}},
        {2 * D, "0002", "Cycling", 0x0007, {60, 400, 20}},
        {1 * D, "0001", "Walking", 0x000B, {10, 50, -999}},
        {2 * D + 9, "0003", "Aerobics", 0x0003, {15, 90, 0}},
        {4 * D, "0001", "Walking", 0x000B, {100, 100, 100}},
    };
    for (const auto& a : adds) {
        ActiEntry e;
        DietInitRecord(&e);
        e.date = a.date;
        e.actiId = Code(a.id);
        e.mask = a.mask;
        // -999 in the table marks a statistic that was left blank and is stored as no value, not
        // as the number.
        for (int k = 0; k < 3; ++k)
            e.values[k] = a.values[k] == -999 ? DietNoValue() : DietDecimal(uint32_t(a.values[k]));
        ASSERT_EQ(ActiEntryInsert(db.get(), ActiEntryInsertIndex(db.get(), a.date, a.name), &e), 0);
    }
    std::string order;
    for (int16_t i = 0; i < DietDbCount(db.get()); ++i) {
        ActiEntry e{};
        ASSERT_EQ(ActiEntryRead(db.get(), i, &e), 0);
        order += char(e.actiId & 0xFF);
    }
    // Day 1 holds Walking; day 2 holds Aerobics, Cycling and Walking, though Walking was added
    // first; day 4 holds Walking. Their last code digits give 1, 3 2 1 and 1.
    EXPECT_EQ(order, "13211");
    // ActiSumStat takes no database handle, so the log is closed before the sums are asked for.
    db.close();

    struct Sum {
        uint32_t from, to;
        const char* acti;
        int16_t stat;
        double expect;
    };
    // An entry stores its values packed: the slot of a statistic is the number of mask bits set
    // below its own. Level is bit 3, and in 0b1011 two lower bits are set, hence slot 2. Time on
    // days 1 and 2 is 30 + 60 + 10 + 15 = 115, and calories on day 2 are 200 + 400 + 90 = 690.
    const Sum sums[] = {
        {1 * D, 2 * D, nullptr, 0, 115},   // time over all activities
        {1 * D, 2 * D, "0001", 3, 5},      // level: slot 2 of mask 0b1011; -999 adds nothing
        {1 * D, 2 * D, "0001", 2, 0},      // distance: not in Walking's mask
        {1 * D, 2 * D, "0002", 2, 20},     // distance of Cycling: slot 2
        {2 * D + 500, 2 * D + 600, nullptr, 1, 690},   // dates compared as midnights
        {3 * D, 3 * D, nullptr, 0, 0},
        {1 * D, 9 * D, "0001", 1, 350},
    };
    for (const auto& s : sums) {
        // The sum starts as no value, so a range without entries passes only if the call writes a
        // real 0. Code 0 asks for all activities.
        Decimal sum = DietNoValue();
        ActiSumStat(&sum, s.from, s.to, s.acti ? Code(s.acti) : 0, s.stat);
        EXPECT_DOUBLE_EQ(Value(sum), s.expect) << s.from / D << " " << (s.acti ? s.acti : "all") << " " << s.stat;
    }
}

TEST_F(DietRecordsDbTest, FoodEntryNutrientsAndUnitConversions) {
    ListDatabases();
    FoodItem bread = Food("0001", "Bread", 250, 100, kUnitGram);
    bread.stats[1] = DietNoValue();
    AddFood(bread);
    AddFood(Food("0002", "Milk", 60, 1, kUnitDeciliter));
    struct Case {
        const char* food;
        Decimal qty;
        int16_t unit;
        double servings;
    };
    // The quantity is turned into the food's serving unit and divided by its serving size. Two
    // ounces are 2 / 0.0352739, about 56.7 g, or 0.567 servings of 100 g. For a food measured in
    // decilitres a gram counts as a hundredth of one, so 200 g of milk are 2 servings and 120
    // kcal.
    const Case cases[] = {
        {"0001", DietDecimal(2), kUnitOunce, 2.0 / 100 / 0.0352739},   // about 0.567
        {"0001", DietDecimal(2), kUnitServing, 2},                     // servings whatever the unit
        {"0001", DietDecimal(50), kUnitGram, 0.5},
        {"0002", DietDecimal(2), kUnitServing, 2},
        {"0002", DietDecimal(1), kUnitFluidOunce, 1 / 1.0 * 0.01 / 0.0338141},
        {"0002", DietDecimal(200), kUnitGram, 200 * 0.01},
    };
    for (const auto& c : cases) {
        FoodEntry e = Entry(D, "0000", 0, c.qty, c.unit);
        e.foodId = Code(c.food);
        Decimal out[2];
        // Without a list of statistics the first two are returned in order. A null log means that
        // no entry is to be corrected.
        ASSERT_EQ(FoodEntryNutrients(&e, nullptr, 2, out, nullptr, 0), 0);
        double kcal = (c.food[3] == '1' ? 250 : 60) * c.servings;
        // The tolerance is a millionth of the expected calories, as the factors for ounces do not
        // come out exactly in decimal.
        EXPECT_NEAR(Value(out[0]), kcal, kcal * 1e-6) << c.food << " unit " << c.unit;
        if (c.food[3] == '1' && c.unit == kUnitServing) {
            // Unknown protein at 2 servings: -999 x 2.
            EXPECT_DOUBLE_EQ(Value(out[1]), -1998);
        }
    }
    // A list of statistics; -999 leaves its destination alone.
    FoodEntry e = Entry(D, "0001", 0, DietDecimal(2), kUnitServing);
    const int16_t stats[] = {0, -999};
    Decimal out[2] = {DietDecimal(7), DietDecimal(7)};
    ASSERT_EQ(FoodEntryNutrients(&e, stats, 2, out, nullptr, 0), 0);
    EXPECT_DOUBLE_EQ(Value(out[0]), 500);
    EXPECT_DOUBLE_EQ(Value(out[1]), 7);
    // No food has this code, so the lookup fails instead of giving zeros.
    FoodEntry gone = Entry(D, "0042", 0);
    EXPECT_EQ(FoodEntryNutrients(&gone, nullptr, 1, out, nullptr, 0), -1);
}

// Inserting an item before a food moves it; the cached position then names
// another food, and the lookup corrects the log.
TEST_F(DietRecordsDbTest, StaleCachedPositionIsCorrected) {
    ListDatabases();
    AddFood(Food("0005", "Apple", 50, 1, kUnitServing));
    {
        DietDb log(kFoodHistoryDbName, kDietModeReadWrite);
        FoodEntry e = Entry(D, "0005", 0);
        // At this moment the cached position is right: Apple is the only item of the first food
        // database.
        e.itemIndex = 0;
        e.dbIndex = 0;
        ASSERT_EQ(FoodEntryInsert(log.get(), 0, &e), 0);
    }
    AddFood(Food("0002", "Pear", 80, 1, kUnitServing));   // goes before "0005"
    DietDb log(kFoodHistoryDbName, kDietModeReadWrite);
    FoodEntry e{};
    ASSERT_EQ(FoodEntryRead(log.get(), 0, &e), 0);
    // Reading the entry does not correct it. The old position 0 is still there, although it now
    // names Pear.
    EXPECT_EQ(e.itemIndex, 0);
    Decimal kcal;
    // Passing the log and the entry's index lets the lookup store what it found. The result must
    // be Apple's 50 kcal, not the 80 of the food now at position 0.
    ASSERT_EQ(FoodEntryNutrients(&e, nullptr, 1, &kcal, log.get(), 0), 0);
    EXPECT_DOUBLE_EQ(Value(kcal), 50);
    FoodEntry stored{};
    ASSERT_EQ(FoodEntryRead(log.get(), 0, &stored), 0);
    EXPECT_EQ(stored.itemIndex, 1);
    EXPECT_EQ(stored.dbIndex, 0);

    // Relocating rewrites every entry of the food.
    FoodEntry other = Entry(2 * D, "0005", 1);
    ASSERT_EQ(FoodEntryInsert(log.get(), 1, &other), 0);
    // FoodEntryRelocate takes no handle, so the log is closed around the call and opened again for
    // reading.
    log.close();
    // Position 7 does not exist in the food database. The number is written as given, to the
    // entries of both days.
    FoodEntryRelocate(Id("0005"), 7, 0);
    log.open(kFoodHistoryDbName, kDietModeRead);
    for (int16_t i = 0; i < 2; ++i) {
        ASSERT_EQ(FoodEntryRead(log.get(), i, &stored), 0);
        EXPECT_EQ(stored.itemIndex, 7);
    }
}

TEST_F(DietRecordsDbTest, Goals) {
    ListDatabases();
    Decimal d;
    // With no goal record the result is -1 and the output is still set to no value, so a caller
    // does not see an old number.
    EXPECT_EQ(FoodGoalGet(&d, 0), -1);   // no record
    EXPECT_TRUE(DietIsNoValue(d));
    struct Case {
        int16_t calories;
        int16_t index;
        int16_t result;
        double value;
    };
    // A calorie goal of 0 counts as no goal, just like -999.
    const Case cases[] = {
        {0, 0, -1, -999},  {-999, 0, -1, -999}, {1800, 0, 0, 1800},
        {1800, 1, 0, 75},  {1800, 2, -1, -999}, {1800, 3, 0, 60},
    };
    for (const auto& c : cases) {
        // The index does not follow the order of the members: index 1 gives the third member, 75,
        // and index 3 the second, 60. Index 2 gives the last, which has no value here.
        FoodGoal g{c.calories, DietDecimal(60), DietDecimal(75), DietNoValue()};
        {
            DietDb db(kFoodGoalsDbName, kDietModeReadWrite);
            ASSERT_EQ(FoodGoalWrite(db.get(), &g), 0);
            // Each pass writes the goals again, and the database must still hold a single record.
            EXPECT_EQ(DietDbCount(db.get()), 1);
        }
        EXPECT_EQ(FoodGoalGet(&d, c.index), c.result) << c.calories << " " << c.index;
        EXPECT_DOUBLE_EQ(Value(d), c.value);
    }
    EXPECT_EQ(Records(kFoodGoalsDbName)[0].size(), 34u);

    DietDb goals(kActiGoalsDbName, kDietModeReadWrite);
    ActiGoal total{};
    // The goals over all activities are kept in a record of their own under kTagTotal. ActiGoalGet
    // finds it when asked for code 0.
    total.actiId = kTagTotal;
    for (auto& v : total.goals) v = DietNoValue();
    total.goals[0] = DietDecimal(45);
    ActiGoal walk = total;
    walk.actiId = Id("0001");
    walk.goals[0] = DietDecimal(30);
    // A negative goal can be stored but is reported as none.
    walk.goals[1] = DietDecimal(5, 0, true);
    ASSERT_EQ(ActiGoalStore(goals.get(), &total), 0);
    ASSERT_EQ(ActiGoalStore(goals.get(), &walk), 0);
    walk.goals[0] = DietDecimal(35);
    ASSERT_EQ(ActiGoalStore(goals.get(), &walk), 0);   // rewritten, not added
    EXPECT_EQ(DietDbCount(goals.get()), 2);
    goals.close();
    EXPECT_EQ(ActiGoalGet(&d, 0, 0), 0);
    EXPECT_DOUBLE_EQ(Value(d), 45);
    EXPECT_EQ(ActiGoalGet(&d, Id("0001"), 0), 0);
    EXPECT_DOUBLE_EQ(Value(d), 35);
    EXPECT_EQ(ActiGoalGet(&d, Id("0001"), 1), -1);   // negative
    EXPECT_EQ(ActiGoalGet(&d, Id("0001"), 2), -1);
    // An activity without a record gets no goal; the 45 of the total record is not used in its
    // place.
    EXPECT_EQ(ActiGoalGet(&d, Id("0009"), 0), -1);
    EXPECT_TRUE(DietIsNoValue(d));

    {
        DietDb meas(kMeasGoalsDbName, kDietModeReadWrite);
        MeasGoal m;
        DietInitRecord(&m);
        m.values[0] = DietDecimal(1655, -1);
        // Measurement goals are stored with the same insert function as measurement entries, at
        // index 0.
        ASSERT_EQ(MeasEntryInsert(meas.get(), 0, &m), 0);
    }
    EXPECT_EQ(MeasGoalGet(&d, 0), 0);
    EXPECT_DOUBLE_EQ(Value(d), 165.5);
    EXPECT_EQ(MeasGoalGet(&d, 1), -1);
}

TEST_F(DietRecordsDbTest, QuickListRows) {
    ListDatabases();
    AddFood(Food("0001", "Bread", 250, 100, kUnitGram));
    AddFood(Food("0002", "Water", 0, 1, kUnitServing));
    AddActi(Acti("0001", "Walking", 3));
    // A slot of 0 is empty. Slots 0, 2 and 5 are filled below with gaps between them, so the rows
    // must follow slot order and skip the gaps.
    Tag slots[kQuickSlots] = {};
    slots[0] = Id("0002");
    slots[2] = Id("0009");   // no longer exists
    slots[5] = Id("0001");
    auto rows = DietQuickListRows(kKindFood, slots);
    ASSERT_EQ(rows.size(), 2u);
    // A row is the text, a line break and the four-character code. Water has 0 kcal, so the
    // calorie part is left out.
    EXPECT_EQ(rows[0], "Water\n0002");
    EXPECT_EQ(rows[1], "Bread - 250 kcal\n0001");
    // Building the rows also clears a slot whose item cannot be found, which is why the array is
    // not just input.
    EXPECT_EQ(slots[2], 0u);
    EXPECT_EQ(DietQuickListRowCode(rows[1].c_str()), Id("0001"));
    EXPECT_EQ(DietQuickListRowCode("no code"), 0u);
    Tag acti[kQuickSlots] = {Id("0001")};
    rows = DietQuickListRows(kKindActi, acti);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "Walking\n0001");

    // The code sits in slot 5, so slot 1, the first empty one, must stay empty.
    EXPECT_EQ(DietQuickListAdd(slots, Id("0001")), 0);   // already there: unchanged
    EXPECT_EQ(slots[1], 0u);
    // A new code takes the first empty slot: slot 0 is in use, so it goes to slot 1.
    EXPECT_EQ(DietQuickListAdd(slots, Id("0003")), 0);
    EXPECT_EQ(slots[1], Id("0003"));
    // Fills the remaining slots with codes made from numbers, so that the next call meets a full
    // list.
    for (int i = 0; i < kQuickSlots; ++i)
        if (slots[i] == 0) slots[i] = DietIdFromNumber(100 + i);
    EXPECT_EQ(DietQuickListAdd(slots, Id("0001")), -1);   // full, even for a listed code
    EXPECT_EQ(DietQuickListRemove(slots, Id("0003")), 0);
    EXPECT_EQ(slots[1], 0u);
    // The code was removed a moment ago, so a second removal finds nothing.
    EXPECT_EQ(DietQuickListRemove(slots, Id("0003")), -1);
}

TEST_F(DietRecordsDbTest, MeasurementEntriesAndSortByDate) {
    ListDatabases();
    DietDb db(kMeasHistoryDbName, kDietModeReadWrite);
    // The entries are inserted at positions 0 to 3 in this order, which is not by date. Unlike the
    // food and exercise tests, no insertion index is computed, so the sort has real work to do.
    const uint32_t dates[] = {5 * D + 3, 2 * D, 9 * D, 2 * D + 1};
    for (int i = 0; i < 4; ++i) {
        MeasEntry m;
        DietInitRecord(&m);
        m.date = dates[i];
        m.values[0] = DietDecimal(uint32_t(150 + i));
        ASSERT_EQ(MeasEntryInsert(db.get(), int16_t(i), &m), 0);
    }
    MeasEntry none;
    DietInitRecord(&none);
    // kTagNone in this member marks the record as not to be stored. Inserting it fails, while
    // writing it reports success; the 150 of record 0 must still turn up after the sort.
    none.unused = kTagNone;
    EXPECT_EQ(MeasEntryInsert(db.get(), 0, &none), -1);
    EXPECT_EQ(MeasEntryWrite(db.get(), 0, &none), 0);   // does nothing
    DietSortLogByDate(db.get());
    // Records 1 and 3 belong to day 2, record 0 to day 5 and record 2 to day 9, hence 151, 153,
    // 150, 152.
    const int expect[] = {151, 153, 150, 152};   // equal dates keep their order
    for (int16_t i = 0; i < 4; ++i) {
        MeasEntry m{};
        ASSERT_EQ(MeasEntryRead(db.get(), i, &m), 0);
        EXPECT_EQ(m.values[0].magnitude, uint32_t(expect[i])) << i;
    }
    EXPECT_EQ(Records(kMeasHistoryDbName)[0].size(), 168u);
}

}  // namespace

namespace {

// Every insertion the program makes, into a database that already holds
// 32,767 records (the most its 16-bit indexes reach) and into one that
// holds one record fewer.
TEST_F(DietRecordsDbTest, InsertingIntoAFullDatabaseIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        const char* file;
        Tag type;
        size_t size;
        // Wraps each insertion in the same signature, so one loop can run them all. The second
        // argument is the position; the goal case ignores it, because ActiGoalStore finds its own.
        std::function<int16_t(FileRec*, int16_t)> insert;
    };
    const Case cases[] = {
        {"food entry", kFoodHistoryDbName, TAG("diet"), kFoodEntrySize,
         [](FileRec* db, int16_t at) {
             FoodEntry e = Entry(500 * D, "0001", kMealLunch);
             return FoodEntryInsert(db, at, &e);
         }},
        {"exercise entry", kActiHistoryDbName, TAG("diet"), kActiEntrySize,
         [](FileRec* db, int16_t at) {
             ActiEntry e;
             DietInitRecord(&e);
             e.date = 500 * D;
             e.actiId = TAG("0001");
             return ActiEntryInsert(db, at, &e);
         }},
        {"measurement entry", kMeasHistoryDbName, TAG("diet"), kMeasEntrySize,
         [](FileRec* db, int16_t at) {
             MeasEntry e;
             DietInitRecord(&e);
             e.date = 500 * D;
             e.unused = 0;
             return MeasEntryInsert(db, at, &e);
         }},
        {"food item", kFoodUserDbName, TAG("FD99"), kFoodItemSize,
         [](FileRec* db, int16_t at) {
             FoodItem it = Food("0001", "Apple", 52, 1, kUnitServing);
             return FoodItemInsert(db, &it, at);
         }},
        {"activity", kActiUserDbName, TAG("AC99"), kActiItemSize,
         [](FileRec* db, int16_t at) {
             ActiItem it = Acti("0001", "Rowing", 7);
             return ActiItemInsert(db, &it, at);
         }},
        {"exercise goal", kActiGoalsDbName, TAG("diet"), kActiGoalSize,
         [](FileRec* db, int16_t) {
             ActiGoal g{};
             // No stored record has this code, so the goal has to be added; a known code would
             // only be rewritten and would never meet the limit.
             g.actiId = TAG("ZZZZ");
             for (Decimal& v : g.goals) v = DietNoValue();
             return ActiGoalStore(db, &g);
         }},
    };
    for (const Case& c : cases)
        for (int count : {int(kDietMaxRecords), kDietMaxRecords - 1}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(count) + " records");
            // Records keyed 1, 2, ...: the new one goes in the middle.
            std::vector<Bytes> records(static_cast<size_t>(count), Bytes(c.size, 0));
            // The first four bytes of each record hold its key in ascending order. With 32,766
            // records the new one goes to position 16,383, so half of them have to move up.
            for (int i = 0; i < count; ++i) DietPut32(records[size_t(i)].data(), uint32_t(i + 1));
            std::string name = c.file;
            WritePdb(name, c.type, records);
            Bytes before = ReadHostFile(Prog(name));
            {
                DietDb db(c.file, kDietModeReadWrite);
                ASSERT_TRUE(db);
                int16_t status = c.insert(db.get(), int16_t(count / 2));
                // Both runs must end with the same count: the full database refuses the record,
                // and the other one takes it as its last.
                if (count == kDietMaxRecords) {
                    EXPECT_EQ(status, kDietFull);
                    EXPECT_EQ(DietDbCount(db.get()), kDietMaxRecords);
                } else {
                    EXPECT_EQ(status, 0);
                    EXPECT_EQ(DietDbCount(db.get()), kDietMaxRecords);
                }
            }
            if (count == kDietMaxRecords) {
                // The handle's block has ended, so this compares the closed file. A refused
                // insertion must not change a single byte.
                EXPECT_EQ(ReadHostFile(Prog(name)), before);
            }
            // No .jnl file may stay beside the database, whether the insertion was made or
            // refused.
            EXPECT_FALSE(std::filesystem::exists(Prog(name + ".jnl")));
        }
}

}  // namespace
