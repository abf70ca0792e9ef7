/*
 * Exercises a decimal number type whose value is the magnitude times the radix raised to the
 * exponent, with a separate sign. The tests are tables of inputs and expected results, run through
 * arithmetic, rounding, comparison, normalizing and conversion from and to text. Most compare the
 * exact representation and not just the value, since 15e-1 and 150e-2 are equal numbers but give
 * different texts. Operations work in place on their first operand, so the loops hand them copies.
 * The last test feeds in extreme and odd fields to check the limits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vrax/support/decimal.h"

namespace {

// Builds a value from its parts, by default positive and in radix 10: D(15, -1) is 1.5 and D(5,
// -1, 1) is -0.5.
constexpr Decimal D(uint32_t mag, int16_t exp, uint8_t neg = 0, uint8_t radix = 10) {
    return Decimal{mag, exp, neg, radix};
}

std::string Text(const Decimal& d) {
    char buf[64];
    EXPECT_EQ(DEC_ToText(&d, buf, sizeof buf), 0);
    return buf;
}

// Widening to 64 bits comes before the negation, because a magnitude can use all 32 bits. D(15,
// -1, 1) shows as -15e-1/r10.
std::string Show(const Decimal& d) {
    return std::to_string(d.negative ? -int64_t(d.magnitude) : int64_t(d.magnitude)) + "e" +
           std::to_string(d.exponent) + "/r" + std::to_string(d.radix);
}

struct OpCase {
    const char* name;
    Decimal a;
    uint16_t op;
    Decimal b;
    Decimal expected;  // a afterwards, exact representation
    int32_t result;
};

// Addition goes back to the first operand's exponent when that is exact, so 1.50 + 1.50 gives
// 300e-2. Near the top both operands give up a digit before they are added: 214748364 + 214748364
// = 429496728, where cutting the exact sum would end in 9. Wide divisors lose digits too: 1 /
// 123456789 yields the quotient for 123456000, 8.1000518e-9.
TEST(DecimalOp, Arithmetic) {
    const OpCase cases[] = {
        {"1.5 + 1 keeps the first exponent", D(15, -1), DEC_OP("+="), D(1, 0), D(25, -1), 0},
        {"0.1 + 0.2 is exactly 0.3", D(1, -1), DEC_OP("+="), D(2, -1), D(3, -1), 0},
        {"widens only as needed", D(1, 0), DEC_OP("+="), D(25, -2), D(125, -2), 0},
        {"trailing zeros go back to the first exponent", D(150, -2), DEC_OP("+="), D(150, -2), D(300, -2), 0},
        {"1 - 1.5", D(1, 0), DEC_OP("-="), D(15, -1), D(5, -1, 1), 0},
        {"-2 - -2 is a positive zero", D(2, 0, 1), DEC_OP("-="), D(2, 0, 1), D(0, 0), 0},
        {"sum near the top drops a digit", D(2147483647, 0), DEC_OP("+="), D(2147483647, 0), D(429496728, 1), 0},
        {"2.5 * 4", D(25, -1), DEC_OP("*="), D(4, 0), D(100, -1), 0},
        {"times zero takes the zero's sign", D(7, 3), DEC_OP("*="), D(0, 5, 1), D(0, 0, 1), 0},
        {"negative times positive zero", D(7, 0, 1), DEC_OP("*="), D(0, 0), D(0, 0, 0), 0},
        {"signs multiply", D(3, 0, 1), DEC_OP("*="), D(5, -1, 1), D(15, -1, 0), 0},
        {"product past 31 bits", D(100000, 0), DEC_OP("*="), D(100000, 0), D(1000000000, 1), 0},
        {"wide factors drop digits first", D(2000000000, 0), DEC_OP("*="), D(3, 0), D(600000000, 1), 0},
        {"1 / 3", D(1, 0), DEC_OP("/="), D(3, 0), D(333333330, -9), 0},
        {"10 / 4", D(10, 0), DEC_OP("/="), D(4, 0), D(2500000000u / 10, -8), 0},
        {"-7 / 2", D(7, 0, 1), DEC_OP("/="), D(2, 0), D(350000000, -8, 1), 0},
        {"6 / -0.5", D(6, 0), DEC_OP("/="), D(5, -1, 1), D(120000000, -7, 1), 0},
        {"large divisor drops digits", D(1, 0), DEC_OP("/="), D(123456789, 0), D(81000518, -16), 0},
        {"10 / 0", D(10, 0), DEC_OP("/="), D(0, 0), D(10, 0), errc::decDivZero},
        {"radixes differ", D(1, 0, 0, 10), DEC_OP("+="), D(1, 0, 0, 16), D(1, 0, 0, 10), errc::decRadix},
        {"radix 0 reads as 10", D(1, 0, 0, 0), DEC_OP("+="), D(1, 0, 0, 10), D(2, 0, 0, 0), 0},
        {"= copies every field", D(1, 0), DEC_OP("="), D(5, -3, 1, 16), D(5, -3, 1, 16), 0},
        {"unknown operator does nothing", D(1, 0), uint16_t(0x2525), D(5, 0), D(1, 0), 0},
    };
    for (const auto& c : cases) {
        Decimal a = c.a;
        EXPECT_EQ(DEC_Op(&a, c.op, &c.b), c.result) << c.name;
        // Checked for the failing cases as well: dividing by zero or mixing radixes must leave the
        // first operand as it was.
        EXPECT_EQ(a, c.expected) << c.name << ": got " << Show(a) << ", want " << Show(c.expected);
    }
}

// "#" cuts the fraction off and "##" rounds halves away from zero. Both store the whole number in
// a and also return it as a 32-bit integer, but "#" returns the magnitude without the sign: for
// -2.7 a becomes -2 and the result is 2. When the number does not fit, the result saturates while
// a keeps the true size, 5e20 as 500000000e12.
TEST(DecimalOp, TruncateAndRound) {
    struct {
        const char* name;
        uint16_t op;
        Decimal b;
        int32_t result;
        Decimal a;
    } cases[] = {
        {"## 2.5", DEC_OP("##"), D(25, -1), 3, D(3, 0)},
        {"## -2.5", DEC_OP("##"), D(25, -1, 1), -3, D(3, 0, 1)},
        {"## 2.4", DEC_OP("##"), D(24, -1), 2, D(2, 0)},
        {"## -0.4", DEC_OP("##"), D(4, -1, 1), 0, D(0, 0, 1)},
        {"## 12", DEC_OP("##"), D(12, 0), 12, D(12, 0)},
        {"# -2.7 gives the magnitude", DEC_OP("#"), D(27, -1, 1), 2, D(2, 0, 1)},
        {"# 1200 as 12e2", DEC_OP("#"), D(12, 2), 1200, D(1200, 0)},
        {"# 2147483640 as 214748364e1", DEC_OP("#"), D(214748364, 1), 2147483640, D(214748364, 1)},
        {"# too large saturates", DEC_OP("#"), D(5, 20), 0x7FFFFFFF, D(500000000, 12)},
        {"## too large saturates", DEC_OP("##"), D(5, 20, 1), -0x7FFFFFFF, D(500000000, 12, 1)},
    };
    for (const auto& c : cases) {
        // These operators take their input from b alone; the unrelated start value would show up
        // if any of it survived.
        Decimal a = D(77, 7);
        EXPECT_EQ(DEC_Op(&a, c.op, &c.b), c.result) << c.name;
        EXPECT_EQ(a, c.a) << c.name << ": got " << Show(a);
    }
    struct {
        Decimal d;
        int32_t rounded;
    } rounding[] = {{D(25, -1), 3}, {D(25, -1, 1), -3}, {D(1499, -3), 1}, {D(15, -1), 2}, {D(0, 0, 1), 0},
                    // The sum's headroom digit is lost at the top of the range.
                    {D(2147483647, 0), 2147483640}, {D(2147483647, 0, 1), -2147483640}};
    for (const auto& r : rounding) EXPECT_EQ(DEC_ToLongRounded(&r.d), r.rounded) << Show(r.d);
}

// The order is by value, whatever the exponents, with one exception: a negative zero is below a
// positive zero and not equal to it. Code that tests for zero with "==" must reckon with the sign.
TEST(DecimalOp, Comparisons) {
    struct {
        Decimal a;
        Decimal b;
        bool lt, gt, le, ge, eq, ne;
    } cases[] = {
        {D(0, 0, 1), D(0, 0), true, false, true, false, false, true},   // -0 and +0 differ
        {D(0, 0), D(0, 0, 1), false, true, false, true, false, true},
        {D(15, -1), D(150, -2), false, false, true, true, true, false},  // same value, other form
        {D(1, 0), D(2, 0), true, false, true, false, false, true},
        {D(2, 0, 1), D(1, 0, 1), true, false, true, false, false, true},  // -2 < -1
        {D(1, 0, 1), D(2, 0, 1), false, true, false, true, false, true},
        {D(3, 0), D(4, 0, 1), false, true, false, true, false, true},
        {D(1, 6), D(999999, 0), false, true, false, true, false, true},
        {D(1, -9), D(0, 0), false, true, false, true, false, true},
    };
    for (const auto& c : cases) {
        const std::pair<uint16_t, bool> ops[] = {{DEC_OP("<"), c.lt},  {DEC_OP(">"), c.gt},  {DEC_OP("<="), c.le},
                                                 {DEC_OP(">="), c.ge}, {DEC_OP("=="), c.eq}, {DEC_OP("!="), c.ne}};
        for (auto [op, want] : ops) {
            Decimal a = c.a;
            EXPECT_EQ(DEC_Op(&a, op, &c.b), want ? 1 : 0) << Show(c.a) << " op " << op << " " << Show(c.b);
            // a may change its form but never its value.
            Decimal x = a, y = c.a;
            // Works on fresh copies, since this comparison may itself reshape its left operand,
            // and a is still needed for the message.
            EXPECT_EQ(DEC_Op(&x, DEC_OP("=="), &y), 1) << Show(a);
        }
    }
    Decimal a = D(1, 0), b = D(1, 0, 0, 2);
    // Equal digits in different radixes are not compared. The error code comes back in place of 0
    // or 1, so a caller cannot treat the result as a plain truth value.
    EXPECT_EQ(DEC_Op(&a, DEC_OP("=="), &b), errc::decRadix);
}

// The exponent moves towards the target as far as the digits allow. Downwards it stops before the
// magnitude would pass 31 bits: 5e12 gets to 500000000e4, as one more zero would make 5000000000.
// Upwards it stops at the first nonzero digit unless loss is allowed, so 150e-2 ends at 15e-1. A
// target of 100 or -100 thus asks for the narrowest or widest form.
TEST(DecimalNormalize, Targets) {
    struct {
        Decimal d;
        int16_t target;
        bool loss;
        Decimal expected;
    } cases[] = {
        {D(150, -2), 100, false, D(15, -1)},           // narrowest exact form
        {D(15, -1), -100, false, D(1500000000, -9)},   // widest form
        {D(1234, -2), 0, true, D(12, 0)},              // truncation
        {D(1234, -2), 0, false, D(1234, -2)},          // not exact: unchanged
        {D(1200, -2), 0, false, D(12, 0)},
        {D(5, 3, 1), 0, false, D(5000, 0, 1)},
        {D(5, 12), 0, false, D(500000000, 4)},         // stops before 31 bits
        {D(0, 5), -32767, false, D(0, 0)},
        {D(0, 5), 32767, false, D(0, 0)},
        {D(0, 5), 7, false, D(0, 7)},
        {D(9, -3), 0, true, D(0, 0)},
        {D(1, -32768), 32767, true, D(0, 32767)},      // digits run out: the rest is exact
        {D(7, 0, 0, 2), -100, false, D(1879048192, -28, 0, 2)},  // radix 2 widens by bits
    };
    for (const auto& c : cases) {
        Decimal d = c.d;
        // The return value is the exponent actually reached, which can fall short of the target.
        EXPECT_EQ(DEC_Normalize(&d, c.target, c.loss), c.expected.exponent) << Show(c.d);
        EXPECT_EQ(d, c.expected) << Show(c.d) << " -> " << Show(d);
    }
}

// Reading stops at the first character that cannot continue the number, and the result is how many
// were used. Comma and point both serve as the decimal mark, a second mark ends the number, and a
// leading plus or space is not accepted. Digits that no longer fit are still counted as used.
TEST(DecimalText, FromText) {
    struct {
        const char* text;
        int16_t consumed;
        Decimal d;
    } cases[] = {
        {"12,5", 4, D(125, -1)},
        {"12.5", 4, D(125, -1)},
        {"-3", 2, D(3, 0, 1)},
        {"3-", 1, D(3, 0)},
        {"1.2.3", 3, D(12, -1)},
        {"", 0, D(0, 0)},
        {"99999999999", 11, D(999999999, 2)},         // 11 digits keep 9 and grow the exponent
        {"12345678901", 11, D(1234567890, 1)},        // the tenth digit fits while below 214748364
        {"1.23456789012345", 16, D(1234567890, -9)},  // extra fraction digits are dropped
        {"0.000", 5, D(0, -3)},
        {"+1", 0, D(0, 0)},
        {" 1", 0, D(0, 0)},
        {"-", 1, D(0, 0, 1)},
        {".5", 2, D(5, -1)},
        {"5.", 2, D(5, 0)},
        {"1e5", 1, D(1, 0)},
    };
    for (const auto& c : cases) {
        // Filled with odd values so that a field the parser fails to set is noticed, even when no
        // character is used.
        Decimal d = D(1, 1, 1, 3);
        EXPECT_EQ(DEC_FromText(&d, c.text), c.consumed) << c.text;
        EXPECT_EQ(d, c.d) << c.text << ": " << Show(d);
    }
    // A text longer than any string: the scan stops at 32,767 characters and the
    // exponent stays in range.
    std::string nines(40000, '9');
    Decimal d;
    // Nine of the 32767 digits fit the magnitude, and the other 32758 go into the exponent. In the
    // second text "0." takes two characters, which leaves 32765 fraction zeros.
    EXPECT_EQ(DEC_FromText(&d, nines.c_str()), 32767);
    EXPECT_EQ(d, D(999999999, 32758));
    std::string fraction = "0." + std::string(40000, '0');
    EXPECT_EQ(DEC_FromText(&d, fraction.c_str()), 32767);
    EXPECT_EQ(d, D(0, -32765));
}

// Zeros held in the representation are printed, so 1500e-3 reads 1.500, and a zero never gets a
// minus sign. Radix 0 counts as 10.
TEST(DecimalText, ToText) {
    struct {
        Decimal d;
        const char* text;
    } cases[] = {
        {D(5, -3), "0.005"},      {D(1500, -3), "1.500"},       {D(12, 2), "1200"},
        {D(0, 7, 1), "0"},        {D(150, -2, 1), "-1.50"},     {D(123, 0), "123"},
        {D(5, -1), "0.5"},        {D(123, -3, 1), "-0.123"},    {D(3000000000u, 0), "3000000000"},
        {D(7, 0, 0, 0), "7"},     {D(0, 0, 0, 16), "0"},        {D(1, 25), "10000000000000000000000000"},
        {D(2147483647, -10), "0.2147483647"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.d), c.text) << Show(c.d);
}

// A field shows a number without the zeros its representation carries after
// the point; the digits that matter stay.
TEST(DecimalText, ShortText) {
    struct {
        Decimal d;
        const char* text;
    } cases[] = {
        {D(1750000000, -7), "175"}, {D(150, -2), "1.5"},   {D(1500, -3, 1), "-1.5"}, {D(1205, -2), "12.05"},
        {D(12, 2), "1200"},         {D(0, -4), "0"},       {D(0, 0, 1), "0"},        {D(5, -3), "0.005"},
        {D(100, 0), "100"},         {D(70, -1), "7"},      {D(2147483647, -10), "0.2147483647"},
    };
    for (const auto& c : cases) {
        char buf[32];
        EXPECT_EQ(DEC_ToShortText(&c.d, buf, sizeof buf), 0) << Show(c.d);
        EXPECT_STREQ(buf, c.text) << Show(c.d);
    }
    // Room is judged after the zeros are removed: 175.0000000 would not fit into four bytes, but
    // 175 and its terminator do.
    char small[4];
    EXPECT_EQ(DEC_ToShortText(&cases[0].d, small, sizeof small), 0);
    EXPECT_STREQ(small, "175");
}

// The size includes the terminating null, so 1200 needs 5 bytes. Without enough room the text is
// OVR, itself cut to what fits: OV for 3 bytes and an empty string for 1.
TEST(DecimalText, ToTextNeverPassesTheBuffer) {
    struct {
        Decimal d;
        int16_t size;
        Err result;
        const char* text;
    } cases[] = {
        {D(12, 2), 5, 0, "1200"},
        {D(12, 2), 4, errc::decNoRoom, "OVR"},
        {D(12, 2, 1), 5, errc::decNoRoom, "OVR"},  // the sign needs its place too
        {D(5, -3), 6, 0, "0.005"},
        {D(5, -3), 5, errc::decNoRoom, "OVR"},
        {D(12345, -2), 7, 0, "123.45"},
        {D(12345, -2), 6, errc::decNoRoom, "OVR"},
        {D(123456, 0), 4, errc::decNoRoom, "OVR"},
        {D(123, 0), 3, errc::decNoRoom, "OV"},
        {D(0, 0), 1, errc::decNoRoom, ""},
        {D(1, -32768), 40, errc::decNoRoom, "OVR"},
        {D(5, 0, 0, 16), 10, errc::decRadix, "########"},  // buffer unchanged
    };
    for (const auto& c : cases) {
        char buf[48];
        // The filler reveals writes beyond the given size. The null at index 8 ends the string for
        // the case that leaves the buffer alone, and the loop below skips that index.
        std::memset(buf, '#', sizeof buf);
        buf[8] = 0;
        EXPECT_EQ(DEC_ToText(&c.d, buf, c.size), c.result) << Show(c.d) << " size " << c.size;
        EXPECT_STREQ(buf, c.text) << Show(c.d) << " size " << c.size;
        for (int i = c.size; i < int(sizeof buf); ++i)
            if (i != 8) {
                EXPECT_EQ(buf[i], '#') << Show(c.d) << " wrote at " << i;
            }
    }
}

TEST(DecimalText, LongAndFields) {
    Decimal d;
    DEC_FromLong(&d, -42);
    EXPECT_EQ(d, D(42, 0, 1));
    // INT32_MIN has no positive counterpart in 32 signed bits; its magnitude needs the full
    // unsigned range.
    DEC_FromLong(&d, INT32_MIN);
    EXPECT_EQ(d, D(2147483648u, 0, 1));
    EXPECT_EQ(Text(d), "-2147483648");
    DEC_FromLong(&d, 0);
    EXPECT_EQ(d, D(0, 0));

    struct {
        const char* text;
        int16_t result;
        Decimal d;
    } cases[] = {
        {"  12.5 ", 0, D(125, -1)},
        {"", -2, DEC_NoValue},
        {"   ", -2, DEC_NoValue},
        {"abc", -1, D(1, 1, 1, 3)},
        {"1 2", -1, D(1, 1, 1, 3)},
        {"12x", -1, D(1, 1, 1, 3)},
        {"-4", 0, D(4, 0, 1)},
        {"12345678901234567890123", 0, D(1234567890, 9)},  // only 19 characters are read
    };
    // Spaces around the number are allowed. A blank field gives -2 and stores DEC_NoValue, while
    // malformed text gives -1 and leaves v as it was. Of the 23-digit text, 19 characters are
    // read: ten stay in the magnitude and nine raise the exponent.
    for (const auto& c : cases) {
        Decimal v = D(1, 1, 1, 3);
        EXPECT_EQ(DEC_ReadField(c.text, &v), c.result) << c.text;
        EXPECT_EQ(v, c.d) << c.text << ": " << Show(v);
    }
}

// Values from damaged files: any radix, any exponent, magnitudes past 31 bits.
// Every operation ends, stays defined and leaves a Decimal in range.
TEST(DecimalOp, DamagedValuesStayBounded) {
    const Decimal odd[] = {D(0xFFFFFFFF, 32767), D(0xFFFFFFFF, -32768, 1), D(1, 32767), D(1, -32768),
                           D(0x7FFFFFFF, 32767, 1), D(3, 0, 7), D(0, -32768, 1), D(1, 0, 0, 1),
                           D(0xFFFFFFFF, 0, 0, 1), D(0xFFFFFFFF, 5, 1, 255), D(12, -5, 0, 2)};
    const uint16_t ops[] = {DEC_OP("+="), DEC_OP("-="), DEC_OP("*="), DEC_OP("/="), DEC_OP("<"),
                            DEC_OP("=="), DEC_OP("#"),  DEC_OP("##")};
    for (const auto& x : odd) {
        // Taken by value because its radix is overwritten; with differing radixes the operations
        // would return early with an error.
        for (auto y : odd) {
            y.radix = x.radix;  // same radix, so the arithmetic runs
            for (uint16_t op : ops) {
                Decimal a = x;
                DEC_Op(&a, op, &y);
                // "#" and "##" replace a with a new result, so no radix is demanded of them.
                if (op != DEC_OP("#") && op != DEC_OP("##")) {
                    EXPECT_EQ(a.radix, x.radix);
                }
                char buf[24];
                DEC_ToText(&a, buf, sizeof buf);
                EXPECT_LT(std::strlen(buf), sizeof buf);
            }
        }
    }
    // Saturation and underflow give sound values.
    Decimal big = D(0x7FFFFFFF, 32767), tiny = D(1, -32768);
    // With the exponent already at its top, overflow cannot move into it, so the result stays at
    // the largest value. At the other end a product too small to represent becomes a plain zero
    // with exponent 0.
    Decimal a = big;
    DEC_Op(&a, DEC_OP("*="), &big);
    EXPECT_EQ(a, D(0x7FFFFFFF, 32767));
    a = big;
    DEC_Op(&a, DEC_OP("+="), &big);
    EXPECT_EQ(a, D(0x7FFFFFFF, 32767));
    a = tiny;
    DEC_Op(&a, DEC_OP("*="), &tiny);
    EXPECT_EQ(a, D(0, 0));
    a = D(1, 32767);
    // Both operands are the same object here, so the operation must not lose the second while it
    // updates the first.
    DEC_Op(&a, DEC_OP("+="), &a);
    EXPECT_EQ(a, D(2, 32767));
}

}  // namespace
