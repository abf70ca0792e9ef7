// The item picker: the check list lac1 and its parallel hidden lists (ids1,
// qrec and qkDB for foods, flag for activities), filled from the item
// databases. The rows are gathered and sorted in memory.
#include "app/logs/itempicker.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "app/core/appstrings.h"
#include "app/core/globals.h"
#include "app/logs/foodadd.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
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

// While a list is filled row by row it is marked hidden, so that each new
// row does not redraw it; the mark is taken off afterwards.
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
    const ItemDbList& list = DietItemDbList(kind);
    for (int16_t d = 0; d < list.count && d < kMaxItemDbList; ++d) {
        DietDb db(list.names[d], kDietModeRead);
        if (!db) continue;
        const int16_t count = DietDbCount(db.get());
        const int32_t maximum = int32_t(count) * 10 / 9;
        current.clear();
        for (int16_t i = 0; i < count; ++i) {
            if (progress && i % kProgressStep == 0) progress(maximum, i, list.names[d]);
            PickerRow row{};
            row.recordIndex = i;
            row.dbIndex = d;
            if (food) {
                uint16_t cat = 0;
                if (FoodItemReadSummary(db.get(), i, row.name, &row.id, &cat) != 0) continue;
                current.push_back(row.id);
                if (bySearch ? !ContainsCaseless(row.name, needle.c_str(), needle.size()) : cat != category)
                    continue;
            } else {
                char name[kActiNameSize];
                int16_t unused = 0;
                if (ActiItemReadSummary(db.get(), i, name, &row.id, &unused, &row.mask) != 0) continue;
                current.push_back(row.id);
                AppCopy(row.name, name);
            }
            row.name[kFoodNameSize - 1] = 0;
            if (earlier.count(row.id)) continue;
            rows.push_back(row);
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
    CutRows(list, first);
    for (Control* c : {ids, recs, dbs, flags}) CutRows(c, first);
    if (CTL_IsVisible(list)) CTL_Draw(list);

    const uint16_t category = food ? SelectedCategory(form) : 0;
    char title[100];
    AppString(TAG("Wait"), "Loading.  Please Wait...", title, sizeof title);
    ProgressBox* box = nullptr;
    if (GUI_DialogProgressOpen(&box, progtag::title, title) != 0) box = nullptr;
    auto progress = [box](int32_t maximum, int32_t current, const char* dbName) {
        if (box) GUI_DialogProgressUpdate(box, maximum, current, "%s", dbName);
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
