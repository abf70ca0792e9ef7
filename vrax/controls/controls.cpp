/*
 * Runs the run-time side of a form's controls: finding them, and changing their texts, values,
 * check marks, focus, visibility and scroll position. Changes are made in the control record first
 * and reach the screen through CTL_Draw, which is skipped while the control is hidden or left out
 * by the layout. Focus belongs to the form and is kept as tags, so a focus change looks up the old
 * and the new control and redraws both. For text fields CTL_SetValue works through CTL_SetFocus,
 * which may itself change the selection. Item texts are private MEM copies that the control owns.
 */
#include <algorithm>
#include <cstring>

#include "vrax/controls/ctl_internal.h"
#include "vrax/support/memory.h"

// ---- list walking and lookup ----

Control* CTL_First(const Form* form) {
    if (!form) return nullptr;
    // The list is circular with the form's objects member as its sentinel, so reaching that
    // address means the end. The cast back to Control works because node is the first member.
    const Node* sentinel = reinterpret_cast<const Node*>(&form->objects);
    Node* n = form->objects.next;
    return (n && n != sentinel) ? reinterpret_cast<Control*>(n) : nullptr;
}

Control* CTL_Next(const Control* c) {
    if (!c || !c->form) return nullptr;
    // The end can only be recognised through the owning form, so a control without one has no
    // successor.
    const Node* sentinel = reinterpret_cast<const Node*>(&c->form->objects);
    Node* n = c->node.next;
    return (n && n != sentinel) ? reinterpret_cast<Control*>(n) : nullptr;
}

bool CTL_IsVisible(const Control* c) {
    return c && !(c->flags & (ctlflag::hidden | ctlflag::layoutHidden));
}

Control* CTL_Find(Form* form, uint32_t v) {
    // Two passes let several controls share a name: one that the layout kept wins over one it left
    // out, wherever they stand in the list. The hidden flag plays no part.
    for (Control* c = CTL_First(form); c; c = CTL_Next(c))
        if (!(c->flags & ctlflag::layoutHidden) && CtlNamed(c, v)) return c;
    for (Control* c = CTL_First(form); c; c = CTL_Next(c))
        if (CtlNamed(c, v)) return c;
    return nullptr;
}

void CTL_GetBounds(const Control* c, Rect* out) {
    if (out) *out = c ? c->bounds : Rect{};
}

uint32_t CTL_GetFlags(const Control* c) { return c ? c->flags : 0; }

int16_t CTL_GetCount(const Control* c) { return c ? c->textCount : 0; }

const char* CTL_GetItemText(const Control* c, int16_t index) {
    // Missing texts come back as an empty string, never null, so callers can measure the result
    // directly. The pointer still belongs to the control and dies when that item is replaced or
    // removed.
    if (!c || !c->texts || index < 0 || index >= c->textCount || !c->texts[index]) return "";
    return c->texts[index];
}

// ---- text storage ----

char* CtlDup(const char* text, int32_t length) {
    // A negative length means up to the terminator. The caller owns the copy and releases it with
    // CtlFree; null means the allocation failed.
    if (length < 0) length = int32_t(std::strlen(text));
    void* p = nullptr;
    if (MEM_Alloc(&p, uint32_t(length) + 1, 0, 0, 0, __FILE__, __LINE__)) return nullptr;
    std::memcpy(p, text, size_t(length));
    static_cast<char*>(p)[length] = 0;
    return static_cast<char*>(p);
}

void CtlFree(char** text) {
    if (!text || !*text) return;
    void* p = *text;
    MEM_Free(&p, 0);
    *text = nullptr;
}

// ---- notifications ----

int16_t CtlNotify(Form* form, int16_t event, intptr_t a0, intptr_t a1, intptr_t a2, intptr_t a3,
                  intptr_t a4, intptr_t a5) {
    // Without a handler the result is 0, which callers cannot tell from a handler that returned 0.
    if (!form || !form->handler) return 0;
    intptr_t args[6] = {a0, a1, a2, a3, a4, a5};
    return form->handler(form->tag, form, form->userData, &form->result, event, args);
}

int16_t CtlNotifySelect(Control* c, int16_t x, int16_t y, int16_t value) {
    return CtlNotify(c->form, 8, intptr_t(CtlName(c)), reinterpret_cast<intptr_t>(c),
                     intptr_t(c->kind), x, y, value);
}

void CtlRedraw(Control* c) {
    if (c && CTL_IsVisible(c)) CTL_Draw(c);
}

// ---- value ----

int16_t CTL_GetValue(const Control* c) {
    if (!c) return 0;
    // For these two kinds the value is worked out from the form's focus rather than stored. A
    // hidden control, or one without a form, falls through to the stored value.
    if (!(c->flags & ctlflag::hidden) && c->form) {
        if (c->kind == ctlkind::hots) return CtlNamed(c, c->form->focus) ? 1 : 0;
        if (c->kind == ctlkind::feld) return (c->tag && c->form->focusField == c->tag) ? 1 : 0;
    }
    return c->value;
}

Err CTL_SetValue(Control* c, int16_t value) {
    if (!c) return ctlerr::nullControl;
    // For a text field the value is a command and is not stored: 0 gives up the typing if this
    // field has it, other values take it. With a selection starting at 3 and 4 long, 2 leaves a
    // caret at 3 and 5 a caret at 7; 3 selects everything, and 4 switches between everything and a
    // caret at 0.
    if (c->kind == ctlkind::feld) {
        Form* f = c->form;
        if (value == 0) {
            if (f && c->tag && f->focusField == c->tag) CTL_SetFocus(f, 1, 0);
            return 0;
        }
        if (c->edit) {
            // The selection asked for is taken from the field as it was, and
            // set after the typing moves to it (which selects all of it).
            int16_t len = FLD_Length(c);
            FieldEdit* e = c->edit;
            const int16_t start = e->selStart, count = e->selLen;
            bool all = start == 0 && count == len;
            if (f && c->tag) CTL_SetFocus(f, 1, c->tag);
            switch (value) {
            case 2: FLD_SetSelection(c, start, start); break;
            case 3: FLD_SetSelection(c, 0, len); break;
            case 4: all ? FLD_SetSelection(c, 0, 0) : FLD_SetSelection(c, 0, len); break;
            case 5: FLD_SetSelection(c, start + count, start + count); break;
            default: break;
            }
            return 0;
        }
        if (f && c->tag) CTL_SetFocus(f, 1, c->tag);
        return 0;
    }
    // Stored before the visibility test, so a hidden control shows the new value once it is drawn
    // again.
    c->value = value;
    if (!CTL_IsVisible(c)) return 0;
    if (c->kind == ctlkind::list || c->kind == ctlkind::clst) LST_ShowSelection(c);
    if (c->kind == ctlkind::chek || c->kind == ctlkind::push || c->kind == ctlkind::list ||
        c->kind == ctlkind::clst || c->kind == ctlkind::hdrg || c->kind == ctlkind::vdrg)
        CTL_Draw(c);
    return 0;
}

int16_t CTL_GetItemCheck(const Control* c, int16_t index) {
    if (!c || c->kind != ctlkind::clst || !c->checks || index < 0 || index >= c->textCount) return 0;
    return c->checks[index];
}

void CTL_SetItemCheck(Control* c, int16_t index, int16_t value) {
    if (!c || c->kind != ctlkind::clst || !c->checks || index < 0 || index >= c->textCount) return;
    // Nothing is redrawn here; the new mark appears with the next draw.
    c->checks[index] = value;
}

// ---- texts ----

namespace {

// Resizes the text array to hold n entries (new ones null).
Err ResizeTexts(Control* c, int16_t n) {
    void* p = c->texts;
    // Room for at least one entry is kept, so the block never has size zero. The caller raises
    // textCount itself, after success.
    uint32_t bytes = uint32_t(std::max<int16_t>(n, 1)) * sizeof(char*);
    Err e = p ? MEM_Resize(&p, bytes, 0, MEM_Clear, 0, __FILE__, __LINE__)
              : MEM_Alloc(&p, bytes, 0, MEM_Clear, 0, __FILE__, __LINE__);
    if (e) return e;
    c->texts = static_cast<char**>(p);
    // After a removal the slot past the end still holds a stale copy of the last pointer, so new
    // slots are nulled explicitly.
    for (int16_t i = c->textCount; i < n; ++i) c->texts[i] = nullptr;
    return 0;
}

Err ResizeChecks(Control* c) {
    uint32_t bytes = uint32_t(std::max<int16_t>(c->textCount, 1)) * sizeof(int16_t);
    void* p = c->checks;
    // No separate count of marks is kept, so it is derived from the block size: 6 bytes are 3
    // marks, and growing to 5 items zeroes entries 3 and 4.
    uint32_t old = p ? MEM_PtrSize(p) / sizeof(int16_t) : 0;
    Err e = p ? MEM_Resize(&p, bytes, 0, MEM_Clear, 0, __FILE__, __LINE__)
              : MEM_Alloc(&p, bytes, 0, MEM_Clear, 0, __FILE__, __LINE__);
    if (e) return e;
    c->checks = static_cast<int16_t*>(p);
    for (uint32_t i = old; i < uint32_t(std::max<int16_t>(c->textCount, 1)); ++i) c->checks[i] = 0;
    return 0;
}

bool HasMnemonic(Tag kind) {
    return kind == ctlkind::butn || kind == ctlkind::btns || kind == ctlkind::push;
}

// Removes the first '&' and returns the mnemonic and its position.
void TakeMnemonic(char* text, char* mnemonic, int8_t* pos) {
    *mnemonic = 0;
    *pos = -1;
    char* amp = std::strchr(text, '&');
    if (!amp) return;
    // Moves the terminator too. "Save &As" becomes "Save As" with mnemonic 'a' at position 5; a
    // trailing '&' is dropped and gives no mnemonic.
    std::memmove(amp, amp + 1, std::strlen(amp + 1) + 1);
    if (!*amp) return;
    char m = *amp;
    if (m >= 'A' && m <= 'Z') m = char(m - 'A' + 'a');
    *mnemonic = m;
    *pos = int8_t(std::min<ptrdiff_t>(amp - text, 127));
}

int16_t FirstLineWidth(const Control* c, const char* text) {
    const char* nl = std::strchr(text, '\n');
    int32_t n = nl ? int32_t(nl - text) : int32_t(std::strlen(text));
    return CtlTextWidth(c->font, text, n);
}

void AdjustWidth(Control* c) {
    const char* text = CTL_GetItemText(c, 0);
    int16_t s = CtlScale();
    // Stays -1 for kinds whose width does not follow their text.
    int32_t w = -1;
    if (c->kind == ctlkind::labl) {
        w = FirstLineWidth(c, text);
    } else if (c->kind == ctlkind::ptrg || c->kind == ctlkind::strg ||
               ((c->kind == ctlkind::butn || c->kind == ctlkind::btns || c->kind == ctlkind::push) &&
                !(c->flags & ctlflag::fixedWidth))) {
        int p = c->form ? c->form->spacing : 0;
        // The padding is in units scaled by s / 256. A button on a form with spacing 50 gets 2 +
        // 200 / 100 = 4 units, which is 4 pixels at scale 256 and 8 at 512.
        int m = c->kind == ctlkind::ptrg ? 15 : (p >= 100 ? 6 : 2 + 4 * p / 100);
        w = FirstLineWidth(c, text) + s * m / 256;
    }
    if (w < 0) return;
    if (c->form) w = std::min<int32_t>(w, c->form->bounds.w - c->bounds.x);
    w = std::max<int32_t>(w, 1);
    // Keeps the right edge in place, so it must run before the width is overwritten: x 100 and
    // width 40 shrinking or growing to 60 gives x 80, with the edge still at 140.
    if (c->flags & ctlflag::rightAnchored) c->bounds.x = int16_t(c->bounds.x + c->bounds.w - w);
    c->bounds.w = int16_t(w);
}

}  // namespace

Err CTL_SetText(Control* c, int16_t index, const char* text) {
    if (!c) return errc::badParams;
    // An index equal to textCount appends; a null text removes an item and therefore needs an
    // existing one.
    if (index < 0 || index > c->textCount || (!text && index == c->textCount)) return errc::badParams;
    bool visible = CTL_IsVisible(c);
    // The old area has to be erased while bounds still describe it, because AdjustWidth may move
    // or narrow the control.
    if (visible && text) CTL_Erase(c);
    if (!text) {
        CtlFree(&c->texts[index]);
        for (int16_t i = index; i + 1 < c->textCount; ++i) c->texts[i] = c->texts[i + 1];
        --c->textCount;
    } else {
        // Copied before the old text is freed, so a failed allocation leaves the stored text
        // intact and the argument may even be that stored text.
        char* copy = CtlDup(text, -1);
        if (!copy) return errc::noMemory;
        if (index == c->textCount) {
            if (Err e = ResizeTexts(c, int16_t(c->textCount + 1))) {
                CtlFree(&copy);
                return e;
            }
            ++c->textCount;
        } else {
            CtlFree(&c->texts[index]);
        }
        c->texts[index] = copy;
        // The '&' is cut out of the private copy, so the caller's string is untouched.
        if (index == 0 && HasMnemonic(c->kind)) TakeMnemonic(copy, &c->mnemonic, &c->mnemonicPos);
    }
    AdjustWidth(c);
    if (c->kind == ctlkind::clst) ResizeChecks(c);
    if (c->kind == ctlkind::feld && c->edit) {
        // Caret, selection and scroll offsets refer to the old text and mean nothing in the new
        // one; the undo state goes with them.
        c->edit->selStart = c->edit->selLen = 0;
        c->edit->firstVisible = 0;
        c->edit->lastEditPos = -1;
        if (c->form) FLD_ForgetUndo(c->form, c);
    }
    if (c->kind == ctlkind::list || c->kind == ctlkind::clst) {
        int16_t rows = LST_Rows(c);
        int32_t top = int32_t(c->word);
        // Keeps the last page full: with 10 items and 4 rows a top of 8 becomes 6, and a list
        // shorter than its rows goes to 0.
        if (top > c->textCount - rows) top = std::max(0, c->textCount - rows);
        c->word = uint32_t(top);
    }
    if (CTL_IsVisible(c)) CTL_Draw(c);
    else if (c->kind == ctlkind::feld) c->flags |= ctlflag::textChangedHidden;
    return 0;
}

// ---- show, hide, focus ----

void CTL_Show(Control* c, bool forceRedraw) {
    if (!c) return;
    bool was = c->flags & ctlflag::hidden;
    // Cleared before the redraw, since CtlRedraw skips hidden controls. One that the layout left
    // out stays undrawn even when forced.
    c->flags &= ~(ctlflag::hidden | ctlflag::textChangedHidden);
    if (was || forceRedraw) CtlRedraw(c);
}

int16_t CTL_Hide(Control* c) {
    // A result of -1 means nothing changed. A control that is merely left out by the layout still
    // gets the hidden flag.
    if (!c || (c->flags & ctlflag::hidden)) return -1;
    CTL_Erase(c);
    c->flags |= ctlflag::hidden;
    return 0;
}

void CTL_SetFocus(Form* form, int16_t which, Tag tag) {
    if (!form) return;
    if (which == 2) {
        form->thirdTag = tag;
        return;
    }
    if (which == 1) {
        // The old field must be looked up before its tag is overwritten. The new tag is then
        // stored before either redraw, so the old field already reads as unfocused when it is
        // drawn.
        Control* old = form->focusField ? CTL_Find(form, form->focusField) : nullptr;
        form->focusField = tag;
        form->caretPhase = 1;
        Control* now = tag ? CTL_Find(form, tag) : nullptr;
        if (old && old != now) {
            CtlEraseOuterRings(old);
            CtlRedraw(old);
        }
        // A field that comes to take the typing has its text selected, so
        // that what is typed replaces it; a tap places its caret instead.
        // A multi-line field keeps its caret: selecting a whole note would let
        // the next key replace it.
        if (now && now != old && FLD_IsEditable(now) && !(now->flags & ctlflag::multiLine)) {
            FLD_Init(now);
            if (now->edit && !now->edit->tracking) FLD_SetSelection(now, 0, FLD_Length(now));
        }
        if (now) CtlRedraw(now);
        return;
    }
    Control* old = form->focus != FORM_None ? CTL_Find(form, form->focus) : nullptr;
    // Here no focus is stored as FORM_None, while focusField uses 0 for it.
    form->focus = tag ? tag : FORM_None;
    Control* now = tag ? CTL_Find(form, tag) : nullptr;
    if (old && old != now) {
        CtlEraseOuterRings(old);
        CtlRedraw(old);
    }
    if (now) CtlRedraw(now);
}

// ---- colours ----

uint32_t CTL_UiColor(const Form*, int16_t index) {
    // The desktop's window, caption, border, shadow and button-text colours.
    constexpr uint32_t window = 0xFFFFFF, caption = 0x99B4D1, border = 0xB4B4B4,
                       shadow = 0x696969, buttonText = 0x000000;
    // Clears the low four bits of each channel, so it rounds down: 0x99B4D1 becomes 0x90B0D0.
    auto round16 = [](uint32_t c) { return c & 0xF0F0F0; };
    switch (index) {
    case 0: case 7: case 12: case 17: return window;
    case 1: case 11: case 15: case 16: return round16(caption);
    case 2: return border;
    case 3: return shadow;
    case 4: case 14: return 0xEEEEEE;
    case 5: case 10: return buttonText;
    case 6: return 0x60A0CC;
    case 8: case 13: return 0x002080;
    case 9: case 19: case 23: return 0xFFFFFF;
    case 18: return 0xAAAAAA;
    case 21: return 0xFFFF00;
    default: return 0;
    }
}

// ---- scrolling ----

int16_t CTL_Scroll(Control* c, int16_t unit, int32_t amount, bool relative) {
    // Returns 0 when something moved or changed and -1 otherwise, which tells a caller that the
    // end was reached.
    if (!c) return -1;
    if (c->kind == ctlkind::tabl) return TBL_Scroll(c, unit, amount, relative);
    if (c->kind == ctlkind::list || c->kind == ctlkind::clst) {
        int32_t rows = LST_Rows(c), count = c->textCount, top = int32_t(c->word);
        int32_t next = top;
        // Unit 5 jumps to the end or the start by the sign of amount, and unit 1 moves by pages;
        // both disregard relative. Other units count items.
        if (unit == 5) next = amount > 0 ? count - rows : 0;
        else if (unit == 1) next = top + amount * rows;
        else next = relative ? top + amount : amount;
        // The lower bound is applied last because count - rows is negative for a short list, which
        // must end at 0.
        next = std::min(next, count - rows);
        next = std::max(next, int32_t(0));
        if (next == top) return -1;
        c->word = uint32_t(next);
        CtlRedraw(c);
        return 0;
    }
    if (c->kind == ctlkind::feld) {
        int16_t starts[512];
        int16_t n = FLD_LineStarts(c, starts, 512);
        int16_t rows = std::max<int16_t>(1, int16_t(c->bounds.h / std::max<int16_t>(1, CtlLineHeight(c->font))));
        int16_t cur = 0;
        // Finds the last line starting at or before the first visible character: with starts 0,
        // 20, 45 and offset 30 the current line is 1.
        for (int16_t i = 0; i < n; ++i)
            if (starts[i] <= c->edit->firstVisible) cur = i;
        int32_t step = unit == 1 ? amount * rows : amount;
        int32_t line = std::clamp<int32_t>(cur + step, 0, std::max<int32_t>(0, n - 1));
        if (line == cur) return -1;
        c->edit->firstVisible = starts[line];
        CtlRedraw(c);
        return 0;
    }
    if (c->kind == ctlkind::vdrg || c->kind == ctlkind::hdrg) {
        int32_t before = c->value, beforeMax = c->limit, beforePage = c->pageSize;
        if (unit == 2) c->value = int16_t(std::clamp<int32_t>(relative ? c->value + amount : amount, 0, c->limit));
        else if (unit == 3) c->limit = std::max<int32_t>(0, relative ? c->limit + amount : amount);
        else if (unit == 4) c->pageSize = int16_t(std::max<int32_t>(0, relative ? c->pageSize + amount : amount));
        // A lowered limit pulls the position down with it: value 70 under a new limit of 40
        // becomes 40.
        if (c->value > c->limit) c->value = int16_t(c->limit);
        if (before == c->value && beforeMax == c->limit && beforePage == c->pageSize) return -1;
        CtlRedraw(c);
        return 0;
    }
    return -1;
}
