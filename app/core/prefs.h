// Saved preferences: the block kept in "Saved_Preferences_Brsq" between runs.
#pragma once
#include "vrax/support/decimal.h"
#include "vrax/support/types.h"

constexpr uint16_t kPrefsVersion = 5;
constexpr uint32_t kPrefsBlockSize = 2638;
constexpr uint32_t kPrefsHeaderSize = 12;
constexpr Err kPrefsErrMissing = 0xF183;  // absent, unreadable or not "PREF"
constexpr Err kPrefsErrVersion = 0xF184;  // another version

// The preferences block, field by field. Its file form is a fixed 2638-byte
// little-endian layout (PrefsEncode/PrefsDecode); reserved areas are carried
// through unchanged.
struct SavedPrefs {
    uint8_t reserved0[58];
    uint8_t notSquare;
    uint8_t gender;
    Decimal bodyWeight;
    int16_t height;
    uint32_t birthDate;
    int16_t activityLevel;
    Tag foodPlan;
    int16_t calorieGoal;
    int16_t planAmounts[3];
    uint16_t foodCategoryChoice;
    char measNames[16][60];
    char measUnits[16][50];
    uint8_t reserved1850[2];
    uint8_t mainTab;
    uint8_t displaySize;        // 0 Automatic, 1 100 %, 2 125 %, 3 150 %, 4 200 %, 5 300 %; others: Automatic
    uint8_t reserved1854;
    uint8_t lifeStage;            // 1855: 0 none, 1 pregnant, 2 lactating (nutrient references)
    // The Trends screen's last choice: log kind (0 measurements, 1 food,
    // 2 exercise), statistic index, range (0 three months, 1 six months,
    // 2 a year, 3 everything) and table (0 weeks, 1 months).
    uint8_t trendsKind;
    uint8_t trendsStat;
    uint8_t trendsRange;
    uint8_t trendsTable;
    uint8_t reserved1860[4];
    uint8_t nutrientPeriod;       // 1864: the Nutrients form's period, 0 day, 1 seven days, 2 thirty days
    uint8_t reportPercents;       // 1865: 1 adds each statistic's per cent of target to reports
    uint8_t reserved1866[151];
    uint8_t firstDayOfWeek;
    uint8_t weightUnit;
    uint8_t heightUnit;
    uint8_t volumeUnit;
    uint8_t elementNa;
    uint32_t actiQuickList[12];
    uint32_t foodQuickList[12];
    uint16_t calorieAdjust;
    uint8_t vitaminAUnit;
    uint8_t anchorZero;
    uint32_t tipFlags;
    int16_t graphSpan;
    char graphTitle[3][80];
    char graphSubtitle[3][80];
    uint16_t lastHours;
    uint16_t lastMinutes;
    uint32_t reportFrom;
    uint32_t reportTo;
    uint16_t reportOutput;
    uint8_t reportFoods;
    uint8_t reportMeas;
    uint8_t reportActi;
    uint32_t reportFoodStats;
    uint32_t reportMeasStats;
    uint32_t reportActiStats;
    uint8_t fancyFonts;
};

// The block in its byte layout, and back. Decode reads `size` bytes (at most
// the block size) over `prefs`, leaving the fields beyond them untouched.
void PrefsEncode(const SavedPrefs& prefs, uint8_t out[kPrefsBlockSize]);
void PrefsDecode(SavedPrefs& prefs, const uint8_t* bytes, uint32_t size);

// Size of the file layout as the field list walks it (2638).
uint32_t PrefsLayoutSize();

// Defaults: `now` is the current time (1904 seconds), `windowWidth` the main
// window's width in pixels (a narrow window gets a 7-day graph).
void PrefsSetDefaults(SavedPrefs& prefs, uint32_t now, int16_t windowWidth);
// The first start's units where the desktop measures in metric units:
// kilograms and centimetres, with the default body weight and height
// converted to them (whole numbers) and the unit names to match.
void PrefsUseMetricUnits(SavedPrefs& prefs);
// The display scale in percent that the "Display size" choice asks for; 0 for
// Automatic (and for a byte that names no choice).
int16_t PrefsDisplayPercent(uint8_t displaySize);
// Unit names of measurements 0, 1, 3 and 4 from the weight and height switches.
void PrefsLoadMeasUnitNames(SavedPrefs& prefs);

// The preference file in the data folder.
Err PrefsLoad(SavedPrefs& prefs, uint16_t version);
// 0, or the error that kept the file from being replaced (the previous file
// is then left as it was).
Err PrefsSave(const SavedPrefs& prefs, uint16_t version);
// The file image (header and block) and its reading, for the file functions above.
void PrefsFileImage(const SavedPrefs& prefs, uint16_t version, uint8_t out[kPrefsHeaderSize + kPrefsBlockSize]);
Err PrefsReadImage(SavedPrefs& prefs, uint16_t version, const uint8_t* file, uint32_t fileSize);
