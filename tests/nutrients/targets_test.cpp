/*
 * Exercises the storage of nutrient targets on two levels: packing, unpacking and checking one
 * 12-byte record in memory, then storing and loading sets through the database file. The file
 * tests change the database with NutrientTargetStore or put raw bytes in its place, then look at
 * it both as raw records and through NutrientTargetsLoad. A wrong byte layout and a wrong reading
 * of correct bytes therefore show up separately. The two hand-computed records are the reference
 * on both levels.
 */
#include <gtest/gtest.h>

#include "app/records/targets.h"
#include "tests/records/diet_fixture.h"

namespace {

// Hand-computed record bytes: statistic 17 (Vitamin C), flags 0, target
// 82.5 stored as magnitude 825, exponent -1, positive, radix 10.
const Bytes kVitaminC = {0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x03, 0x39, 0xFF, 0xFF, 0x00, 0x0A};
// Statistic 7 (Calcium), 1200: magnitude 1200, exponent 0.
const Bytes kCalcium = {0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x04, 0xB0, 0x00, 0x00, 0x00, 0x0A};

TEST(NutrientTargetRecord, PacksToTheDocumentedBytes) {
    NutrientTarget t{17, 0, DietDecimal(825, -1)};
    // The 0xEE filling exposes a byte that packing fails to write; in a zeroed buffer a skipped
    // flags or magnitude byte would still match.
    Bytes out(kNutrientTargetSize, 0xEE);
    ASSERT_EQ(NutrientTargetPack(t, out.data(), out.size()), kNutrientTargetSize);
    EXPECT_EQ(out, kVitaminC);
    NutrientTarget back{};
    ASSERT_EQ(NutrientTargetUnpack(kVitaminC.data(), kVitaminC.size(), &back), 0);
    EXPECT_EQ(back.stat, 17);
    EXPECT_EQ(back.target, DietDecimal(825, -1));
    // One byte less than a record is the nearest size that must be refused, here and when packing.
    EXPECT_EQ(NutrientTargetUnpack(kVitaminC.data(), 11, &back), -1) << "a record too short";
    EXPECT_EQ(NutrientTargetPack(t, out.data(), 11), -1);
}

// Statistics 0 and 34 are the accepted ends, -1 and 35 their nearest neighbours outside. The three
// cases of statistic 7 vary only the target.
TEST(NutrientTargetRecord, Validity) {
    struct Case { int16_t stat; Decimal target; bool valid; };
    const Case cases[] = {
        {0, DietDecimal(0), true},         {34, DietDecimal(5), true},
        {35, DietDecimal(5), false},       {-1, DietDecimal(5), false},
        {7, DietNoValue(), false},         {7, DietDecimal(5, 0, true), false},
        {7, DietDecimal(0, 0, true), true},   // a negative zero is zero
    };
    for (const Case& c : cases) EXPECT_EQ(NutrientTargetValid({c.stat, 0, c.target}), c.valid) << c.stat;
}

class NutrientTargetsDb : public DietDbTest {};

TEST_F(NutrientTargetsDb, StoreKeepsStatisticOrderAndRemoves) {
    EXPECT_EQ(NutrientTargetStore(17, nullptr), 0) << "removing from no database creates none";
    EXPECT_FALSE(DietDbExists(kNutrientTargetsDbName));
    Decimal c = DietDecimal(825, -1), ca = DietDecimal(1200);
    ASSERT_EQ(NutrientTargetStore(17, &c), 0);
    ASSERT_EQ(NutrientTargetStore(7, &ca), 0);
    // Calcium was stored last but comes first: the order is by statistic, 7 before 17.
    EXPECT_EQ(Records(kNutrientTargetsDbName), (std::vector<Bytes>{kCalcium, kVitaminC}));
    Bytes file = ReadHostFile(Prog(kNutrientTargetsDbName));
    // The header takes 78 bytes, so this check must stop the test before the type at 60 and the
    // creator at 64 are indexed.
    ASSERT_GE(file.size(), 78u);
    EXPECT_EQ(DietGet32(&file[60]), TAG("diet"));
    EXPECT_EQ(DietGet32(&file[64]), TAG("Brsq"));
    // A new value rewrites the record in place.
    Decimal c2 = DietDecimal(90);
    ASSERT_EQ(NutrientTargetStore(17, &c2), 0);
    std::vector<Bytes> recs = Records(kNutrientTargetsDbName);
    ASSERT_EQ(recs.size(), 2u);
    // The exponent has to change with the magnitude: 82.5 had FF FF, and 90 with that left over
    // would read as 9.0.
    EXPECT_EQ(recs[1], (Bytes{0x00, 0x11, 0, 0, 0, 0, 0, 90, 0, 0, 0, 10}));
    NutrientTargetSet set;
    EXPECT_EQ(NutrientTargetsLoad(&set), NutrientTargetsState::fine);
    EXPECT_TRUE(set.set[7]);
    EXPECT_TRUE(set.set[17]);
    EXPECT_FALSE(set.set[8]);
    EXPECT_EQ(set.target[17], DietDecimal(90));
    // A null target removes the statistic's record.
    ASSERT_EQ(NutrientTargetStore(7, nullptr), 0);
    EXPECT_EQ(Records(kNutrientTargetsDbName).size(), 1u);
    Decimal negative = DietDecimal(3, 0, true);
    EXPECT_EQ(NutrientTargetStore(8, &negative), -1);
    EXPECT_EQ(NutrientTargetStore(35, &c), -1);
    // Both refused stores must leave the one remaining record alone.
    EXPECT_EQ(Records(kNutrientTargetsDbName).size(), 1u);
}

TEST_F(NutrientTargetsDb, DamagedRecordsAreLeftOutAndKept) {
    const Bytes shortRec = {0x00, 0x08, 0x00};
    // The first two bytes give statistic 256, beyond the last accepted one, 34.
    const Bytes badStat = {0x01, 0x00, 0, 0, 0, 0, 0, 5, 0, 0, 0, 10};
    const Bytes noValue = {0x00, 0x09, 0, 0, 0, 0, 0x03, 0xE7, 0, 0, 1, 10};
    WritePdb(kNutrientTargetsDbName, TAG("diet"), {kCalcium, shortRec, badStat, noValue, kVitaminC});
    NutrientTargetSet set;
    EXPECT_EQ(NutrientTargetsLoad(&set), NutrientTargetsState::damagedRecords);
    EXPECT_TRUE(set.set[7]);
    EXPECT_TRUE(set.set[17]);
    EXPECT_FALSE(set.set[8]);
    EXPECT_FALSE(set.set[9]);
    // Storing another target leaves the damaged records as they are.
    Decimal zinc = DietDecimal(11);
    ASSERT_EQ(NutrientTargetStore(13, &zinc), 0);
    std::vector<Bytes> recs = Records(kNutrientTargetsDbName);
    ASSERT_EQ(recs.size(), 6u);
    EXPECT_EQ(recs[1], shortRec);
    EXPECT_EQ(recs[2], badStat);
    EXPECT_EQ(recs[3], noValue);
    // Statistic 13 lands behind the damaged records and directly before 17, although badStat's
    // number, 256, is larger than 13.
    EXPECT_EQ(recs[4], (Bytes{0x00, 0x0D, 0, 0, 0, 0, 0, 11, 0, 0, 0, 10}));
    EXPECT_EQ(recs[5], kVitaminC);
}

TEST_F(NutrientTargetsDb, UnreadableFileGivesNoTargetsAndStaysAsItWas) {
    const Bytes junk = {'n', 'o', 't', ' ', 'a', ' ', 'P', 'D', 'B'};
    WriteHostFile(Prog(kNutrientTargetsDbName), junk);
    NutrientTargetSet set;
    EXPECT_EQ(NutrientTargetsLoad(&set), NutrientTargetsState::unreadable);
    for (bool b : set.set) EXPECT_FALSE(b);
    Decimal c = DietDecimal(75);
    // Storing must refuse here, because starting a new database would destroy the bytes already in
    // the file.
    EXPECT_EQ(NutrientTargetStore(17, &c), -1);
    EXPECT_EQ(ReadHostFile(Prog(kNutrientTargetsDbName)), junk);
    EXPECT_EQ(NutrientTargetsLoad(&set), NutrientTargetsState::unreadable);
    std::filesystem::remove(Prog(kNutrientTargetsDbName));
    EXPECT_EQ(NutrientTargetsLoad(&set), NutrientTargetsState::missing);
}

// What a creation on a full disk leaves: an empty file. It holds no
// targets and is not damaged; the next target starts the database afresh.
TEST_F(NutrientTargetsDb, AnEmptyFileStartsAfresh) {
    WriteHostFile(Prog(kNutrientTargetsDbName), {});
    NutrientTargetSet set;
    // Zero bytes count as missing, while the nine junk bytes of the previous test count as
    // unreadable; only the former lets a store go ahead.
    EXPECT_EQ(NutrientTargetsLoad(&set), NutrientTargetsState::missing);
    Decimal c = DietDecimal(825, -1);
    ASSERT_EQ(NutrientTargetStore(17, &c), 0);
    EXPECT_EQ(Records(kNutrientTargetsDbName), (std::vector<Bytes>{kVitaminC}));
    EXPECT_EQ(NutrientTargetsLoad(&set), NutrientTargetsState::fine);
}

}  // namespace
