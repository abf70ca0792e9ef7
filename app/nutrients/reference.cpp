/*
 * Reads a text table of reference intakes and picks from it the target and upper level for one
 * person. NutrientTableLoad fetches the text from a resource and NutrientTableParse takes it line
 * by line; on loading, a single bad line empties the whole table. Age in months, sex and life
 * stage give a column through NutrientGroupOf, and NutrientReferenceFor reads that column. A
 * figure of -1 means that there is none.
 */
#include "app/nutrients/reference.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "vrax/resources/resources.h"
#include "vrax/support/dates.h"

namespace {

constexpr Tag kTableType = TAG("DRIt");
constexpr uint32_t kTableId = 2800;

// The code is what the table's text is checked against; the name is what the user reads.
struct GroupInfo {
    const char* code;
    const char* name;
};
// Column order of the table's values; the text's "groups" line must list
// these codes in this order.
constexpr GroupInfo kGroups[kNutrientGroups] = {
    {"I0", "Infants 0-6 months"},     {"I7", "Infants 7-12 months"},  {"C1", "Children 1-3 years"},
    {"C4", "Children 4-8 years"},     {"M9", "Males 9-13 years"},     {"M14", "Males 14-18 years"},
    {"M19", "Males 19-30 years"},     {"M31", "Males 31-50 years"},   {"M51", "Males 51-70 years"},
    {"M71", "Males over 70 years"},   {"F9", "Females 9-13 years"},   {"F14", "Females 14-18 years"},
    {"F19", "Females 19-30 years"},   {"F31", "Females 31-50 years"}, {"F51", "Females 51-70 years"},
    {"F71", "Females over 70 years"}, {"P14", "Pregnancy 14-18 years"}, {"P19", "Pregnancy 19-30 years"},
    {"P31", "Pregnancy 31-50 years"}, {"L14", "Lactation 14-18 years"}, {"L19", "Lactation 19-30 years"},
    {"L31", "Lactation 31-50 years"},
};
// Positions in kGroups of M9, F9, P14 and L14. NutrientGroupOf adds the age step to them, so a
// group inserted or moved above must be matched here.
constexpr int kFirstMale = 4, kFirstFemale = 10, kFirstPregnancy = 16, kFirstLactation = 19;

// The words are views into the line, not copies, so the text must outlive them. A carriage return
// counts as a blank, which lets lines ending in CR LF through.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A plain decimal number of at most 12 characters ("0.27", "1300").
bool Number(std::string_view w, double* out) {
    if (w.empty() || w.size() > 12) return false;
    // scale is 0 until a point is met, 1 right after it, and ten times more for each digit that
    // follows. "0.27" gives value 27 and scale 100, hence 0.27.
    double value = 0, scale = 0;
    for (char c : w) {
        if (c == '.') {
            // A second point makes the word invalid.
            if (scale != 0) return false;
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (scale != 0) scale *= 10;
        } else {
            return false;
        }
    }
    if (scale == 1) return false;   // "12." has no digit after its point
    *out = scale != 0 ? value / scale : value;
    return true;
}

// A value word: "-" for none, a number, a number with "a" for an AI.
bool Value(std::string_view w, double* value, bool* adequate) {
    *adequate = false;
    if (w == "-") {
        *value = -1;
        return true;
    }
    if (!w.empty() && w.back() == 'a') {
        *adequate = true;
        // "8a" becomes 8 with the mark set. A lone "a" leaves an empty word, which Number refuses.
        w.remove_suffix(1);
    }
    return Number(w, value);
}

bool Statistic(std::string_view w, int* stat) {
    double v = 0;
    if (!Number(w, &v) || v != double(int(v)) || v >= kNutrientRefStats) return false;
    *stat = int(v);
    return true;
}

// Sets every figure to none, so statistics that the text does not mention read as having no
// reference.
void Clear(NutrientTable* t) {
    for (int s = 0; s < kNutrientRefStats; ++s)
        for (int g = 0; g < kNutrientGroups; ++g) {
            t->target[s][g] = -1;
            t->upper[s][g] = -1;
            t->adequate[s][g] = false;
        }
    t->fiberPer1000Kcal = -1;
}

bool ParseLine(std::string_view line, NutrientTable* out, bool* sawGroups) {
    std::vector<std::string_view> w = Words(line);
    // Blank lines and lines starting with ";" are accepted and skipped. Words returns no empty
    // word, so w[0][0] exists.
    if (w.empty() || w[0][0] == ';') return true;
    if (w[0] == "groups") {
        if (w.size() != size_t(kNutrientGroups) + 1) return false;
        for (int g = 0; g < kNutrientGroups; ++g)
            if (w[size_t(g) + 1] != kGroups[g].code) return false;
        *sawGroups = true;
        return true;
    }
    if (w[0] == "fiber") {
        double v = 0;
        if (w.size() != 2 || !Number(w[1], &v)) return false;
        out->fiberPer1000Kcal = v;
        return true;
    }
    bool target = w[0] == "target";
    if (!target && w[0] != "upper") return false;
    int stat = 0;
    // The groups line must come first, because only then is the meaning of the columns confirmed.
    // A full line has the keyword, the statistic and one value for each group.
    if (!*sawGroups || w.size() != size_t(kNutrientGroups) + 2 || !Statistic(w[1], &stat)) return false;
    // The values are gathered first and copied only when all are good, so a bad line writes
    // nothing of its own into the table. A later line for the same statistic replaces the earlier
    // one.
    double values[kNutrientGroups];
    bool adequate[kNutrientGroups];
    for (int g = 0; g < kNutrientGroups; ++g) {
        if (!Value(w[size_t(g) + 2], &values[g], &adequate[g])) return false;
        if (!target && adequate[g]) return false;   // an upper level is never an AI
    }
    for (int g = 0; g < kNutrientGroups; ++g) {
        if (target) {
            out->target[stat][g] = values[g];
            out->adequate[stat][g] = adequate[g];
        } else {
            out->upper[stat][g] = values[g];
        }
    }
    return true;
}

}  // namespace

// Returns 0 for a good table, otherwise the number of the first bad line, counted from 1. If the
// groups line is absent it is the number after the last line: 41 for 40 lines. After a failure the
// lines before the bad one remain in out.
int32_t NutrientTableParse(const char* text, size_t size, NutrientTable* out) {
    Clear(out);
    if (!text) return 1;
    std::string_view all(text, size);
    // The text ends at the first zero byte, if there is one, even when size reaches further.
    if (size_t nul = all.find('\0'); nul != std::string_view::npos) all = all.substr(0, nul);
    bool sawGroups = false;
    int32_t lineNo = 0;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        // The last line needs no line break.
        if (end == std::string_view::npos) end = all.size();
        ++lineNo;
        if (!ParseLine(all.substr(pos, end - pos), out, &sawGroups)) return lineNo;
        pos = end + 1;
    }
    return sawGroups ? 0 : lineNo + 1;
}

bool NutrientTableLoad(NutrientTable* out) {
    void* handle = nullptr;
    const void* bytes = RES_Get(&handle, kTableType, kTableId);
    if (!bytes) {
        Clear(out);
        return false;
    }
    int32_t bad = NutrientTableParse(static_cast<const char*>(bytes), RES_Size(handle), out);
    // Released only after parsing; the table keeps numbers and no pointers into the text.
    RES_Release(&handle);
    if (bad != 0) Clear(out);
    return bad == 0;
}

int32_t NutrientAgeMonths(uint32_t birthDate, uint32_t day) {
    if (birthDate > day) return -1;
    uint16_t bm = 0, bd = 0, by = 0, m = 0, d = 0, y = 0;
    TIM_SecondsToDate(birthDate, nullptr, &bm, &bd, &by, nullptr, nullptr, nullptr);
    TIM_SecondsToDate(day, nullptr, &m, &d, &y, nullptr, nullptr, nullptr);
    // Born on 15 March 2000 and seen on 14 April 2001: 12 + 1 = 13 months, less one because the
    // 15th has not come yet, so 12.
    int32_t months = (int32_t(y) - by) * 12 + (int32_t(m) - bm);
    if (d < bd) --months;   // the month is not complete until its day comes round
    return months < 0 ? 0 : months;
}

bool NutrientBirthPlausible(uint32_t birthDate, uint32_t day) {
    int32_t months = NutrientAgeMonths(birthDate, day);
    // A birth after the day gives -1 and fails; exactly kNutrientMostYears still passes.
    return months >= 0 && months <= kNutrientMostYears * 12;
}

int NutrientGroupOf(const NutrientPerson& p) {
    int32_t months = p.ageMonths < 0 ? 0 : p.ageMonths;
    int32_t years = months / 12;
    bool female = p.sex == 0;
    // Life stage goes before age, and counts for women only. A pregnant woman of 25 gets 16 + 1 =
    // 17, the group P19; over 30 the last group of the stage applies, with no upper limit.
    if (female && (p.lifeStage == kLifeStagePregnant || p.lifeStage == kLifeStageLactating)) {
        int first = p.lifeStage == kLifeStagePregnant ? kFirstPregnancy : kFirstLactation;
        return first + (years <= 18 ? 0 : years <= 30 ? 1 : 2);
    }
    if (months < 7) return 0;
    if (years < 1) return 1;
    if (years <= 3) return 2;
    if (years <= 8) return 3;
    // The tests run upwards, so each needs only its upper bound. A man of 45 passes three of them
    // and gets 4 + 3 = 7, the group M31.
    int first = female ? kFirstFemale : kFirstMale;
    if (years <= 13) return first;
    if (years <= 18) return first + 1;
    if (years <= 30) return first + 2;
    if (years <= 50) return first + 3;
    if (years <= 70) return first + 4;
    return first + 5;
}

const char* NutrientGroupName(int group) {
    // A number outside the table gives an empty string instead of reading past it.
    return group >= 0 && group < kNutrientGroups ? kGroups[group].name : "";
}

NutrientReference NutrientReferenceFor(const NutrientTable& t, const NutrientPerson& person, int16_t stat,
                                       int32_t calorieGoal) {
    NutrientReference r;
    // A statistic the table does not cover gets the default reference.
    if (stat < 0 || stat >= kNutrientRefStats) return r;
    int g = NutrientGroupOf(person);
    r.target = t.target[stat][g];
    r.upper = t.upper[stat][g];
    r.adequate = t.adequate[stat][g];
    // Fibre: 14 g per 1,000 kcal of the calorie goal, wherever the table
    // gives a fibre AI at all (not for infants).
    if (stat == kNutrientFiberStat && r.target >= 0 && calorieGoal >= 1 && t.fiberPer1000Kcal > 0) {
        // With 14 g per 1,000 kcal a goal of 2,000 gives 28 g, in place of the table's own figure.
        r.target = t.fiberPer1000Kcal * calorieGoal / 1000.0;
        r.adequate = true;
        r.fromCalories = true;
    }
    return r;
}
