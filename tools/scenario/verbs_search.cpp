// Scenario actions for the word search: the picker's rows compared with the
// plain search (the whole text as one piece, ASCII case ignored) over the
// item databases.
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/core/globals.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/items.h"
#include "tools/scenario/verbs.h"
#include "vrax/controls/controls.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/strings.h"

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// plainsearch food|acti "text": the rows of lac1 on the top form (by their
// codes in ids1; rows kept in brackets aside) are exactly the items whose names hold the text as one
// piece, ASCII case ignored, each code once from the first database.
std::string PlainSearch(const ScriptLine& l, bool*) {
    if (l.args.size() != 2 || (l.args[0] != "food" && l.args[0] != "acti")) return "plainsearch food|acti \"text\"";
    const int16_t kind = l.args[0] == "food" ? kKindFood : kKindActi;
    const std::string needle = Lower(l.args[1]);
    std::set<Tag> want;
    std::unordered_set<Tag> earlier;
    std::vector<Tag> current;
    std::vector<uint8_t> bytes;
    const ItemDbList& list = DietItemDbList(kind);
    for (int16_t d = 0; d < list.count; ++d) {
        DietDb db(list.names[d], kDietModeRead);
        current.clear();
        for (int16_t i = 0, n = DietDbCount(db.get()); i < n; ++i) {
            if (!DietDbFetch(db.get(), i, &bytes)) continue;
            Tag id = 0;
            std::string name;
            if (kind == kKindFood) {
                FoodItem item{};
                if (FoodItemUnpack(bytes.data(), bytes.size(), &item) != 0) continue;
                id = item.id;
                name = item.name;
            } else {
                ActiItem item{};
                if (ActiItemUnpack(bytes.data(), bytes.size(), &item) != 0) continue;
                id = item.id;
                name = item.name;
            }
            current.push_back(id);
            if (!earlier.count(id) && Lower(name).find(needle) != std::string::npos) want.insert(id);
        }
        earlier.insert(current.begin(), current.end());
    }
    Form* top = GUI_FormGetForm(0);
    Control* ids = top ? CTL_Find(top, TAG("ids1")) : nullptr;
    Control* names = top ? CTL_Find(top, TAG("lac1")) : nullptr;
    if (!ids || !names) return "no lac1 and ids1 lists on the top form";
    // Rows kept from an earlier pick ("[" + name + "]") are not search results.
    std::set<Tag> shown;
    size_t rows = 0;
    for (int16_t r = 0; r < CTL_GetCount(ids) && r < CTL_GetCount(names); ++r) {
        if (CTL_GetItemText(names, r)[0] == '[') continue;
        shown.insert(Tag(STR_ToLong(CTL_GetItemText(ids, r))));
        ++rows;
    }
    if (shown != want)
        return "the list shows " + std::to_string(shown.size()) + " items, the plain search finds " +
               std::to_string(want.size());
    if (rows != shown.size()) return "an item is listed twice";
    return "";
}

const ScenarioVerbs kVerbs{
    {"plainsearch", false, PlainSearch},
};

}  // namespace
