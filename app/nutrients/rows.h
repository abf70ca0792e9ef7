// What the Nutrients form, the report and the CSV export show for each
// statistic: its target for the person on a day (a personal target, the
// food log's goal for calories, protein, carbohydrates and fat, or the
// reference intake), the amount per day, its per cent and how it stands.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "app/nutrients/reference.h"
#include "app/nutrients/sums.h"
#include "app/records/targets.h"

enum class NutrientSource : uint8_t { none, rda, ai, fiberFromCalories, foodGoal, personal };
enum class NutrientStatus : uint8_t { noTarget, unknown, noEntries, below, met, above };

struct NutrientTargetInfo {
    double target = -1;      // in the shown unit; negative: none
    double upper = -1;       // negative: none
    NutrientSource source = NutrientSource::none;
    double reference = -1;   // the reference intake (what Reset returns to); negative: none
    NutrientSource referenceSource = NutrientSource::none;
};

// Everything the targets of a day depend on.
struct NutrientSetting {
    NutrientPerson person;
    int group = 0;
    bool birthPlausible = true;
    bool tableLoaded = false;
    NutrientTargetsState targetsState = NutrientTargetsState::missing;
    NutrientTargetInfo info[kNutrientSumStats];
};

// The person of the preferences (sex, age on the day, pregnancy); plausible
// is false for a birth date after the day or over 120 years before it.
NutrientPerson NutrientPersonFor(uint32_t day, bool* plausible);

// Reads the preferences (sex, birth date, pregnancy), the reference table,
// the personal targets and the food log's goals for the person on `day`.
// A birth date after the day or more than 120 years before it gives no
// reference intakes (personal targets and goals still stand).
void NutrientSettingFor(uint32_t day, NutrientSetting* out);

// The settings of the days of a run, read once per group of the person
// (they change with age only).
class NutrientSettingsByGroup {
public:
    const NutrientSetting& For(uint32_t day);

private:
    std::unordered_map<int, NutrientSetting> settings_;
};

// Amounts as shown: vitamin A turned from the foods' IU into mcg RAE
// (approximately, kVitaminARaePerIU); every other statistic as stored.
double NutrientShownAmount(int16_t stat, double recordAmount);
// "2 of 5 foods unknown" ("1 of 1 food unknown"): how many of the foods
// behind an amount have no value for it.
std::string NutrientUnknownText(int32_t unknown, int32_t all);
// The unit shown: "mcg RAE" for vitamin A, otherwise the table's unit.
const char* NutrientShownUnit(int16_t stat);
// Whether the amount shown is an approximation (vitamin A).
bool NutrientApproximate(int16_t stat);

struct NutrientRow {
    int16_t stat = 0;
    double amount = -1;      // per day, shown unit; negative: unknown or no entries
    double percent = -1;     // of the target; negative: none
    int32_t known = 0, unknown = 0;
    NutrientStatus status = NutrientStatus::noTarget;
};
// The rows of statistics 0..29 from the sums of a period.
void NutrientRowsBuild(const NutrientSums& sums, const NutrientSetting& setting, NutrientRow rows[kNutrientSumStats]);
// Per cent of one amount (shown unit) against a statistic's target;
// negative when there is no target (or it is 0).
double NutrientPercentOf(const NutrientSetting& setting, int16_t stat, double shownAmount);

// Numbers as the Nutrients screen writes them: whole above 100, one decimal
// above 10, otherwise up to two, without trailing zeros.
void NutrientAmountText(double value, char* out, int16_t size);
