// Texts of the food log: an entry's row, the goal fields read and filled from
// the calculator, and the meal of an hour.
#include <cstring>

#include "app/core/globals.h"
#include "app/logs/foodlog.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "vrax/support/strings.h"

namespace {

constexpr size_t kRowMax = 80;

// Appends within the row's `limit` characters.
void Append(char* out, const char* text, size_t limit) {
    size_t len = std::strlen(out);
    while (*text && len < limit) out[len++] = *text++;
    out[len] = 0;
}

// The number a parenthesis starts with, as a portion of one serving, and the
// length of its text: ¼ ½ ¾, d/e with single digits 1-9, or a decimal number.
// The portion is 0 when the text does not start with a number.
Decimal Portion(const char* p, size_t* length) {
    *length = 0;
    const auto c = static_cast<unsigned char>(p[0]);
    if (c == 0xBC || c == 0xBD || c == 0xBE) {
        *length = 1;
        return DietDecimal(c == 0xBC ? 25 : c == 0xBD ? 50 : 75, -2);
    }
    if (p[0] >= '1' && p[0] <= '9' && p[1] == '/' && p[2] >= '1' && p[2] <= '9') {
        *length = 3;
        return DietDecimal(uint32_t((p[0] - '0') * 100 / (p[2] - '0')), -2);
    }
    Decimal d = DietDecimal(0);
    int16_t used = DEC_FromText(&d, p);
    if (used <= 0) return DietDecimal(0);
    *length = size_t(used);
    return d;
}

// A decimal cut to one decimal place, without trailing zeros.
void OneDecimal(Decimal d, char* out, int16_t size) {
    DEC_Normalize(&d, -1, true);
    if (DEC_ToText(&d, out, size) != 0) return;
    if (std::strchr(out, '.')) {
        size_t len = std::strlen(out);
        while (len > 0 && out[len - 1] == '0') out[--len] = 0;
        if (len > 0 && out[len - 1] == '.') out[--len] = 0;
    }
}

}  // namespace

void FoodEntryRowTextFor(const char* name, const Decimal& quantity, int16_t unit, char* out, size_t limit) {
    out[0] = 0;
    if (!name) {
        Append(out, "ERROR", limit);
        return;
    }
    unit = DietFixUnit(unit);
    const Decimal one = DietDecimal(1);
    Decimal q = quantity;
    if (unit == kUnitServing && DEC_Op(&q, DEC_OP("=="), &one)) {
        Append(out, name, limit);
        return;
    }
    size_t nameLen = std::strlen(name);
    const char* open = std::strrchr(name, '(');
    bool portionEnding = nameLen > 0 && name[nameLen - 1] == ')' && open != nullptr;
    if (portionEnding && unit == kUnitServing) {
        const char* p = open + 1;
        while (*p == ' ') ++p;
        size_t numberLen = 0;
        Decimal portion = Portion(p, &numberLen);
        if (portion.magnitude != 0) {
            Decimal shown = quantity;
            DEC_Op(&shown, DEC_OP("*="), &portion);
            char number[24] = "";
            OneDecimal(shown, number, int16_t(sizeof number));
            // The rest of the parenthesis from the first blank after the
            // number; with no blank after it, a unit written against the
            // number ("250ml)") stays.
            const char* rest = p + numberLen;
            const char* blank = std::strchr(rest, ' ');
            if (blank && blank < name + nameLen - 1) rest = blank;
            char row[kRowMax + 1] = "";
            size_t head = size_t(open + 1 - name);
            std::memcpy(row, name, head < kRowMax ? head : kRowMax);
            row[head < kRowMax ? head : kRowMax] = 0;
            Append(out, row, limit);
            Append(out, number, limit);
            Append(out, rest, limit);
            return;
        }
    }
    char row[kRowMax + 1] = "";
    if (portionEnding) {
        size_t head = size_t(open + 1 - name);
        std::memcpy(row, name, head < kRowMax ? head : kRowMax);
        row[head < kRowMax ? head : kRowMax] = 0;
        Append(out, row, limit);
    } else {
        Append(out, name, limit);
        Append(out, " (", limit);
    }
    char number[24] = "";
    if (DEC_ToText(&quantity, number, int16_t(sizeof number)) != 0) STR_Copy(number, "?");
    Append(out, number, limit);
    Append(out, " ", limit);
    Append(out, App().servingUnits[unit], limit);
    Append(out, ")", limit);
}

void FoodEntryRowText(const FoodEntry& entry, char* out, size_t limit) {
    char name[kFoodNameSize] = "";
    int16_t recordIndex = kNoIndex, dbIndex = kNoIndex;
    bool found = DietFindItem(entry.foodId, name, kKindFood, nullptr, &recordIndex, &dbIndex) == 0;
    FoodEntryRowTextFor(found ? name : nullptr, entry.quantity, entry.unit, out, limit);
}

bool FoodGoalsFromPlan(int16_t calories, const int16_t percents[3], char texts[4][12]) {
    for (int i = 0; i < 4; ++i) texts[i][0] = 0;
    if (calories == -999) return false;
    const int32_t c = calories;
    STR_Printf(texts[0], 11, "%ld", c);
    // Protein and carbohydrates have 4 kcal per gram, fat 9.
    const int32_t perGram[3] = {4, 4, 9};
    for (int i = 0; i < 3; ++i)
        if (percents[i] != -999) STR_Printf(texts[i + 1], 11, "%ld", (c * percents[i] / 100) / perGram[i]);
    return true;
}

namespace {

// A field's number; -1 for text that is not one (a sign or point alone
// counts as text, although the field reader takes it for 0).
int16_t ReadNumber(const char* text, Decimal* d) {
    text = text ? text : "";
    int16_t r = DEC_ReadField(text, d);
    if (r == 0 && !std::strpbrk(text, "0123456789")) return -1;
    return r;
}

}  // namespace

int16_t FoodGoalFieldRead(const char* text, Decimal* value) {
    Decimal d = DietNoValue();
    int16_t r = ReadNumber(text, &d);
    if (r == -1) return -1;
    if (r == 0 && !DietInRange(d, kFoodGoalMost)) return -2;
    *value = r == -2 ? DietNoValue() : d;
    return 0;
}

int16_t FoodCalorieGoalRead(const char* text, int16_t* calories) {
    Decimal d = DietNoValue();
    int16_t r = ReadNumber(text, &d);
    if (r == -1) return -1;
    if (r == -2) {
        *calories = -999;
        return 0;
    }
    // The whole part of the number; the 16-bit field holds up to 32767.
    if (!DietInRange(d, kFoodCalorieGoalMost)) return -2;
    Decimal whole;
    DEC_Op(&whole, DEC_OP("#"), &d);
    *calories = int16_t(DEC_ToLongRounded(&whole));
    return 0;
}

int16_t FoodMealOfHour(int hour) {
    if (hour >= 6 && hour <= 10) return kMealBreakfast;
    if (hour >= 11 && hour <= 14) return kMealLunch;
    if (hour >= 17 && hour <= 21) return kMealDinner;
    return kMealSnack;
}
