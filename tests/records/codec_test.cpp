// Byte images of the diet records, checked against hand-computed bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/records/items.h"
#include "app/records/logs.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes 0x0A and 0xFF give "0A FF", with no space at the end, so the result can be compared
// directly with the literals in the tests.
std::string Hex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// Compares the stored form, not the numeric value: 1.5 as (15, -1) and 1.5 as (150, -2) count as
// different, which the round-trip tests rely on.
bool SameDecimal(const Decimal& a, const Decimal& b) {
    return a.magnitude == b.magnitude && a.exponent == b.exponent && a.negative == b.negative &&
           a.radix == b.radix;
}

// Arguments are magnitude, exponent, negative flag and radix: Dec(125, -1, 0, 10) is 12.5.
Decimal Dec(uint32_t m, int16_t e, uint8_t neg, uint8_t radix) {
    Decimal d{};
    d.magnitude = m;
    d.exponent = e;
    d.negative = neg;
    d.radix = radix;
    return d;
}

struct DecimalCase {
    Decimal value;
    const char* bytes;
};

// Stored representations round-trip unchanged: 1.5 as (15, -1) and as (150, -2).
TEST(DietCodec, DecimalFieldsPackBigEndianAndReadBackUnchanged) {
    // Four bytes of magnitude, two of exponent in two's complement, then the negative flag and the
    // radix. Exponent -1 is stored as FF FF and -64 as FF C0.
    const DecimalCase cases[] = {
        {Dec(15, -1, 0, 10), "00 00 00 0F FF FF 00 0A"},
        {Dec(150, -2, 0, 10), "00 00 00 96 FF FE 00 0A"},
        {Dec(999, 0, 1, 10), "00 00 03 E7 00 00 01 0A"},
        {Dec(0x12345678, 3, 0, 0), "12 34 56 78 00 03 00 00"},   // radix 0 means 10
        {Dec(0xFFFFFFFF, -64, 1, 10), "FF FF FF FF FF C0 01 0A"},
        {Dec(352739, -7, 0, 10), "00 05 61 E3 FF F9 00 0A"},
    };
    for (const auto& c : cases) {
        Decimal v = c.value;
        // A field is a count, an element size and a pointer; the entry with zeros and a null
        // pointer ends the list.
        DietField f[] = {{1, 8, &v}, {0, 0, nullptr}};
        uint8_t buf[8];
        ASSERT_EQ(DietPackFields(buf, sizeof buf, f), 8);
        EXPECT_EQ(Hex(buf, 8), c.bytes);
        Decimal back{};
        DietField g[] = {{1, 8, &back}, {0, 0, nullptr}};
        ASSERT_EQ(DietUnpackFields(buf, 8, g), 0);
        EXPECT_TRUE(SameDecimal(back, c.value)) << c.bytes;
    }
}

// A damaged Decimal reads as no value instead of reaching the arithmetic.
TEST(DietCodec, DamagedDecimalsReadAsNoValue) {
    // Each row breaks one rule and is otherwise valid. Exponent 65 is refused here, while -64
    // passes in the test above.
    const char* damaged[] = {
        "00 00 00 05 00 00 00 02",   // radix 2
        "00 00 00 05 00 00 00 10",   // radix 16
        "00 00 00 05 00 41 00 0A",   // exponent 65
        "00 00 00 05 80 00 00 0A",   // exponent -32768
        "00 00 00 05 00 00 02 0A",   // negative flag 2
    };
    for (const char* hex : damaged) {
        uint8_t buf[8];
        // Each byte takes three characters in the literal, two digits and a space, so byte i
        // starts at 3 * i.
        for (int i = 0; i < 8; ++i) buf[i] = uint8_t(std::stoul(std::string(hex + 3 * i, 2), nullptr, 16));
        // Starts as a valid number, so the no-value result has to come from the read.
        Decimal d = Dec(1, 1, 0, 10);
        DietField f[] = {{1, 8, &d}, {0, 0, nullptr}};
        // Damage in a Decimal doesn't fail the whole read; that field alone is replaced.
        ASSERT_EQ(DietUnpackFields(buf, 8, f), 0);
        EXPECT_TRUE(SameDecimal(d, DietNoValue())) << hex;
    }
}

TEST(DietCodec, IntegersRawBytesAndSkippedFields) {
    uint16_t a = 0xBEEF;
    uint32_t b = 0x01020304;
    uint8_t raw[3] = {7, 8, 9};
    uint32_t skipped = 0xAAAAAAAA;
    // A null pointer stands for bytes with no variable behind them: packing writes zeros there and
    // unpacking steps over them. The sizes add up to 2 + 4 + 3 + 4 = 13.
    DietField f[] = {{1, 2, &a}, {1, 4, &b}, {3, 1, raw}, {1, 4, nullptr}, {0, 0, nullptr}};
    uint8_t buf[16];
    std::memset(buf, 0xEE, sizeof buf);
    ASSERT_EQ(DietPackFields(buf, sizeof buf, f), 13);
    // The fourteenth byte still holds the 0xEE fill, so packing wrote nothing past its 13 bytes.
    EXPECT_EQ(Hex(buf, 14), "BE EF 01 02 03 04 07 08 09 00 00 00 00 EE");

    const uint8_t in[] = {0x12, 0x34, 0xA0, 0xB0, 0xC0, 0xD0, 1, 2, 3, 0x55, 0x55, 0x55, 0x55};
    uint16_t a2 = 0;
    uint32_t b2 = 0;
    uint8_t raw2[3] = {};
    DietField g[] = {{1, 2, &a2}, {1, 4, &b2}, {3, 1, raw2}, {1, 4, nullptr}, {1, 4, &skipped}, {0, 0, nullptr}};
    // The last field lies beyond the 13 bytes: the read fails.
    EXPECT_EQ(DietUnpackFields(in, sizeof in, g), -1);
    g[4] = {0, 0, nullptr};
    ASSERT_EQ(DietUnpackFields(in, sizeof in, g), 0);
    EXPECT_EQ(a2, 0x1234);
    EXPECT_EQ(b2, 0xA0B0C0D0u);
    EXPECT_EQ(Hex(raw2, 3), "01 02 03");
}

TEST(DietCodec, PackRefusesWhatDoesNotFit) {
    uint32_t v = 1;
    char text[10] = "abc";
    // The text has a capacity of 10 but takes up just its characters and the NUL, 4 bytes here.
    DietField f[] = {{1, 4, &v}, {10, kDietText, text}, {0, 0, nullptr}};
    uint8_t buf[8];
    EXPECT_EQ(DietPackFields(buf, 7, f), -1);   // 4 + "abc" + NUL = 8
    EXPECT_EQ(DietPackFields(buf, 8, f), 8);
    // Even the 4-byte number doesn't fit into 3 bytes.
    EXPECT_EQ(DietPackFields(buf, 3, f), -1);
}

// The capacity counts the NUL as well, so a capacity of 4 cuts "abcde" to "abc".
struct TextCase {
    const char* name;
    Bytes record;   // the bytes after one 16-bit field
    int16_t capacity;
    const char* expect;
};

// A text stops at its NUL, at the record's end or at its capacity.
TEST(DietCodec, TextsNeverReadBeyondRecordOrCapacity) {
    const TextCase cases[] = {
        {"nul-terminated", {'a', 'b', 0, 'z'}, 10, "ab"},
        {"no NUL before record end", {'a', 'b', 'c'}, 10, "abc"},
        {"cut at capacity", {'a', 'b', 'c', 'd', 'e', 0}, 4, "abc"},
        {"record ends before the text", {}, 10, ""},
    };
    for (const auto& c : cases) {
        // The buffer is exactly as long as the record, so the text has no spare bytes behind it.
        Bytes rec(2 + c.record.size());
        rec[0] = 0x42;
        rec[1] = 0x45;
        for (size_t i = 0; i < c.record.size(); ++i) rec[2 + i] = c.record[i];
        uint16_t code = 0;
        char text[16];
        // With 'X' in every byte, a missing terminator would show up in the comparison.
        std::memset(text, 'X', sizeof text);
        DietField f[] = {{1, 2, &code}, {c.capacity, kDietText, text}, {0, 0, nullptr}};
        ASSERT_EQ(DietUnpackFields(rec.data(), rec.size(), f), 0) << c.name;
        EXPECT_EQ(code, 0x4245) << c.name;
        EXPECT_STREQ(text, c.expect) << c.name;
    }
}

// Statistics not set by hand hold the no-value Decimal rather than zero, so they can be told from
// a real 0.
FoodItem SampleFood() {
    FoodItem it{};
    it.id = TAG("0042");
    it.category = 0x4245;   // "BE"
    it.servingSize = Dec(100, 0, 0, 10);
    for (int i = 0; i < kFoodStats; ++i) it.stats[i] = DietNoValue();
    it.stats[0] = Dec(250, 0, 0, 10);    // 250 kcal
    it.stats[1] = Dec(125, -1, 0, 10);   // 12.5 g protein
    it.servingUnit = kUnitGram;
    std::strcpy(it.name, "Bread");
    return it;
}

// A five-character name ends at byte 301; the rest of the record is untouched.
TEST(DietRecords, FoodItemLayout) {
    FoodItem it = SampleFood();
    uint8_t rec[kFoodItemSize];
    std::memset(rec, 0xEE, sizeof rec);
    ASSERT_EQ(FoodItemPack(it, rec, sizeof rec), 302);
    EXPECT_EQ(Hex(rec, 14), "30 30 34 32 42 45 00 00 00 64 00 00 00 0A");
    EXPECT_EQ(Hex(rec + 14, 16), "00 00 00 FA 00 00 00 0A 00 00 00 7D FF FF 00 0A");
    // The third statistic was never set: no value is stored as magnitude 999 (0x3E7) with the
    // negative flag.
    EXPECT_EQ(Hex(rec + 30, 8), "00 00 03 E7 00 00 01 0A");
    EXPECT_EQ(Hex(rec + 14 + 34 * 8, 8), "00 00 03 E7 00 00 01 0A");
    EXPECT_EQ(Hex(rec + 294, 2), "00 01");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec + 296), 5), "Bread");
    EXPECT_EQ(rec[301], 0);
    for (int i = 302; i < kFoodItemSize; ++i) ASSERT_EQ(rec[i], 0xEE) << i;

    FoodItem back{};
    ASSERT_EQ(FoodItemUnpack(rec, sizeof rec, &back), 0);
    EXPECT_EQ(back.id, it.id);
    EXPECT_EQ(back.category, it.category);
    EXPECT_TRUE(SameDecimal(back.servingSize, it.servingSize));
    for (int i = 0; i < kFoodStats; ++i) EXPECT_TRUE(SameDecimal(back.stats[i], it.stats[i])) << i;
    EXPECT_EQ(back.servingUnit, kUnitGram);
    EXPECT_STREQ(back.name, "Bread");
}

TEST(DietRecords, FoodItemNameOfEightyCharactersFillsTheRecord) {
    FoodItem it = SampleFood();
    std::memset(it.name, 'n', 80);
    it.name[80] = 0;
    uint8_t rec[kFoodItemSize];
    // 296 bytes of fixed fields, 80 characters and the NUL make 377, the full record size.
    ASSERT_EQ(FoodItemPack(it, rec, sizeof rec), kFoodItemSize);
    EXPECT_EQ(rec[376], 0);
    // A damaged record whose name has no NUL reads 80 characters.
    rec[376] = 'n';
    FoodItem back{};
    ASSERT_EQ(FoodItemUnpack(rec, sizeof rec, &back), 0);
    EXPECT_EQ(std::strlen(back.name), 80u);
}

TEST(DietRecords, ShortRecordsFailAndLeaveTheDestinationAlone) {
    uint8_t rec[kFoodItemSize] = {};
    FoodItem food = SampleFood();
    // The fixed fields need 296 bytes. One byte less fails before anything is copied to the
    // caller's item, so the name stays.
    EXPECT_EQ(FoodItemUnpack(rec, 295, &food), -1);
    EXPECT_STREQ(food.name, "Bread");
    EXPECT_EQ(FoodItemUnpack(rec, 296, &food), 0);   // fixed fields complete, empty name
    EXPECT_STREQ(food.name, "");

    // The length is the shortest record the function accepts: all fixed fields, without the text
    // where the type ends in one. One byte less has to fail.
    struct Short {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain function pointer and
        // different record types share one table.
        int16_t (*unpack)(const uint8_t*, size_t);
        size_t length;
    };
    const Short cases[] = {
        {"ActiItem", [](const uint8_t* r, size_t n) { ActiItem x{}; return ActiItemUnpack(r, n, &x); }, 16},
        {"FoodCategory", [](const uint8_t* r, size_t n) { FoodCategory x{}; return FoodCategoryUnpack(r, n, &x); }, 2},
        {"FoodEntry", [](const uint8_t* r, size_t n) { FoodEntry x{}; return FoodEntryUnpack(r, n, &x); }, 24},
        {"ActiEntry", [](const uint8_t* r, size_t n) { ActiEntry x{}; return ActiEntryUnpack(r, n, &x); }, 92},
        {"MeasEntry", [](const uint8_t* r, size_t n) { MeasEntry x{}; return MeasEntryUnpack(r, n, &x); }, 168},
        {"FoodGoal", [](const uint8_t* r, size_t n) { FoodGoal x{}; return FoodGoalUnpack(r, n, &x); }, 34},
        {"ActiGoal", [](const uint8_t* r, size_t n) { ActiGoal x{}; return ActiGoalUnpack(r, n, &x); }, 136},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.unpack(rec, c.length), 0) << c.name;
        EXPECT_EQ(c.unpack(rec, c.length - 1), -1) << c.name;
        EXPECT_EQ(c.unpack(rec, 0), -1) << c.name;
    }
}

TEST(DietRecords, ActiItemAndCategoryLayout) {
    ActiItem a{};
    a.id = TAG("0007");
    a.unused = 0;
    a.calories = Dec(45, -1, 0, 10);   // 4.5 kcal per lb and hour
    a.mask = 0x000B;
    std::strcpy(a.name, "Walking");
    uint8_t rec[kActiItemSize];
    std::memset(rec, 0xEE, sizeof rec);
    // 16 bytes of fixed fields, then "Walking" and its NUL.
    ASSERT_EQ(ActiItemPack(a, rec, sizeof rec), 24);
    EXPECT_EQ(Hex(rec, 24),
              "30 30 30 37 00 00 00 00 00 2D FF FF 00 0A 00 0B 57 61 6C 6B 69 6E 67 00");
    EXPECT_EQ(rec[24], 0xEE);
    ActiItem back{};
    ASSERT_EQ(ActiItemUnpack(rec, sizeof rec, &back), 0);
    EXPECT_EQ(back.mask, 0x000B);
    EXPECT_STREQ(back.name, "Walking");

    FoodCategory c{0x4245, "Beans and Soy"};
    uint8_t crec[kFoodCategorySize];
    // 2 bytes of code, 13 characters and the NUL.
    ASSERT_EQ(FoodCategoryPack(c, crec, sizeof crec), 16);
    EXPECT_EQ(Hex(crec, 4), "42 45 42 65");
    EXPECT_EQ(crec[15], 0);
}

TEST(DietRecords, FoodEntryLayout) {
    FoodEntry e{};
    // Above the signed 32-bit range, so the date has to be handled as unsigned.
    e.date = 3600000000u;   // 0xD693A400
    e.foodId = TAG("0042");
    e.itemIndex = 5;
    // Stored as 16-bit two's complement, FC 19, and it must come back negative.
    e.dbIndex = -999;
    e.quantity = Dec(15, -1, 0, 10);
    e.unit = kUnitOunce;
    e.meal = kMealLunch;
    uint8_t rec[kFoodEntrySize];
    ASSERT_EQ(FoodEntryPack(e, rec, sizeof rec), 24);
    EXPECT_EQ(Hex(rec, 24),
              "D6 93 A4 00 30 30 34 32 00 05 FC 19 00 00 00 0F FF FF 00 0A 00 02 00 01");
    FoodEntry back{};
    ASSERT_EQ(FoodEntryUnpack(rec, sizeof rec, &back), 0);
    EXPECT_EQ(back.date, e.date);
    EXPECT_EQ(back.dbIndex, -999);
    EXPECT_EQ(back.meal, kMealLunch);
}

TEST(DietRecords, FreshRecords) {
    FoodEntry f;
    DietInitRecord(&f, 1);
    // Sized for the measurement record, the longer of the two packed into it.
    uint8_t rec[kMeasEntrySize];
    ASSERT_EQ(FoodEntryPack(f, rec, sizeof rec), 24);
    // In order: date -999, id "NONE", both indexes -999, quantity 1, unit 0 and meal -999.
    EXPECT_EQ(Hex(rec, 24),
              "FF FF FC 19 4E 4F 4E 45 FC 19 FC 19 00 00 00 01 00 00 00 0A 00 00 FC 19");

    ActiEntry a;
    DietInitRecord(&a, 0);
    uint8_t arec[kActiEntrySize];
    ASSERT_EQ(ActiEntryPack(a, arec, sizeof arec), 92);
    // Date 0, id "NONE", and a mask of 0x00FF with the eight lowest statistics switched on.
    EXPECT_EQ(Hex(arec, 10), "00 00 00 00 4E 4F 4E 45 00 FF");
    for (int k = 0; k < kActiSlots; ++k)
        EXPECT_EQ(Hex(arec + 10 + 8 * k, 8), "00 00 03 E7 00 00 01 0A") << k;
    EXPECT_EQ(Hex(arec + 90, 2), "FC 19");

    MeasEntry m;
    DietInitRecord(&m, 2);
    ASSERT_EQ(MeasEntryPack(m, rec, sizeof rec), 168);
    EXPECT_EQ(Hex(rec, 8), "00 00 00 00 00 00 00 00");
    // The statistics begin after 8 bytes and end at 136; the last 32 bytes are zero.
    for (int k = 0; k < kMeasStats; ++k) EXPECT_EQ(Hex(rec + 8 + 8 * k, 8), "00 00 03 E7 00 00 01 0A") << k;
    for (int k = 136; k < 168; ++k) EXPECT_EQ(rec[k], 0) << k;
}

// Mask 0b1011 (time, calories, level): level is in slot 2.
TEST(DietRecords, ActiEntrySlotsArePackedByMask) {
    struct Case {
        uint16_t mask;
        int stat;
        int slot;
    };
    // The slot is the number of mask bits set below the statistic's own bit. For 0xFC00 and
    // statistic 15, bits 10 to 14 are set, so the slot is 5. The result is -1 when the bit is
    // clear, when the statistic is outside 0 to 15, or when the slot would pass the ten available,
    // as for 0xFFFF and statistic 10.
    const Case cases[] = {
        {0x000B, 0, 0}, {0x000B, 1, 1}, {0x000B, 2, -1}, {0x000B, 3, 2}, {0x000B, 9, -1},
        {0x0008, 3, 0}, {0x03FF, 9, 9}, {0xFFFF, 9, 9},  {0xFFFF, 10, -1}, {0xFC00, 15, 5},
        {0x00FF, -1, -1}, {0xFFFF, 16, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ActiEntrySlot(c.mask, c.stat), c.slot) << c.mask << " " << c.stat;

    ActiEntry e;
    DietInitRecord(&e);
    e.date = 86400;
    e.actiId = TAG("0007");
    e.mask = 0x000B;
    // The slot is used as an index unchecked, which holds here because bits 0, 1 and 3 are all in
    // the mask.
    e.values[ActiEntrySlot(e.mask, 0)] = Dec(30, 0, 0, 10);
    e.values[ActiEntrySlot(e.mask, 1)] = Dec(200, 0, 0, 10);
    e.values[ActiEntrySlot(e.mask, 3)] = Dec(5, 0, 0, 10);
    uint8_t rec[kActiEntrySize];
    ASSERT_EQ(ActiEntryPack(e, rec, sizeof rec), 92);
    EXPECT_EQ(Hex(rec, 34),
              "00 01 51 80 30 30 30 37 00 0B 00 00 00 1E 00 00 00 0A 00 00 00 C8 00 00 00 0A "
              "00 00 00 05 00 00 00 0A");
    // Slot 3 has no mask bit behind it and keeps the no-value Decimal from DietInitRecord.
    EXPECT_EQ(Hex(rec + 34, 8), "00 00 03 E7 00 00 01 0A");
}

TEST(DietRecords, GoalLayouts) {
    FoodGoal g{};
    g.calories = 1800;
    g.fat = Dec(60, 0, 0, 10);
    g.protein = Dec(75, 0, 0, 10);
    g.carbs = DietNoValue();
    // Large enough for both goal records: 34 bytes for food and 136 for activity.
    uint8_t rec[kActiGoalSize];
    std::memset(rec, 0xEE, sizeof rec);
    ASSERT_EQ(FoodGoalPack(g, rec, sizeof rec), 34);
    // The calories are a 16-bit integer at offset 8 (1800 is 07 08), followed by fat, protein and
    // carbs as Decimals.
    EXPECT_EQ(Hex(rec, 34),
              "00 00 00 00 00 00 00 00 07 08 00 00 00 3C 00 00 00 0A 00 00 00 4B 00 00 00 0A "
              "00 00 03 E7 00 00 01 0A");
    FoodGoal back{};
    ASSERT_EQ(FoodGoalUnpack(rec, 34, &back), 0);
    EXPECT_EQ(back.calories, 1800);
    EXPECT_TRUE(SameDecimal(back.carbs, DietNoValue()));

    ActiGoal a{};
    a.actiId = kTagTotal;
    for (auto& v : a.goals) v = DietNoValue();
    a.goals[2] = Dec(3, 0, 0, 10);
    std::memset(rec, 0xEE, sizeof rec);
    ASSERT_EQ(ActiGoalPack(a, rec, sizeof rec), 136);
    EXPECT_EQ(Hex(rec, 8), "54 4F 54 4C 00 00 00 00");
    // Goals start at 8 with 8 bytes each, so goal 2 is at 24 and the last of the 16 at 128.
    EXPECT_EQ(Hex(rec + 8 + 16, 8), "00 00 00 03 00 00 00 0A");
    EXPECT_EQ(Hex(rec + 128, 8), "00 00 03 E7 00 00 01 0A");
}

}  // namespace
