// Pen down on a form and the commands that objects carry out when activated.
#include <algorithm>

#include "vrax/controls/ctl_internal.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/input/input.h"
#include "vrax/support/dates.h"

namespace {

// These kinds take the pen in GUI_FormPenDown. Other controls and read-only fields are passed
// over, so a press on one can still reach a later control or the form's handler.
bool Interactive(const Control* c) {
    switch (c->kind) {
    case ctlkind::hots: case ctlkind::butn: case ctlkind::btns: case ctlkind::push: case ctlkind::rept:
    case ctlkind::chek: case ctlkind::list: case ctlkind::clst: case ctlkind::ptrg: case ctlkind::strg:
    case ctlkind::vdrg: case ctlkind::hdrg: return true;
    case ctlkind::feld: return !(c->flags & ctlflag::readOnly);
    default: return false;
    }
}

// The right and bottom edges lie outside: with x 10 and w 5, 10 to 14 hit and 15 misses.
bool Inside(const Rect& r, int16_t x, int16_t y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// Reports a change that another control made to the target. Call it after the change, because the
// event carries the target's current value.
void NotifyFor(Control* target) {
    GUI_FormSendEvent(target->form, formevt::select, intptr_t(CtlName(target)), reinterpret_cast<intptr_t>(target),
                      intptr_t(target->kind), -1, -1, target->value);
}

// The date or time picker on a control's date value: a picked day keeps the
// control's time of day, a picked time keeps its day. Cancelling leaves the
// control as it was.
void PickInto(Control* c) {
    uint32_t value = c->word;
    uint16_t month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    // Both halves are unpacked because setDate and setTime are given a full seconds value, while a
    // picker replaces just one half.
    TIM_SecondsToDate(value, nullptr, &month, &day, &year, &hour, &minute, &second);
    if (c->action == TAG("DPck")) {
        int16_t m = int16_t(month), d = int16_t(day), y = int16_t(year);
        if (GUI_PickDate(&m, &d, &y, nullptr) != 0) return;
        CTL_Command(c, ctlcmd::setDate,
                    intptr_t(TIM_DateToSeconds(uint16_t(m), uint16_t(d), uint16_t(y), hour, minute, second)));
    } else {
        int16_t h = int16_t(hour), n = int16_t(minute);
        GUI_PickTime(&h, &n, nullptr);  // hour and minute change only when confirmed
        // Confirming the unchanged time looks the same as cancelling, so both leave without a
        // command or a redraw.
        if (h == int16_t(hour) && n == int16_t(minute)) return;
        CTL_Command(c, ctlcmd::setTime, intptr_t(TIM_DateToSeconds(month, day, year, uint16_t(h), uint16_t(n), second)));
    }
    CtlRedraw(c);
}

}  // namespace

void GUI_FormPenDown(Form* f, int16_t x, int16_t y) {
    if (!f) return;
    for (Control* c = CTL_First(f); c; c = CTL_Next(c)) {
        if (!CTL_IsVisible(c) || !Interactive(c) || !Inside(c->bounds, x, y)) continue;
        // A hot spot with noTap lets the press through to the controls after it.
        if (c->kind == ctlkind::hots && (c->flags & ctlflag::noTap)) continue;
        CTL_PenTrack(c, x, y);
        return;
    }
    if (GUI_FormSendEvent(f, formevt::penDown, x, y)) return;
    // Coordinates are relative to the form: with the form at x 100, a pen at window x 90 arrives
    // as -10, which is outside.
    bool outside = x < 0 || y < 0 || x >= f->bounds.w || y >= f->bounds.h;
    if ((f->flags & formflag::modal) && (f->runFlags & 1) && outside && !f->result)
        f->result = f->outsideEvent ? f->outsideEvent : TAG("OUTS");
}

void GUI_FormObjectCommand(Form* f, Control* c) {
    if (!f || !c) return;
    uint32_t param = c->actionParam;
    switch (c->action) {
    case TAG("Popu"): GUI_FormDo(param); break;
    case TAG("Goto"):
        GUI_FormGoto(param);
        // A nonzero result ends GUI_FormRun. Because it is already set, FORM_Stop does not replace
        // it there, and GUI_FormDo goes on with the form recorded in gotoNext.
        f->result = CtlName(c);
        break;
    case TAG("Rtrn"): f->result = param; break;
    case TAG("Scup"):
    case TAG("Scdn"):
        if (Control* t = CTL_Find(f, param)) {
            CTL_Scroll(t, 1, c->action == TAG("Scup") ? -1 : 1, true);
            NotifyFor(t);
        }
        break;
    case TAG("Vlup"):
    case TAG("Vldn"):
        if (Control* t = CTL_Find(f, param)) {
            int32_t v = t->value + (c->action == TAG("Vlup") ? -1 : 1);
            // With 5 texts the value stays within 0 to 4, so Vldn at 4 leaves 4. The inner max
            // keeps the upper bound at 0 for an empty list, since clamp needs ordered bounds. The
            // event is sent even when the value did not move.
            v = std::clamp<int32_t>(v, 0, std::max(0, t->textCount - 1));
            CTL_SetValue(t, int16_t(v));
            NotifyFor(t);
        }
        break;
    case TAG("Lstg"):
        if (Control* list = CTL_Find(f, param)) {
            int32_t chosen = CTL_Command(list, ctlcmd::popup);
            // A negative index means no choice: the trigger keeps its text, yet the list's event
            // is still sent.
            if (chosen >= 0 && (c->kind == ctlkind::strg || c->kind == ctlkind::ptrg))
                CTL_SetText(c, 0, CTL_GetItemText(list, int16_t(chosen)));
            NotifyFor(list);
            CtlRedraw(c);
        }
        break;
    // Values below 256 are posted as characters, larger ones as named keys.
    case TAG("KDwn"): EVT_PostKey(param, param < 256 ? param : 0, 0, param < 256 ? INP_KindChar : INP_KindName); break;
    case TAG("CtTx"): CTL_Command(nullptr, ctlcmd::cut); break;
    case TAG("CpTx"): CTL_Command(nullptr, ctlcmd::copy); break;
    case TAG("PsTx"): CTL_Command(nullptr, ctlcmd::paste); break;
    case TAG("SlTx"): CTL_Command(nullptr, ctlcmd::selectAll); break;
    case TAG("UnTx"): CTL_Command(nullptr, ctlcmd::undo); break;
    case TAG("HpTx"):
    case TAG("Keyb"): break;
    case TAG("DPck"):
    case TAG("TPck"): PickInto(c); break;
    case TAG("CPck"): {
        // The colour picker on colour screens; black or white by brightness
        // on one-bit ones.
        uint32_t col = c->word & 0xFFFFFF;
        int16_t depth = f->screenDepth > 0 ? f->screenDepth : int16_t(GFX_GetMetric(1));
        uint32_t next;
        if (depth > 1) {
            // Starts from the current colour, so a picker that leaves it alone changes nothing.
            Color picked = col;
            GUI_PickColor(nullptr, &picked, depth, nullptr);
            next = picked & 0xFFFFFF;
        } else {
            uint32_t r = col >> 16, g = (col >> 8) & 0xFF, b = col & 0xFF;
            // The expression is the mean of the three parts. Black gives 0 and turns white; white
            // gives 765 * 2 / 6 = 255 and turns black, so repeated presses alternate.
            next = (r + g + b) * 2 / 6 < 128 ? 0xFFFFFF : 0x000000;
        }
        c->word = next | 0x80000000u;
        CtlRedraw(c);
        break;
    }
    case 0:
        // Without an action, a button on a modal form ends it with the button's own name as the
        // result.
        if ((f->flags & formflag::modal) && (c->kind == ctlkind::butn || c->kind == ctlkind::btns))
            f->result = CtlName(c);
        break;
    default: break;
    }
}
