// Keyboard handling of a form: the menu key, text editing, list keys,
// mnemonics, default and cancel buttons, quick selection and focus navigation.
#include <algorithm>
#include <climits>

#include "host/host.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"
#include "vrax/input/input.h"

namespace {

constexpr Tag kAuto = TAG("AUTO");


bool HasNeighbours(const Control* c) { return c->tabL || c->tabU || c->tabR || c->tabD; }

bool Usable(const Control* c) { return CTL_IsVisible(c); }

uint32_t HeldKeys() {
    FormRunGlobals* g = GUI_FormRunGlobals();
    if (!g) return 0;
    uint32_t held = 0;
    if (g->shiftBits || g->capsHeld) held |= inpkey::shift;
    if (g->controlBits) held |= inpkey::control;
    if (HOST_KeyIsDown(0x12) || HOST_KeyIsDown(0xA4) || HOST_KeyIsDown(0xA5)) held |= inpkey::alt;
    return held;
}

bool WithinForm(const Form* f, const Control* c) {
    const Rect& b = c->bounds;
    return b.x >= -1 && b.y >= -1 && b.x + b.w <= f->bounds.w && b.y + b.h <= f->bounds.h;
}

Control* FocusField(Form* f) { return f->focusField ? CTL_Find(f, f->focusField) : nullptr; }

// The keys that walk the tab order.
bool IsTabKey(uint32_t key) { return key == 9 || key == TAG("TNXT") || key == TAG("TPRV"); }

// A letter or digit typed with Alt held presses a mnemonic instead of being text.
bool IsAltMnemonic(uint32_t key, uint32_t held) {
    if (!(held & inpkey::alt) || (held & inpkey::control)) return false;
    return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
}

// A focus stop: an object that declares neighbours, or a text field that can
// be typed into (so that Tab reaches every field of a form).
bool IsStop(const Control* c) { return HasNeighbours(c) || FLD_IsEditable(c); }

// Whether two objects stand on one line as a reader sees it: at the same y,
// or overlapping vertically by at least half the taller one's height, so that
// a button a few pixels higher than the field beside it is on the field's
// line but a tall list beside several lines is on none of them.
bool SameLine(const Control* a, const Control* b) {
    const Rect& p = a->bounds;
    const Rect& q = b->bounds;
    if (p.y == q.y) return true;
    const int overlap = std::min(p.y + p.h, q.y + q.h) - std::max(p.y, q.y);
    return overlap > 0 && 2 * overlap >= std::max(p.h, q.h);
}

}  // namespace

Control* GUI_FormResolveNeighbour(Form* f, uint32_t v, Control* from, int dir) {
    if (!f || !from) return nullptr;
    bool fromOk = Usable(from);
    // An object after F at exactly F's position takes precedence.
    for (Control* o = CTL_Next(from); o; o = CTL_Next(o)) {
        if (HasNeighbours(o) && o->bounds.x == from->bounds.x && o->bounds.y == from->bounds.y &&
            (Usable(o) || !fromOk))
            return o;
    }
    if (v == 0) return nullptr;
    if (v != kAuto) return CTL_Find(f, v);

    const int16_t fx = from->bounds.x, fy = from->bounds.y;
    Control* best = nullptr;
    auto candidate = [&](const Control* o) {
        if (o == from || !IsStop(o)) return false;
        if (!o->tableTag && !WithinForm(f, o)) return false;
        if (!fromOk) return true;
        if (o->flags & ctlflag::hidden) return false;
        return !(o->flags & ctlflag::layoutHidden) || o->tableTag != 0;
    };
    // The first candidate (in list order) that minimises key(o).
    auto pick = [&](auto filter, auto key) {
        Control* chosen = nullptr;
        long bestKey = LONG_MAX;
        for (Control* o = CTL_First(f); o; o = CTL_Next(o)) {
            if (!candidate(o) || !filter(o)) continue;
            long k = key(o);
            if (k < bestKey) {
                bestKey = k;
                chosen = o;
            }
        }
        return chosen;
    };
    auto any = [](const Control*) { return true; };
    auto x = [](const Control* o) { return long(o->bounds.x); };
    auto negX = [](const Control* o) { return -long(o->bounds.x); };
    auto y = [](const Control* o) { return long(o->bounds.y); };
    auto negY = [](const Control* o) { return -long(o->bounds.y); };
    // A row is the line of its topmost (forwards, down) or bottom-most
    // (backwards, up) object.
    auto rowOf = [](const Control* row) { return [row](const Control* o) { return SameLine(o, row); }; };
    auto closestX = [fx](const Control* o) { return long(std::abs(o->bounds.x - fx)); };
    auto onF = [from](const Control* o) { return SameLine(o, from); };

    switch (dir) {
    case 0:  // forwards
        best = pick([&](const Control* o) { return onF(o) && o->bounds.x > fx; }, x);
        if (!best) {
            Control* row = pick([&](const Control* o) { return !onF(o) && o->bounds.y > fy; }, y);
            if (!row) row = pick(any, y);  // wrap to the top row
            if (row) best = pick(rowOf(row), x);
        }
        break;
    case 1:  // backwards
        best = pick([&](const Control* o) { return onF(o) && o->bounds.x < fx; }, negX);
        if (!best) {
            Control* row = pick([&](const Control* o) { return !onF(o) && o->bounds.y < fy; }, negY);
            if (!row) row = pick(any, negY);  // wrap to the bottom row
            if (row) best = pick(rowOf(row), negX);
        }
        break;
    case 2: {  // up
        Control* row = pick([&](const Control* o) { return !onF(o) && o->bounds.y < fy; }, negY);
        if (!row) row = pick(any, negY);
        if (row) best = pick(rowOf(row), closestX);
        break;
    }
    case 3: {  // down
        Control* row = pick([&](const Control* o) { return !onF(o) && o->bounds.y > fy; }, y);
        if (!row) row = pick(any, y);
        if (row) best = pick(rowOf(row), closestX);
        break;
    }
    default: break;
    }
    return best;
}

Control* GUI_FormNeighbour(Form* f, uint32_t key, Control* from) {
    if (!f || !from) return nullptr;
    uint32_t value = 0;
    int dir = 0;
    if (key == 9 || key == TAG("TNXT")) {
        Control* field = FocusField(f);
        if (key == 9 && field && field->kind == ctlkind::feld && (field->flags & ctlflag::multiLine))
            return nullptr;
        value = kAuto;
    } else if (key == TAG("TPRV")) {
        value = kAuto, dir = 1;
    } else if (key == TAG("MVUP") || key == TAG("SCUP")) {
        value = from->tabU, dir = 2;
    } else if (key == TAG("MVDN") || key == TAG("SCDN")) {
        value = from->tabD, dir = 3;
    } else if (key == TAG("MVRT")) {
        value = from->tabR, dir = 0;
    } else if (key == TAG("MVLF")) {
        value = from->tabL, dir = 1;
    } else {
        return nullptr;
    }
    return GUI_FormResolveNeighbour(f, value, from, dir);
}

namespace {

// Moves the focus from F with key k; true when the key was used.
bool Navigate(Form* f, uint32_t key, Control* from) {
    Control* nb = GUI_FormNeighbour(f, key, from);
    if (!nb) {
        uint32_t before = f->focus;
        GUI_FormSendEvent(f, formevt::focusNone, intptr_t(key), intptr_t(CtlName(from)));
        return f->focus != before;
    }
    for (int i = 0; nb && !Usable(nb) && !(nb->tableTag && !(nb->flags & ctlflag::hidden)); ++i) {
        if (i >= 100) return false;
        nb = GUI_FormNeighbour(f, key, nb);
    }
    if (!nb) return false;
    // A table member out of view: its table scrolls until it shows.
    if (nb->tableTag && (nb->flags & ctlflag::layoutHidden) && !TBL_Reveal(nb)) return false;
    if (GUI_FormSendEvent(f, formevt::focusMove, intptr_t(key), intptr_t(CtlName(from)),
                          intptr_t(CtlName(nb))))
        return true;
    CtlClick(f, nb);
    // The typing leaves the field with the focus, even on a form with a
    // single field: what is typed next must not land somewhere else than
    // where the focus shows.
    Control* field = FocusField(f);
    if (field && field->edit && field != nb) {
        int16_t end = int16_t(field->edit->selStart + field->edit->selLen);
        FLD_SetSelection(field, end, end);
        CTL_SetFocus(f, 1, 0);
    }
    CTL_SetFocus(f, 0, CtlName(nb));
    // A field that can be typed into takes the typing too, its text selected
    // so that what is typed replaces it; the focus ring and caret show there.
    if (FLD_IsEditable(nb) && nb->tag) {
        FLD_SetSelection(nb, 0, FLD_Length(nb));
        CTL_SetFocus(f, 1, nb->tag);
    } else if (nb->kind == ctlkind::feld && (nb->flags & ctlflag::checkColumn)) {
        CTL_SetFocus(f, 1, nb->tag);
    }
    return true;
}

void Activate(Form* f, Control* o) {
    CtlClick(f, o);
    if (o->kind == ctlkind::push || o->kind == ctlkind::chek) {
        if (o->limit != 0) {
            for (Control* p = CTL_First(f); p; p = CTL_Next(p))
                if (p != o && p->kind == o->kind && p->limit == o->limit && p->value) {
                    p->value = 0;
                    CtlRedraw(p);
                }
            o->value = 1;
        } else {
            o->value = o->value ? 0 : 1;
        }
        CTL_SetFocus(f, 0, CtlName(o));
        CtlRedraw(o);
    } else if (o->kind == ctlkind::clst) {
        if (o->checks && o->value >= 0 && o->value < o->textCount)
            o->checks[o->value] = o->checks[o->value] ? 0 : 1;
        CTL_SetFocus(f, 0, CtlName(o));
        CtlRedraw(o);
    } else if (o->kind == ctlkind::feld) {
        if (o->tag && f->focusField == o->tag) {
            if (o->edit && o->edit->selLen > 0) {
                int16_t end = int16_t(o->edit->selStart + o->edit->selLen);
                FLD_SetSelection(o, end, end);
                CtlRedraw(o);
            } else {
                CTL_SetFocus(f, 1, 0);
            }
        } else {
            if (o->flags & ctlflag::selectAll) FLD_SetSelection(o, 0, FLD_Length(o));
            CTL_SetFocus(f, 1, o->tag);
        }
    }
    if (GUI_FormSendEvent(f, formevt::select, intptr_t(CtlName(o)), reinterpret_cast<intptr_t>(o),
                          intptr_t(o->kind), -1, -1, o->value))
        return;
    if ((o->kind == ctlkind::list || o->kind == ctlkind::clst) && (o->flags & ctlflag::checkColumn) &&
        o->value < 0) {
        if (o->textCount > 0) CTL_SetValue(o, 0);
        return;
    }
    GUI_FormObjectCommand(f, o);
}

bool IsListKey(uint32_t key) {
    return key == TAG("SCUP") || key == TAG("SCDN") || key == TAG("MVUP") || key == TAG("MVDN") ||
           INP_WheelSteps(key) != 0;
}

// Returns 1 when handled, 0 to go on.
int ListKeys(Form* f, uint32_t key) {
    bool wheel = INP_WheelSteps(key) != 0;
    bool up = key == TAG("SCUP") || key == TAG("MVUP") || INP_WheelSteps(key) < 0;
    for (Control* o = CTL_First(f); o; o = CTL_Next(o)) {
        if (!Usable(o)) continue;
        if (!wheel && f->focus != FORM_None && HasNeighbours(o) && !CtlNamed(o, f->focus)) continue;
        bool isList = o->kind == ctlkind::list || o->kind == ctlkind::clst;
        if ((o->flags & ctlflag::scrollBar) || ((o->flags & ctlflag::checkColumn) && isList && o->value < 0)) {
            return CTL_Scroll(o, 1, up ? -1 : 1, true) == 0 ? 1 : 0;
        }
        if ((o->flags & ctlflag::checkColumn) && o->kind != ctlkind::feld) {
            if (key == TAG("SCUP") || key == TAG("SCDN")) {
                if (CTL_Scroll(o, 1, up ? -1 : 1, true) != 0) return 0;
                LST_SelectionIntoView(o);
                CtlRedraw(o);
                GUI_FormSendEvent(f, formevt::select, intptr_t(CtlName(o)), reinterpret_cast<intptr_t>(o),
                                  intptr_t(o->kind), -1, -1, o->value);
                return 1;
            }
            int step = key == TAG("MVDN") ? 1 : key == TAG("MVUP") ? -1 : INP_WheelSteps(key);
            int32_t sel = std::clamp<int32_t>(o->value + step, 0, std::max(0, o->textCount - 1));
            if (sel == o->value || o->textCount == 0) return 0;
            CTL_SetValue(o, int16_t(sel));
            GUI_FormSendEvent(f, formevt::select, intptr_t(CtlName(o)), reinterpret_cast<intptr_t>(o),
                              intptr_t(o->kind), -1, -1, o->value);
            return 1;
        }
    }
    return 0;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool IsList(const Control* c) { return c->kind == ctlkind::list || c->kind == ctlkind::clst; }

// The list that Home, End, Page Up and Page Down move in: the focused list,
// otherwise the form's first shown list with rows that takes no focus of its
// own (a list with neighbours takes them only while it has the focus).
Control* KeyList(Form* f) {
    Control* focused = f->focus != FORM_None ? CTL_Find(f, f->focus) : nullptr;
    if (focused && IsList(focused) && Usable(focused)) return focused;
    for (Control* o = CTL_First(f); o; o = CTL_Next(o))
        if (IsList(o) && Usable(o) && !HasNeighbours(o) && o->textCount > 0) return o;
    return nullptr;
}

// Moves a list's selection to a row (kept within its rows), scrolls it into
// view and tells the handler, as the arrow keys do.
void ListMoveTo(Form* f, Control* o, int32_t row) {
    if (o->textCount <= 0) return;
    row = std::clamp<int32_t>(row, 0, o->textCount - 1);
    if (row == o->value) return;
    CTL_SetValue(o, int16_t(row));
    LST_ShowSelection(o);
    CtlRedraw(o);
    GUI_FormSendEvent(f, formevt::select, intptr_t(CtlName(o)), reinterpret_cast<intptr_t>(o), intptr_t(o->kind), -1,
                      -1, o->value);
}

// Home and End to the first and last row, Page Up and Page Down a page of
// rows; true when a list took the key.
bool ListEdgeKeys(Form* f, uint32_t key) {
    Control* o = KeyList(f);
    if (!o) return false;
    int32_t rows = LST_Rows(o), top = int32_t(o->word);
    int32_t from = o->value >= 0 ? o->value : top;
    if (key == fldkey::home) ListMoveTo(f, o, 0);
    else if (key == fldkey::end) ListMoveTo(f, o, o->textCount - 1);
    else if (key == TAG("SCUP")) ListMoveTo(f, o, o->value >= 0 ? from - rows : top);
    else ListMoveTo(f, o, o->value >= 0 ? from + rows : top);
    return true;
}

bool QuickSelect(Form* f, Control* o, uint32_t key) {
    int16_t n = o->textCount;
    for (int16_t i = 1; i <= n; ++i) {
        int16_t idx = int16_t((std::max<int16_t>(o->value, -1) + i + n) % n);
        if (Upper(CTL_GetItemText(o, idx)[0]) == Upper(char(key))) {
            CTL_SetValue(o, idx);
            GUI_FormSendEvent(f, formevt::select, intptr_t(CtlName(o)), reinterpret_cast<intptr_t>(o),
                              intptr_t(o->kind), -1, -1, o->value);
            return true;
        }
    }
    return false;
}

}  // namespace

void GUI_FormActivate(Form* f, Control* o) {
    if (f && o) Activate(f, o);
}

int16_t GUI_FormHandleEvent(Form* f, uint32_t*, uint32_t key, bool enterFlag, bool handlerFlag) {
    if (!f) return 0;
    if (key == TAG("MENU")) {
        int16_t id = GUI_MenuDo(f, 0, 0);
        if (id) GUI_FormSendEvent(f, formevt::menu, intptr_t(GUI_MenuItemTag(id)));
        return 1;
    }
    if (handlerFlag && key && f->handler && GUI_FormSendEvent(f, formevt::key, intptr_t(key))) return 1;

    // While a field holds the typing, plain characters are text: they go to
    // the field and never press a button; Alt with a letter or digit is a
    // mnemonic and skips the field.
    uint32_t held = HeldKeys();
    Control* field = FocusField(f);
    bool typing = field && FLD_IsEditable(field);
    bool altMnemonic = IsAltMnemonic(key, held);
    // Escape in a one-line field closes the form as it does anywhere else on
    // the desktop, when the form has a cancel button; without one it edits.
    bool escapeCancels = key == 27 && f->cancelButton != FORM_None && f->cancelButton != 0 &&
                         !(field && (field->flags & ctlflag::multiLine));
    if (typing && !altMnemonic && !escapeCancels && FLD_HandleKey(field, key, held)) return 1;
    // Tab walks on from the field being typed into, wherever the focus was left.
    if (typing && IsTabKey(key) && !(key == 9 && (field->flags & ctlflag::multiLine)) &&
        !CtlNamed(field, f->focus))
        return Navigate(f, key, field) ? 1 : 0;

    if (key == TAG("SLCT")) {
        Control* focused = f->focus != FORM_None ? CTL_Find(f, f->focus) : nullptr;
        if (!focused || !Usable(focused) || focused->kind == ctlkind::fstr) {
            f->focus = FORM_None;
            if (focused) CtlRedraw(focused);
            if (f->defaultButton != FORM_None && f->defaultButton != 0) CTL_SetFocus(f, 0, f->defaultButton);
            return 1;
        }
    } else if (IsListKey(key)) {
        if (ListKeys(f, key)) return 1;
        if ((key == TAG("SCUP") || key == TAG("SCDN")) && ListEdgeKeys(f, key)) return 1;
    } else if (key == fldkey::home || key == fldkey::end) {
        // Nothing else takes them: a handler's own list hears them as a
        // navigation key without a neighbour; otherwise the key map's
        // meaning follows.
        if (ListEdgeKeys(f, key)) return 1;
        Control* focused = f->focus != FORM_None ? CTL_Find(f, f->focus) : nullptr;
        if (!focused || !focused->tag || focused->tag != f->focus) return 0;
        uint32_t before = f->focus;
        int16_t taken = GUI_FormSendEvent(f, formevt::focusNone, intptr_t(key), intptr_t(CtlName(focused)));
        return taken || f->focus != before ? 1 : 0;
    }

    if (key >= 'A' && key <= 'Z') key = key - 'A' + 'a';
    if (key == 0) return 0;
    bool character = key >= 32 && key <= 255;
    bool mnemonics = !typing || altMnemonic || !character;
    for (Control* o = CTL_First(f); o; o = CTL_Next(o)) {
        if (!Usable(o)) continue;
        if (mnemonics && o->mnemonic && key == uint8_t(o->mnemonic)) {
            Activate(f, o);
            return 1;
        }
        bool focused = CtlNamed(o, f->focus);
        if (focused && (key == TAG("SLCT") || (enterFlag && (key == 10 || key == 13)))) {
            Activate(f, o);
            return 1;
        }
        if (CtlNamed(o, f->cancelButton) && (key == TAG("BACK") || key == 27)) {
            Activate(f, o);
            return 1;
        }
        if (key >= 32 && key <= 122 && o->kind != ctlkind::feld && (o->flags & ctlflag::selectAll) &&
            !f->focusField && o->textCount >= 2 && QuickSelect(f, o, key))
            return 1;
        if (focused && o->tag && o->tag == f->focus && !character && Navigate(f, key, o)) return 1;
    }
    // A character the field refused (not a digit in a number field, or one
    // more than the field holds) and nothing else took is refused audibly;
    // so is one typed on a form with fields while none of them has the
    // typing, so that nothing typed is lost without a sound.
    if (character && (typing || f->editableFields > 0) && !f->muted) CtlSound(2, 0);
    return 0;
}
