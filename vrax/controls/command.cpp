// CTL_Command: field editing, list helpers, styles, colours, dates and sorting.
#include <algorithm>
#include <cstring>
#include <vector>

#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/dates.h"
#include "vrax/support/strings.h"

namespace {

// First line: the text before the first line feed.
int16_t FirstLineLength(const char* s) {
    // Without a line feed the whole string is the first line. "Ann\nParis" gives 3, "Ann" also
    // gives 3.
    const char* nl = std::strchr(s, '\n');
    return int16_t(nl ? nl - s : int16_t(std::strlen(s)));
}

// Orders by first line, ignoring case; the later lines only break ties. When one first line is a
// prefix of the other, the shorter goes first: "Ann\nZ" against "Anna\nA" matches over 3
// characters, then 3 < 4 puts "Ann" ahead.
int CompareItems(const char* a, const char* b) {
    int16_t la = FirstLineLength(a), lb = FirstLineLength(b);
    int16_t r = STR_CaselessCompareN(a, b, std::min(la, lb));
    if (r != 0) return r;
    if (la != lb) return la < lb ? -1 : 1;
    return STR_CaselessCompare(a, b);
}

void SortItems(Control* c, int16_t start, int16_t count, CtlCompare cmp, void* ctx) {
    // A bad range returns before the redraw, and the caller is not told.
    if (!c || !c->texts || start < 0 || start >= c->textCount) return;
    // A count of zero or less runs to the end of the list, and a larger one is clamped: with 10
    // texts, start 8 and count 5 give end 10.
    int16_t end = count <= 0 ? c->textCount : int16_t(std::min<int32_t>(c->textCount, start + count));
    // Sort the texts and their check values together.
    std::vector<std::pair<char*, int16_t>> items;
    for (int16_t i = start; i < end; ++i)
        items.push_back({c->texts[i], c->checks ? c->checks[i] : int16_t(0)});
    // Stable, so entries that compare equal keep their order. A null text sorts as an empty
    // string, which means cmp never receives null; it must return a negative number when a belongs
    // before b.
    std::stable_sort(items.begin(), items.end(), [&](const auto& x, const auto& y) {
        const char* a = x.first ? x.first : "";
        const char* b = y.first ? y.first : "";
        return (cmp ? cmp(a, b, ctx) : CompareItems(a, b)) < 0;
    });
    // Only the pointers move, each with its check value, so a ticked entry stays ticked at its new
    // place.
    for (int16_t i = start; i < end; ++i) {
        c->texts[i] = items[size_t(i - start)].first;
        if (c->checks) c->checks[i] = items[size_t(i - start)].second;
    }
    CtlRedraw(c);
}

}  // namespace

// The meaning of a1 to a4 depends on the command. A result of -1 stands for failure or an unknown
// command, but commands that return a value pass it through unchanged.
int32_t CTL_Command(Control* c, int16_t command, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4) {
    if (!c) {
        Form* top = GUI_FormGetForm(0);
        c = (top && top->focusField) ? CTL_Find(top, top->focusField) : nullptr;
    }
    if (!c) return -1;
    bool field = c->kind == ctlkind::feld;
    switch (command) {
    case ctlcmd::popup: return LST_Popup(c);
    case ctlcmd::cut: return field && FLD_Cut(c) ? 0 : -1;
    case ctlcmd::copy: return field && FLD_Copy(c) ? 0 : -1;
    case ctlcmd::paste: return field && FLD_Paste(c) ? 0 : -1;
    case ctlcmd::selectAll:
        if (!field) return -1;
        FLD_SetSelection(c, 0, FLD_Length(c));
        CtlRedraw(c);
        return 0;
    case ctlcmd::undo:
        if (!field) return -1;
        FLD_Undo(c->form);
        return 0;
    case ctlcmd::showSelection:
        LST_ShowSelection(c);
        CtlRedraw(c);
        return 0;
    case ctlcmd::selectionIntoView:
        LST_SelectionIntoView(c);
        return c->value;
    case ctlcmd::setFont: {
        int16_t old = c->font;
        // A negative a1 changes nothing, so the call just reads the current font.
        if (a1 >= 0) c->font = int16_t(a1);
        return old;
    }
    case ctlcmd::getFont: return c->font;
    case ctlcmd::getSelection:
        if (!field || !c->edit) return -1;
        if (a1) *reinterpret_cast<int16_t*>(a1) = c->edit->selStart;
        // The second result is the end of the selection, not its length: selStart 3 and selLen 4
        // give 7.
        if (a2) *reinterpret_cast<int16_t*>(a2) = int16_t(c->edit->selStart + c->edit->selLen);
        return 0;
    case ctlcmd::setSelection:
        if (!field) return -1;
        FLD_SetSelection(c, int16_t(a1), int16_t(a2));
        CtlRedraw(c);
        return 0;
    case ctlcmd::insert: {
        if (!field || !a1) return -1;
        // The edit state may not exist yet, so it is set up before the selection is read.
        FLD_Init(c);
        if (!c->edit) return -1;
        const char* text = reinterpret_cast<const char*>(a1);
        // A negative a2 measures the text up to its terminator; zero inserts nothing but still
        // removes the selection.
        int16_t len = a2 >= 0 ? int16_t(a2) : int16_t(std::strlen(text));
        // Must come before the replacement, while the old text is still there. Passing -1 in a4
        // skips this step.
        if (a4 != -1) FLD_KeepUndo(c);
        Err e = FLD_Replace(c, c->edit->selStart, c->edit->selLen, text, len);
        FLD_ScrollToCaret(c);
        CtlRedraw(c);
        return e ? -1 : 0;
    }
    case ctlcmd::deleteSelection:
        if (!field || !c->edit) return -1;
        FLD_KeepUndo(c);
        FLD_Replace(c, c->edit->selStart, c->edit->selLen, "", 0);
        CtlRedraw(c);
        return 0;
    case ctlcmd::setStyle:
        // Bits only switch flags on; a clear bit leaves its flag as it was. a1 = 5 sets underlined
        // and numeric.
        if (a1 & 1) c->flags |= ctlflag::underlined;
        if (a1 & 2) c->flags |= ctlflag::noTap;
        if (a1 & 4) c->flags |= ctlflag::numeric;
        if (a1 & 8) c->flags |= ctlflag::readOnly;
        return 0;
    case ctlcmd::setColor:
        // The top bit marks a colour as set, which keeps black (0) apart from no colour, read back
        // as -1. Dates and times use the same word, so setting one replaces the other.
        c->word = a1 < 0 ? 0 : (uint32_t(a1) & 0xFFFFFF) | 0x80000000u;
        CtlRedraw(c);
        return 0;
    case ctlcmd::getColor: return (c->word & 0x80000000u) ? int32_t(c->word & 0xFFFFFF) : -1;
    case ctlcmd::setDate:
    case ctlcmd::setTime: {
        // The label shows the date or time in the user's format.
        c->word = uint32_t(a1);
        uint16_t month = 0, day = 0, year = 0, hour = 0, minute = 0;
        TIM_SecondsToDate(c->word, nullptr, &month, &day, &year, &hour, &minute, nullptr);
        char label[16] = {};
        if (command == ctlcmd::setDate) TIM_FormatDate(label, month, day, year, false);
        else TIM_FormatTime(label, hour, minute);
        CTL_SetText(c, 0, label);
        return 0;
    }
    case ctlcmd::getDate:
    // Values from 0x80000000 up come back negative; casting to uint32_t restores the seconds.
    case ctlcmd::getTime: return int32_t(c->word);
    case ctlcmd::sort: SortItems(c, 0, 0, nullptr, nullptr); return 0;
    case ctlcmd::setUser: c->user = reinterpret_cast<void*>(a1); return 0;
    case ctlcmd::getUser:
        // The pointer itself through a1 (the result only holds 32 bits).
        if (a1) *reinterpret_cast<void**>(a1) = c->user;
        return int32_t(reinterpret_cast<intptr_t>(c->user));
    case ctlcmd::sortRange: SortItems(c, int16_t(a1), int16_t(a2), nullptr, nullptr); return 0;
    case ctlcmd::sortWith:
        // a2 is a count, not an end index, and a null a3 falls back to CompareItems.
        SortItems(c, int16_t(a1), int16_t(a2), reinterpret_cast<CtlCompare>(a3),
                  reinterpret_cast<void*>(a4));
        return 0;
    case ctlcmd::keepUndo:
        if (!field) return -1;
        FLD_KeepUndo(c);
        return 0;
    case ctlcmd::setAction:
        c->action = Tag(a1);
        c->actionParam = uint32_t(a2);
        return 0;
    default: return -1;
    }
}
