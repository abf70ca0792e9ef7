#include "app/main/prefsform.h"

#include <string>

#include "app/core/appstrings.h"
#include "app/core/globals.h"
#include "app/core/savealert.h"
#include "app/core/start.h"
#include "app/main/mainscreen.h"
#include "app/records/measunits.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/text/text.h"

namespace {

// Binding codes of the dialog runner used here.
constexpr int32_t kBindCheckByte = 3;     // control value <-> 8-bit variable
constexpr int32_t kBindListByte = 7;      // list selection <-> 8-bit variable
constexpr int32_t kBindButtonByte = 13;   // button on when the byte equals its constant
constexpr int32_t kBindDate = 75;         // control date <-> 32-bit variable

// The new units of a change as the question names them: "kilograms",
// "inches", "kilograms and centimetres".
std::string UnitWords(const MeasUnitChange& c) {
    char word[40];
    std::string text;
    if (c.weightChanges()) {
        if (c.weightTo) AppString(TAG("$cKg"), "kilograms", word, sizeof word);
        else AppString(TAG("$cLb"), "pounds", word, sizeof word);
        text = word;
    }
    if (c.lengthChanges()) {
        if (!text.empty()) {
            AppString(TAG("$cAn"), " and ", word, sizeof word);
            text += word;
        }
        if (c.lengthTo) AppString(TAG("$cCm"), "centimetres", word, sizeof word);
        else AppString(TAG("$cIn"), "inches", word, sizeof word);
        text += word;
    }
    return text;
}

// After the weight or height unit was switched, offers to convert the stored
// measurements, their goals, the body weight and the height to the new units.
// Keeping the numbers only relabels them. A conversion that fails leaves the
// databases, the numbers and the units as they were before the switch.
void OfferConversion(SavedPrefs& p, uint8_t weightBefore, uint8_t heightBefore) {
    const MeasUnitChange change{weightBefore, p.weightUnit, heightBefore, p.heightUnit};
    if (!change.any()) return;
    const std::string units = UnitWords(change);
    // Part of the history out of reach: nothing is converted, or its entries
    // would be left in the old units among converted ones.
    if (DietHistoryNote blocker; MeasConversionBlocked(&blocker)) {
        const Tag alert = blocker.problem == DietHistoryProblem::missing ? TAG("hCvM") : TAG("hCvR");
        if (GUI_AlertArgs(alert, 0, units.c_str(), blocker.name.c_str()) != 0) {
            p.weightUnit = weightBefore;
            p.heightUnit = heightBefore;
        }
        return;
    }
    Decimal bodyWeight = p.bodyWeight;
    int16_t height = p.height;
    int32_t count = MeasCountConvertible(change);
    if (MeasConvertValue(change, true, &bodyWeight)) ++count;
    if (MeasConvertWholeHeight(change, &height)) ++count;
    if (count == 0) return;
    const std::string what = AppCountText(count, "measurement", "measurements");
    if (GUI_AlertArgs(TAG("pCnv"), 0, what.c_str(), units.c_str()) != 0) return;
    if (MeasConvertStored(change) != 0) {
        p.weightUnit = weightBefore;
        p.heightUnit = heightBefore;
        AppAlertNotSaved(-1, "converted measurements", nullptr);
        return;
    }
    p.bodyWeight = bodyWeight;
    p.height = height;
}

}  // namespace

bool AppRunPreferences(Form* mainForm) {
    AppGlobals& g = App();
    SavedPrefs& p = g.prefs;
    const uint8_t weightBefore = p.weightUnit, heightBefore = p.heightUnit;
    // A byte that names no choice reads as Automatic.
    if (PrefsDisplayPercent(p.displaySize) == 0) p.displaySize = 0;
    const uint8_t displayBefore = p.displaySize;
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, TAG("prfs"), TAG("FORM")) != 0 || !f) return false;
    const DlgArg bindings[] = {
        kBindDate, TAG("date"), &p.birthDate,
        kBindListByte, TAG("FanL"), TAG("FanT"), &p.fancyFonts,
        kBindListByte, TAG("DspL"), TAG("DspT"), &p.displaySize,
        kBindListByte, TAG("sex1"), TAG("sex0"), &p.gender,
        kBindButtonByte, TAG("Day0"), &p.firstDayOfWeek, 0,
        kBindButtonByte, TAG("Day1"), &p.firstDayOfWeek, 1,
        kBindButtonByte, TAG("Day2"), &p.firstDayOfWeek, 2,
        kBindButtonByte, TAG("Day3"), &p.firstDayOfWeek, 3,
        kBindButtonByte, TAG("Day4"), &p.firstDayOfWeek, 4,
        kBindButtonByte, TAG("Day5"), &p.firstDayOfWeek, 5,
        kBindButtonByte, TAG("Day6"), &p.firstDayOfWeek, 6,
        kBindButtonByte, TAG("Wgt0"), &p.weightUnit, 0,
        kBindButtonByte, TAG("Wgt1"), &p.weightUnit, 1,
        kBindButtonByte, TAG("Hgt0"), &p.heightUnit, 0,
        kBindButtonByte, TAG("Hgt1"), &p.heightUnit, 1,
        kBindButtonByte, TAG("Vol0"), &p.volumeUnit, 0,  // the form holds no such buttons
        kBindButtonByte, TAG("Vol1"), &p.volumeUnit, 1,
        kBindButtonByte, TAG("Nam0"), &p.elementNa, 0,
        kBindButtonByte, TAG("Nam1"), &p.elementNa, 1,
        kBindButtonByte, TAG("VtA0"), &p.vitaminAUnit, 0,
        kBindButtonByte, TAG("VtA1"), &p.vitaminAUnit, 1,
        kBindCheckByte, TAG("Zero"), &p.anchorZero,
        0,
    };
    uint32_t result = GUI_DialogPopupForm(f, bindings);
    // Whatever closed the form:
    if (result == TAG("tips") && GUI_Alert(TAG("pTip")) == 0) p.tipFlags = 0;
    FNT_SetOption(1, p.fancyFonts);
    GUI_FormClose(&f);
    // The open forms are laid out again at the new size at once.
    if (p.displaySize != displayBefore) AppApplyDisplaySize();
    OfferConversion(p, weightBefore, heightBefore);
    AppSetGraphWindow();
    AppLoadMeasUnitNames();
    AppSetElementRows(true);
    AppRefreshMain(mainForm, true);
    return true;
}
