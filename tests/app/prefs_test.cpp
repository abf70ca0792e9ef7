/*
 * Pins the saved preferences to exact byte positions, so that a change of layout cannot pass
 * unnoticed. Most checks fill a SavedPrefs, turn it into a block with PrefsEncode and compare
 * bytes at fixed offsets; PrefsDecode then takes the block back. PrefsFileImage puts a 12-byte
 * header before the block, and PrefsReadImage is given damaged images to show which bytes it takes
 * and which defaults survive. Multi-byte numbers are stored low byte first throughout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/prefs.h"

namespace {

// A fixed "now" makes the default birth date, which is reckoned back from it, the same on every
// run.
constexpr uint32_t kNow = 3'500'000'000u;

// The width decides the default graph span; 800 is on the wide side of that choice.
SavedPrefs Defaults(int16_t width = 800) {
    SavedPrefs p{};
    PrefsSetDefaults(p, kNow, width);
    return p;
}

// PrefsEncode gets no length, so the buffer must already have the full block size.
std::vector<uint8_t> Encode(const SavedPrefs& p) {
    std::vector<uint8_t> b(kPrefsBlockSize);
    PrefsEncode(p, b.data());
    return b;
}

TEST(Prefs, LayoutIs2638Bytes) { EXPECT_EQ(PrefsLayoutSize(), 2638u); }

TEST(Prefs, DefaultBlockBytes) {
    std::vector<uint8_t> b = Encode(Defaults());
    // The subtracted number is 20 * 365 * 86400, so the default birth date lies twenty years of
    // 365 days back, leap days not counted.
    const uint32_t birth = kNow - 630720000u;
    struct Case { uint32_t off; std::vector<uint8_t> bytes; const char* what; };
    // Text arrays have fixed strides: 60 bytes for measurement names from 90, 50 for units from
    // 1050, 80 for graph titles from 2128 and for subtitles from 2368. Thus measNames[7] starts at
    // 90 + 420 = 510. Text is compared just as far as the bytes listed.
    const Case cases[] = {
        {58, {0, 0}, "notSquare, gender"},
        {60, {150, 0, 0, 0, 0, 0, 0, 10}, "bodyWeight 150"},
        {68, {60, 0}, "height"},
        {70, {uint8_t(birth), uint8_t(birth >> 8), uint8_t(birth >> 16), uint8_t(birth >> 24)}, "birthDate"},
        {74, {0, 0}, "activityLevel"},
        {76, {'m', 'r', 'o', 'n'}, "foodPlan norm, little-endian"},
        {80, {0x08, 0x07}, "calorieGoal 1800"},
        {90, {'W', 'e', 'i', 'g', 'h', 't', 0}, "measNames[0]"},
        {90 + 60 * 7, {'R', 'e', 's', 't', ' ', 'H', 'R', 0}, "measNames[7]"},
        {1050, {'l', 'b', 's', 0}, "measUnits[0]"},
        {1050 + 50, {'i', 'n', 0}, "measUnits[1]"},
        {1050 + 100, {'%', 0}, "measUnits[2]"},
        {1050 + 150, {'i', 'n', 0}, "measUnits[3]"},
        {1050 + 250, {0}, "measUnits[5] empty"},
        {1050 + 300, {'B', 'P', 'M', 0}, "measUnits[6]"},
        {1852, {0}, "mainTab exercise"},
        {1853, {0}, "displaySize Automatic"},
        {1856, {0, 0, 0, 0, 0, 0, 0, 0}, "trends: weight, three months, weeks; four reserved"},
        {2126, {14, 0}, "graphSpan 14"},
        {2128, {'N', 'o', ' ', 'e', 'n', 't', 'r', 'i', 'e', 's'}, "graphTitle[0]"},
        {2128 + 160, {'N', 'o', ' '}, "graphTitle[2]"},
        {2368 + 80, {'N', 'O', 'N', 'E', 0}, "graphSubtitle[1]"},
        {2608, {1, 0, 0, 0}, "lastHours 1, lastMinutes 0"},
        {2620, {0, 0, 1, 0, 0}, "reportOutput, foods, meas, acti"},
        {2625, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "stat masks"},
        {2637, {1}, "fancyFonts Auto"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> got(b.begin() + c.off, b.begin() + c.off + c.bytes.size());
        EXPECT_EQ(got, c.bytes) << c.what;
    }
    // The limit is inclusive: a width of 160 still gets 7 days and 161 gets 14. One byte is enough
    // to compare, since both spans fit in the low byte.
    EXPECT_EQ(Encode(Defaults(160))[2126], 7) << "narrow window: 7-day graph";
    EXPECT_EQ(Encode(Defaults(161))[2126], 14);
}

// Multi-byte fields get values whose bytes differ, so a swapped order shows: height -2 becomes FE
// FF, and -999 is 0xFC19, stored as 19 FC. Setting the last element of an array checks its stride
// as well: actiQuickList[11] sits at 2022 + 11 * 4 = 2066.
TEST(Prefs, EveryFieldLandsAtItsOffset) {
    SavedPrefs p{};
    p.notSquare = 0x11; p.gender = 1; p.height = -2; p.activityLevel = 0x0304;
    p.planAmounts[2] = -999; p.foodCategoryChoice = 0xBEEF;
    p.mainTab = 2; p.firstDayOfWeek = 6; p.weightUnit = 1; p.heightUnit = 1; p.volumeUnit = 1;
    p.elementNa = 1; p.actiQuickList[11] = 0x01020304; p.foodQuickList[0] = 0xA1B2C3D4;
    p.calorieAdjust = 0x0506; p.vitaminAUnit = 1; p.anchorZero = 1; p.tipFlags = 0x80000001;
    p.reportFrom = 0x11223344; p.reportTo = 0x55667788; p.reportOutput = 1; p.reportActi = 1;
    p.reserved0[0] = 0x5A; p.reserved1866[150] = 0xA5; p.displaySize = 4;
    p.reserved1854 = 0x77; p.lifeStage = 1; p.trendsKind = 2; p.trendsStat = 0x21; p.trendsRange = 3;
    p.trendsTable = 1; p.reserved1860[3] = 0x66; p.nutrientPeriod = 2; p.reportPercents = 1;
    std::vector<uint8_t> b = Encode(p);
    struct Case { uint32_t off; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {0, {0x5A}}, {58, {0x11, 1}}, {68, {0xFE, 0xFF}}, {74, {0x04, 0x03}},
        {86, {0x19, 0xFC}}, {88, {0xEF, 0xBE}}, {1852, {2, 4}},
        {1854, {0x77, 1, 2, 0x21, 3, 1, 0, 0, 0, 0x66, 2, 1, 0}}, {2016, {0xA5, 6, 1, 1, 1, 1}},
        {2022 + 44, {4, 3, 2, 1}}, {2070, {0xD4, 0xC3, 0xB2, 0xA1}}, {2118, {6, 5, 1, 1}},
        {2122, {1, 0, 0, 0x80}}, {2612, {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 1, 0}},
        {2624, {1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> got(b.begin() + c.off, b.begin() + c.off + c.bytes.size());
        EXPECT_EQ(got, c.bytes) << "offset " << c.off;
    }
    // And back.
    SavedPrefs q{};
    PrefsDecode(q, b.data(), kPrefsBlockSize);
    // The decoded copy is encoded again and compared as bytes, which covers the whole block
    // without comparing structs, whose padding is not part of the file.
    EXPECT_EQ(Encode(q), b);
}

// The nutrient preferences sit in bytes that were reserved: pregnancy at
// 1855, the Nutrients form's period at 1864 and the report's per-cent option
// at 1865, around the Trends screen's four bytes; the reserved bytes around
// them keep what they held.
TEST(Prefs, NutrientBytesInTheReservedArea) {
    SavedPrefs p{};
    p.lifeStage = 2;
    p.nutrientPeriod = 1;
    p.reportPercents = 1;
    p.displaySize = 0x31; p.reserved1854 = 0x32;
    p.trendsKind = 0x40; p.trendsStat = 0x41; p.trendsRange = 0x42; p.trendsTable = 0x43;
    for (int i = 0; i < 4; ++i) p.reserved1860[i] = uint8_t(0x44 + i);
    p.reserved1866[0] = 0x66;
    p.reserved1866[1] = 0x77;
    std::vector<uint8_t> b = Encode(p);
    ASSERT_EQ(b.size(), 2638u);
    // Fifteen bytes, offsets 1853 to 1867, in file order: displaySize, reserved1854, lifeStage,
    // the four Trends bytes, the four of reserved1860, nutrientPeriod, reportPercents and the
    // first two of reserved1866.
    const std::vector<uint8_t> expect = {0x31, 0x32, 2, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 1, 1, 0x66, 0x77};
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 1853, b.begin() + 1868), expect);
    EXPECT_EQ(b[1852], 0) << "mainTab untouched";
    EXPECT_EQ(PrefsLayoutSize(), kPrefsBlockSize);
    SavedPrefs q{};
    PrefsDecode(q, b.data(), kPrefsBlockSize);
    EXPECT_EQ(q.lifeStage, 2);
    EXPECT_EQ(q.nutrientPeriod, 1);
    EXPECT_EQ(q.reportPercents, 1);
    EXPECT_EQ(q.reserved1860[3], 0x47);
}

TEST(Prefs, DisplaySizeChoices) {
    // 0 percent stands for the automatic size. Bytes above 5 give it too, so an unknown value in a
    // file falls back to automatic.
    const struct { uint8_t byte; int16_t percent; } cases[] = {
        {0, 0}, {1, 100}, {2, 125}, {3, 150}, {4, 200}, {5, 300}, {6, 0}, {0x80, 0}, {0xFF, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PrefsDisplayPercent(c.byte), c.percent) << int(c.byte);
    // The byte after the main tab's, read back from a file image.
    std::vector<uint8_t> b = Encode(Defaults());
    // The byte is changed in the block, not in the struct, so this checks the offset PrefsDecode
    // reads from.
    b[1853] = 3;
    SavedPrefs q{};
    PrefsDecode(q, b.data(), kPrefsBlockSize);
    EXPECT_EQ(q.displaySize, 3);
    EXPECT_EQ(PrefsLayoutSize(), kPrefsBlockSize);
}

TEST(Prefs, FileImageHeader) {
    std::vector<uint8_t> f(kPrefsHeaderSize + kPrefsBlockSize);
    PrefsFileImage(Defaults(), kPrefsVersion, f.data());
    // Magic, version 5 and block size, four bytes each; 4E 0A is 0x0A4E, or 2638.
    const std::vector<uint8_t> header = {'P', 'R', 'E', 'F', 5, 0, 0, 0, 0x4E, 0x0A, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 12), header);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 12, f.end()), Encode(Defaults()));
}

// A file image whose block sets every byte to 0x42 except as noted.
std::vector<uint8_t> Image(const char* magic, uint16_t version, int32_t stated, size_t blockBytes) {
    std::vector<uint8_t> f(12 + blockBytes, 0x42);
    std::memcpy(f.data(), magic, 4);
    f[4] = uint8_t(version); f[5] = uint8_t(version >> 8); f[6] = f[7] = 0;
    uint32_t s = uint32_t(stated);
    for (int i = 0; i < 4; ++i) f[8 + i] = uint8_t(s >> (8 * i));
    return f;
}

// The checks come in order: magic, version, then size. A wrong or short magic counts as missing,
// and a version other than 5, or none at all, is refused. After that the result is 0 even for a
// cut file, and the bytes taken are the smallest of stated size, bytes present and 2638; a size of
// zero or less takes none.
TEST(Prefs, DamagedFilesKeepDefaults) {
    const std::vector<uint8_t> defaults = Encode(Defaults());
    std::vector<uint8_t> headerCut = Image("PREF", 5, 2638, 0);
    // Nine bytes keep the magic and version whole but leave one byte of the size, so no block is
    // read.
    headerCut.resize(9);
    struct Case { const char* what; std::vector<uint8_t> file; Err result; size_t bytesRead; };
    std::vector<Case> cases = {
        {"empty", {}, kPrefsErrMissing, 0},
        {"short magic", {'P', 'R', 'E'}, kPrefsErrMissing, 0},
        {"wrong magic", Image("FERP", 5, 2638, 2638), kPrefsErrMissing, 0},
        {"magic only", {'P', 'R', 'E', 'F'}, kPrefsErrVersion, 0},
        {"version 4", Image("PREF", 4, 2638, 2638), kPrefsErrVersion, 0},
        {"version 6", Image("PREF", 6, 2638, 2638), kPrefsErrVersion, 0},
        {"header cut", headerCut, 0, 0},
        {"stated size zero", Image("PREF", 5, 0, 2638), 0, 0},
        {"stated size negative", Image("PREF", 5, -5, 2638), 0, 0},
        {"stated size 100", Image("PREF", 5, 100, 2638), 0, 100},
        {"block shorter than stated", Image("PREF", 5, 2638, 300), 0, 300},
        {"stated size huge", Image("PREF", 5, 0x7FFFFFFF, 2700), 0, 2638},
        {"complete", Image("PREF", 5, 2638, 2638), 0, 2638},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh defaults, so what one image wrote cannot hide a failure in
        // the next.
        SavedPrefs p = Defaults();
        EXPECT_EQ(PrefsReadImage(p, 5, c.file.data(), uint32_t(c.file.size())), c.result) << c.what;
        std::vector<uint8_t> b = Encode(p);
        for (size_t i = 0; i < kPrefsBlockSize; ++i) {
            // Texts are always closed at the end of their fields.
            bool textEnd = (i >= 90 && i < 1050 && (i - 90) % 60 == 59) ||
                           (i >= 1050 && i < 1850 && (i - 1050) % 50 == 49) ||
                           (i >= 2128 && i < 2608 && (i - 2128) % 80 == 79);
            // Bytes taken from the file are 0x42, except a text field's last byte, which must be
            // 0: the first name fills 90 to 149, so byte 149 is closed. From bytesRead on the
            // defaults must remain; with a stated size of 100, byte 99 is 0x42 and byte 100 is the
            // default's.
            uint8_t want = i < c.bytesRead ? (textEnd ? 0 : 0x42) : defaults[i];
            if (b[i] != want) {
                ADD_FAILURE() << c.what << ": byte " << i << " is " << int(b[i]) << ", expected " << int(want);
                // One mismatch is reported for a case, as a shifted block would otherwise give
                // thousands; the remaining cases still run.
                break;
            }
        }
    }
}

}  // namespace
