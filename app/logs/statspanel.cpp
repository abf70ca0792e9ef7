// The read-only statistics panel of a food: rows of label, value and unit
// inside the hot spot htsp, paged with DOWN and UPPP. The first statistic
// shown is kept in the hot spot's value.
#include <algorithm>
#include <cstring>

#include "app/core/globals.h"
#include "app/logs/foodadd.h"
#include "app/records/decimal_use.h"
#include "vrax/controls/controls.h"
#include "vrax/support/strings.h"

namespace {

constexpr int kPanelRows = 12;
constexpr int16_t kVitaminA = 25;

Tag RowTag(char a, char b, int row) {
    return MakeTag(a, b, char('0' + row / 10), char('0' + row % 10));
}

void SetText(Control* c, const char* text) {
    if (c && std::strcmp(CTL_GetItemText(c, 0), text) != 0) CTL_SetText(c, 0, text);
}

void Show(Control* c, bool on) {
    if (!c) return;
    if (on) {
        if (!CTL_IsVisible(c)) CTL_Show(c, true);
    } else {
        CTL_Hide(c);
    }
}

// Shortens a value to at most four digits of magnitude (dropping low digits),
// so that it fits a five-character field.
void Shorten(Decimal* d) {
    while (d->magnitude > 9999) {
        d->magnitude /= 10;
        ++d->exponent;
    }
}

// The text a value field shows: empty for "no value".
void ValueText(const Decimal& value, int16_t stat, char* text, int16_t size) {
    text[0] = 0;
    if (DietIsNoValue(value)) return;
    Decimal shown = value;
    if (stat == kVitaminA && App().prefs.vitaminAUnit == 1) {
        // Stored in IU; one mcg of retinol is 3.3333333 IU.
        const Decimal nudge = DietDecimal(5, -8);
        const Decimal factor = DietDecimal(33333333, -7);
        DEC_Op(&shown, DEC_OP("+="), &nudge);
        DEC_Op(&shown, DEC_OP("/="), &factor);
        Decimal whole;
        DEC_Op(&whole, DEC_OP("#"), &shown);
        shown = whole;
    }
    if (DEC_ToShortText(&shown, text, size) != 0) text[0] = 0;
}

}  // namespace

void FoodStatsPanel(int16_t command, FoodItem* item, bool full, Form* form) {
    if (!form || !item) return;
    Control* panel = CTL_Find(form, TAG("htsp"));
    if (!panel) return;
    AppGlobals& g = App();

    // Rows whose bottom lies inside the panel.
    const int16_t panelBottom = int16_t(panel->bounds.y + panel->bounds.h);
    int16_t visible = 0;
    for (int r = 0; r < kPanelRows; ++r) {
        Control* label = CTL_Find(form, RowTag('l', 'b', r));
        if (!label) break;
        if (label->bounds.y + label->bounds.h <= panelBottom) ++visible;
    }
    if (visible == 0) return;

    int16_t first = std::max<int16_t>(panel->value, 0);
    if (command == -1) {
        first = int16_t(std::max(0, first - visible + 1));
    } else if (command == 1) {
        int16_t last = int16_t(first + visible - 1);
        if (last < kNutrientFilled) first = last;
    } else if (command == 2) {
        first = 0;
    }
    panel->value = first;

    if (full) {
        char text[40];
        SetText(CTL_Find(form, TAG("name")), item->name);
        if (DEC_ToShortText(&item->servingSize, text, int16_t(sizeof text)) != 0) text[0] = 0;
        SetText(CTL_Find(form, TAG("ssze")), text);
        SetText(CTL_Find(form, TAG("orss")), text);
        SetText(CTL_Find(form, TAG("orsu")), g.servingUnits[DietFixUnit(item->servingUnit)]);
    }

    for (int r = 0; r < kPanelRows; ++r) {
        Control* label = CTL_Find(form, RowTag('l', 'b', r));
        Control* value = CTL_Find(form, RowTag('v', 'a', r));
        Control* unit = CTL_Find(form, RowTag('u', 'n', r));
        const int16_t stat = int16_t(first + r);
        const bool used = r < visible && stat < kNutrientFilled;
        if (used) {
            char text[80];
            STR_Format(text, "%s:", g.nutrients[stat].name);
            SetText(label, text);
            Shorten(&item->stats[stat]);   // the item keeps the shortened value
            ValueText(item->stats[stat], stat, text, int16_t(sizeof text));
            SetText(value, text);
            SetText(unit, g.nutrients[stat].unit);
        }
        Show(label, used);
        Show(value, used);
        Show(unit, used);
    }

    Show(CTL_Find(form, TAG("UPPP")), first >= 1);
    Show(CTL_Find(form, TAG("DOWN")), first < kNutrientFilled - visible);
    if (form->focus != FORM_None) {
        Control* focused = CTL_Find(form, form->focus);
        if (focused && !CTL_IsVisible(focused)) CTL_SetFocus(form, 0, TAG("OKAY"));
    }
}
