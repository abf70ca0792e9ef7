// The standard dialogs: alerts, tips, forms bound to program variables, the
// text viewer, the colour picker, the progress box and the date and time
// pickers.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>

#include "vrax/forms/form.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/strings.h"
#include "vrax/support/types.h"

namespace dlgerr {
constexpr Err noText = 0xF000;     // the text viewer's string resource is missing
constexpr Err notStarted = 0xFFFF; // the form module is not running
}  // namespace dlgerr

// Form ids of the framework's dialogs.
namespace dlgform {
constexpr uint32_t textViewer = 10000, colorPicker = 10001, time12 = 10002, time24 = 10003,
                   date = 10004;
}

// One operand of a binding list or tag list: a 32-bit number or a pointer.
class DlgArg {
public:
    template <class T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    constexpr DlgArg(T v) : v_(intptr_t(v)) {}
    template <class T>
    DlgArg(T* p) : v_(reinterpret_cast<intptr_t>(p)) {}
    constexpr DlgArg(std::nullptr_t) : v_(0) {}
    constexpr intptr_t value() const { return v_; }

private:
    intptr_t v_;
};

// Loads a form or alert (type FORM or ALRT) of the framework; the dialogs load
// every form through this. Tests may replace it.
using DlgLoader = Err (*)(Form** out, uint32_t idOrTag, Tag type);
void GUI_DialogSetLoader(DlgLoader loader);
Err GUI_DialogLoad(Form** out, uint32_t idOrTag, Tag type);
// Called with each dialog's form once it has been drawn (screenshots, tests).
// The dialogs' settings block lives while a loader or an observer is set.
using DlgObserver = void (*)(Form* form);
void GUI_DialogSetObserver(DlgObserver observer);
// Runs a loaded dialog form modally (tick -1: the default period).
uint32_t GUI_DialogRun(Form* form, FormHandler handler, intptr_t userData, int32_t tick, uint32_t flags);

// Alerts: the result is a button position (from 0) or a tag; -1 when the alert
// cannot be loaded. The message takes up to eight format arguments.
int32_t GUI_Alert(uint32_t alertId);
int32_t GUI_AlertArgsV(uint32_t alertId, std::span<const StrArg> args);
template <class... A>
int32_t GUI_AlertArgs(uint32_t alertId, uint32_t /*unused*/, const A&... args) {
    static_assert(sizeof...(A) <= 8, "an alert takes at most eight arguments");
    const StrArg list[] = {StrArg(args)..., StrArg()};
    return GUI_AlertArgsV(alertId, std::span<const StrArg>(list, sizeof...(A)));
}

// Marks a loaded alert as formatted and formats the text of each of its
// messages with the arguments (a message that cannot be allocated stays as it is).
void GUI_AlertFormatMessages(Form* form, std::span<const StrArg> args);

// Runs a loaded form with a binding list (code, operands..., 0); the list may
// be empty. Returns the result of the run.
uint32_t GUI_DialogPopupForm(Form* form, std::span<const DlgArg> bindings);
// Loads the form, runs it with the bindings and closes it; FORM_Stop when the
// form cannot be loaded.
uint32_t GUI_DialogPopupV(uint32_t formIdOrTag, std::span<const DlgArg> bindings);
template <class... A>
uint32_t GUI_DialogPopup(uint32_t formIdOrTag, const A&... bindings) {
    const DlgArg list[] = {DlgArg(bindings)..., DlgArg(0)};
    return GUI_DialogPopupV(formIdOrTag, std::span<const DlgArg>(list, sizeof...(A) + 1));
}

// A tip: hidden (0) while a mask bit is set in *flags; HIDE when the form is
// missing; otherwise the dialog's result, with the check box HIDE setting the
// mask bits on OK.
uint32_t GUI_Tip(uint32_t formId, uint32_t* flags, uint32_t mask);

// The text viewer over a string resource; 0, or dlgerr::noText.
Err GUI_ShowText(uint32_t stringId, const char* title);
// Shows the page buttons of the form's text field TEXT (the buttons whose
// action scrolls it) only while the text can scroll their way.
void GUI_TextScrollButtons(Form* form);

// The progress box.
struct ProgressBox;
namespace progtag {
constexpr int32_t options = 1, title = 2, button = 3, titleId = 4, buttonId = 5;
}
namespace progopt {
constexpr uint32_t centre = 2, keepLine = 4;
}
constexpr uint16_t GUI_ProgressModule = modid::progress;
Err GUI_DialogProgressOpenV(ProgressBox** out, std::span<const DlgArg> tags);
template <class... A>
Err GUI_DialogProgressOpen(ProgressBox** out, const A&... tags) {
    const DlgArg list[] = {DlgArg(tags)..., DlgArg(0)};
    return GUI_DialogProgressOpenV(out, std::span<const DlgArg>(list, sizeof...(A) + 1));
}
int32_t GUI_DialogProgressUpdateV(ProgressBox* box, int32_t maximum, int32_t current, const char* format,
                                  std::span<const StrArg> args);
template <class... A>
int32_t GUI_DialogProgressUpdate(ProgressBox* box, int32_t maximum, int32_t current, const char* format,
                                 const A&... args) {
    const StrArg list[] = {StrArg(args)..., StrArg()};
    return GUI_DialogProgressUpdateV(box, maximum, current, format, std::span<const StrArg>(list, sizeof...(A)));
}
void GUI_DialogProgressClose(ProgressBox** box);
Err GUI_ProgressBytes(int32_t total, int32_t done, const char* format);
// The box's geometry (window coordinates), for drawing checks.
struct ProgressGeometry {
    Rect box, saved, bar, button;
};
void GUI_DialogProgressGeometry(const ProgressBox* box, ProgressGeometry* out);

// Date and time pickers.
int16_t GUI_PickDate(int16_t* month, int16_t* day, int16_t* year, const char* title);
int16_t GUI_PickTime(int16_t* hour, int16_t* minute, const char* title);
// The same on a given clock: 12 or 24 hours, 0 for the user's own.
int16_t GUI_PickTimeClock(int16_t* hour, int16_t* minute, const char* title, int16_t clock);

// The colour picker (form 10001): 2^depth palette colours (depth capped at 8)
// in the hot spot COLR. Returns 0, or -1 when the form cannot be loaded. On
// OK the chosen palette index and colour (0x00RRGGBB) are stored; otherwise
// the outputs keep their values. A colour (or index) passed in that the
// shown palette holds starts as the chosen cell.
int16_t GUI_PickColor(int16_t* index, Color* color, int16_t depth, const char* title);
// The grid of colour cells laid out in a hot spot (form coordinates).
struct ColorGrid {
    int16_t count, columns, rows, cell;  // cell: the pitch; cells are one pixel smaller
    int16_t x, y;                        // top left of the first cell
};
ColorGrid GUI_ColorGridOf(Rect hot, int16_t depth);
// The palette index under a point, or -1.
int16_t GUI_ColorGridHit(const ColorGrid& grid, int16_t x, int16_t y);
