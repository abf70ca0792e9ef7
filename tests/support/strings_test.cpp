/*
 * Checks the text helpers: the bounded formatter, copying and appending, number conversion,
 * comparison and searching. Most checks of the formatter are table driven, with Fmt running a
 * format once to write and once to measure, and Guarded showing whether bytes past a bound were
 * touched. Two meanings of a length are pinned down here. The formatter's bound counts characters
 * and lets the terminator land at dest[maxLen], whereas the size given to the copy and append
 * functions includes the terminator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vrax/support/strings.h"

namespace {

// Formats into a guarded buffer and checks that nothing past dest[maxLen] moved.
struct Guarded {
    char buf[64];
    Guarded() { std::memset(buf, '#', sizeof buf); }
    // True when the bytes from index from to the end still hold the '#' fill.
    bool IntactFrom(int from) const {
        for (int i = from; i < int(sizeof buf); ++i)
            if (buf[i] != '#') return false;
        return true;
    }
};

struct PrintfCase {
    const char* name;
    std::string expected;
    // Captureless lambdas convert to this pointer type, which lets one table hold calls with
    // different argument types.
    std::string (*run)();
};

// The bound of 100 stays well inside buf. The arguments are taken by const reference because they
// are formatted twice, and the string is built from the returned count.
template <class... A>
std::string Fmt(const char* format, const A&... args) {
    char buf[200];
    int16_t n = STR_Printf(buf, 100, format, args...);
    EXPECT_EQ(n, int16_t(std::strlen(buf))) << format;
    // Measuring gives the same count as writing when everything fits.
    EXPECT_EQ(STR_Printf(nullptr, 0, format, args...), n) << format;
    return std::string(buf, size_t(n));
}

TEST(StrPrintf, Conversions) {
    const PrintfCase cases[] = {
        {"tag letters", "Main", [] { return Fmt("%t", 0x4D61696Eu); }},
        {"tag zero bytes", "AB  ", [] { return Fmt("%t", MakeTag('A', 'B', 0, 0)); }},
        {"tag small", "$12C", [] { return Fmt("%t", 300); }},
        {"tag ten", "$00A", [] { return Fmt("%t", 10); }},
        {"tag zero", "$000", [] { return Fmt("%t", 0); }},
        {"tag 4095", "$FFF", [] { return Fmt("%t", 4095); }},
        {"file name", "Saved_Preferences_Brsq", [] { return Fmt("Saved_Preferences_%t", TAG("Brsq")); }},
        {"cache name", "Cached_Forms_Data_Brsq_-3.dat",
         [] { return Fmt("Cached_Forms_Data_%t_%hd.dat", TAG("Brsq"), int16_t(-3)); }},
        {"clock", "09:05", [] { return Fmt("%02hd:%02hd", 9, 5); }},
        {"hd minus one", "-1", [] { return Fmt("%hd", 0xFFFF); }},
        {"hd low bits", "4660", [] { return Fmt("%hd", 0x7FFF1234); }},
        {"hx sign extends", "FFFFFFFF", [] { return Fmt("%hx", 0xFFFF); }},
        {"hx positive", "7FFF", [] { return Fmt("%hx", 0x12347FFF); }},
        {"lx", "12AB", [] { return Fmt("%lx", 0x12AB); }},
        {"lx zero", "0", [] { return Fmt("%lx", 0); }},
        {"lx 08", "000012AB", [] { return Fmt("%08lx", 0x12AB); }},
        {"lx width blanks", "    FF", [] { return Fmt("%6lx", 255); }},
        {"d", "-2147483648", [] { return Fmt("%d", INT32_MIN); }},
        {"ld max", "2147483647", [] { return Fmt("%ld", INT32_MAX); }},
        {"ld from 64-bit", "-1", [] { return Fmt("%ld", int64_t(0x1FFFFFFFF)); }},
        {"width blanks negative", "  -42", [] { return Fmt("%5ld", -42); }},
        {"zero flag negative", "-0042", [] { return Fmt("%05ld", -42); }},
        {"zero flag positive", "00042", [] { return Fmt("%05ld", 42); }},
        {"zero flag too narrow", "-42", [] { return Fmt("%02ld", -42); }},
        {"zero flag just fits", "-42", [] { return Fmt("%03ld", -42); }},
        {"zero flag min", "-2147483648", [] { return Fmt("%09ld", INT32_MIN); }},
        {"width two digits", "          5", [] { return Fmt("%12d", 5); }},  // ten blanks at most
        {"width cleared after use", "  1|2", [] { return Fmt("%3d|%d", 1, 2); }},
        {"char", "x", [] { return Fmt("%c", 'x'); }},
        {"string", "a-bc-d", [] { return Fmt("a-%s-d", "bc"); }},
        {"null string", "[]", [] { return Fmt("[%s]", static_cast<const char*>(nullptr)); }},
        {"string ignores width", "ab", [] { return Fmt("%5s", "ab"); }},
        {"percent", "%", [] { return Fmt("%%"); }},
        {"unknown u", "%u", [] { return Fmt("%u", 5); }},
        {"unknown keeps width digits", "%10u", [] { return Fmt("%10u"); }},
        {"lone l", "%lu", [] { return Fmt("%lu"); }},
        {"trailing percent", "a%", [] { return Fmt("a%"); }},
        {"zero then not digit", "%0d", [] { return Fmt("%0d", 7); }},
        {"missing argument", "0|", [] { return Fmt("%d|%s"); }},
        {"card", "Card12", [] { return Fmt("Card%hd", 12); }},
    };
    for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
    // 4096 is the first value printed as bytes; zero bytes become blanks.
    char buf[8];
    // 4096 is 0x00001000, so its bytes 00 00 10 00 print as two blanks, \x10 and a blank.
    // Comparing five bytes takes in the terminator.
    EXPECT_EQ(STR_Printf(buf, 7, "%t", 4096), 4);
    EXPECT_EQ(std::memcmp(buf, "  \x10 ", 5), 0);
}

struct BoundCase {
    const char* name;
    int16_t maxLen;
    const char* format;
    StrArg arg;
    const char* expected;  // text written
    int16_t result;
};

// Literals, numbers and tags may fill the text up to maxLen, but %s writes at most one character
// less than what is left. With bound 4, "ab%s" has two left and writes one, giving "abx"; with
// bound 3 it has one left and writes none, so the literal c that follows still fits.
TEST(StrPrintf, DestinationBound) {
    const char* twenty = "abcdefghijklmnopqrst";
    const BoundCase cases[] = {
        {"string cut below bound", 10, "%s", twenty, "abcdefghi", 9},
        {"literals reach bound", 3, "abcdef", StrArg(), "abc", 3},
        {"zero bound", 0, "abc", StrArg(), "", 0},
        {"string after literal", 4, "ab%s", "xyz", "abx", 3},
        {"string with one byte left", 3, "ab%sc", "xyz", "abc", 3},
        {"number stops at bound", 4, "ab%ld", 123456, "ab12", 4},
        {"padding stops at bound", 5, "a%08lx", 0x1, "a0000", 5},
        {"number exactly fits", 5, "ab%ld", 123, "ab123", 5},
        {"element after bound skipped", 2, "ab%ld", 9, "ab", 2},
        {"tag stops at bound", 2, "%t", TAG("Main"), "Ma", 2},
    };
    for (const auto& c : cases) {
        Guarded g;
        int16_t n = STR_Printf(g.buf, c.maxLen, c.format, c.arg);
        EXPECT_EQ(n, c.result) << c.name;
        EXPECT_STREQ(g.buf, c.expected) << c.name;
        // The terminator may be as far along as buf[maxLen], so the untouched part starts one byte
        // later.
        EXPECT_TRUE(g.IntactFrom(c.maxLen + 1)) << c.name;
    }
}

TEST(StrPrintf, Measuring) {
    // A null destination with bound 0 measures without a limit, although bound 0 with a real
    // destination writes just the terminator.
    EXPECT_EQ(STR_Printf(nullptr, 0, "Card%hd", 12), 6);
    // With a bound, measuring stops at it, except that %s counts in full.
    EXPECT_EQ(STR_Printf(nullptr, 3, "abcdef"), 3);
    // The six letters are counted in full although the bound is 3; the '!' then lies beyond the
    // bound and adds nothing.
    EXPECT_EQ(STR_Printf(nullptr, 3, "%s!", "abcdef"), 6);
    EXPECT_EQ(STR_Printf(nullptr, 32000, "%05ld|%s", -42, "abc"), 9);
    // The two-pass pattern: measure, then write into exactly that many bytes + 1.
    const char* fmt = "Key_Mappings_%t.dat";
    // The count is 21 without the terminator: 13 for "Key_Mappings_", 4 for the tag and 4 for
    // ".dat".
    int16_t n = STR_Printf(nullptr, 0, fmt, TAG("Brsq"));
    std::string buf(size_t(n) + 1, '#');
    // Passing n + 1 as the bound keeps a format that ends in %s whole too, as %s leaves one
    // character of the bound unused.
    EXPECT_EQ(STR_Printf(buf.data(), int16_t(n + 1), fmt, TAG("Brsq")), n);
    EXPECT_STREQ(buf.c_str(), "Key_Mappings_Brsq.dat");
    // A measured length never wraps past the 16-bit count.
    std::string huge(40000, 'x');
    // 80,000 characters are reported as 32,767.
    EXPECT_EQ(STR_Printf(nullptr, 0, "%s%s", huge.c_str(), huge.c_str()), INT16_MAX);
}

TEST(StrPrintf, FormatIntoArrayNeverOverruns) {
    struct {
        char small[6];
        char guard[4];
    } s;
    std::memset(&s, '#', sizeof s);
    // STR_Format takes its bound from the array, here 5 for six bytes. So %s stops at four
    // characters, while the number below fills five and the terminator takes the last byte.
    EXPECT_EQ(STR_Format(s.small, "%s", "abcdefghij"), 4);
    EXPECT_STREQ(s.small, "abcd");
    EXPECT_EQ(STR_Format(s.small, "x%ld", -123456789), 5);
    EXPECT_STREQ(s.small, "x-123");
    EXPECT_EQ(std::memcmp(s.guard, "####", 4), 0);
}

TEST(StrCopy, BoundedCopyAndAppend) {
    Guarded g;
    // Size 4 means three characters and a terminator; size 1 leaves an empty string, and size 0
    // writes nothing at all.
    EXPECT_EQ(STR_CopyN(g.buf, "abcdef", 4), 3);
    EXPECT_STREQ(g.buf, "abc");
    EXPECT_TRUE(g.IntactFrom(4));
    EXPECT_EQ(STR_CopyN(g.buf, "abcdef", 1), 0);
    EXPECT_STREQ(g.buf, "");
    Guarded z;
    EXPECT_EQ(STR_CopyN(z.buf, "abc", 0), 0);
    EXPECT_TRUE(z.IntactFrom(0));
    // A null destination returns the count that would be copied; a negative size gives 0.
    EXPECT_EQ(STR_CopyN(nullptr, "abcdef", 4), 3);
    EXPECT_EQ(STR_CopyN(nullptr, "ab", 40), 2);
    EXPECT_EQ(STR_CopyN(nullptr, "ab", -5), 0);

    char d[8] = "abcdef";  // size - 1 characters already
    // The size covers the whole result and not just the added part. Six characters and a
    // terminator already fill 7, so nothing is appended.
    EXPECT_EQ(STR_CatN(d, "xyz", 7), 6);
    EXPECT_STREQ(d, "abcdef");
    char e[8] = "ab";
    EXPECT_EQ(STR_CatN(e, "cdefghij", 6), 5);
    EXPECT_STREQ(e, "abcde");
    // Without a destination the existing length counts as 0, so size 3 leaves room for two
    // characters.
    EXPECT_EQ(STR_CatN(nullptr, "cdef", 3), 2);
    char f[4] = "abc";
    EXPECT_EQ(STR_CatN(f, "x", 2), 3);  // already longer than the size
    EXPECT_STREQ(f, "abc");

    char h[16] = "ab";
    STR_Cat(h, "cd");
    // Writes over the terminator that STR_Cat left at h[4], which joins the two parts.
    STR_Copy(h + 4, "ef");
    EXPECT_STREQ(h, "abcdef");
    EXPECT_EQ(STR_Length(h), 6);
}

TEST(StrNumbers, Conversions) {
    char b[16];
    // The lowest value is written as a difference because the literal 2147483648 does not fit an
    // int.
    EXPECT_EQ(STR_FromLong(b, -2147483647 - 1), 11);
    EXPECT_STREQ(b, "-2147483648");
    EXPECT_EQ(STR_FromLong(nullptr, 0), 1);
    EXPECT_EQ(STR_FromLong(nullptr, -5), 2);
    EXPECT_EQ(STR_FromHex(b, 0xABCDEF01u), 8);
    EXPECT_STREQ(b, "ABCDEF01");
    EXPECT_EQ(STR_FromHex(b, 0), 1);
    EXPECT_STREQ(b, "0");
    // Size 4 again includes the terminator, so the digits are cut after "-12".
    EXPECT_EQ(STR_FromLongN(b, -12345, 4), 3);
    EXPECT_STREQ(b, "-12");

    struct {
        const char* text;
        uint32_t value;
    } hex[] = {{"1aFz", 0x1AF}, {"123456789", 0x12345678}, {"", 0}, {"0x10", 0}, {"g", 0}, {"FFFFFFFF", 0xFFFFFFFF}};
    // Parsing ends at the first character that is no hex digit, or after eight digits. "0x10"
    // therefore gives 0: the x stops it after the leading zero.
    for (const auto& h : hex) EXPECT_EQ(STR_ParseHex(h.text), h.value) << h.text;

    struct {
        const char* text;
        int32_t value;
    } dec[] = {{"  -42x", -42}, {"+7", 7}, {"abc", 0}, {"", 0}, {"\t\n12", 12}, {"- 5", 0},
               {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
               {"99999999999999999999", INT32_MAX}, {"-99999999999999999999", INT32_MIN}};
    // Leading white space and one sign are accepted, and digits have to follow the sign directly.
    // Values out of range stop at the nearest limit and do not wrap.
    for (const auto& d : dec) EXPECT_EQ(STR_ToLong(d.text), d.value) << d.text;
}

TEST(StrCompare, Differences) {
    EXPECT_EQ(STR_CompareN("abc", "abd", 2), 0);
    // The shorter text ends in a zero byte, so the difference is 0 - 'c'.
    EXPECT_EQ(STR_CompareN("ab", "abc", 3), -'c');
    EXPECT_EQ(STR_CompareN("abd", "abc", 3), 1);
    EXPECT_EQ(STR_CompareN("x", "y", 0), 0);
    EXPECT_EQ(STR_CompareN("x", "y", -1), 0);
    EXPECT_EQ(STR_CompareN("abc", "abc", 10), 0);
    // Bytes above 0x7F are negative in differences...
    EXPECT_EQ(STR_CompareN("\xE9", "a", 1), int(int8_t(0xE9)) - 'a');
    // ...but STR_Compare orders unsigned bytes.
    EXPECT_EQ(STR_Compare("\xE9", "a"), 1);
    EXPECT_EQ(STR_Compare("a", "b"), -1);
    EXPECT_EQ(STR_Compare("abc", "abc"), 0);
    EXPECT_EQ(STR_Compare("ab", "a"), 1);

    EXPECT_EQ(STR_CaselessCompareN("HeLLo", "hello", 5), 0);
    EXPECT_EQ(STR_CaselessCompareN("a", "b", 1), 'A' - 'B');
    EXPECT_EQ(STR_CaselessCompareN("a_", "A{", 2), '_' - '{');  // only letters fold
    // Accented letters do not fold, so the two bytes differ by -23 - (-55) = 32.
    EXPECT_EQ(STR_CaselessCompareN("\xE9", "\xC9", 1), int(int8_t(0xE9)) - int(int8_t(0xC9)));

    EXPECT_EQ(STR_CaselessCompare("Apple", "aPPLE"), 0);
    EXPECT_LT(STR_CaselessCompare("apple", "Banana"), 0);
    EXPECT_GT(STR_CaselessCompare("b", "A"), 0);
    // '_' is 95, between 'A' (65) and 'a' (97), so the sign depends on the direction of folding.
    EXPECT_LT(STR_CaselessCompare("_", "a"), 0);  // folds to lower case, as the C library does
    EXPECT_LT(STR_CaselessCompare("ab", "ABC"), 0);
}

TEST(StrFind, Searches) {
    const char* h = "Food, food and FOOD";
    EXPECT_EQ(STR_Find(h, "food"), h + 6);
    EXPECT_EQ(STR_Find(h, ""), h);
    EXPECT_EQ(STR_Find(h, "drink"), nullptr);
    EXPECT_EQ(STR_FindCaseless(h, "FOOD"), h);
    EXPECT_EQ(STR_FindCaseless(h, "and f"), h + 11);
    EXPECT_EQ(STR_FindCaseless(h, "foods"), nullptr);
    // An empty text gives null even for an empty pattern, while a text with characters returns its
    // start, as checked with "ab".
    EXPECT_EQ(STR_FindCaseless("", ""), nullptr);
    const char* ab = "ab";
    EXPECT_EQ(STR_FindCaseless(ab, ""), ab);
    // Upper-case "OO" at the end does not match, so the hit is the one inside "food".
    EXPECT_EQ(STR_FindLast(h, "oo"), h + 7);
    EXPECT_EQ(STR_FindLast(h, "food"), h + 6);
    EXPECT_EQ(STR_FindLast(h, "FOOD"), h + 15);
    EXPECT_EQ(STR_FindLast(h, "x"), nullptr);
    EXPECT_EQ(STR_FindLast("", "a"), nullptr);
    EXPECT_EQ(STR_FindLastCaseless(h, "food"), h + 15);
    EXPECT_EQ(STR_FindLastCaseless(h, "d, f"), h + 3);
    EXPECT_EQ(STR_FindLastCaseless(h, "fooD!"), nullptr);

    const char* s = "aBcAbC";
    EXPECT_EQ(STR_FindChar(s, 'A'), s + 3);
    // Searching for the zero character finds the terminator, not null.
    EXPECT_EQ(STR_FindChar(s, '\0'), s + 6);
    EXPECT_EQ(STR_FindChar(s, 'z'), nullptr);
    EXPECT_EQ(STR_FindCharCaseless(s, 'A'), s);
    EXPECT_EQ(STR_FindCharCaseless(s, 'b'), s + 1);
    EXPECT_EQ(STR_FindCharCaseless("", 'a'), nullptr);
    EXPECT_EQ(STR_FindLastChar(s, 'b'), s + 4);
    EXPECT_EQ(STR_FindLastChar(s, '\0'), s + 6);
    EXPECT_EQ(STR_FindLastChar(s, 'q'), nullptr);
    EXPECT_EQ(STR_FindLastCharCaseless(s, 'b'), s + 4);
    EXPECT_EQ(STR_FindLastCharCaseless(s, 'C'), s + 5);
    EXPECT_EQ(STR_FindLastCharCaseless(s, 'q'), nullptr);
}

}  // namespace
