// Tables: a TABL object shows the objects that name it (Tbtg) in rows, as
// many as fit in its bounds, and scrolls them as a unit. Rows are the
// distinct tops of the members; scrolling moves every member by the distance
// between two rows and shows exactly the members that then lie inside the
// table. The table's word holds the index of its top row.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/layout.h"

namespace {

bool IsMember(const Control* table, const Control* c) {
    return c != table && table->tag && c->tableTag == table->tag;
}

// A member that its own layout expression hides stays hidden.
bool HiddenByExpression(const Control* c) {
    const auto* k = static_cast<const LayoutKeep*>(c->layout);
    return k && k->hidByLayout;
}

// The distinct tops of the members, in order.
std::vector<int32_t> Rows(const Control* table) {
    std::vector<int32_t> rows;
    for (Control* c = CTL_First(table->form); c; c = CTL_Next(c))
        if (IsMember(table, c)) rows.push_back(c->bounds.y);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool Inside(const Control* table, const Control* c) {
    const Rect& t = table->bounds;
    const Rect& b = c->bounds;
    return b.y >= t.y && b.y + b.h <= t.y + t.h;
}

// Shows the members inside the table and hides the others.
void Refresh(Control* table) {
    for (Control* c = CTL_First(table->form); c; c = CTL_Next(c)) {
        if (!IsMember(table, c)) continue;
        if (Inside(table, c) && !HiddenByExpression(c)) c->flags &= ~ctlflag::layoutHidden;
        else c->flags |= ctlflag::layoutHidden;
    }
}

// The largest top row index: the one from which the last rows fill the table.
int32_t MaxTop(const Control* table, const std::vector<int32_t>& rows, int32_t top) {
    int32_t bottom = INT32_MIN;
    for (Control* c = CTL_First(table->form); c; c = CTL_Next(c))
        if (IsMember(table, c)) bottom = std::max<int32_t>(bottom, c->bounds.y + c->bounds.h);
    const int32_t tableBottom = table->bounds.y + table->bounds.h;
    for (int32_t i = 0; i < int32_t(rows.size()); ++i)
        if (bottom - (rows[size_t(i)] - rows[size_t(top)]) <= tableBottom) return i;
    return int32_t(rows.size()) - 1;
}

// Rows wholly inside the table at the current position (at least 1).
int32_t VisibleRows(const Control* table, const std::vector<int32_t>& rows) {
    int32_t n = 0;
    const int32_t bottom = table->bounds.y + table->bounds.h;
    for (int32_t y : rows) {
        if (y < table->bounds.y) continue;
        bool fits = true;
        for (Control* c = CTL_First(table->form); c; c = CTL_Next(c))
            if (IsMember(table, c) && c->bounds.y == y && c->bounds.y + c->bounds.h > bottom) fits = false;
        if (!fits) break;
        ++n;
    }
    return std::max<int32_t>(n, 1);
}

}  // namespace

void TBL_Init(Control* table) {
    if (!table || table->kind != ctlkind::tabl) return;
    table->word = 0;
    Refresh(table);
}

Control* TBL_Of(Control* member) {
    if (!member || !member->tableTag || !member->form) return nullptr;
    for (Control* c = CTL_First(member->form); c; c = CTL_Next(c))
        if (c->kind == ctlkind::tabl && c->tag == member->tableTag) return c;
    return nullptr;
}

int16_t TBL_Scroll(Control* table, int16_t unit, int32_t amount, bool relative) {
    if (!table || !table->form) return -1;
    std::vector<int32_t> rows = Rows(table);
    if (rows.empty()) return -1;
    const int32_t count = int32_t(rows.size());
    const int32_t top = std::clamp<int32_t>(int32_t(table->word), 0, count - 1);
    int32_t next = top;
    if (unit == 5) next = amount > 0 ? count - 1 : 0;
    else if (unit == 1) next = top + amount * VisibleRows(table, rows);
    else next = relative ? top + amount : amount;
    next = std::clamp<int32_t>(next, 0, std::max<int32_t>(0, MaxTop(table, rows, top)));
    if (next == top) return -1;
    const int32_t delta = rows[size_t(next)] - rows[size_t(top)];
    for (Control* c = CTL_First(table->form); c; c = CTL_Next(c))
        if (IsMember(table, c)) c->bounds.y = int16_t(c->bounds.y - delta);
    table->word = uint32_t(next);
    Refresh(table);
    CtlRedraw(table);
    return 0;
}

bool TBL_Reveal(Control* member) {
    Control* table = TBL_Of(member);
    if (!table) return false;
    // One row at a time towards the member, until it shows.
    for (int guard = 0; guard < 1000 && (member->flags & ctlflag::layoutHidden); ++guard) {
        if (HiddenByExpression(member)) return false;
        int32_t step = member->bounds.y < table->bounds.y ? -1 : 1;
        if (TBL_Scroll(table, 0, step, true) != 0) return false;
    }
    return !(member->flags & ctlflag::layoutHidden);
}
