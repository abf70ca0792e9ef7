// Reading, writing and inserting the diet records in open databases.
#include <cstring>
#include <vector>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "vrax/pdb/pdb.h"

// Unpacks straight into the addresses in the field list. Callers that must keep their record on
// failure go through ReadInto, which points the list at a copy.
int16_t DietRecordRead(FileRec* db, int16_t index, const DietField* fields) {
    std::vector<uint8_t> rec;
    if (!DietDbFetch(db, index, &rec)) return -1;
    return DietUnpackFields(rec.data(), rec.size(), fields);
}

// Packs the fields in a local buffer first, so a record that does not fit fails before the
// database is touched.
int16_t DietRecordWrite(FileRec* db, int16_t index, const DietField* fields) {
    if (index < 0 || index >= DietDbCount(db)) return kDietWriteFailed;
    // Room for the largest record of this program's field lists, the 377-byte food item.
    uint8_t scratch[512];
    int32_t n = DietPackFields(scratch, sizeof scratch, fields);
    if (n < 0) return kDietWriteFailed;
    return DietDbWrite(db, index, scratch, n);
}

namespace {

// Reads into a copy so that a failed read leaves the caller's record alone.
template <class R, class F>
int16_t ReadInto(FileRec* db, int16_t index, R* out, F fieldsOf) {
    // Starts as the caller's record, not an empty one, so whatever the field list does not fill
    // survives the final assignment. The list points into tmp, so tmp must be built first.
    R tmp = *out;
    auto fields = fieldsOf(tmp);
    if (DietRecordRead(db, index, fields.data()) != 0) return -1;
    *out = tmp;
    return 0;
}

// The field functions need a record they may point into for writing, so the const record is copied
// first. Failure codes of the write are reduced to -1.
template <class R, class F>
int16_t WriteFrom(FileRec* db, int16_t index, const R& rec, F fieldsOf) {
    R tmp = rec;
    auto fields = fieldsOf(tmp);
    return DietRecordWrite(db, index, fields.data()) == 0 ? 0 : -1;
}

bool InRange(FileRec* db, int16_t index) { return index >= 0 && index < DietDbCount(db); }

// Inserts a record of `size` bytes holding the packed record, in one change of
// the database: a crash or a full disk never leaves an empty record behind.
template <class R, class F>
int16_t InsertFrom(FileRec* db, int16_t index, int16_t size, const R& rec, F fieldsOf) {
    // The index may equal the count, which appends; InRange, used for rewriting, excludes that
    // value.
    if (!db || index < 0 || index > DietDbCount(db) || size <= 0) return -1;
    // A full database is reported as kDietFull, where the other failures here give -1.
    if (DietDbCount(db) >= kDietMaxRecords) return kDietFull;
    R tmp = rec;
    auto fields = fieldsOf(tmp);
    uint8_t packed[512];
    int32_t n = DietPackFields(packed, sizeof packed, fields.data());
    // The packed fields may be shorter than the record but not longer. Both lengths are passed on,
    // so the record gets its full size whatever was packed.
    if (n <= 0 || n > size) return -1;
    return DB_InsertRecordData(db, index, uint32_t(size), packed, uint32_t(n)) == 0 ? 0 : -1;
}

}  // namespace

// Items.

int16_t FoodItemRead(FileRec* db, int16_t index, FoodItem* item) {
    if (ReadInto(db, index, item, FoodItemFields) != 0) return -1;
    // Repairs only the caller's copy; the stored record keeps its unit until the item is written
    // again.
    item->servingUnit = DietFixUnit(item->servingUnit);
    return 0;
}

int16_t FoodItemReadSummary(FileRec* db, int16_t index, char* name, Tag* id, uint16_t* category) {
    FoodItem item{};
    if (FoodItemRead(db, index, &item) != 0) return -1;
    // Copies the whole array, not just the text, so the destination needs all kFoodNameSize (81)
    // bytes even for a short name.
    if (name) std::memcpy(name, item.name, sizeof item.name);
    if (id) *id = item.id;
    if (category) *category = item.category;
    return 0;
}

int16_t FoodItemWrite(FileRec* db, int16_t index, const FoodItem* item) {
    if (!InRange(db, index)) return -1;
    return WriteFrom(db, index, *item, FoodItemFields);
}

int16_t FoodItemInsert(FileRec* db, const FoodItem* item, int16_t index) {
    return InsertFrom(db, index, kFoodItemSize, *item, FoodItemFields);
}

int16_t ActiItemRead(FileRec* db, int16_t index, ActiItem* item) {
    return ReadInto(db, index, item, ActiItemFields);
}

int16_t ActiItemReadSummary(FileRec* db, int16_t index, char* name, Tag* id, int16_t* unused,
                            uint16_t* mask) {
    ActiItem item{};
    if (ActiItemRead(db, index, &item) != 0) return -1;
    // As with foods, the full array is copied: the destination needs kActiNameSize (61) bytes.
    if (name) std::memcpy(name, item.name, sizeof item.name);
    if (id) *id = item.id;
    if (unused) *unused = item.unused;
    if (mask) *mask = item.mask;
    return 0;
}

int16_t ActiItemWrite(FileRec* db, int16_t index, const ActiItem* item) {
    if (!InRange(db, index)) return -1;
    return WriteFrom(db, index, *item, ActiItemFields);
}

int16_t ActiItemInsert(FileRec* db, const ActiItem* item, int16_t index) {
    return InsertFrom(db, index, kActiItemSize, *item, ActiItemFields);
}

int16_t FoodCategoryRead(FileRec* db, int16_t index, FoodCategory* cat) {
    return ReadInto(db, index, cat, FoodCategoryFields);
}

int16_t FoodCategoryWrite(FileRec* db, int16_t index, const FoodCategory* cat) {
    if (!InRange(db, index)) return -1;
    return WriteFrom(db, index, *cat, FoodCategoryFields);
}

// Log entries.

int16_t FoodEntryRead(FileRec* db, int16_t index, FoodEntry* e) {
    if (ReadInto(db, index, e, FoodEntryFields) != 0) return -1;
    e->date = DietMidnight(e->date);
    e->meal = DietFixMeal(e->meal);
    e->unit = DietFixUnit(e->unit);
    return 0;
}

int16_t FoodEntryWrite(FileRec* db, int16_t index, FoodEntry* e) {
    if (e->foodId == kTagNone || !InRange(db, index)) return -1;
    // The repairs go into the caller's entry too, so it matches what is stored. The unit is
    // written as it stands and corrected on reading.
    e->meal = DietFixMeal(e->meal);
    e->date = DietMidnight(e->date);
    return WriteFrom(db, index, *e, FoodEntryFields);
}

int16_t FoodEntryInsert(FileRec* db, int16_t index, FoodEntry* e) {
    // Stamping comes before the "NONE" check, so the header is stamped even for an entry that is
    // then refused.
    DietStampLogHeader(db);
    if (e->foodId == kTagNone) return -1;
    e->meal = DietFixMeal(e->meal);
    e->date = DietMidnight(e->date);
    return InsertFrom(db, index, kFoodEntrySize, *e, FoodEntryFields);
}

int16_t ActiEntryRead(FileRec* db, int16_t index, ActiEntry* e) {
    if (ReadInto(db, index, e, ActiEntryFields) != 0) return -1;
    e->date = DietMidnight(e->date);
    return 0;
}

int16_t ActiEntryWrite(FileRec* db, int16_t index, ActiEntry* e) {
    // Tested before the index, so a "NONE" entry gives 0 even with an index out of range. A result
    // of 0 therefore does not prove that something was written; FoodEntryWrite returns -1 in this
    // case.
    if (e->actiId == kTagNone) return 0;
    if (!InRange(db, index)) return -1;
    e->date = DietMidnight(e->date);
    return WriteFrom(db, index, *e, ActiEntryFields);
}

int16_t ActiEntryInsert(FileRec* db, int16_t index, ActiEntry* e) {
    DietStampLogHeader(db);
    if (e->actiId == kTagNone) return -1;
    e->date = DietMidnight(e->date);
    return InsertFrom(db, index, kActiEntrySize, *e, ActiEntryFields);
}

// Keeps the date as stored. The unit conversion reads with this and stores with MeasEntryWrite,
// which does not cut the date either, so converting values leaves dates alone.
int16_t MeasEntryReadRaw(FileRec* db, int16_t index, MeasEntry* e) {
    return ReadInto(db, index, e, MeasEntryFields);
}

int16_t MeasEntryRead(FileRec* db, int16_t index, MeasEntry* e) {
    if (MeasEntryReadRaw(db, index, e) != 0) return -1;
    e->date = DietMidnight(e->date);
    return 0;
}

int16_t MeasEntryWrite(FileRec* db, int16_t index, const MeasEntry* e) {
    if (e->unused == kTagNone) return 0;
    if (!InRange(db, index)) return -1;
    return WriteFrom(db, index, *e, MeasEntryFields);
}

int16_t MeasEntryInsert(FileRec* db, int16_t index, MeasEntry* e) {
    DietStampLogHeader(db);
    if (e->unused == kTagNone) return -1;
    // Log lookups by day compare midnights, and the entry handed back to the caller carries the
    // cut date as well.
    e->date = DietMidnight(e->date);
    return InsertFrom(db, index, kMeasEntrySize, *e, MeasEntryFields);
}

// Goals.

int16_t FoodGoalRead(FileRec* db, FoodGoal* g) { return ReadInto(db, int16_t(0), g, FoodGoalFields); }

int16_t FoodGoalWrite(FileRec* db, const FoodGoal* g) {
    // The goals live in record 0, so the first save has to create it; later saves overwrite it and
    // the database keeps a single record from this path.
    if (DietDbCount(db) == 0) return InsertFrom(db, 0, kFoodGoalSize, *g, FoodGoalFields);
    return WriteFrom(db, 0, *g, FoodGoalFields);
}

int16_t ActiGoalRead(FileRec* db, int16_t index, ActiGoal* g) {
    return ReadInto(db, index, g, ActiGoalFields);
}

int16_t ActiGoalWrite(FileRec* db, int16_t index, const ActiGoal* g) {
    if (!InRange(db, index)) return -1;
    return WriteFrom(db, index, *g, ActiGoalFields);
}

// Looks for the id as a range of one value. The whole key is compared because ids are not times:
// cut to midnight, ids that differ by 1 would mostly look equal. When absent, the insertion index
// keeps the records in id order, which the next search relies on.
int16_t ActiGoalStore(FileRec* db, const ActiGoal* g) {
    int16_t at = 0;
    int16_t found = DietFindRange(db, g->actiId, g->actiId, &at, true);
    if (found >= 0) return ActiGoalWrite(db, found, g);
    return InsertFrom(db, at, kActiGoalSize, *g, ActiGoalFields);
}

// Entry order.

int16_t FoodEntryInsertIndex(FileRec* db, uint32_t date, int16_t meal) {
    date = DietMidnight(date);
    int16_t at = 0;
    int16_t first = DietFindRange(db, date, date, &at, false);
    // No entry has this date, so the search's insertion index is already the answer.
    if (first < 0) return at;
    int16_t n = DietDbCount(db);
    for (int16_t i = first; i < n; ++i) {
        FoodEntry e{};
        // An unreadable record is passed over and does not end the scan.
        if (FoodEntryRead(db, i, &e) != 0) continue;
        if (e.date > date || e.meal >= meal) return i;
    }
    // The remaining readable entries are of this day with lower meals, so the new one is appended.
    return n;
}

// Entries hold only an activity id, so each name is looked up in the item databases during the
// scan; the cost grows with the entries of the day.
int16_t ActiEntryInsertIndex(FileRec* db, uint32_t date, const char* name) {
    date = DietMidnight(date);
    int16_t at = 0;
    int16_t first = DietFindRange(db, date, date, &at, false);
    if (first < 0) return at;
    int16_t n = DietDbCount(db);
    for (int16_t i = first; i < n; ++i) {
        ActiEntry e{};
        if (ActiEntryRead(db, i, &e) != 0) continue;
        if (e.date > date) return i;
        // Starts empty so that an activity whose lookup supplies no name compares as "", which
        // sorts after nothing, and the scan moves past it.
        char other[kActiNameSize] = "";
        DietFindItem(e.actiId, other, kKindActi, nullptr, nullptr, nullptr);
        // Strictly greater, so a new entry follows those of the same name, unlike foods of one
        // meal. Bytes are compared, so "Walking" sorts before "aerobics".
        if (std::strcmp(other, name) > 0) return i;
    }
    return n;
}
