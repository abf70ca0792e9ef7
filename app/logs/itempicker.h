// The item picker's rows, gathered from the item databases (used by
// DietItemListBuild, and by the benchmark without a form).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "app/records/items.h"
#include "vrax/controls/control.h"
#include "vrax/forms/form.h"

struct PickerRow {
    char name[kFoodNameSize];
    Tag id;
    int16_t recordIndex;
    int16_t dbIndex;
    uint16_t mask;   // activities: the statistics mask
};

// Reports progress before records 0, 16, 32, ... of each database: (maximum,
// current, database name). May be empty.
using PickerProgress = std::function<void(int32_t maximum, int32_t current, const char* dbName)>;

// The items of a kind from the item databases in list order, each code once
// (from the first database that holds it), sorted by the bytes of their
// names. Food: the items of `category`, or with `search` those whose name
// contains it without regard to ASCII letter case. Activities: every item.
std::vector<PickerRow> DietItemRowsGather(int16_t kind, uint16_t category, const char* search,
                                          const PickerProgress& progress);

// Draws the picker's empty-list text (string control noFD for food, noAC for
// activities) inside the list lac1 when the list has no rows.
void DietItemListDrawEmpty(Form* form, int16_t kind);

// While a list is filled or emptied row by row it is marked hidden, so that
// each change does not redraw it; the mark is taken off afterwards, and the
// caller draws the list once.
class QuietFill {
public:
    explicit QuietFill(Control* c) : c_(c), wasHidden_(c && (c->flags & ctlflag::hidden)) {
        if (c_) c_->flags |= ctlflag::hidden;
    }
    ~QuietFill() {
        if (c_ && !wasHidden_) c_->flags &= ~ctlflag::hidden;
    }
    QuietFill(const QuietFill&) = delete;
    QuietFill& operator=(const QuietFill&) = delete;

private:
    Control* c_;
    bool wasHidden_;
};
