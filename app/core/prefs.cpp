/*
 * Converts the preferences between the structure in memory and a packed little-endian file image,
 * and supplies their defaults and unit names. Walk holds the single list of fields; Encoder,
 * Decoder and the size count all run over it, so writing and reading agree on the offsets. Reading
 * lays the file's bytes over the values already in the structure, so defaults must be set before a
 * file is read.
 */
#include "app/core/prefs.h"

#include "app/core/appstrings.h"
#include "app/records/measunits.h"

#include <cstring>
#include <iterator>

#include "vrax/support/strings.h"
#include <type_traits>

namespace {

// Little-endian integer of n bytes.
void PutLE(uint8_t* p, uint64_t v, size_t n) {
    // The lowest byte goes first, whatever the machine's own order: 0x1234 in two bytes is stored
    // as 34 12.
    for (size_t i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint64_t GetLE(const uint8_t* p, size_t n) {
    uint64_t v = 0;
    // Each byte is widened before the shift, since shifting a plain int by 32 or more is
    // undefined.
    for (size_t i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}

// Walks the block's fields in file order; `f` encodes or decodes each one at
// the running offset. Returns the total size.
template <class Prefs, class Codec>
uint32_t Walk(Prefs& p, Codec&& f) {
    // Offsets add up field sizes and leave out the compiler's padding. For example, `height`
    // starts at 58 + 1 + 1 + 8 = 68 and `birthDate` directly after it at 70, wherever they lie in
    // memory.
    uint32_t off = 0;
    auto field = [&](auto& v) {
        using T = std::remove_cvref_t<decltype(v)>;
        f(off, v);
        off += uint32_t(sizeof(T));
    };
    // This order is the file format. Moving, resizing or inserting a field shifts the ones after
    // it, and files already saved under the same version would be misread.
    field(p.reserved0);
    field(p.notSquare);
    field(p.gender);
    field(p.bodyWeight);
    field(p.height);
    field(p.birthDate);
    field(p.activityLevel);
    field(p.foodPlan);
    field(p.calorieGoal);
    field(p.planAmounts);
    field(p.foodCategoryChoice);
    field(p.measNames);
    field(p.measUnits);
    field(p.reserved1850);
    field(p.mainTab);
    field(p.displaySize);
    field(p.reserved1854);
    field(p.lifeStage);
    field(p.trendsKind);
    field(p.trendsStat);
    field(p.trendsRange);
    field(p.trendsTable);
    field(p.reserved1860);
    field(p.nutrientPeriod);
    field(p.reportPercents);
    field(p.reserved1866);
    field(p.firstDayOfWeek);
    field(p.weightUnit);
    field(p.heightUnit);
    field(p.volumeUnit);
    field(p.elementNa);
    field(p.actiQuickList);
    field(p.foodQuickList);
    field(p.calorieAdjust);
    field(p.vitaminAUnit);
    field(p.anchorZero);
    field(p.tipFlags);
    field(p.graphSpan);
    field(p.graphTitle);
    field(p.graphSubtitle);
    field(p.lastHours);
    field(p.lastMinutes);
    field(p.reportFrom);
    field(p.reportTo);
    field(p.reportOutput);
    field(p.reportFoods);
    field(p.reportMeas);
    field(p.reportActi);
    field(p.reportFoodStats);
    field(p.reportMeasStats);
    field(p.reportActiStats);
    field(p.fancyFonts);
    return off;
}

// Chooses the byte form from the field's type at compile time. Decoder has the same branches in
// the same order; a change to one needs the matching change in the other.
struct Encoder {
    uint8_t* out;
    template <class T>
    void operator()(uint32_t off, const T& v) {
        uint8_t* p = out + off;
        if constexpr (std::is_same_v<T, Decimal>) {
            // Copied as it lies in memory: magnitude, exponent, flag, radix.
            PutLE(p, v.magnitude, 4);
            PutLE(p + 4, uint16_t(v.exponent), 2);
            p[6] = v.negative;
            p[7] = v.radix;
        } else if constexpr (std::is_integral_v<T>) {
            PutLE(p, uint64_t(std::make_unsigned_t<T>(v)), sizeof(T));
        } else if constexpr (std::is_array_v<T> && std::is_integral_v<std::remove_all_extents_t<T>> &&
                             sizeof(std::remove_all_extents_t<T>) > 1) {
            using E = std::remove_all_extents_t<T>;
            // The array is viewed as a flat run of elements so that each gets its own byte order;
            // `planAmounts` gives three elements of two bytes.
            const E* e = reinterpret_cast<const E*>(&v);
            for (size_t i = 0; i < sizeof(T) / sizeof(E); ++i)
                PutLE(p + i * sizeof(E), uint64_t(std::make_unsigned_t<E>(e[i])), sizeof(E));
        } else {
            std::memcpy(p, &v, sizeof(T));  // byte and character arrays
        }
    }
};

struct Decoder {
    const uint8_t* in;
    template <class T>
    void operator()(uint32_t off, T& v) {
        const uint8_t* p = in + off;
        if constexpr (std::is_same_v<T, Decimal>) {
            v.magnitude = uint32_t(GetLE(p, 4));
            v.exponent = int16_t(uint16_t(GetLE(p + 4, 2)));
            v.negative = p[6];
            v.radix = p[7];
        } else if constexpr (std::is_integral_v<T>) {
            // Going through the unsigned type of the same width brings the sign back: FE FF is
            // read as 0xFFFE and becomes -2 in an int16_t.
            v = T(std::make_unsigned_t<T>(GetLE(p, sizeof(T))));
        } else if constexpr (std::is_array_v<T> && std::is_integral_v<std::remove_all_extents_t<T>> &&
                             sizeof(std::remove_all_extents_t<T>) > 1) {
            using E = std::remove_all_extents_t<T>;
            E* e = reinterpret_cast<E*>(&v);
            for (size_t i = 0; i < sizeof(T) / sizeof(E); ++i)
                e[i] = E(std::make_unsigned_t<E>(GetLE(p + i * sizeof(E), sizeof(E))));
        } else {
            std::memcpy(&v, p, sizeof(T));
        }
    }
};

}  // namespace

void PrefsEncode(const SavedPrefs& prefs, uint8_t out[kPrefsBlockSize]) {
    Walk(prefs, Encoder{out});
}

void PrefsDecode(SavedPrefs& prefs, const uint8_t* bytes, uint32_t size) {
    uint8_t block[kPrefsBlockSize];
    // The block starts out with the present values, so whatever the file does not cover decodes to
    // itself. The cut is by bytes: with a size of 69, `height` takes its low byte from the file
    // and keeps its present high byte.
    PrefsEncode(prefs, block);
    std::memcpy(block, bytes, size < kPrefsBlockSize ? size : kPrefsBlockSize);
    Walk(prefs, Decoder{block});
    // Texts read from a file are closed, so no later reader runs past a field.
    auto close = [](char* s, size_t n) { s[n - 1] = 0; };
    // The last byte is overwritten even when the text fills the field, so a name of 60 characters
    // keeps 59.
    for (auto& s : prefs.measNames) close(s, sizeof s);
    for (auto& s : prefs.measUnits) close(s, sizeof s);
    for (auto& s : prefs.graphTitle) close(s, sizeof s);
    for (auto& s : prefs.graphSubtitle) close(s, sizeof s);
}

uint32_t PrefsLayoutSize() {
    SavedPrefs p{};
    // The visitor does nothing; only the running offset counts, so the values in `p` do not
    // matter.
    return Walk(p, [](uint32_t, auto&) {});
}

void PrefsFileImage(const SavedPrefs& prefs, uint16_t version,
                    uint8_t out[kPrefsHeaderSize + kPrefsBlockSize]) {
    // Header layout: the mark in bytes 0 to 3, the version in 4 and 5, two zero bytes, the block
    // size in 8 to 11. The block follows at 12, which makes 2650 bytes in all.
    std::memcpy(out, "PREF", 4);
    PutLE(out + 4, version, 2);
    PutLE(out + 6, 0, 2);
    PutLE(out + 8, kPrefsBlockSize, 4);
    PrefsEncode(prefs, out + kPrefsHeaderSize);
}

Err PrefsReadImage(SavedPrefs& prefs, uint16_t version, const uint8_t* file, uint32_t fileSize) {
    if (fileSize < 4 || std::memcmp(file, "PREF", 4) != 0) return kPrefsErrMissing;
    // Each length test comes before the read it guards. A file with the mark but no complete
    // version counts as another version.
    if (fileSize < 6 || GetLE(file + 4, 2) != version) return kPrefsErrVersion;
    if (fileSize < kPrefsHeaderSize) return 0;  // nothing after the header: defaults stay
    // The stated size is signed; one that is not a positive count reads nothing.
    int32_t stated = int32_t(uint32_t(GetLE(file + 8, 4)));
    if (stated <= 0) return 0;
    // The smallest of the stated size, the block size and the bytes present wins: a file of 112
    // bytes that states 2638 decodes 100.
    uint32_t want = uint32_t(stated) < kPrefsBlockSize ? uint32_t(stated) : kPrefsBlockSize;
    uint32_t have = fileSize - kPrefsHeaderSize;
    PrefsDecode(prefs, file + kPrefsHeaderSize, want < have ? want : have);
    return 0;
}


void PrefsSetDefaults(SavedPrefs& p, uint32_t now, int16_t windowWidth) {
    p = SavedPrefs{};
    // Weight and height are in pounds and inches, matching the unit switches that the reset above
    // left at 0.
    DEC_FromLong(&p.bodyWeight, 150);
    p.height = 60;
    p.birthDate = now - 630720000u;  // 7300 days, not truncated to a day
    p.foodPlan = TAG("norm");
    p.calorieGoal = 1800;
    static const char* const kMeasNames[] = {"Weight", "Height", "Body Fat", "Waist",
                                             "Hips",   "BMI",    "Max HR",   "Rest HR"};
    for (int i = 0; i < 8; ++i) AppCopy(p.measNames[i], kMeasNames[i]);
    AppCopy(p.measUnits[2], "%");
    AppCopy(p.measUnits[6], "BPM");
    AppCopy(p.measUnits[7], "BPM");
    p.graphSpan = windowWidth <= 160 ? 7 : 14;
    char title[80];
    AppString(TAG("notn"), "No entries for this week", title, sizeof title);
    for (int i = 0; i < 3; ++i) {
        AppCopy(p.graphTitle[i], title);
        AppCopy(p.graphSubtitle[i], "NONE");
    }
    p.lastHours = 1;
    p.reportFoods = 1;
    p.reportFoodStats = p.reportMeasStats = p.reportActiStats = 0xFFFFFFFFu;
    p.fancyFonts = 1;
    PrefsLoadMeasUnitNames(p);
}

void PrefsUseMetricUnits(SavedPrefs& p) {
    // Takes the old units before the switches change; built later, it would describe a change from
    // metric to metric.
    const MeasUnitChange change{p.weightUnit, 1, p.heightUnit, 1};
    p.weightUnit = 1;
    p.heightUnit = 1;
    // Rounded only when the conversion reports success: 150 pounds are about 68.04 kg and are kept
    // as 68.
    if (MeasConvertValue(change, true, &p.bodyWeight)) DEC_FromLong(&p.bodyWeight, DEC_ToLongRounded(&p.bodyWeight));
    MeasConvertWholeHeight(change, &p.height);
    PrefsLoadMeasUnitNames(p);
}

void PrefsLoadMeasUnitNames(SavedPrefs& p) {
    char weight[50];
    char height[50];
    if (p.weightUnit) AppString(TAG("$uKg"), "Kg", weight, sizeof weight);
    else AppString(TAG("$uLb"), "lbs", weight, sizeof weight);
    if (p.heightUnit) AppString(TAG("$uCm"), "cm", height, sizeof height);
    else AppString(TAG("$uIn"), "in", height, sizeof height);
    // Only these four names follow the switches; the percent and BPM names set with the defaults
    // stay as they are.
    AppCopy(p.measUnits[0], weight);
    AppCopy(p.measUnits[1], height);
    AppCopy(p.measUnits[3], height);
    AppCopy(p.measUnits[4], height);
}

int16_t PrefsDisplayPercent(uint8_t displaySize) {
    constexpr int16_t kPercent[] = {0, 100, 125, 150, 200, 300};
    // The byte may come from a file, so it is checked before it is used as an index. Choice 3
    // gives 150; 0 and anything from 6 up give 0, for which AppApplyDisplaySize uses the automatic
    // scale.
    return displaySize < std::size(kPercent) ? kPercent[displaySize] : int16_t(0);
}
