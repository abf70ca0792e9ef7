// Text fields: the edit state, editing keys, clipboard and undo.
#include <algorithm>
#include <cstring>
#include <string>

#include "host/host.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/input/input.h"
#include "vrax/support/memory.h"

namespace {

// Turns keys, clipboard text and pen positions into changes of a field's text and selection. The
// selection lives in the control's FieldEdit as a start and a length, with an anchor for the end
// that stays put while it is extended. Typing, cutting and pasting go through FLD_Replace, which
// builds a new string and puts the caret behind the inserted text; FLD_KeepUndo has to run before
// it, since it copies the text as it stands. FLD_LineStarts supplies the visual lines that
// tapping, multi-line scrolling and the line keys work on. A form holds one undo text, shared by
// its fields.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Creates the edit state on first use. The result is null when that allocation fails, so callers
// test it.
FieldEdit* Edit(Control* c) {
    if (!c->edit) FLD_Init(c);
    return c->edit;
}

int16_t SelEnd(const FieldEdit* e) { return int16_t(e->selStart + e->selLen); }

// Widens the changed range to take in from..to; a changedFirst below 0 means nothing is marked
// yet. With 5..8 marked, adding 2..6 gives 2..8.
void MarkChanged(FieldEdit* e, int16_t from, int16_t to) {
    e->changedFirst = e->changedFirst < 0 ? from : std::min(e->changedFirst, from);
    e->changedLast = std::max(e->changedLast, to);
}

// A limit of 0 or less sets no maximum of its own; 32767 is then the bound, the largest offset an
// int16_t can hold.
int32_t MaxChars(const Control* c) { return c->limit > 0 ? c->limit : 32767; }

// One word step from pos: rightwards over the non-blank characters next to
// the caret and then the blanks beyond them; leftwards back to a word start.
int16_t WordStep(const char* t, int16_t len, int16_t pos, int dir) {
    // In "ab  cd", a step right from 1 passes the b and both blanks and stops at 4; a step left
    // from 4 passes the blanks and the word and stops at 0.
    if (dir > 0) {
        while (pos < len && !IsBlank(t[pos])) ++pos;
        while (pos < len && IsBlank(t[pos])) ++pos;
    } else {
        // The mirror image: back over the blanks, then to the start of the word.
        while (pos > 0 && IsBlank(t[pos - 1])) --pos;
        while (pos > 0 && !IsBlank(t[pos - 1])) --pos;
    }
    return pos;
}

int16_t LineOf(const int16_t* starts, int16_t n, int16_t pos) {
    int16_t line = 0;
    for (int16_t i = 0; i < n; ++i)
        if (starts[i] <= pos) line = i;
    return line;
}

int16_t Rows(const Control* c) {
    return std::max<int16_t>(1, int16_t(c->bounds.h / std::max<int16_t>(1, CtlLineHeight(c->font))));
}

}  // namespace

void FLD_Init(Control* c) {
    if (c->edit) return;
    void* p = nullptr;
    if (MEM_Alloc(&p, sizeof(FieldEdit), 0, MEM_Clear, 0, __FILE__, __LINE__)) return;
    c->edit = static_cast<FieldEdit*>(p);
    // The cleared memory would read as a change at offset 0, hence -1 for nothing marked. A
    // lastEditPos of -1 matches no caret, so the first key typed keeps an undo.
    c->edit->changedFirst = c->edit->changedLast = -1;
    c->edit->lastEditPos = -1;
}

const char* FLD_Text(const Control* c) { return CTL_GetItemText(c, 0); }
int16_t FLD_Length(const Control* c) { return int16_t(std::strlen(FLD_Text(c))); }

bool FLD_IsEditable(const Control* c) {
    return c && c->kind == ctlkind::feld &&
           !(c->flags & (ctlflag::hidden | ctlflag::layoutHidden | ctlflag::readOnly));
}

// Takes the two ends in either order and clamps them to the text. The anchor lands on the lower
// end; a caller that needs it at the upper one sets it afterwards, as the pen tracking does.
void FLD_SetSelection(Control* c, int16_t start, int16_t end) {
    FieldEdit* e = Edit(c);
    if (!e) return;
    int16_t len = FLD_Length(c);
    start = std::clamp<int16_t>(start, 0, len);
    end = std::clamp<int16_t>(end, 0, len);
    if (end < start) std::swap(start, end);
    // Covers the old and the new selection together, so it has to come before the old one is
    // overwritten: going from 2..4 to 6..9 marks 2..9.
    MarkChanged(e, std::min(start, e->selStart), std::max(end, SelEnd(e)));
    e->selStart = start;
    e->selLen = int16_t(end - start);
    e->anchor = start;
}

// Replaces length characters at start and returns 0, or an error with the field's text unchanged.
// It neither checks the field's own maximum nor keeps an undo; both are left to the callers.
Err FLD_Replace(Control* c, int16_t start, int16_t length, const char* text, int16_t textLength) {
    FieldEdit* e = Edit(c);
    if (!e) return errc::noMemory;
    const char* old = FLD_Text(c);
    int16_t len = int16_t(std::strlen(old));
    start = std::clamp<int16_t>(start, 0, len);
    length = std::clamp<int16_t>(length, 0, int16_t(len - start));
    std::string s(old, size_t(len));
    s.replace(size_t(start), size_t(length), text, size_t(textLength));
    if (s.size() > 32767) return errc::badParams;
    // The new string is complete before the old one is freed, so a failed allocation leaves the
    // field as it was.
    char* copy = CtlDup(s.data(), int32_t(s.size()));
    if (!copy) return errc::noMemory;
    // A field without text has no array of texts yet, so one with a single entry is made for it.
    if (c->textCount == 0) {
        void* p = nullptr;
        if (MEM_Alloc(&p, sizeof(char*), 0, MEM_Clear, 0, __FILE__, __LINE__)) {
            CtlFree(&copy);
            return errc::noMemory;
        }
        c->texts = static_cast<char**>(p);
        c->textCount = 1;
    } else {
        CtlFree(&c->texts[0]);
    }
    c->texts[0] = copy;
    // The caret goes behind the inserted text: "xy" put in at 2 leaves it at 4.
    e->selStart = int16_t(start + textLength);
    e->selLen = 0;
    e->anchor = e->selStart;
    // Lets CharacterKey see that the next key continues this edit and needs no new undo.
    e->lastEditPos = e->selStart;
    // Text behind the edit may shift, so the mark runs from the edit to the new end of the text.
    MarkChanged(e, start, int16_t(s.size()));
    return 0;
}

// Keeps the text and selection as they are now, replacing whatever the form had kept, even for
// another field. If the copy cannot be made, the earlier undo stays.
void FLD_KeepUndo(Control* c) {
    Form* f = c ? c->form : nullptr;
    if (!f || !c->edit) return;
    char* copy = CtlDup(FLD_Text(c), -1);
    if (!copy) return;
    CtlFree(&f->undo.text);
    f->undo.text = copy;
    f->undo.tag = c->tag;
    f->undo.field = c;
    f->undo.selStart = c->edit->selStart;
    f->undo.selLen = c->edit->selLen;
}

// With a null control it drops whatever is kept, otherwise only an undo that belongs to c.
// FLD_Undo follows the kept field pointer, so the undo must be forgotten before that control is
// freed.
void FLD_ForgetUndo(Form* form, const Control* c) {
    if (!form || (c && form->undo.field != c)) return;
    CtlFree(&form->undo.text);
    form->undo = FieldUndo{};
}

// Exchanges the two states rather than discarding one, so a second call brings the undone edit
// back.
void FLD_Undo(Form* f) {
    if (!f || !f->undo.text || !f->undo.field) return;
    Control* c = f->undo.field;
    if (!c->edit) return;
    // Swap the field's text and selection with the kept ones.
    char* kept = f->undo.text;
    int16_t keptStart = f->undo.selStart, keptLen = f->undo.selLen;
    // Without a text array, an empty string becomes the kept text and an array is made to receive
    // the old one. Both failure paths put the kept text back, so the undo is not lost.
    if (c->textCount == 0) {
        f->undo.text = CtlDup("", 0);
        if (!f->undo.text) {
            f->undo.text = kept;
            return;
        }
        void* p = nullptr;
        if (MEM_Alloc(&p, sizeof(char*), 0, MEM_Clear, 0, __FILE__, __LINE__)) {
            CtlFree(&f->undo.text);
            f->undo.text = kept;
            return;
        }
        c->texts = static_cast<char**>(p);
        c->textCount = 1;
    } else {
        f->undo.text = c->texts[0] ? c->texts[0] : CtlDup("", 0);
    }
    f->undo.selStart = c->edit->selStart;
    f->undo.selLen = c->edit->selLen;
    // Ownership changes hands here without copying: the field now owns the kept string, and the
    // undo owns the field's former one.
    c->texts[0] = kept;
    // Measured after the swap, because the selection must be clamped to the restored text.
    int16_t len = FLD_Length(c);
    c->edit->selStart = std::clamp<int16_t>(keptStart, 0, len);
    c->edit->selLen = std::clamp<int16_t>(keptLen, 0, int16_t(len - c->edit->selStart));
    c->edit->anchor = c->edit->selStart;
    // Makes the next typed key start a new undo instead of joining the edit before the swap.
    c->edit->lastEditPos = -1;
    MarkChanged(c->edit, 0, 32767);
    FLD_ScrollToCaret(c);
    CtlRedraw(c);
}

bool FLD_Copy(Control* c) {
    if (!c || !c->edit || c->edit->selLen <= 0) return false;
    return HOST_ClipboardSetText(FLD_Text(c) + c->edit->selStart, c->edit->selLen);
}

// Removes the text only after the copy has succeeded, so a clipboard failure or an empty selection
// leaves the field unchanged.
bool FLD_Cut(Control* c) {
    if (!FLD_Copy(c)) return false;
    FLD_KeepUndo(c);
    FLD_Replace(c, c->edit->selStart, c->edit->selLen, "", 0);
    FLD_ScrollToCaret(c);
    CtlRedraw(c);
    return true;
}

// Replaces the selection with the clipboard's text and leaves the pasted part selected;
// FLD_HandleKey then collapses that to a caret.
bool FLD_Paste(Control* c) {
    if (!c || !Edit(c)) return false;
    // This first call, without a buffer, asks for the length; the second fetches the text into a
    // buffer with one byte more for the terminator.
    int32_t n = HOST_ClipboardGetText(nullptr, 0);
    if (n < 0) return false;
    std::string clip(size_t(n) + 1, '\0');
    HOST_ClipboardGetText(clip.data(), n + 1);
    clip.resize(size_t(n));
    // Turns CR LF pairs into the single line feed that FLD_LineStarts breaks at.
    std::erase(clip, '\r');
    FieldEdit* e = c->edit;
    // Cut to what the field's maximum leaves room for.
    int32_t room = MaxChars(c) - (FLD_Length(c) - e->selLen);
    if (room < 0) room = 0;
    if (int32_t(clip.size()) > room) clip.resize(size_t(room));
    FLD_KeepUndo(c);
    // Saved because FLD_Replace moves selStart behind the inserted text.
    int16_t start = e->selStart;
    if (FLD_Replace(c, start, e->selLen, clip.data(), int16_t(clip.size()))) return false;
    e->selStart = start;
    e->selLen = int16_t(clip.size());
    e->anchor = start;
    FLD_ScrollToCaret(c);
    CtlRedraw(c);
    return true;
}

// Fills starts with the offset of each visual line and returns their number. Lines break at line
// feeds and where the text grows wider than the field; once max lines are found, the rest of the
// text stays on the last one.
int16_t FLD_LineStarts(const Control* c, int16_t* starts, int16_t max) {
    const char* t = FLD_Text(c);
    int16_t len = int16_t(std::strlen(t));
    int16_t n = 0;
    if (max <= 0) return 0;
    starts[n++] = 0;
    if (!(c->flags & ctlflag::multiLine)) return n;
    int16_t width = c->bounds.w;
    int16_t lineStart = 0, lastBreak = -1;
    for (int16_t i = 0; i < len && n < max; ++i) {
        if (t[i] == '\n') {
            lineStart = int16_t(i + 1);
            starts[n++] = lineStart;
            lastBreak = -1;
            continue;
        }
        if (t[i] == ' ' || t[i] == '\t') lastBreak = int16_t(i + 1);
        // The test i > lineStart gives every line at least one character, even in a field narrower
        // than a letter.
        if (i > lineStart && CtlTextWidth(c->font, t + lineStart, i + 1 - lineStart) > width) {
            // Wraps behind the last blank, or before the current character when the line has none.
            // If six equally wide letters fit, "one two three" overflows at offset 6 and breaks at
            // 4, then overflows at 10 and breaks at 8.
            lineStart = (lastBreak > lineStart && lastBreak <= i) ? lastBreak : i;
            starts[n++] = lineStart;
            lastBreak = -1;
        }
    }
    return n;
}

int16_t FLD_OffsetAt(const Control* c, int16_t x, int16_t y) {
    const char* t = FLD_Text(c);
    int16_t len = int16_t(std::strlen(t));
    int16_t starts[512];
    int16_t n = FLD_LineStarts(c, starts, 512);
    int16_t first = c->edit ? LineOf(starts, n, c->edit->firstVisible) : 0;
    int16_t lh = std::max<int16_t>(1, CtlLineHeight(c->font));
    int32_t line = first + (y < 0 ? -1 : y / lh);
    line = std::clamp<int32_t>(line, 0, n - 1);
    int16_t from = starts[line];
    int16_t to = line + 1 < n ? starts[line + 1] : len;
    // Without this, a tap to the right of a line's text would put the caret at the start of the
    // next line.
    if (to > from && line + 1 < n && (t[to - 1] == '\n' || t[to - 1] == ' ')) --to;
    // A single-line field scrolls by characters, so x is counted from the first visible one.
    if (!(c->flags & ctlflag::multiLine) && c->edit) from = std::max<int16_t>(from, c->edit->firstVisible);
    for (int16_t i = from; i < to; ++i) {
        int16_t left = CtlTextWidth(c->font, t + from, i - from);
        int16_t right = CtlTextWidth(c->font, t + from, i + 1 - from);
        // The nearer edge wins: for a character from 10 to 18, an x of 13 puts the caret before it
        // and 14 puts it behind.
        if (x < (left + right) / 2) return i;
    }
    return to;
}

void FLD_ScrollToCaret(Control* c) {
    FieldEdit* e = c->edit;
    if (!e) return;
    int16_t caret = SelEnd(e);
    if (!(c->flags & ctlflag::multiLine)) {
        if (caret < e->firstVisible) e->firstVisible = caret;
        const char* t = FLD_Text(c);
        // Drops characters on the left until the text up to the caret fits the width.
        while (e->firstVisible < caret && CtlTextWidth(c->font, t + e->firstVisible, caret - e->firstVisible) > c->bounds.w)
            ++e->firstVisible;
        return;
    }
    int16_t starts[512];
    int16_t n = FLD_LineStarts(c, starts, 512);
    int16_t line = LineOf(starts, n, caret), first = LineOf(starts, n, e->firstVisible);
    int16_t rows = Rows(c);
    if (line < first) first = line;
    else if (line >= first + rows) first = int16_t(line - rows + 1);
    e->firstVisible = starts[first];
}

namespace {

// Moves the caret or the selection's moving end to pos.
void MoveTo(Control* c, int16_t pos, bool extend) {
    FieldEdit* e = c->edit;
    if (extend) {
        // The anchor may be either end of the selection. Extending from a caret at 5 to 3 gives
        // start 3, length 2 and anchor 5, so the next step moves the lower end.
        int16_t anchor = (e->anchor == e->selStart) ? e->selStart : SelEnd(e);
        if (e->selLen == 0) anchor = e->selStart;
        int16_t a = std::min(anchor, pos), b = std::max(anchor, pos);
        MarkChanged(e, std::min(a, e->selStart), std::max(b, SelEnd(e)));
        e->selStart = a;
        e->selLen = int16_t(b - a);
        e->anchor = anchor;
    } else {
        FLD_SetSelection(c, pos, pos);
    }
}

bool HorizontalKey(Control* c, bool right, uint32_t held) {
    FieldEdit* e = c->edit;
    const char* t = FLD_Text(c);
    int16_t len = int16_t(std::strlen(t));
    bool shift = held & inpkey::shift, word = held & inpkey::alt;
    // Without Shift, a selection collapses to the side of the arrow, and the key moves no further.
    if (!shift && e->selLen > 0) {
        int16_t p = right ? SelEnd(e) : e->selStart;
        FLD_SetSelection(c, p, p);
        return true;
    }
    // The moving end: away from the anchor.
    int16_t moving = (e->selLen > 0 && e->anchor == e->selStart) ? SelEnd(e) : e->selStart;
    // At the end of the text the key is reported as unused.
    if ((right && moving >= len) || (!right && moving <= 0)) return false;
    int16_t pos = word ? WordStep(t, len, moving, right ? 1 : -1) : int16_t(moving + (right ? 1 : -1));
    if (shift && e->selLen == 0) e->anchor = e->selStart;
    MoveTo(c, pos, shift);
    return true;
}

// The visual lines of a field and the line of its caret (the selection's
// moving end), for the keys that move by lines.
struct CaretLines {
    const char* text;
    int16_t length;
    int16_t starts[512];
    int16_t count;
    int16_t caret;
    int16_t line;
};

void CaretLinesOf(const Control* c, CaretLines* l) {
    const FieldEdit* e = c->edit;
    l->text = FLD_Text(c);
    l->length = int16_t(std::strlen(l->text));
    l->count = FLD_LineStarts(c, l->starts, 512);
    l->caret = (e->selLen > 0 && e->anchor == e->selStart) ? SelEnd(e) : e->selStart;
    l->line = l->count > 0 ? LineOf(l->starts, l->count, l->caret) : 0;
}

// Where line i's text ends: before the line feed or the blank it wrapped at.
int16_t LineEnd(const CaretLines& l, int16_t i) {
    // Only a line with another after it gives up its last character: "one two" wrapped at 4 ends
    // its first line at 3 and its last at 7.
    int16_t to = i + 1 < l.count ? l.starts[i + 1] : l.length;
    if (i + 1 < l.count && to > l.starts[i] && (l.text[to - 1] == '\n' || l.text[to - 1] == ' ')) --to;
    return to;
}

// The caret (or with Shift the selection's moving end) goes to pos.
void MoveCaretKey(Control* c, int16_t pos, uint32_t held) {
    FieldEdit* e = c->edit;
    bool shift = held & inpkey::shift;
    if (shift && e->selLen == 0) e->anchor = e->selStart;
    MoveTo(c, pos, shift);
    FLD_ScrollToCaret(c);
}

// Home and End: the caret goes to the start or end of its line.
bool LineEdgeKey(Control* c, bool end, uint32_t held) {
    CaretLines l;
    CaretLinesOf(c, &l);
    int16_t pos = l.count == 0 ? 0 : end ? LineEnd(l, l.line) : l.starts[l.line];
    MoveCaretKey(c, pos, held);
    return true;
}

// Moves by lines and keeps the caret's horizontal place as nearly as it can. Returns false in a
// single-line field or beyond the first or last line.
bool VerticalKey(Control* c, int steps, uint32_t held) {
    if (!(c->flags & ctlflag::multiLine)) return false;
    CaretLines l;
    CaretLinesOf(c, &l);
    int32_t target = l.line + steps;
    if (l.count == 0 || target < 0 || target >= l.count) return false;
    const char* t = l.text;
    // Taken anew from the caret at each key, so passing through a short line changes the column
    // for the lines after it.
    int16_t x = CtlTextWidth(c->font, t + l.starts[l.line], l.caret - l.starts[l.line]);
    int16_t from = l.starts[target];
    int16_t to = LineEnd(l, int16_t(target));
    int16_t pos = to;
    for (int16_t i = from; i < to; ++i) {
        int16_t mid = int16_t((CtlTextWidth(c->font, t + from, i - from) + CtlTextWidth(c->font, t + from, i + 1 - from)) / 2);
        if (x < mid) {
            pos = i;
            break;
        }
    }
    MoveCaretKey(c, pos, held);
    return true;
}

// Returns false for a character the field refuses. A delete key with nothing to remove still
// counts as used.
bool CharacterKey(Control* c, uint32_t key) {
    FieldEdit* e = c->edit;
    bool multi = c->flags & ctlflag::multiLine;
    bool isDelete = key == 8 || key == 27 || key == 127;
    if (c->flags & ctlflag::numeric) {
        bool ok = (key >= '0' && key <= '9') || key == '-' || key == '.' || key == ',' || isDelete;
        if (!ok) return false;
    }
    if ((key == '\n' || key == '\r' || key == '\t') && !multi) return false;
    if (key < 8) return false;
    int16_t len = FLD_Length(c);
    if (isDelete) {
        int16_t start = e->selStart, count = e->selLen;
        if (count == 0) {
            if (key == 127) {
                if (start >= len) return true;
                count = 1;
            } else {
                if (start == 0) return true;
                start = int16_t(start - 1);
                count = 1;
            }
        }
        // Only the start of a run keeps an undo: while the caret is where the last edit left it
        // and nothing is selected, further keys join that step, so "abc" typed in one go is undone
        // at once.
        if (e->lastEditPos != e->selStart || e->selLen > 0) FLD_KeepUndo(c);
        FLD_Replace(c, start, count, "", 0);
    } else {
        // One character more than the field holds is refused, not swallowed.
        if (len - e->selLen + 1 > MaxChars(c)) return false;
        char ch = key == '\r' ? '\n' : char(key);
        if (e->lastEditPos != e->selStart || e->selLen > 0) FLD_KeepUndo(c);
        FLD_Replace(c, e->selStart, e->selLen, &ch, 1);
    }
    FLD_ScrollToCaret(c);
    return true;
}

}  // namespace

// Hidden and read-only fields are turned away first, so they take no key here, not even copy.
bool FLD_HandleKey(Control* c, uint32_t key, uint32_t held) {
    if (!FLD_IsEditable(c) || !Edit(c)) return false;
    bool used = false;
    if (key == fldkey::selectAll) {
        FLD_SetSelection(c, 0, FLD_Length(c));
        used = true;
    } else if (key == fldkey::copy) {
        FLD_Copy(c);
        return true;
    } else if (key == fldkey::cut) {
        FLD_Cut(c);
        return true;
    } else if (key == fldkey::paste) {
        // As on the desktop, the caret follows the pasted text.
        if (FLD_Paste(c)) FLD_SetSelection(c, int16_t(c->edit->selStart + c->edit->selLen),
                                           int16_t(c->edit->selStart + c->edit->selLen));
        used = true;
    } else if (key == fldkey::home || key == fldkey::end) {
        used = LineEdgeKey(c, key == fldkey::end, held);
    } else if (key == TAG("MVLF") || key == TAG("MVRT")) {
        used = HorizontalKey(c, key == TAG("MVRT"), held);
    } else if (key == TAG("MVUP") || key == TAG("MVDN") || INP_WheelSteps(key)) {
        // A wheel event moves one line, however many steps it reports.
        int steps = key == TAG("MVUP") ? -1 : key == TAG("MVDN") ? 1 : INP_WheelSteps(key) < 0 ? -1 : 1;
        used = VerticalKey(c, steps, held);
    } else if (key >= 8 && key <= 255) {
        used = CharacterKey(c, key);
    }
    if (used) {
        c->form->caretPhase = 1;
        CtlRedraw(c);
    }
    return used;
}
