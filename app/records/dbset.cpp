/*
 * Finds, creates and searches the set of databases the program works on. Start-up recovers
 * interrupted changes, lists the item databases of each kind in the globals, creates what is
 * missing and then loads the category table with its food counts. Later lookups walk those lists
 * in order, so they depend on that start-up having run. The searches by key are binary and need
 * records sorted by their first four bytes, as ids or as dates.
 */
#include "app/records/dbset.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "app/core/globals.h"
#include "app/records/dbfile.h"
#include "app/records/history.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "app/records/starters.h"
#include "vrax/files/fileio.h"
#include "vrax/support/strings.h"

const char kFoodUserDbName[] = "Brisquel_FoodUserDB.PDB";
const char kActiUserDbName[] = "Brisquel_ActiUserDB.PDB";
const char kFoodCatsDbName[] = "Brisquel_FoodCats.PDB";
const char kImportingSuffix[] = " (importing)";
const char kFoodHistoryDbName[] = "Brisquel_FoodHistory.PDB";
const char kActiHistoryDbName[] = "Brisquel_ActiHistory.PDB";
const char kMeasHistoryDbName[] = "Brisquel_MeasHistory.PDB";
const char kFoodGoalsDbName[] = "Brisquel_FoodGoals.PDB";
const char kActiGoalsDbName[] = "Brisquel_ActiGoals.PDB";
const char kMeasGoalsDbName[] = "Brisquel_MeasGoals.PDB";

namespace {

struct DefaultCategory {
    // Two characters and a NUL. The two characters are packed into the 16-bit category code, the
    // first one in the high byte.
    char code[3];
    const char* name;
};
// The order matters: it becomes the record order, and rows are later listed in record order
// without sorting.
const DefaultCategory kDefaultCategories[kFoodCategories] = {
    {"BE", "Beans and Soy"},
    {"DA", "Dairy and Eggs"},
    {"FR", "Fruits and Vegetables"},
    {"GR", "Grains, Pastas, and Bread"},
    {"ME", "Meat and Poultry"},
    {"NU", "Nuts and Seeds"},
    {"SF", "Seafood"},
    {"SO", "Soups and Sauces"},
    {"AM", "Style: American"},
    {"AS", "Style: Asian"},
    {"IN", "Style: Indian"},
    {"IT", "Style: Italian"},
    {"MX", "Style: Mexican"},
    {"MD", "Style: Mediterranean"},
    {"OT", "Style: Other"},
    {"BV", "Type: Beverages"},
    {"BK", "Type: Breakfast Foods"},
    {"OI", "Type: Condiments and Oils"},
    {"DS", "Type: Desserts"},
    {"SN", "Type: Snacks"},
    {"01", "User 1"},
    {"02", "User 2"},
    {"03", "User 3"},
    {"04", "User 4"},
    {"05", "User 5"},
    {"06", "User 6"},
    {"07", "User 7"},
    {"08", "User 8"},
    {"09", "User 9"},
    {"10", "User 10"},
    {"11", "User 11"},
    {"UN", "Unfiled"},
};

// Cuts a long text and always terminates it: size 4 turns "Beans" into "Bea". `size` must be at
// least 1, since the NUL is written in any case.
void CopyName(char* dest, const char* src, size_t size) {
    size_t n = 0;
    while (n + 1 < size && src[n]) {
        dest[n] = src[n];
        ++n;
    }
    dest[n] = 0;
}

// The upper two characters of a database type tell the kind; the lower two tell databases of one
// kind apart.
uint16_t KindPrefix(int16_t kind) { return kind == kKindFood ? 0x4644 : 0x4143; }   // "FD" / "AC"
Tag UserDbType(int16_t kind) { return kind == kKindFood ? TAG("FD99") : TAG("AC99"); }

struct ListedDb {
    char name[kItemDbNameSize];
    Tag type;
};

// Greatest type first, by the framework's exchange sort: position i is
// compared with every later position j and the two are swapped whenever i
// holds the smaller type; passes repeat until one makes no swap.
void ExchangeSortByType(std::vector<ListedDb>& list) {
    // The comparison is strict, so equal types are never swapped and the passes come to an end.
    // Type "FD99" goes before "FD12", which puts the user database ahead of lower-numbered ones.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 0; i + 1 < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j)
                if (int32_t(list[i].type) < int32_t(list[j].type)) {
                    std::swap(list[i], list[j]);
                    swapped = true;
                }
    }
}

// Ids are compared whole. Log keys are reduced to their midnight, so all entries of one day
// compare equal whatever their time.
uint32_t KeyOf(uint32_t key, bool wholeKey) { return wholeKey ? key : DietMidnight(key); }

}  // namespace

// Keeps leading zeros, so 42 becomes "0042". Only the last four digits count: 12345 would give
// "2345", so `n` should be 0 to 9999.
Tag DietIdFromNumber(int n) {
    return MakeTag(char('0' + n / 1000 % 10), char('0' + n / 100 % 10), char('0' + n / 10 % 10),
                   char('0' + n % 10));
}

int16_t DietStampLogHeader(FileRec* db) {
    // A yearly archive takes entries of its archived days and stays an archive.
    const Tag type = db && DietDbType(db) == kDietArchiveType ? kDietArchiveType : kDietLogType;
    return int16_t(DietDbSetHeader(db, type));
}

int16_t DietCreateMissingDatabases() {
    const char* names[] = {kActiGoalsDbName,   kFoodGoalsDbName,   kMeasGoalsDbName,
                           kActiHistoryDbName, kFoodHistoryDbName, kMeasHistoryDbName};
    for (const char* name : names) {
        // Existing databases are skipped so that their headers, such as an archive's type, are not
        // stamped over.
        if (DietDbExists(name)) continue;
        // Read-write: setting the header reads the new file back.
        DietDb db(name, kDietModeReadWrite);
        if (db) DietDbSetHeader(db.get(), kDietLogType);
    }
    return 0;
}

void FoodCatsCreateDefault() {
    DietDb db(kFoodCatsDbName, kDietModeReadWrite);
    if (!db) return;
    // Header, records and names are one change: after a crash or a failing
    // disk the database holds all 32 categories or none.
    DietDbChange change;
    // Each early return from here on leaves the change uncommitted, and its destructor undoes what
    // was done. It is declared after `db`, so that happens while the file is still open.
    if (change.begin(db.get()) != 0) return;
    if (DietDbSetHeader(db.get(), kDietLogType) != 0) return;
    // All records are inserted at once and then filled in place, because a write needs an existing
    // record of sufficient length.
    if (DietDbInsert(db.get(), 0, kFoodCategorySize, kFoodCategories) != 0) return;
    for (int i = 0; i < kFoodCategories; ++i) {
        FoodCategory cat{};
        // For example, "BE" becomes 0x4245, which is 16965.
        cat.code = uint16_t((uint8_t(kDefaultCategories[i].code[0]) << 8) |
                            uint8_t(kDefaultCategories[i].code[1]));
        CopyName(cat.name, kDefaultCategories[i].name, sizeof cat.name);
        if (FoodCategoryWrite(db.get(), int16_t(i), &cat) != 0) return;
    }
    change.commit();
}

bool FoodCatsMissing() {
    if (!DietDbExists(kFoodCatsDbName)) return true;
    // A file left without records (its creation was cut short) holds no categories.
    DietDb db(kFoodCatsDbName, kDietModeRead);
    // A file that exists but cannot be opened is not reported as missing, so the caller does not
    // create defaults over it.
    return db && DietDbCount(db.get()) == 0;
}

// Opens each candidate in the folder to read its type, keeps those of the wanted kind, creates the
// user database if none was found, then sorts and trims the list. `names` must have room for
// kMaxItemDbList names, and the result is how many were filled.
int16_t DietListItemDatabases(int16_t kind, char names[][kItemDbNameSize], char* userName,
                              const char* defaultUserName) {
    // The default is set first, so `userName` is usable even when the folder cannot be read, and
    // it names the file created below.
    CopyName(userName, defaultUserName, kItemDbNameSize);
    std::vector<ListedDb> found;
    bool haveUser = false;
    ListedDb user{};

    DirWalk* walk = nullptr;
    if (FIO_DirOpen(&walk, kDietVolume, kDietFolder) == 0) {
        char entry[FIO_DirNameSize];
        uint32_t attributes = 0;
        while (FIO_DirNext(walk, entry, nullptr, nullptr, &attributes, nullptr, 0, kDietCreator, 0) == 0) {
            // Folders, and names that the list could not hold whole, are passed over.
            if ((attributes & 1) || std::strlen(entry) >= size_t(kItemDbNameSize)) continue;
            // An import's database while it is written (left only when the
            // disk refused its removal) is not one of the item databases.
            const size_t length = std::strlen(entry), tail = std::strlen(kImportingSuffix);
            if (length > tail && std::strcmp(entry + length - tail, kImportingSuffix) == 0) continue;
            DietDb db(entry, kDietModeRead);
            if (!db) continue;
            Tag type = DietDbType(db.get());
            if (uint16_t(type >> 16) != KindPrefix(kind)) continue;
            ListedDb item{};
            CopyName(item.name, entry, sizeof item.name);
            item.type = type;
            if ((type & 0xFFFF) == 0x3939) {   // "..99": the user database
                haveUser = true;
                user = item;
                // If several files have a user type, the last one met in the folder becomes the
                // user database; the others stay in the list as ordinary databases.
                CopyName(userName, entry, kItemDbNameSize);
            }
            found.push_back(item);
        }
        FIO_DirClose(&walk);
    }
    if (!haveUser) {
        DietDb db(userName, kDietModeReadWrite);
        // The new database is listed only once its header is set, because without its type the
        // next listing would not recognise it.
        if (db && DietDbSetHeader(db.get(), UserDbType(kind)) == 0) {
            ListedDb item{};
            CopyName(item.name, userName, sizeof item.name);
            item.type = UserDbType(kind);
            user = item;
            haveUser = true;
            found.push_back(item);
        }
    }
    if (found.size() > 1) ExchangeSortByType(found);
    // At most 15 databases are listed; the user database always keeps its place.
    if (found.size() > size_t(kMaxItemDbList)) {
        auto it = std::find_if(found.begin(), found.end(), [&](const ListedDb& d) {
            return haveUser && std::strcmp(d.name, user.name) == 0;
        });
        // If the user database sorts to index 17, it is copied over index 14 before the cut, and
        // the database that stood there is dropped.
        if (it != found.end() && it - found.begin() >= kMaxItemDbList) found[kMaxItemDbList - 1] = *it;
        found.resize(kMaxItemDbList);
    }
    for (size_t i = 0; i < found.size(); ++i) CopyName(names[i], found[i].name, kItemDbNameSize);
    return int16_t(found.size());
}

// Any kind other than food selects the activity list.
const ItemDbList& DietItemDbList(int16_t kind) {
    return kind == kKindFood ? App().foodDbs : App().actiDbs;
}

// Rebuilds names and counts from scratch by reading every food in the listed databases. The food
// database list must be filled first, or all counts stay 0.
void FoodCatsLoad() {
    FoodCatTable& table = App().foodCats;
    table = FoodCatTable{};   // entries beyond a short database stay empty
    {
        DietDb db(kFoodCatsDbName, kDietModeRead);
        // If the database did not open, the count is 0. The upper bound keeps extra records from
        // running past the table.
        int16_t n = std::min<int16_t>(DietDbCount(db.get()), kFoodCategories);
        for (int16_t i = 0; i < n; ++i) {
            FoodCategory cat{};
            if (FoodCategoryRead(db.get(), i, &cat) != 0) continue;
            table.cats[i].code = cat.code;
            CopyName(table.cats[i].name, cat.name, sizeof table.cats[i].name);
        }
    }
    const ItemDbList& list = App().foodDbs;
    for (int d = 0; d < list.count && d < kMaxItemDbList; ++d) {
        DietDb db(list.names[d], kDietModeRead);
        int16_t n = DietDbCount(db.get());
        for (int16_t i = 0; i < n; ++i) {
            uint16_t category = 0;
            if (FoodItemReadSummary(db.get(), i, nullptr, nullptr, &category) != 0) continue;
            // A food counts once, for the first category with its code; a food whose code matches
            // none is not counted.
            for (int c = 0; c < kFoodCategories; ++c)
                if (table.cats[c].code == category) {
                    ++table.counts[c];
                    break;
                }
        }
    }
}

// The two lists stay parallel: a category adds one row to both or to neither, so row i of one
// belongs to row i of the other.
void FoodCatsRows(bool withCounts, bool nonEmptyOnly, std::vector<std::string>* names,
                  std::vector<std::string>* codes) {
    names->clear();
    codes->clear();
    DietDb db(kFoodCatsDbName, kDietModeRead);
    int16_t n = std::min<int16_t>(DietDbCount(db.get()), kFoodCategories);
    const FoodCatTable& table = App().foodCats;
    for (int16_t i = 0; i < n; ++i) {
        FoodCategory cat{};
        if (FoodCategoryRead(db.get(), i, &cat) != 0 || cat.name[0] == 0) continue;
        // Counts come from the table by record index, not from the database, so they are as of the
        // last FoodCatsLoad and hold only while the records keep their order.
        int16_t count = table.counts[i];
        if (nonEmptyOnly && count <= 0) continue;
        // The extra 12 bytes take the count: the longest suffix, such as " (32767)", needs 8 or 9
        // characters.
        char row[kCategoryNameSize + 12];
        if (withCounts)
            STR_Printf(row, int16_t(sizeof row - 1), "%s (%hd)", cat.name, count);
        else
            STR_Printf(row, int16_t(sizeof row - 1), "%s", cat.name);
        names->emplace_back(row);
        // The code is written in decimal, so "BE" appears as "16965"; FoodCatsSaveNames turns that
        // text back into a number to find the record.
        STR_Printf(row, int16_t(sizeof row - 1), "%ld", int32_t(cat.code));
        codes->emplace_back(row);
    }
}

// If the database does not open, there are no records to search and the result is -1.
int16_t FoodCatsSaveName(uint16_t code, const char* name) {
    DietDb db(kFoodCatsDbName, kDietModeReadWrite);
    return FoodCatsSaveName(db.get(), code, name);
}

int16_t FoodCatsSaveName(FileRec* db, uint16_t code, const char* name) {
    int16_t n = DietDbCount(db);
    for (int16_t i = 0; i < n; ++i) {
        FoodCategory cat{};
        if (FoodCategoryRead(db, i, &cat) != 0 || cat.code != code) continue;
        // The record was read whole, so writing it back changes only the name. A name that is too
        // long is cut to fit.
        CopyName(cat.name, name, sizeof cat.name);
        return FoodCategoryWrite(db, i, &cat);
    }
    return -1;
}

// The order of the steps matters, since each one works on what the earlier ones left. The result
// tells whether at least one listed food falls in a known category.
bool DietOpenDatabaseSet() {
    AppGlobals& g = App();
    // Changes of several databases cut short by a crash are undone together
    // before any of them is read.
    FIO_JournalSetRecover(kDietVolume, kDietFolder);
    // Runs before the folder is listed, so a database it adds is found by the two listings below.
    DietInstallStarters();
    g.foodDbs.count = DietListItemDatabases(kKindFood, g.foodDbs.names, g.foodDbs.userName, kFoodUserDbName);
    g.actiDbs.count = DietListItemDatabases(kKindActi, g.actiDbs.names, g.actiDbs.userName, kActiUserDbName);
    DietCreateMissingDatabases();
    DietHistoryTidy();
    // The default categories must exist before the table is loaded, because the counts are matched
    // against their codes.
    if (FoodCatsMissing()) FoodCatsCreateDefault();
    FoodCatsLoad();
    for (int16_t c : g.foodCats.counts)
        if (c > 0) return true;
    return false;
}

// Searches the databases in list order and takes the first match, so when two hold the same id the
// one listed earlier wins. Outputs may be null; `mask` is written for activities only.
int16_t DietFindItem(Tag id, char* name, int16_t kind, uint16_t* mask, int16_t* recordIndex,
                     int16_t* dbIndex) {
    const ItemDbList& list = DietItemDbList(kind);
    bool opened = false;
    for (int16_t d = 0; d < list.count && d < kMaxItemDbList; ++d) {
        DietDb db(list.names[d], kDietModeRead);
        if (!db) continue;
        opened = true;
        int16_t index = 0;
        if (DietDbCount(db.get()) == 0 || DietFindIdIndex(db.get(), id, &index) != 0) continue;
        if (kind == kKindFood) {
            char itemName[kFoodNameSize];
            // A match whose record cannot be read does not end the search; a later database may
            // hold the same id.
            if (FoodItemReadSummary(db.get(), index, itemName, nullptr, nullptr) != 0) continue;
            // `name` must have room for 80 bytes for a food, or 60 for an activity as below.
            if (name) CopyName(name, itemName, 80);
        } else {
            char itemName[kActiNameSize];
            uint16_t itemMask = 0;
            if (ActiItemReadSummary(db.get(), index, itemName, nullptr, nullptr, &itemMask) != 0) continue;
            if (name) CopyName(name, itemName, 60);
            if (mask) *mask = itemMask;
        }
        if (recordIndex) *recordIndex = index;
        if (dbIndex) *dbIndex = d;
        return 0;
    }
    // If no database could be opened, `recordIndex` keeps the caller's value. `dbIndex` is not
    // written on failure, so callers set it beforehand.
    if (opened && recordIndex) *recordIndex = kNoIndex;
    return -1;
}

// Binary search over ids in ascending signed order. On a miss, `index` gets the position where the
// id would have to be inserted to keep that order; in an empty database that is 0.
int16_t DietFindIdIndex(FileRec* db, Tag id, int16_t* index) {
    int16_t n = DietDbCount(db);
    int32_t lo = 0, hi = n - 1, mid = 0;
    uint32_t key = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        DietDbKey(db, int16_t(mid), &key);   // an unreadable record keeps the key read last
        if (int32_t(key) == int32_t(id)) {
            if (index) *index = int16_t(mid);
            return 0;
        }
        if (int32_t(key) < int32_t(id))
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // The insertion point is at the last probe or just after it, so a short scan from one record
    // earlier finds it. With keys 10, 20, 30, 40 and id 25 the last probe is index 2; the scan
    // starts at 1, passes 20 and stops at 30, giving 2.
    int32_t at = std::max(mid - 1, 0);
    while (at < n) {
        DietDbKey(db, int16_t(at), &key);
        if (int32_t(key) > int32_t(id)) break;
        ++at;
    }
    if (index) *index = int16_t(at);
    return -1;
}

// Finds the first record whose key lies in low..high, both included. Without `wholeKey` the stored
// keys are cut to midnights, so both bounds must be midnights too. When nothing matches, the
// result is kNoIndex and `insertIndex` tells where a record of that range belongs.
int16_t DietFindRange(FileRec* db, uint32_t low, uint32_t high, int16_t* insertIndex, bool wholeKey) {
    int16_t n = DietDbCount(db);
    int16_t dummy = 0;
    if (!insertIndex) insertIndex = &dummy;
    if (n <= 0) {
        *insertIndex = 0;
        return kNoIndex;
    }
    uint32_t raw = 0;
    // The last record is tested first: in a log sorted by date it is the latest, so a lookup of
    // the newest day or of a later one needs no binary search.
    DietDbKey(db, int16_t(n - 1), &raw);
    uint32_t key = KeyOf(raw, wholeKey);
    int32_t candidate = -1;
    if (key >= low && key <= high) {
        candidate = n - 1;
    } else if (key < low) {
        *insertIndex = n;
        return kNoIndex;
    } else {
        int32_t lo = 0, hi = n - 1;
        while (lo <= hi) {
            int32_t mid = (lo + hi) / 2;
            DietDbKey(db, int16_t(mid), &raw);   // unreadable: the key read last counts
            key = KeyOf(raw, wholeKey);
            if (key > high) {
                hi = mid - 1;
            } else if (key < low) {
                lo = mid + 1;
            } else {
                // Any record in the range will do here; the loop at the end moves back to the
                // first one.
                candidate = mid;
                break;
            }
        }
        if (candidate < 0) {
            // The search ended with `hi` just below the gap. For keys 10, 20, 40, 50 and range
            // 30..30 the scan starts at index 1, passes 20 and stops at 40, so the insertion point
            // is 2.
            int32_t at = std::max(hi, int32_t(0));
            while (at < n) {
                if (DietDbKey(db, int16_t(at), &raw) && KeyOf(raw, wholeKey) > high) break;
                ++at;
            }
            *insertIndex = int16_t(at);
            return kNoIndex;
        }
    }
    // Steps back over equal days or duplicate keys. With keys 10, 20, 20, 20, 30 and range 20..20
    // the search hits index 2, and this moves it to 1. An unreadable record also ends the walk.
    while (candidate > 0) {
        if (!DietDbKey(db, int16_t(candidate - 1), &raw) || KeyOf(raw, wholeKey) < low) break;
        --candidate;
    }
    *insertIndex = int16_t(candidate);
    return int16_t(candidate);
}

// Codes are unique within one kind only, so a food and an activity may share one. Nothing is
// reserved: until a record with the code is inserted, another call returns the same code.
int16_t DietNewIdCode(int16_t kind, Tag* code) {
    // The lowest free code is what restarting the scan after every clash
    // finds; one pass collecting the codes in use finds it directly.
    std::vector<bool> used(10000, false);
    const ItemDbList& list = DietItemDbList(kind);
    for (int d = 0; d < list.count && d < kMaxItemDbList; ++d) {
        DietDb db(list.names[d], kDietModeRead);
        int16_t n = DietDbCount(db.get());
        for (int16_t i = 0; i < n; ++i) {
            uint32_t id = 0;
            if (!DietDbKey(db.get(), i, &id)) continue;
            int value = 0;
            bool digits = true;
            // Takes the id's characters from the high byte down, so "0042" builds 0, 0, 4, 42.
            for (int b = 3; b >= 0; --b) {
                char c = char(id >> (8 * b));
                if (c < '0' || c > '9') digits = false;
                value = value * 10 + (c - '0');
            }
            // Ids with other characters cannot clash with a numeric code. The test also keeps the
            // index within 0 to 9999, since `value` is meaningless for them.
            if (digits) used[size_t(value)] = true;
        }
    }
    for (int v = 0; v < 10000; ++v)
        if (!used[size_t(v)]) {
            if (code) *code = DietIdFromNumber(v);
            return 0;
        }
    // All 10000 codes are in use; `code` is left as it was.
    return -1;
}
