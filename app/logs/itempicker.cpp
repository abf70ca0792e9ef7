// The item picker: the check list lac1 and its parallel hidden lists (ids1,
// qrec and qkDB for foods, flag for activities), filled from the item
// databases. The rows are gathered and sorted in memory.
#include "app/logs/itempicker.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_set>

#include "app/core/appstrings.h"
#include "app/core/globals.h"
#include "app/logs/foodadd.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/files/fileio.h"
#include "vrax/graphics/graphics.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/strings.h"
#include "vrax/text/text.h"

namespace {

constexpr int16_t kProgressStep = 16;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// True when `name` contains `needle` (already in lower case), ASCII letters
// compared without regard to case.
bool ContainsCaseless(const char* name, const char* needle, size_t needleLen) {
    size_t len = std::strlen(name);
    if (needleLen == 0) return true;
    for (size_t i = 0; i + needleLen <= len; ++i) {
        size_t k = 0;
        while (k < needleLen && Lower(name[i + k]) == needle[k]) ++k;
        if (k == needleLen) return true;
    }
    return false;
}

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
    int32_t offsets[kProgressStep], sizes[kProgressStep];
    bool whole[kProgressStep];
    int32_t low = INT32_MAX, high = 0;
    for (int16_t k = 0; k < count && k < kProgressStep; ++k) {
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
            for (int16_t k = 0; k < count && k < kProgressStep; ++k)
                if (whole[k]) take(int16_t(first + k), buffer->data() + (offsets[k] - low), size_t(sizes[k]));
            return;
        }
    }
    std::vector<uint8_t> record;
    for (int16_t k = 0; k < count && k < kProgressStep; ++k)
        if (whole[k] && DietDbFetch(db, int16_t(first + k), &record))
            take(int16_t(first + k), record.data(), record.size());
}

}  // namespace

std::vector<PickerRow> DietItemRowsGather(int16_t kind, uint16_t category, const char* search,
                                          const PickerProgress& progress) {
    std::vector<PickerRow> rows;
    const bool food = kind == kKindFood;
    std::string needle;
    if (food && search)
        for (const char* p = search; *p; ++p) needle.push_back(Lower(*p));
    const bool bySearch = food && search != nullptr;

    // Codes of the databases already read: an item of a later database with
    // one of them is left out, so each code comes from the first database.
    std::unordered_set<Tag> earlier;
    std::vector<Tag> current;
    std::vector<uint8_t> buffer;
    const ItemDbList& list = DietItemDbList(kind);
    for (int16_t d = 0; d < list.count && d < kMaxItemDbList; ++d) {
        DietDb db(list.names[d], kDietModeRead);
        if (!db) continue;
        const int16_t count = DietDbCount(db.get());
        const int32_t maximum = int32_t(count) * 10 / 9;
        current.clear();
        auto take = [&](int16_t index, const uint8_t* bytes, size_t size) {
            PickerRow row{};
            row.recordIndex = index;
            row.dbIndex = d;
            if (food) {
                FoodItem item{};
                if (FoodItemUnpack(bytes, size, &item) != 0) return;
                current.push_back(item.id);
                item.name[kFoodNameSize - 1] = 0;
                if (bySearch ? !ContainsCaseless(item.name, needle.c_str(), needle.size()) : item.category != category)
                    return;
                row.id = item.id;
                std::memcpy(row.name, item.name, sizeof row.name);
            } else {
                ActiItem item{};
                if (ActiItemUnpack(bytes, size, &item) != 0) return;
                current.push_back(item.id);
                item.name[kActiNameSize - 1] = 0;
                row.id = item.id;
                row.mask = item.mask;
                AppCopy(row.name, item.name);
            }
            if (!earlier.count(row.id)) rows.push_back(row);
        };
        for (int16_t i = 0; i < count; i = int16_t(i + std::min<int>(kProgressStep, count - i))) {
            if (progress) progress(maximum, i, list.names[d]);
            ReadBatch(db.get(), i, int16_t(std::min<int>(kProgressStep, count - i)), &buffer, take);
        }
        earlier.insert(current.begin(), current.end());
    }
    std::stable_sort(rows.begin(), rows.end(), NameBefore);
    return rows;
}

int16_t DietItemListBuild(Form* form, int16_t firstRow, int16_t kind, const char* search) {
    Control* list = form ? CTL_Find(form, TAG("lac1")) : nullptr;
    if (!list) return 0;
    const bool food = kind == kKindFood;
    Control* ids = CTL_Find(form, TAG("ids1"));
    Control* recs = food ? CTL_Find(form, TAG("qrec")) : nullptr;
    Control* dbs = food ? CTL_Find(form, TAG("qkDB")) : nullptr;
    Control* flags = food ? nullptr : CTL_Find(form, TAG("flag"));

    int16_t first = std::clamp<int16_t>(firstRow, 0, CTL_GetCount(list));
    {
        QuietFill quiet(list);
        CutRows(list, first);
        for (Control* c : {ids, recs, dbs, flags}) CutRows(c, first);
    }
    if (CTL_IsVisible(list)) CTL_Draw(list);

    const uint16_t category = food ? SelectedCategory(form) : 0;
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

    // Rows beyond what a list can count are left out.
    const size_t room = size_t(INT16_MAX - first);
    if (rows.size() > room) rows.resize(room);
    {
        QuietFill quiet(list);
        char text[16];
        int16_t r = first;
        for (const PickerRow& row : rows) {
            CTL_SetText(list, r, row.name);
            STR_Format(text, "%ld", int32_t(row.id));
            SetRow(ids, r, text);
            if (food) {
                STR_Format(text, "%hd", row.recordIndex);
                SetRow(recs, r, text);
                STR_Format(text, "%hd", row.dbIndex);
                SetRow(dbs, r, text);
            } else {
                STR_Format(text, "%ld", int32_t(row.mask));
                SetRow(flags, r, text);
            }
            ++r;
        }
        CutRows(list, r);
        for (Control* c : {ids, recs, dbs, flags}) CutRows(c, r);
    }
    if (box) GUI_DialogProgressClose(&box);
    if (CTL_IsVisible(list)) CTL_Draw(list);
    DietItemListDrawEmpty(form, kind);
    return CTL_GetCount(list);
}

void DietItemListDrawEmpty(Form* form, int16_t kind) {
    Control* list = form ? CTL_Find(form, TAG("lac1")) : nullptr;
    if (!list || CTL_GetCount(list) > 0 || !CTL_IsVisible(list)) return;
    Control* message = CTL_Find(form, kind == kKindFood ? TAG("noFD") : TAG("noAC"));
    const char* text = message ? CTL_GetItemText(message, 0)
                               : (kind == kKindFood ? "No matching foods found" : "Activities DB missing or empty");
    Surface* s = static_cast<Surface*>(form->surface);
    bool own = false;
    if (!s) {
        if (GFX_SurfaceOfWindow(&s) != 0 || !s) return;
        own = true;
    }
    GFX_SetDrawWindow(s, nullptr);
    DrawState st;
    GFX_DrawStateInit(&st);
    GFX_SetFontId(&st, uint32_t(list->font));
    GFX_SetForeColor(&st, 0x000000);
    GFX_SetTextFlags(&st, txtflag::transparent);
    const Rect& b = list->bounds;
    int16_t x = int16_t(form->bounds.x + b.x + 10);
    int16_t y = int16_t(form->bounds.y + b.y + b.h / 2 - 10);
    TXT_DrawText(s, &st, text, int16_t(std::strlen(text)), x, y);
    if (own) GFX_SurfaceDestroy(&s);
}
