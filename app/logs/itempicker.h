// The item picker's rows, gathered from the item databases (used by
// DietItemListBuild, and by the benchmark without a form).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/logs/itemhistory.h"
#include "app/logs/itemsearch.h"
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

// Asked now and then while rows are gathered: true drops the gathering
// (a key came, so its result would be stale at once).
using PickerStop = std::function<bool()>;

// The items of a kind from the item databases in list order, each code once
// (from the first database that holds it). Without `search`: food items of
// `category`, or every activity, sorted by the bytes of their names. With
// `search`: the items whose names hold every word of it (itemsearch.h),
// whatever their category, ranked with the times each was logged lately.
std::vector<PickerRow> DietItemRowsGather(int16_t kind, uint16_t category, const char* search,
                                          const PickerProgress& progress);

// The word search alone: the items matching `query`, best first (ties in
// the bytes of their names); `uses` may be null. False, with *rows emptied,
// when `stop` dropped the search.
bool DietItemRowsSearch(int16_t kind, const SearchQuery& query, const ItemUses* uses,
                        const PickerProgress& progress, const PickerStop& stop, std::vector<PickerRow>* rows);

// Every item of a kind, each code once, sorted by the bytes of the names,
// with the names made ready for the word search.
struct PickerItems {
    std::vector<PickerRow> rows;
    SearchIndex index;   // the names of `rows`, in their order
};

// Reads every item of a kind into *items. False, with *items emptied, when
// `stop` ended the reading.
bool DietItemRowsAll(int16_t kind, const PickerProgress& progress, const PickerStop& stop, PickerItems* items);

// The word search over items read before (DietItemRowsAll): the rows
// matching `query`, best first, ties in the bytes of their names; `uses` may
// be null.
void DietItemRowsRank(const PickerItems& items, const SearchQuery& query, const ItemUses* uses,
                      std::vector<PickerRow>* rows);

// The logged items' rows, in the order given: each item is taken from the
// place its entry names when that record holds its code, else from the first
// item database that holds it; an item no database holds is left out.
std::vector<PickerRow> DietItemRowsOf(int16_t kind, const std::vector<LoggedItem>& items);

// Writes the rows into lac1 and its hidden lists from row `firstRow` on,
// removes the rows beyond them, draws the list (with its empty-list text)
// and returns the number of rows.
int16_t DietItemListFill(Form* form, int16_t firstRow, int16_t kind, const std::vector<PickerRow>& rows);

// Moves the ticked rows of lac1, in their order, to the top with their
// hidden values, still ticked, and removes every other row; with `brackets`
// a name is shown as "[" + name + "]" (one already starting with "[" stays).
// Returns the number of rows kept.
int16_t DietItemListKeepTicked(Form* form, int16_t kind, bool brackets);

// A picker's search field (`Text`) followed as it is typed: the text the
// list was last made for, the times each item was logged lately (read at
// the first search) and every item of the kind (read once, at the first idle
// moment or search, so that a keystroke only ranks rows in memory).
struct PickerTyping {
    int16_t kind = 0;
    std::string listedText;
    ItemUses uses;
    bool usesRead = false;
    PickerItems items;
    bool itemsRead = false;
};
enum class PickerTyped { none, searched, emptied };
// When the field's text differs from the one the list was made for (or with
// `force`) and no key waits: an emptied field gives `emptied`; any other
// text is searched into *rows (`searched`). A search that a waiting key
// interrupts is dropped (`none`), so the next key or idle moment starts
// afresh. The caller fills the list and sets listedText on `searched` and
// `emptied`.
// Idle moments with the text unchanged read the items ahead of the typing
// (dropped when a key comes, tried again at the next one).
PickerTyped DietItemTypedSearch(Form* form, PickerTyping* typing, bool force, std::vector<PickerRow>* rows);

// Reads the items of typing->kind unless they are read already or a key waits.
void DietItemTypedPrepare(PickerTyping* typing);

// Forgets the items and the log counts read (an item database changed): the
// next search reads them again.
void DietItemTypedForget(PickerTyping* typing);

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
