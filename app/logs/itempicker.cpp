// The item picker: the check list lac1 and its parallel hidden lists (ids1,
// qrec and qkDB for foods, flag for activities), filled from the item
// databases. The rows are gathered and sorted (or ranked, for a search) in
// memory.
#include "app/logs/itempicker.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_set>

#include "app/core/appstrings.h"
#include "app/core/globals.h"
#include "app/core/listdraw.h"
#include "app/logs/foodadd.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/logs.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/files/fileio.h"
#include "vrax/graphics/graphics.h"
#include "vrax/input/input.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/dates.h"
#include "vrax/support/strings.h"
#include "vrax/text/text.h"

namespace {

constexpr int16_t kProgressStep = 16;
// Records read at once when no progress is shown (a search as the field is
// typed): fewer, larger reads.
constexpr int16_t kQuietStep = 256;

bool NameBefore(const PickerRow& a, const PickerRow& b) {
    return std::strcmp(a.name, b.name) < 0;   // strcmp compares as unsigned bytes
}

// Removes the rows of a list control from `from` on.
void CutRows(Control* c, int16_t from) {
    if (!c) return;
    for (int16_t n = CTL_GetCount(c); n > from; --n) CTL_SetText(c, int16_t(n - 1), nullptr);
}

// Sets row `row` of a hidden list; rows missing before it are added empty.
void SetRow(Control* c, int16_t row, const char* text) {
    if (!c) return;
    while (CTL_GetCount(c) < row) CTL_SetText(c, CTL_GetCount(c), "");
    CTL_SetText(c, row, text);
}

// The check list lac1 and its hidden lists: ids1, with qrec and qkDB for
// foods or flag for activities (null where the kind has none).
struct PickerLists {
    Control* list;
    Control* ids;
    Control* recs;
    Control* dbs;
    Control* flags;
};

PickerLists FindLists(Form* form, int16_t kind) {
    if (!form) return {};
    const bool food = kind == kKindFood;
    return {CTL_Find(form, TAG("lac1")), CTL_Find(form, TAG("ids1")), food ? CTL_Find(form, TAG("qrec")) : nullptr,
            food ? CTL_Find(form, TAG("qkDB")) : nullptr, food ? nullptr : CTL_Find(form, TAG("flag"))};
}

// Removes the rows of the check list and its hidden lists from `from` on.
void CutAll(const PickerLists& lists, int16_t from) {
    for (Control* c : {lists.list, lists.ids, lists.recs, lists.dbs, lists.flags}) CutRows(c, from);
}

// The category code selected in the form: the ctid row at catl's selection.
uint16_t SelectedCategory(Form* form) {
    Control* catl = CTL_Find(form, TAG("catl"));
    Control* ctid = CTL_Find(form, TAG("ctid"));
    if (!catl || !ctid) return 0;
    int16_t sel = CTL_GetValue(catl);
    if (sel < 0 || sel >= CTL_GetCount(ctid)) return 0;
    int32_t code = STR_ToLong(CTL_GetItemText(ctid, sel));
    return code >= 0 && code <= 0xFFFF ? uint16_t(code) : uint16_t(0);
}


// Reads `count` records from `first` on with one read of the bytes they span
// (the engine gives and checks each record's place), and hands each record
// to `take`. Records the engine reports damaged are skipped; when the span is
// unusually large the records are fetched one by one.
template <class Take>
void ReadBatch(FileRec* db, int16_t first, int16_t count, std::vector<uint8_t>* buffer, Take& take) {
    constexpr int32_t kMaxSpan = 1 << 20;
    int32_t offsets[kQuietStep], sizes[kQuietStep];
    bool whole[kQuietStep];
    int32_t low = INT32_MAX, high = 0;
    for (int16_t k = 0; k < count && k < kQuietStep; ++k) {
        whole[k] = DB_RecordBounds(db, int16_t(first + k), nullptr, &sizes[k], nullptr, &offsets[k]) == 0 &&
                   sizes[k] > 0;
        if (!whole[k]) continue;
        low = std::min(low, offsets[k]);
        high = std::max(high, offsets[k] + sizes[k]);
    }
    if (low >= high) return;
    if (high - low <= kMaxSpan) {
        buffer->resize(size_t(high - low));
        FIO_Seek(db, low, 0);   // answers the old position
        if (FIO_Tell(db) == low && FIO_Read(db, buffer->data(), high - low) == high - low) {
            for (int16_t k = 0; k < count && k < kQuietStep; ++k)
                if (whole[k]) take(int16_t(first + k), buffer->data() + (offsets[k] - low), size_t(sizes[k]));
            return;
        }
    }
    std::vector<uint8_t> record;
    for (int16_t k = 0; k < count && k < kQuietStep; ++k)
        if (whole[k] && DietDbFetch(db, int16_t(first + k), &record))
            take(int16_t(first + k), record.data(), record.size());
}

}  // namespace

namespace {

// Records read between two questions to the stop function: often enough to
// drop a search within a fraction of a frame, rarely enough to cost nothing.
constexpr int16_t kStopStep = 256;

// What the picker needs of an item record: its code, category (food), mask
// (activities) and name. Reads the same fields as the full unpacking and
// fails where it fails, but converts no statistics.
bool ReadSummary(int16_t kind, const uint8_t* bytes, size_t size, PickerRow* row, uint16_t* category) {
    Tag id = 0;
    if (kind == kKindFood) {
        const DietField fields[] = {{1, 4, &id},
                                    {1, 2, category},
                                    {1 + kFoodStats, 8, nullptr},
                                    {1, 2, nullptr},
                                    {kFoodNameSize, kDietText, row->name},
                                    {0, 0, nullptr}};
        if (DietUnpackFields(bytes, size, fields) != 0) return false;
    } else {
        char name[kActiNameSize] = {};
        const DietField fields[] = {{1, 4, &id},   {1, 2, nullptr},           {1, 8, nullptr},
                                    {1, 2, &row->mask}, {kActiNameSize, kDietText, name}, {0, 0, nullptr}};
        if (DietUnpackFields(bytes, size, fields) != 0) return false;
        AppCopy(row->name, name);
    }
    row->id = id;
    return true;
}

// Every item of a kind, each code once, handed to `take(row, category)`;
// false when `stop` ended the reading early.
template <class Take>
bool ForEachItem(int16_t kind, const PickerProgress& progress, const PickerStop& stop, Take take) {
    // Codes of the databases already read: an item of a later database with
    // one of them is left out, so each code comes from the first database.
    std::unordered_set<Tag> earlier;
    std::vector<Tag> current;
    std::vector<uint8_t> buffer;
    const ItemDbList& list = DietItemDbList(kind);
    for (int16_t d = 0; d < list.count && d < kMaxItemDbList; ++d) {
        if (stop && stop()) return false;
        DietDb db(list.names[d], kDietModeRead);
        if (!db) continue;
        const int16_t count = DietDbCount(db.get());
        const int32_t maximum = int32_t(count) * 10 / 9;
        current.clear();
        auto each = [&](int16_t index, const uint8_t* bytes, size_t size) {
            PickerRow row{};
            uint16_t category = 0;
            if (!ReadSummary(kind, bytes, size, &row, &category)) return;
            row.recordIndex = index;
            row.dbIndex = d;
            current.push_back(row.id);
            if (!earlier.count(row.id)) take(row, category);
        };
        const int step = progress ? kProgressStep : kQuietStep;
        for (int16_t i = 0; i < count; i = int16_t(i + std::min<int>(step, count - i))) {
            if (i % kStopStep == 0 && i > 0 && stop && stop()) return false;
            if (progress) progress(maximum, i, list.names[d]);
            ReadBatch(db.get(), i, int16_t(std::min<int>(step, count - i)), &buffer, each);
        }
        earlier.insert(current.begin(), current.end());
    }
    return true;
}

}  // namespace

std::vector<PickerRow> DietItemRowsGather(int16_t kind, uint16_t category, const char* search,
                                          const PickerProgress& progress) {
    std::vector<PickerRow> rows;
    if (search) {
        const ItemUses uses = DietItemUses(kind, TIM_Now());
        DietItemRowsSearch(kind, SearchQueryParse(search), &uses, progress, nullptr, &rows);
        return rows;
    }
    const bool food = kind == kKindFood;
    ForEachItem(kind, progress, nullptr, [&](const PickerRow& row, uint16_t itemCategory) {
        if (!food || itemCategory == category) rows.push_back(row);
    });
    std::stable_sort(rows.begin(), rows.end(), NameBefore);
    return rows;
}

bool DietItemRowsAll(int16_t kind, const PickerProgress& progress, const PickerStop& stop, PickerItems* items) {
    items->rows.clear();
    items->index.clear();
    const bool whole =
        ForEachItem(kind, progress, stop, [&](const PickerRow& row, uint16_t) { items->rows.push_back(row); });
    if (!whole) {
        items->rows.clear();
        return false;
    }
    std::stable_sort(items->rows.begin(), items->rows.end(), NameBefore);
    items->index.reserve(items->rows.size());
    for (const PickerRow& row : items->rows) items->index.add(row.name);
    return true;
}

void DietItemRowsRank(const PickerItems& items, const SearchQuery& query, const ItemUses* uses,
                      std::vector<PickerRow>* rows) {
    rows->clear();
    if (query.empty()) return;
    std::vector<uint16_t> times;
    if (uses && !uses->empty()) {
        times.assign(items.rows.size(), 0);
        for (size_t i = 0; i < items.rows.size(); ++i) {
            auto it = uses->find(items.rows[i].id);
            if (it != uses->end()) times[i] = it->second;
        }
    }
    // The rows come in the bytes of their names, which equal ranks keep.
    const std::vector<size_t> order = items.index.rank(query, times);
    rows->reserve(order.size());
    for (size_t i : order) rows->push_back(items.rows[i]);
}

bool DietItemRowsSearch(int16_t kind, const SearchQuery& query, const ItemUses* uses,
                        const PickerProgress& progress, const PickerStop& stop, std::vector<PickerRow>* rows) {
    rows->clear();
    if (query.empty()) return true;
    PickerItems items;
    if (!DietItemRowsAll(kind, progress, stop, &items)) return false;
    DietItemRowsRank(items, query, uses, rows);
    return true;
}

std::vector<PickerRow> DietItemRowsOf(int16_t kind, const std::vector<LoggedItem>& items) {
    const ItemDbList& list = DietItemDbList(kind);
    const int16_t lists = int16_t(std::min<int>(list.count, kMaxItemDbList));
    // Each database is opened once, when first needed.
    std::vector<DietDb> dbs(size_t(std::max<int16_t>(lists, 0)));
    std::vector<bool> tried(dbs.size(), false);
    auto open = [&](int16_t d) -> FileRec* {
        if (!tried[size_t(d)]) {
            tried[size_t(d)] = true;
            dbs[size_t(d)].open(list.names[d], kDietModeRead);
        }
        return dbs[size_t(d)].get();
    };
    std::vector<uint8_t> bytes;
    auto readAt = [&](int16_t d, int16_t index, Tag id, PickerRow* row) {
        FileRec* db = open(d);
        uint16_t category = 0;
        if (!db || index < 0 || index >= DietDbCount(db) || !DietDbFetch(db, index, &bytes) ||
            !ReadSummary(kind, bytes.data(), bytes.size(), row, &category) || row->id != id)
            return false;
        row->recordIndex = index;
        row->dbIndex = d;
        return true;
    };
    std::vector<PickerRow> rows;
    for (const LoggedItem& item : items) {
        PickerRow row{};
        bool found = item.dbIndex >= 0 && item.dbIndex < lists && readAt(item.dbIndex, item.itemIndex, item.id, &row);
        for (int16_t d = 0; !found && d < lists; ++d) {
            int16_t index = 0;
            FileRec* db = open(d);
            found = db && DietFindIdIndex(db, item.id, &index) == 0 && readAt(d, index, item.id, &row);
        }
        if (found) rows.push_back(row);
    }
    return rows;
}

void DietItemTypedPrepare(PickerTyping* typing) {
    if (!typing || typing->itemsRead || INP_InputWaiting(false)) return;
    const PickerStop stop = [] { return INP_InputWaiting(false); };
    typing->itemsRead = DietItemRowsAll(typing->kind, nullptr, stop, &typing->items);
}

void DietItemTypedForget(PickerTyping* typing) {
    if (!typing) return;
    typing->items = PickerItems();
    typing->itemsRead = false;
    typing->usesRead = false;
}

PickerTyped DietItemTypedSearch(Form* form, PickerTyping* typing, bool force, std::vector<PickerRow>* rows) {
    Control* field = form ? CTL_Find(form, TAG("Text")) : nullptr;
    if (!field || !typing) return PickerTyped::none;
    const std::string text = CTL_GetItemText(field, 0);
    if (!force && (text == typing->listedText || INP_InputWaiting(false))) {
        DietItemTypedPrepare(typing);   // an idle moment: the items are read once, ahead of the typing
        return PickerTyped::none;
    }
    if (text.empty()) return PickerTyped::emptied;
    if (!typing->usesRead) {
        typing->uses = DietItemUses(typing->kind, TIM_Now());
        typing->usesRead = true;
    }
    if (!typing->itemsRead) {
        // Not read yet: read now, dropped when a key comes first.
        const PickerStop stop = [force] { return !force && INP_InputWaiting(false); };
        typing->itemsRead = DietItemRowsAll(typing->kind, nullptr, stop, &typing->items);
        if (!typing->itemsRead) return PickerTyped::none;
    }
    if (!force && INP_InputWaiting(false)) return PickerTyped::none;
    DietItemRowsRank(typing->items, SearchQueryParse(text), &typing->uses, rows);
    return PickerTyped::searched;
}

int16_t DietItemListBuild(Form* form, int16_t firstRow, int16_t kind, const char* search) {
    const PickerLists lists = FindLists(form, kind);
    if (!lists.list) return 0;
    const int16_t first = std::clamp<int16_t>(firstRow, 0, CTL_GetCount(lists.list));
    {
        QuietFill quiet(lists.list);
        CutAll(lists, first);
    }
    if (CTL_IsVisible(lists.list)) CTL_Draw(lists.list);

    const uint16_t category = kind == kKindFood ? SelectedCategory(form) : 0;
    char title[100];
    AppString(TAG("Wait"), "Loading.  Please Wait...", title, sizeof title);
    ProgressBox* box = nullptr;
    if (GUI_DialogProgressOpen(&box, progtag::title, title, progtag::options, progopt::keepLine) != 0) box = nullptr;
    ProgressGeometry geometry{};
    if (box) GUI_DialogProgressGeometry(box, &geometry);
    // An update that would draw the same bar and text as the last one is
    // left out: the text line is written only when the database changes and
    // kept otherwise, and the bar only when its filled width grows.
    const int32_t barWidth = std::max(geometry.bar.w - 5, 1);
    const char* shownName = nullptr;
    int64_t shownFill = -1;
    auto progress = [&](int32_t maximum, int32_t current, const char* dbName) {
        if (!box || maximum <= 0) return;
        const int64_t fill = int64_t(barWidth) * current / maximum + 1;
        const bool newName = shownName != dbName;
        if (!newName && fill == shownFill) return;
        if (newName) GUI_DialogProgressUpdate(box, maximum, current, "%s", dbName);
        else GUI_DialogProgressUpdate(box, maximum, current, nullptr);
        shownName = dbName;
        shownFill = fill;
    };
    std::vector<PickerRow> rows = DietItemRowsGather(kind, category, search, progress);
    if (box) GUI_DialogProgressClose(&box);
    return DietItemListFill(form, first, kind, rows);
}

int16_t DietItemListFill(Form* form, int16_t firstRow, int16_t kind, const std::vector<PickerRow>& rows) {
    const PickerLists lists = FindLists(form, kind);
    Control* list = lists.list;
    if (!list) return 0;
    const bool food = kind == kKindFood;
    const int16_t first = std::clamp<int16_t>(firstRow, 0, CTL_GetCount(list));
    // Rows beyond what a list can count are left out.
    const size_t room = size_t(INT16_MAX - first);
    {
        QuietFill quiet(list);
        CutRows(list, first);   // rows written afresh carry no tick
        char text[16];
        int16_t r = first;
        for (const PickerRow& row : rows) {
            if (size_t(r - first) >= room) break;
            CTL_SetText(list, r, row.name);
            STR_Format(text, "%ld", int32_t(row.id));
            SetRow(lists.ids, r, text);
            if (food) {
                STR_Format(text, "%hd", row.recordIndex);
                SetRow(lists.recs, r, text);
                STR_Format(text, "%hd", row.dbIndex);
                SetRow(lists.dbs, r, text);
            } else {
                STR_Format(text, "%ld", int32_t(row.mask));
                SetRow(lists.flags, r, text);
            }
            ++r;
        }
        CutAll(lists, r);
    }
    if (CTL_IsVisible(list)) CTL_Draw(list);
    DietItemListDrawEmpty(form, kind);
    return CTL_GetCount(list);
}

int16_t DietItemListKeepTicked(Form* form, int16_t kind, bool brackets) {
    Control* list = form ? CTL_Find(form, TAG("lac1")) : nullptr;
    if (!list) return 0;
    const Tag foodTags[3] = {TAG("ids1"), TAG("qrec"), TAG("qkDB")};
    const Tag actiTags[3] = {TAG("ids1"), TAG("flag"), TAG("recn")};
    Control* hidden[3];
    for (int k = 0; k < 3; ++k) hidden[k] = CTL_Find(form, kind == kKindFood ? foodTags[k] : actiTags[k]);
    struct Kept {
        std::string name;
        std::string values[3];
    };
    std::vector<Kept> kept;
    for (int16_t i = 0; i < CTL_GetCount(list); ++i) {
        if (!CTL_GetItemCheck(list, i)) continue;
        Kept row;
        const char* name = CTL_GetItemText(list, i);
        row.name = !brackets || name[0] == '[' ? std::string(name) : "[" + std::string(name) + "]";
        for (int k = 0; k < 3; ++k)
            if (hidden[k] && i < CTL_GetCount(hidden[k])) row.values[k] = CTL_GetItemText(hidden[k], i);
        kept.push_back(std::move(row));
    }
    const int16_t n = int16_t(kept.size());
    // The list is built again and drawn once right after.
    QuietFill quiet(list);
    for (int16_t i = 0; i < n; ++i) {
        CTL_SetText(list, i, kept[size_t(i)].name.c_str());
        CTL_SetItemCheck(list, i, 1);
        for (int k = 0; k < 3; ++k)
            if (hidden[k]) SetRow(hidden[k], i, kept[size_t(i)].values[k].c_str());
    }
    CutRows(list, n);
    for (Control* c : hidden) CutRows(c, n);
    return n;
}

void DietItemListDrawEmpty(Form* form, int16_t kind) {
    Control* list = form ? CTL_Find(form, TAG("lac1")) : nullptr;
    if (!list || CTL_GetCount(list) > 0 || !CTL_IsVisible(list)) return;
    Control* message = CTL_Find(form, kind == kKindFood ? TAG("noFD") : TAG("noAC"));
    // An activity search that found nothing says so, not that the database is empty.
    Control* field = CTL_Find(form, TAG("Text"));
    Control* noMatch = kind == kKindFood ? nullptr : CTL_Find(form, TAG("noMA"));
    if (noMatch && field && CTL_GetItemText(field, 0)[0]) message = noMatch;
    const char* text = message ? CTL_GetItemText(message, 0)
                               : (kind == kKindFood ? "No matching foods found" : "Activities DB missing or empty");
    AppDrawSurface surface(form);
    Surface* s = surface.get();
    if (!s) return;
    DrawState st;
    GFX_DrawStateInit(&st);
    GFX_SetFontId(&st, uint32_t(list->font));
    GFX_SetForeColor(&st, 0x000000);
    GFX_SetTextFlags(&st, txtflag::transparent);
    const Rect& b = list->bounds;
    int16_t x = int16_t(form->bounds.x + b.x + GFX_DisplayPixels(10));
    int16_t y = int16_t(form->bounds.y + b.y + b.h / 2 - GFX_DisplayPixels(10));
    TXT_DrawText(s, &st, text, int16_t(std::strlen(text)), x, y);
}
