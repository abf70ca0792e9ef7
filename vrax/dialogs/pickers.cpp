// The date picker (a month of day buttons) and the time picker (four digit
// wheels with an AM/PM choice on a 12-hour clock).
#include <cstring>

#include "vrax/controls/ctl_internal.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/dates.h"

namespace {

// Seconds in a day. Every date here is a count of seconds, so stepping by days is plain addition
// of this value to a midnight.
constexpr uint32_t kDay = 86400;
constexpr int kCells = 38;  // DY00 ... DY37

// The dates a date value holds: from 1 January 1904 to 6 February 2040 (the
// 32-bit count of seconds ends there). Months beyond them are refused with
// an alert instead of shown as the wrapped-around month they would make.
constexpr uint16_t kFirstYear = 1904, kLastYear = 2040, kLastMonth = 2;
constexpr uint32_t kLateDateAlert = 10011, kEarlyDateAlert = 10012;

// ---- date picker ----

struct DatePick {
    // Changes only when a day button or TDAY is pressed. Turning months or years leaves it alone,
    // so closing with another button after browsing still yields the day chosen before.
    uint32_t working;  // the chosen day
    // Base for turning a cell into a date. ShowMonth sets it together with month and year, and the
    // three must stay in step, since the select event computes the pressed day from it alone.
    uint32_t view;     // midnight of day 1 of the shown month
    uint16_t month, year;
};

// Puts the two decimal digits of k into the last two characters of the tag: 17 adds 1 to the tens
// character and 7 to the units, giving DY17. Holds for k from 0 to 99.
Tag CellTag(int k) { return TAG("DY00") + Tag(((k / 10) << 8) | (k % 10)); }

// The cell index of a DYnn tag, or -1.
int CellIndex(uint32_t tag) {
    if ((tag & 0xFFFF0000u) != (TAG("DY00") & 0xFFFF0000u)) return -1;
    int tens = int((tag >> 8) & 0xFF) - '0', units = int(tag & 0xFF) - '0';
    if (tens < 0 || tens > 9 || units < 0 || units > 9) return -1;
    int k = tens * 10 + units;
    return k < kCells ? k : -1;
}

void DateOf(uint32_t t, uint16_t* weekday, uint16_t* month, uint16_t* day, uint16_t* year) {
    uint16_t h, m, s;
    TIM_SecondsToDate(t, weekday, month, day, year, &h, &m, &s);
}

// Redraws the form for a month without touching the chosen day. Callers check the month with
// Storable first, except at open, where it comes from the working date. The weekday number of day
// 1 serves as the index of its cell, so day n sits in cell w + n - 1.
void ShowMonth(Form* f, DatePick* p, uint16_t month, uint16_t year) {
    p->month = month;
    p->year = year;
    p->view = TIM_DateToSeconds(month, 1, year, 0, 0, 0);
    uint16_t w, m, d, y;
    DateOf(p->view, &w, &m, &d, &y);
    for (int i = 0; i < 12; ++i)
        if (Control* c = CTL_Find(f, TAG("MONA") + Tag(i))) CTL_SetValue(c, i + 1 == month ? 1 : 0);
    if (Control* ylab = CTL_Find(f, TAG("YLAB"))) {
        char text[8];
        STR_Format(text, "%hd", year);
        CTL_SetText(ylab, 0, text);
        CtlRedraw(ylab);
    }
    // Cells before day 1 belong to no date of the month. Hiding them also means the subtraction k
    // - w in the select event is not made for a day before the first.
    for (int k = 0; k < w && k < kCells; ++k) CTL_Hide(CTL_Find(f, CellTag(k)));
    uint16_t wm, wd, wy, wk;
    DateOf(p->working, &wk, &wm, &wd, &wy);
    // The bound lies beyond the longest month, so the loop normally ends at the change of month.
    // With w = 3 and 30 days, step 31 falls in the next month and cells 33 to 37 are hidden. In
    // February 2040 the seconds overflow at day 7 and wrap to January 1904, which is also another
    // month, so the days stop at 6.
    for (int d1 = 1; d1 <= 35; ++d1) {
        uint32_t date = p->view + uint32_t(d1 - 1) * kDay;
        uint16_t dw, dm, dd, dy;
        DateOf(date, &dw, &dm, &dd, &dy);
        if (dm != month) {
            // Every cell after the month's last day is hidden, also those
            // that a month starting early in the week never reaches.
            for (int k = w + d1 - 1; k < kCells; ++k) CTL_Hide(CTL_Find(f, CellTag(k)));
            break;
        }
        int k = w + d1 - 1;
        if (k >= kCells) break;
        Control* cell = CTL_Find(f, CellTag(k));
        if (!cell) continue;
        // Compares calendar parts instead of seconds, so a time of day in either value would not
        // matter. The match puts the day number in brackets, and appears only while the month of
        // the chosen day is shown.
        bool current = dm == wm && dd == wd && dy == wy;
        char text[8];
        STR_Format(text, current ? "(%hd)" : "%hd", int16_t(d1));
        CTL_SetText(cell, 0, text);
        CTL_Show(cell, true);
    }
}

// True when month m of year y holds dates a date value can store; otherwise
// the alert says which end was passed.
bool Storable(uint16_t month, int32_t year) {
    if (year < kFirstYear) {
        GUI_Alert(kEarlyDateAlert);
        return false;
    }
    if (year > kLastYear || (year == kLastYear && month > kLastMonth)) {
        GUI_Alert(kLateDateAlert);
        return false;
    }
    return true;
}

// The shown month stays: its button is pressed again and the year field
// shows its year, whatever was typed or pressed.
void KeepMonth(Form* f, const DatePick* p) {
    for (int i = 0; i < 12; ++i)
        if (Control* c = CTL_Find(f, TAG("MONA") + Tag(i))) CTL_SetValue(c, i + 1 == p->month ? 1 : 0);
    if (Control* ylab = CTL_Find(f, TAG("YLAB"))) {
        char text[8];
        STR_Format(text, "%hd", p->year);
        CTL_SetText(ylab, 0, text);
        CtlRedraw(ylab);
    }
}

// Keeps the whole state in the DatePick passed as user. Months and years go through Storable and
// then either ShowMonth or KeepMonth, and those presses return 1; day and TDAY presses only store
// the date and return 0.
int16_t DateHandler(Tag, Form* f, intptr_t user, uint32_t*, int16_t event, EventArgs args) {
    DatePick* p = reinterpret_cast<DatePick*>(user);
    if (!p) return 0;
    switch (event) {
    case formevt::open: {
        uint16_t w, m, d, y;
        DateOf(p->working, &w, &m, &d, &y);
        ShowMonth(f, p, m, y);
        return 0;
    }
    case formevt::tick: {
        Control* ylab = CTL_Find(f, TAG("YLAB"));
        if (!ylab) return 0;
        const char* text = ylab->kind == ctlkind::feld ? FLD_Text(ylab) : CTL_GetItemText(ylab, 0);
        // A year is read once its four digits are typed.
        if (!text || std::strlen(text) < 4) return 0;
        int32_t y = STR_ToLong(text);
        // Ticks keep coming while the field is unchanged. Without this test each one would redraw
        // the month.
        if (y == p->year) return 0;
        if (Storable(p->month, y)) ShowMonth(f, p, p->month, uint16_t(y));
        else KeepMonth(f, p);
        return 0;
    }
    case formevt::select: {
        uint32_t tag = uint32_t(args[0]);
        if (tag == TAG("TDAY")) {
            p->working = TIM_Midnight(TIM_Now());
            return 0;
        }
        int k = CellIndex(tag);
        if (k >= 0) {
            uint16_t w, m, d, y;
            DateOf(p->view, &w, &m, &d, &y);
            // The weekday of day 1 is its cell index, so the distance between cells is the
            // distance in days: with w = 3, cell 10 is view plus 7 days, the 8th.
            p->working = p->view + uint32_t(k - w) * kDay;
            return 0;
        }
        if (tag >= TAG("MONA") && tag <= TAG("MONL")) {
            uint16_t month = uint16_t(tag - TAG("MONA") + 1);
            if (Storable(month, p->year)) ShowMonth(f, p, month, p->year);
            else KeepMonth(f, p);
            return 1;
        }
        if (tag == TAG("YLFT") || tag == TAG("YRGT")) {
            // The month is kept, so a step can be refused because of it: from March 2039 the next
            // year would be March 2040, past the limit.
            int32_t year = p->year + (tag == TAG("YRGT") ? 1 : -1);
            if (Storable(p->month, year)) ShowMonth(f, p, p->month, uint16_t(year));
            else KeepMonth(f, p);
            return 1;
        }
        return 0;
    }
    default: return 0;
    }
}

// A null or empty title keeps the one loaded with the form. Otherwise the old text is freed and
// the form gets its own copy, so the caller's string need not outlive the call.
void SetTitle(Form* f, const char* title) {
    if (!title || !*title) return;
    CtlFree(&f->title);
    f->title = CtlDup(title, -1);
}

// ---- time picker ----

struct TimePick {
    // Seconds value of which only the hour and minute matter. It changes only when the form closes
    // with OKAY; until then the digits on the wheels are the state.
    uint32_t working;
    bool twelve;  // form 10002
};

// The order is relied on throughout: 0 and 1 are the hour's tens and units, 2 and 3 the minute's.
// The arrow tables in TimeHandler follow the same order.
const Tag kDigits[4] = {TAG("Hou1"), TAG("Hou2"), TAG("Min1"), TAG("Min2")};

// Reads the digit back from the control's text, since the wheels hold the only copy. A missing
// control or a text without a leading digit counts as 0.
int DigitOf(Form* f, Tag t) {
    Control* c = CTL_Find(f, t);
    const char* s = c ? CTL_GetItemText(c, 0) : "";
    return (s[0] >= '0' && s[0] <= '9') ? s[0] - '0' : 0;
}

void SetDigit(Form* f, Tag t, int v) {
    Control* c = CTL_Find(f, t);
    if (!c) return;
    char text[2] = {char('0' + v), 0};
    CTL_SetText(c, 0, text);
    CtlRedraw(c);
}

int DigitIndex(uint32_t tag) {
    for (int i = 0; i < 4; ++i)
        if (kDigits[i] == tag) return i;
    return -1;
}

void Focus(Form* f, Tag t) {
    // The old focus has to be remembered before CTL_SetFocus replaces it, so that both the control
    // losing the focus and the one gaining it are redrawn.
    Tag old = f->focus;
    CTL_SetFocus(f, 0, t);
    if (Control* c = CTL_Find(f, old)) CtlRedraw(c);
    if (Control* c = CTL_Find(f, t)) CtlRedraw(c);
}

// Turns digit i up or down, then keeps the hour valid.
void Turn(Form* f, const TimePick* p, int i, bool up) {
    CtlSound(0, 0);
    // The highest tens digit of the hour, and the highest units digit allowed beside it: 1 and 2
    // for 12 o'clock, 2 and 3 for 23 o'clock.
    const int top = p->twelve ? 1 : 2, unitsLimit = p->twelve ? 2 : 3;
    const int wrap[4] = {top, 9, 5, 9};
    int v = DigitOf(f, kDigits[i]);
    // Each wheel wraps within its own range without carrying into its neighbour: the minute's tens
    // go from 5 to 0 and the hour stays.
    if (up) v = (i == 0 ? v >= top : v >= wrap[i]) ? 0 : v + 1;
    else v = v == 0 ? wrap[i] : v - 1;
    SetDigit(f, kDigits[i], v);
    int h1 = DigitOf(f, kDigits[0]), h2 = DigitOf(f, kDigits[1]);
    // A 12-hour clock has no hour 00, so the wheel that was not turned becomes 1. Tens turned from
    // 10 give 01, and units turned down from 01 give 10.
    if (p->twelve && i < 2 && v == 0 && (i == 0 ? h2 : h1) == 0) SetDigit(f, kDigits[i == 0 ? 1 : 0], 1);
    h1 = DigitOf(f, kDigits[0]);
    h2 = DigitOf(f, kDigits[1]);
    // The units give way to the tens: on a 24-hour clock, turning the tens up from 19 makes 29,
    // which becomes 23; on a 12-hour clock 09 becomes 19 and then 12.
    if (h1 >= top && h2 > unitsLimit) SetDigit(f, kDigits[1], unitsLimit);
    h2 = DigitOf(f, kDigits[1]);
    if (h2 > unitsLimit && h1 > top - 1) SetDigit(f, kDigits[0], top - 1);
}

// A digit typed at the focused wheel.
void TypeDigit(Form* f, const TimePick* p, int at, int digit) {
    const int top = p->twelve ? 1 : 2, unitsLimit = p->twelve ? 2 : 3;
    switch (at) {
    case 0:
        // Too large for the tens, so it must be the units of a one-digit hour: 7 gives 07 and the
        // focus lands on the minutes.
        if (digit > top) {
            SetDigit(f, kDigits[0], 0);
            TypeDigit(f, p, 1, digit);
            return;
        }
        if (digit == top && DigitOf(f, kDigits[1]) > unitsLimit) SetDigit(f, kDigits[1], unitsLimit);
        if (p->twelve && digit == 0 && DigitOf(f, kDigits[1]) == 0) SetDigit(f, kDigits[1], 1);
        SetDigit(f, kDigits[0], digit);
        Focus(f, kDigits[1]);
        return;
    case 1:
        if (p->twelve) {
            // On a 12-hour clock only 10, 11 and 12 have a tens digit, so 5 typed after 1 gives 05
            // instead of 15.
            if (digit > 2) SetDigit(f, kDigits[0], 0);
            // Typing 00 on a 12-hour clock is taken as midnight or noon and shown as 12; AM or PM
            // is left as it is.
            if (digit == 0 && DigitOf(f, kDigits[0]) == 0) {
                SetDigit(f, kDigits[0], 1);
                digit = 2;
            }
        } else if (digit > 3 && DigitOf(f, kDigits[0]) == 2) {
            SetDigit(f, kDigits[0], 0);
        }
        SetDigit(f, kDigits[1], digit);
        Focus(f, kDigits[2]);
        return;
    case 2:
        // No minute starts with 6 to 9, so such a digit begins the hour anew: 8 gives the hour 08.
        // The nested calls end there, because these digits exceed the hour's tens on both clocks
        // and go straight to the units.
        if (digit <= 5) {
            SetDigit(f, kDigits[2], digit);
            Focus(f, kDigits[3]);
        } else {
            Focus(f, kDigits[0]);
            TypeDigit(f, p, 0, digit);
        }
        return;
    default:
        SetDigit(f, kDigits[3], digit);
        Focus(f, p->twelve ? TAG("AmPm") : TAG("OKAY"));
        return;
    }
}

// Splits the time into digits at open, lets Turn and TypeDigit edit them, and puts them together
// again at closing. A press or key it has dealt with returns 1, others 0.
int16_t TimeHandler(Tag, Form* f, intptr_t user, uint32_t* result, int16_t event, EventArgs args) {
    TimePick* p = reinterpret_cast<TimePick*>(user);
    if (!p) return 0;
    switch (event) {
    case formevt::open: {
        uint16_t w, mo, d, y, h, n, s;
        TIM_SecondsToDate(p->working, &w, &mo, &d, &y, &h, &n, &s);
        if (p->twelve) {
            if (Control* ampm = CTL_Find(f, TAG("AmPm"))) {
                CTL_Show(ampm, false);
                // AM or PM has to be taken from the 24-hour value before the hour is reduced
                // below: 13:05 becomes PM with 01:05, and 0:30 becomes AM with 12:30.
                CTL_SetValue(ampm, h > 11 ? 1 : 0);
            }
            h = uint16_t(h % 12);
            if (h == 0) h = 12;
        }
        SetDigit(f, kDigits[0], h / 10);
        SetDigit(f, kDigits[1], h % 10);
        SetDigit(f, kDigits[2], n / 10);
        SetDigit(f, kDigits[3], n % 10);
        return 0;
    }
    case formevt::closing: {
        // Any other way of closing leaves the working time as it was, so the caller's values come
        // back unchanged.
        if (!result || *result != TAG("OKAY")) return 0;
        int h = DigitOf(f, kDigits[0]) * 10 + DigitOf(f, kDigits[1]);
        int n = DigitOf(f, kDigits[2]) * 10 + DigitOf(f, kDigits[3]);
        if (p->twelve) {
            // 12 counts as 0 before the PM half is added, so 12 AM gives 0, 12 PM gives 12 and 1
            // PM gives 13.
            if (h == 12) h = 0;
            if (CTL_GetValue(CTL_Find(f, TAG("AmPm"))) == 1) h += 12;
        }
        if (h > 23) h = 23;
        if (n > 59) n = 59;
        p->working = TIM_Midnight(p->working) + uint32_t(h) * 3600 + uint32_t(n) * 60;
        return 0;
    }
    case formevt::select: {
        uint32_t tag = uint32_t(args[0]);
        static const Tag ups[4] = {TAG("H1Up"), TAG("H2Up"), TAG("M1Up"), TAG("M2Up")};
        static const Tag downs[4] = {TAG("H1Dn"), TAG("H2Dn"), TAG("M1Dn"), TAG("M2Dn")};
        for (int i = 0; i < 4; ++i) {
            if (tag == ups[i] || tag == downs[i]) {
                // The wheel is focused first, so that keys typed afterwards go to the one whose
                // arrow was pressed.
                Focus(f, kDigits[i]);
                Turn(f, p, i, tag == ups[i]);
                return 1;
            }
        }
        if (DigitIndex(tag) >= 0) {
            Focus(f, tag);
            return 1;
        }
        if (tag == TAG("Zero")) {
            SetDigit(f, kDigits[2], 0);
            SetDigit(f, kDigits[3], 0);
            return 1;
        }
        return 0;
    }
    case formevt::key: {
        uint32_t key = uint32_t(args[0]);
        static const char keypad[] = ".adgjmptw";
        // Zero is excluded because strchr would find the string's terminator. The position in the
        // table gives the digit: the full stop is 1, a is 2 and w is 9. Case matters, as
        // lower-case p means 7 while capital P chooses PM below.
        if (key < 256 && key) {
            if (const char* k = std::strchr(keypad, int(key))) key = uint32_t('1' + (k - keypad));
        }
        if (p->twelve) {
            if (key == 'A' || key == 'P') {
                CTL_SetValue(CTL_Find(f, TAG("AmPm")), key == 'P' ? 1 : 0);
                Focus(f, TAG("OKAY"));
                return 1;
            }
            // Confirming on the AM/PM choice finishes the dialog as if OKAY had been pressed,
            // which also lets the closing event store the time.
            if ((key == 10 || key == 13 || key == TAG("SLCT")) && f->focus == TAG("AmPm")) {
                *result = TAG("OKAY");
                return 1;
            }
        }
        int at = DigitIndex(f->focus);
        if (key >= '0' && key <= '9') {
            if (at < 0) {
                // After the last digit the focus rests on AmPm or OKAY. A further digit there
                // starts over at the hour's tens; with the focus on other controls the key is not
                // taken.
                if (f->focus == TAG("AmPm") || f->focus == TAG("OKAY") || f->focus == TAG("CANC")) at = 0;
                else return 0;
                Focus(f, kDigits[0]);
            }
            TypeDigit(f, p, at, int(key - '0'));
            return 1;
        }
        if (at < 0) return 0;
        // Backspace only steps back one wheel, and from the first one to CANC; no digit is erased.
        if (key == 8) {
            Focus(f, at == 0 ? TAG("CANC") : kDigits[at - 1]);
            return 1;
        }
        if (key == TAG("MVUP") || key == TAG("MVDN")) {
            Turn(f, p, at, key == TAG("MVUP"));
            return 1;
        }
        return 0;
    }
    default: return 0;
    }
}

}  // namespace

// Null pointers stand for 1 January 2000 and receive nothing. If the form cannot be loaded, the
// values are left untouched. The handler works on p through its address, so p has to live until
// GUI_DialogRun returns.
int16_t GUI_PickDate(int16_t* month, int16_t* day, int16_t* year, const char* title) {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, dlgform::date, TAG("FORM")) != 0 || !f) return -1;
    SetTitle(f, title);
    DatePick p{};
    uint16_t m = uint16_t(month ? *month : 1), d = uint16_t(day ? *day : 1), y = uint16_t(year ? *year : 2000);
    p.working = TIM_DateToSeconds(m, d, y, 0, 0, 0);
    uint32_t result = GUI_DialogRun(f, DateHandler, reinterpret_cast<intptr_t>(&p), 200, 0);
    GUI_FormClose(&f);
    uint16_t w;
    DateOf(p.working, &w, &m, &d, &y);
    if (month) *month = int16_t(m);
    if (day) *day = int16_t(d);
    if (year) *year = int16_t(y);
    return (result == TAG("CANC") || result == FORM_Stop || result == FORM_Error) ? -1 : 0;
}

int16_t GUI_PickTime(int16_t* hour, int16_t* minute, const char* title) {
    return GUI_PickTimeClock(hour, minute, title, 0);
}

int16_t GUI_PickTimeClock(int16_t* hour, int16_t* minute, const char* title, int16_t clock) {
    TimePick p{};
    if (clock == 0) {
        // Formats 23:59 in the current time format and looks at the first character: a 2 means a
        // 24-hour clock, anything else a 12-hour one.
        char sample[16] = {};
        TIM_FormatTime(sample, 23, 59);
        p.twelve = sample[0] != '2';
    } else {
        // Any value other than 0 and 12 selects the 24-hour form.
        p.twelve = clock == 12;
    }
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, p.twelve ? dlgform::time12 : dlgform::time24, TAG("FORM")) != 0 || !f) return -1;
    SetTitle(f, title);
    int16_t h = hour ? *hour : 0, n = minute ? *minute : 0;
    // Hour and minute are checked separately, so 25:30 starts as 0:30.
    if (h < 0 || h > 23) h = 0;
    if (n < 0 || n > 59) n = 0;
    // The date is only a carrier for the time: the closing event keeps its midnight, and just the
    // hour and minute are read back.
    p.working = TIM_DateToSeconds(1, 1, 2000, uint16_t(h), uint16_t(n), 0);
    GUI_DialogRun(f, TimeHandler, reinterpret_cast<intptr_t>(&p), -1, 0);
    GUI_FormClose(&f);
    uint16_t w, mo, d, y, hh, mm, ss;
    TIM_SecondsToDate(p.working, &w, &mo, &d, &y, &hh, &mm, &ss);
    if (hour) *hour = int16_t(hh);
    if (minute) *minute = int16_t(mm);
    return -1;
}
