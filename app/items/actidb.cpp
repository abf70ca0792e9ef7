/*
 * Runs the list form aDbs and the details form aDet for activities. ActiDbHandler fills the list
 * and passes its commands on, and both adding and editing end in ActiDetailOpen. That function
 * keeps an ActiDetail on its stack as the state of DetailHandler while the form runs.
 * ActiDetailShow fills the controls, and Ok reads them back, checks them and stores the activity
 * in the user database. The list is rebuilt after the editor closes.
 */
#include "app/items/actidb.h"

#include <cstring>

#include "app/core/globals.h"
#include "app/core/savealert.h"
#include "app/items/itemcalc.h"
#include "app/items/itemdelete.h"
#include "app/items/itemforms.h"
#include "app/logs/foodadd.h"
#include "app/logs/itempicker.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/logs.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/strings.h"

namespace {

constexpr uint32_t kTipActiDb = 175, kTipActiEdit = 177;   // tADb, tAEd
constexpr uint32_t kTipBitActiDb = 0x0040, kTipBitActiEdit = 0x0100;

// The activity being edited, its copy as the form opened, and the calories
// text shown then (an untouched text keeps the stored value exactly).
struct ActiDetail {
    ActiItem item;
    ActiItem original;
    char shownCalories[24];
    bool existing;
};

bool Kilograms() { return App().prefs.weightUnit == 1; }

// Compares the packed records, because the structs may differ in padding or in bytes behind the
// end of the name. A failed packing counts as different, so the activity is written rather than
// passed over.
bool SameBytes(const ActiItem& a, const ActiItem& b) {
    uint8_t pa[kActiItemSize + 8] = {}, pb[kActiItemSize + 8] = {};
    int32_t na = ActiItemPack(a, pa, sizeof pa), nb = ActiItemPack(b, pb, sizeof pb);
    return na == nb && na > 0 && std::memcmp(pa, pb, size_t(na)) == 0;
}

// Stores the activity in the user database: rewritten where its code is,
// inserted in code order otherwise. 0, kDietFull, or -1 when the database
// cannot be written.
int16_t Store(const ActiItem& item) {
    DietDb db(App().actiDbs.userName[0] ? App().actiDbs.userName : kActiUserDbName, kDietModeReadWrite);
    if (!db) return -1;
    int16_t index = 0;
    // When the code is not found, `index` is the place where the insertion below puts the new
    // record.
    if (DietFindIdIndex(db.get(), item.id, &index) == 0) return ActiItemWrite(db.get(), index, &item) == 0 ? 0 : -1;
    return ActiItemInsert(db.get(), &item, index);
}

// Works on a copy, so rejected input leaves d->item as it was. The checks that return before
// *result is set keep the form open for a correction; saving comes after all of them.
void Ok(Form* f, ActiDetail* d, uint32_t* result) {
    ActiItem item = d->item;
    if (ActiDetailRead(f, &item) != 0) {
        ItemsAlertNotNumber(CTL_GetItemText(CTL_Find(f, TAG("cals")), 0));
        return;
    }
    // Calories burned cannot be negative, nor longer than five digits.
    Decimal typed;
    // The limit applies to the number as typed. item.calories is no substitute, since
    // ActiCaloriesRead was also given the weight unit.
    if (DEC_ReadField(CTL_GetItemText(CTL_Find(f, TAG("cals")), 0), &typed) == 0 &&
        !DietInRange(typed, kDietFieldMost)) {
        AppAlertRange("Calories", kDietFieldMost);
        return;
    }
    // The calories text as it was shown keeps the stored number as it was.
    if (!std::strcmp(CTL_GetItemText(CTL_Find(f, TAG("cals")), 0), d->shownCalories))
        item.calories = d->original.calories;
    if (!item.name[0]) {
        GUI_Alert(TAG("aNm1"));
        return;
    }
    // Passing the activity's own code keeps it from clashing with itself when its name is
    // unchanged.
    if (ActiNameTaken(item.name, item.id)) {
        GUI_Alert(TAG("aNm2"));
        return;
    }
    *result = TAG("OKAY");
    // An existing activity that was not changed closes without a write. Store writes to the user
    // database, so going on would put a copy there of an activity that came from another database.
    if (item.id != kTagNone && SameBytes(item, d->original)) return;
    // A code is drawn only now, so rejected input does not use one up.
    if (item.id == kTagNone && DietNewIdCode(kKindActi, &item.id) != 0) {
        ItemsAlertNotSaved(App().actiDbs.userName);
        return;
    }
    if (int16_t status = Store(item); status != 0) ItemsAlertNotSaved(App().actiDbs.userName, status);
    d->item = item;
}

void Delete(ActiDetail* d, uint32_t* result) {
    // Any answer but 0 leaves the editor open. The name and the code are those of the original,
    // whatever has been typed since.
    if (GUI_AlertArgs(TAG("aDel"), 0, d->original.name) != 0) return;
    char kept[kItemDbNameSize] = "";
    if (ActiItemDeleteEverywhere(d->original.id, kept, int16_t(sizeof kept)) == kItemNotDeleted) {
        // Nothing was deleted: the editor stays.
        AppAlertNotSaved(-1, "deletion of the activity", "exercise log");
        return;
    }
    *result = TAG("OKAY");
}

int16_t DetailHandler(Tag, Form* f, intptr_t userData, uint32_t* result, int16_t event, EventArgs a) {
    auto* d = reinterpret_cast<ActiDetail*>(userData);
    if (!d) return 0;
    switch (event) {
    case formevt::open:
        if (Kilograms())
            if (Control* unit = CTL_Find(f, TAG("unit")); unit && CTL_GetCount(unit) > 1) {
                // The second text of the unit control replaces its first when weights are in
                // kilograms. It goes through a local buffer because the call that sets the text
                // changes the control it was read from.
                char text[64];
                STR_CopyN(text, CTL_GetItemText(unit, 1), int16_t(sizeof text));
                CTL_SetText(unit, 0, text);
            }
        ActiDetailShow(&d->item, f);
        // Must follow ActiDetailShow. The text is taken back from the control, so Ok later
        // compares like with like.
        STR_CopyN(d->shownCalories, CTL_GetItemText(CTL_Find(f, TAG("cals")), 0), int16_t(sizeof d->shownCalories));
        if (d->existing)
            if (Control* del = CTL_Find(f, TAG("Dele"))) CTL_Show(del, false);
        ItemsFocus(f, TAG("name"));
        return 0;
    case formevt::select:
        switch (Tag(a[0])) {
        case TAG("OKAY"): Ok(f, d, result); return 1;
        case TAG("Dele"): Delete(d, result); return 1;
        default: return 0;
        }
    default: return 0;
    }
}

// The code of the selected row of lac1 (from the parallel list ids1); 0 when
// no row is selected.
Tag SelectedCode(Form* f) {
    Control* list = CTL_Find(f, TAG("lac1"));
    Control* ids = CTL_Find(f, TAG("ids1"));
    if (!list || !ids) return 0;
    int16_t row = CTL_GetValue(list);
    // The row is checked against the length of ids1, since that is the list it is used to index.
    if (row < 0 || row >= CTL_GetCount(ids)) return 0;
    return ItemsCodeOf(CTL_GetItemText(ids, row));
}

void Rebuild(Form* f) { DietItemListBuild(f, 0, kKindActi, nullptr); }

void EditSelected(Form* f) {
    Tag code = SelectedCode(f);
    if (!code) return;
    int16_t rec = kNoIndex, dbi = kNoIndex;
    if (DietFindItem(code, nullptr, kKindActi, nullptr, &rec, &dbi) != 0 || dbi < 0) return;
    ActiItem item{};
    {
        // The inner block closes this database before the editor opens, because saving there opens
        // a database for writing.
        DietDb db(App().actiDbs.names[dbi], kDietModeRead);
        if (!db || ActiItemRead(db.get(), rec, &item) != 0) return;
    }
    ActiDetailOpen(item, true);
    Rebuild(f);
}

int16_t Command(Form* f, Tag tag) {
    switch (tag) {
    case TAG("addi"):
        ActiNewOpen();
        Rebuild(f);
        return 1;
    case TAG("edti"): EditSelected(f); return 1;
    default: return 0;
    }
}

}  // namespace

void ActiDetailShow(const ActiItem* item, Form* f) {
    AppGlobals& g = App();
    if (Control* name = CTL_Find(f, TAG("name"))) CTL_SetText(name, 0, item->name);
    if (Control* list = CTL_Find(f, TAG("chk1"))) {
        int16_t row = 0;
        // Unnamed statistics get no row, so row and bit numbers can differ. With names at 0 and 2
        // only, rows 0 and 1 stand for bits 0 and 2, and a mask of 5 ticks both.
        for (int s = 0; s < kActiStats; ++s) {
            if (!g.actiStatNames[s][0]) continue;
            CTL_SetText(list, row, g.actiStatNames[s]);
            CTL_SetItemCheck(list, row, (item->mask >> s) & 1);
            ++row;
        }
        while (CTL_GetCount(list) > row) CTL_SetText(list, int16_t(CTL_GetCount(list) - 1), nullptr);
    }
    char cals[24];
    ActiCaloriesText(item->calories, Kilograms(), cals, int16_t(sizeof cals));
    if (Control* c = CTL_Find(f, TAG("cals"))) CTL_SetText(c, 0, cals);
}

int16_t ActiDetailRead(Form* f, ActiItem* item) {
    AppGlobals& g = App();
    STR_CopyN(item->name, CTL_GetItemText(CTL_Find(f, TAG("name")), 0), int16_t(sizeof item->name));
    item->mask = 0;
    if (Control* list = CTL_Find(f, TAG("chk1"))) {
        // Must skip unnamed statistics just as ActiDetailShow does, or ticks would land on the
        // wrong bits. With names at 0 and 2 only, a tick in row 1 sets 1 << 2 = 4.
        int16_t row = 0;
        for (int s = 0; s < kActiStats; ++s) {
            if (!g.actiStatNames[s][0]) continue;
            if (CTL_GetItemCheck(list, row)) item->mask = uint16_t(item->mask | (1u << s));
            ++row;
        }
    }
    return ActiCaloriesRead(CTL_GetItemText(CTL_Find(f, TAG("cals")), 0), Kilograms(), &item->calories);
}

bool ActiNameTaken(const char* name, Tag id) {
    const ItemDbList& list = App().actiDbs;
    for (int16_t d = 0; d < list.count && d < kMaxItemDbList; ++d) {
        DietDb db(list.names[d], kDietModeRead);
        int16_t n = DietDbCount(db.get());
        for (int16_t i = 0; i < n; ++i) {
            char other[kActiNameSize] = "";
            Tag otherId = 0;
            if (ActiItemReadSummary(db.get(), i, other, &otherId, nullptr, nullptr) != 0) continue;
            // The cheap comparisons come first; the lookup across databases below is made just for
            // a matching name. The comparison is exact, so "Run" and "run" are different names.
            if (otherId == id || std::strcmp(other, name) != 0) continue;
            // A code listed by an earlier database shows that database's name.
            char shown[kActiNameSize] = "";
            int16_t rec = 0, dbi = 0;
            // If a code is "Run" in the first database and "Jog" in a later one, the lookup shows
            // "Run", so the hidden "Jog" does not block that name.
            if (DietFindItem(otherId, shown, kKindActi, nullptr, &rec, &dbi) == 0 && !std::strcmp(shown, name))
                return true;
        }
    }
    return false;
}

// CANC is also the answer when the form cannot be loaded.
uint32_t ActiDetailOpen(const ActiItem& item, bool existing) {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, TAG("aDet"), TAG("FORM")) != 0 || !f) return TAG("CANC");
    GUI_Tip(kTipActiEdit, &App().prefs.tipFlags, kTipBitActiEdit);
    // May live on the stack, since the handler uses it only while GUI_DialogRun is running.
    // `original` stays untouched for the comparisons in Ok and for the deletion.
    ActiDetail d{};
    d.item = item;
    d.original = item;
    d.existing = existing;
    uint32_t result = GUI_DialogRun(f, DetailHandler, reinterpret_cast<intptr_t>(&d), -1, 0);
    GUI_FormClose(&f);
    return result;
}

void ActiNewOpen() {
    ActiItem item{};
    // kTagNone tells Ok that a code must still be made before storing.
    item.id = kTagNone;
    item.calories = DietNoValue();
    // Bits 0 and 1, so the first two statistics start out ticked.
    item.mask = 3;
    ActiDetailOpen(item, false);
}

int16_t ActiDbHandler(Tag, Form* f, intptr_t, uint32_t*, int16_t event, EventArgs a) {
    switch (event) {
    case formevt::open: Rebuild(f); return 0;
    case formevt::drawn: DietItemListDrawEmpty(f, kKindActi); return 0;
    case formevt::select: return Command(f, Tag(a[0]));
    // Menu items carry the same tags as the controls and so share one command path.
    case formevt::menu: return Command(f, Tag(a[0]));
    default: return 0;
    }
}

void ActiDbOpen() {
    Form* f = nullptr;
    if (GUI_DialogLoad(&f, TAG("aDbs"), TAG("FORM")) != 0 || !f) return;
    GUI_Tip(kTipActiDb, &App().prefs.tipFlags, kTipBitActiDb);
    GUI_DialogRun(f, ActiDbHandler, 0, -1, 0);
    GUI_FormClose(&f);
}
