/*
 * Works out, for a person on a given day, the target of each nutrient statistic, and turns summed
 * food-log amounts into rows with a per cent and a status. A setting is built first from the
 * preferences, the reference table, the personal targets and the food log's goals; the rows are
 * then built from that setting and the sums of a period. A negative number means "no value" in
 * targets, amounts and per cents alike, so each step tests for it before calculating. The
 * remaining functions turn amounts and units into what is shown.
 */
#include "app/nutrients/rows.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/core/globals.h"
#include "app/records/calc.h"
#include "vrax/support/strings.h"

namespace {

constexpr int16_t kFoodGoalRows = 4;   // calories, protein, carbohydrates, fat: the food log's goals
// A goal is met within 10 per cent of it either way.
constexpr double kGoalBelow = 90, kGoalAbove = 110;

NutrientSource SourceOf(const NutrientReference& r) {
    if (r.target < 0) return NutrientSource::none;
    // Tested before the AI flag, so a fibre target worked out from calories keeps its own source
    // whatever `adequate` says.
    if (r.fromCalories) return NutrientSource::fiberFromCalories;
    return r.adequate ? NutrientSource::ai : NutrientSource::rda;
}

}  // namespace

NutrientPerson NutrientPersonFor(uint32_t day, bool* plausible) {
    const SavedPrefs& p = App().prefs;
    NutrientPerson person;
    *plausible = NutrientBirthPlausible(p.birthDate, day);
    person.sex = p.gender == 1 ? 1 : 0;
    // An implausible birth date leaves the age at 0, which by itself would look like a newborn;
    // callers have to check `plausible` before they use the person's group.
    person.ageMonths = *plausible ? NutrientAgeMonths(p.birthDate, day) : 0;
    // A stored byte above 2 counts as neither pregnant nor lactating.
    person.lifeStage = p.lifeStage <= kLifeStageLactating ? p.lifeStage : kLifeStageNone;
    return person;
}

void NutrientSettingFor(uint32_t day, NutrientSetting* out) {
    *out = NutrientSetting{};
    out->person = NutrientPersonFor(day, &out->birthPlausible);
    out->group = NutrientGroupOf(out->person);
    NutrientTable table;
    out->tableLoaded = NutrientTableLoad(&table);
    NutrientTargetSet personal;
    out->targetsState = NutrientTargetsLoad(&personal);
    Decimal calorieGoal = DietNoValue();
    int32_t kcal = FoodGoalGet(&calorieGoal, 0) == 0 ? DEC_ToLongRounded(&calorieGoal) : 0;
    for (int16_t s = 0; s < kNutrientSumStats; ++s) {
        NutrientTargetInfo& info = out->info[s];
        // Statistics 0-3 take their reference from the food log's goals alone. Without a usable
        // goal (missing, no value, or below zero) they stay at -1 and do not fall back to the
        // table.
        if (s < kFoodGoalRows) {
            Decimal goal = DietNoValue();
            if (FoodGoalGet(&goal, s) == 0 && !DietIsNoValue(goal) && !(goal.negative && goal.magnitude != 0)) {
                info.reference = DietToDouble(goal);
                info.referenceSource = NutrientSource::foodGoal;
            }
        } else if (out->birthPlausible && out->tableLoaded) {
            NutrientReference r = NutrientReferenceFor(table, out->person, s, kcal);
            info.reference = r.target;
            info.referenceSource = SourceOf(r);
            info.upper = r.upper;
        }
        info.target = info.reference;
        info.source = info.referenceSource;
        // A personal target replaces only `target` and `source`; `reference` keeps the value that
        // a reset returns to. The four goal statistics ignore personal targets.
        if (s >= kFoodGoalRows && personal.set[s]) {
            info.target = DietToDouble(personal.target[s]);
            info.source = NutrientSource::personal;
        }
    }
}

const NutrientSetting& NutrientSettingsByGroup::For(uint32_t day) {
    bool plausible = true;
    NutrientPerson person = NutrientPersonFor(day, &plausible);
    // Days with an implausible birth date share the key -1, apart from the real groups, because
    // their settings carry no reference intakes.
    int key = plausible ? NutrientGroupOf(person) : -1;
    auto it = settings_.find(key);
    // A group's setting is filled on its first day and not read again, so goals or targets changed
    // later do not show in this object. References handed out stay valid as the map grows, since
    // unordered_map does not move its elements.
    if (it == settings_.end()) {
        it = settings_.emplace(key, NutrientSetting{}).first;
        NutrientSettingFor(day, &it->second);
    }
    return it->second;
}

std::string NutrientUnknownText(int32_t unknown, int32_t all) {
    char t[64];
    STR_Format(t, all == 1 ? "%ld of %ld food unknown" : "%ld of %ld foods unknown", unknown, all);
    return t;
}

double NutrientShownAmount(int16_t stat, double recordAmount) {
    // A negative amount is a marker, not a quantity, and passes through unscaled. Otherwise 5000
    // IU of vitamin A becomes 5000 * 0.12 = 600 mcg RAE.
    if (recordAmount < 0) return recordAmount;
    return stat == kNutrientVitaminAStat ? recordAmount * kVitaminARaePerIU : recordAmount;
}

const char* NutrientShownUnit(int16_t stat) {
    if (stat == kNutrientVitaminAStat) return "mcg RAE";
    if (stat < 0 || stat >= kNutrientRows) return "";
    return App().nutrients[stat].unit;
}

bool NutrientApproximate(int16_t stat) { return stat == kNutrientVitaminAStat; }

double NutrientPercentOf(const NutrientSetting& setting, int16_t stat, double shownAmount) {
    if (stat < 0 || stat >= kNutrientSumStats || shownAmount < 0) return -1;
    double target = setting.info[stat].target;
    if (target <= 0) return -1;
    return 100.0 * shownAmount / target;
}

void NutrientRowsBuild(const NutrientSums& sums, const NutrientSetting& setting, NutrientRow rows[kNutrientSumStats]) {
    for (int16_t s = 0; s < kNutrientSumStats; ++s) {
        NutrientRow& r = rows[s];
        r = NutrientRow{};
        r.stat = s;
        r.known = sums.stats[s].known;
        r.unknown = sums.stats[s].unknown;
        const NutrientTargetInfo& info = setting.info[s];
        // No entries at all is told apart from entries whose foods lack the statistic, which end
        // as `unknown` below.
        if (sums.entries == 0) {
            r.status = NutrientStatus::noEntries;
            continue;
        }
        r.amount = NutrientShownAmount(s, NutrientsDailyAmount(sums, s));
        if (r.amount < 0) {
            r.status = NutrientStatus::unknown;
            continue;
        }
        r.percent = NutrientPercentOf(setting, s, r.amount);
        // The upper level comes first, so an amount over it is `above` even when there is no
        // target or the target is met. Food goals then use the band: with a goal of 2000, 1800
        // (90) to 2200 (110) is `met`. Other targets are met from 100 per cent up.
        if (info.upper >= 0 && r.amount > info.upper) r.status = NutrientStatus::above;
        else if (r.percent < 0) r.status = NutrientStatus::noTarget;
        else if (s < kFoodGoalRows && info.source == NutrientSource::foodGoal)
            r.status = r.percent < kGoalBelow ? NutrientStatus::below
                       : r.percent > kGoalAbove ? NutrientStatus::above : NutrientStatus::met;
        else r.status = r.percent < 100 ? NutrientStatus::below : NutrientStatus::met;
    }
}

void NutrientAmountText(double value, char* out, int16_t size) {
    if (size <= 0) return;
    char text[40];
    if (value >= 100 || value <= -100) std::snprintf(text, sizeof text, "%.0f", value);
    else if (value >= 10 || value <= -10) std::snprintf(text, sizeof text, "%.1f", value);
    else std::snprintf(text, sizeof text, "%.2f", value);
    // Zeros are cut only after a decimal point, or "100" would shrink to "1". 12.0 is written as
    // "12.0", loses the zero and then the point, and ends as "12".
    if (std::strchr(text, '.')) {
        size_t len = std::strlen(text);
        while (len > 0 && text[len - 1] == '0') text[--len] = 0;
        if (len > 0 && text[len - 1] == '.') text[--len] = 0;
    }
    // A small negative such as -0.001 is rounded to "-0.00" and trimmed to "-0"; the sign is
    // dropped here.
    if (!std::strcmp(text, "-0")) std::strcpy(text, "0");
    STR_CopyN(out, text, size);
}
