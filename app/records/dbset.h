// The set of diet databases: names, creation, item database lists and the
// lookups every screen shares (an item by id code, log records by date, a
// free id code).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vrax/support/types.h"

struct FileRec;
struct ItemDbList;

extern const char kFoodUserDbName[];    // "Brisquel_FoodUserDB.PDB"
extern const char kActiUserDbName[];    // "Brisquel_ActiUserDB.PDB"
extern const char kImportingSuffix[];  // " (importing)": an import's database being written
extern const char kFoodCatsDbName[];    // "Brisquel_FoodCats.PDB"
extern const char kFoodHistoryDbName[];
extern const char kActiHistoryDbName[];
extern const char kMeasHistoryDbName[];
extern const char kFoodGoalsDbName[];
extern const char kActiGoalsDbName[];
extern const char kMeasGoalsDbName[];

constexpr int16_t kKindActi = 0;
constexpr int16_t kKindFood = 1;
constexpr int kItemDbNameSize = 30;     // 29 characters and the NUL
constexpr int kMaxItemDbList = 15;
constexpr int kFoodCategories = 32;

// Creates each missing goal and log database empty, with its header. Returns 0.
int16_t DietCreateMissingDatabases();
// Creates "Brisquel_FoodCats.PDB" with the 32 default categories.
void FoodCatsCreateDefault();
// True when the category database does not exist or holds no records.
bool FoodCatsMissing();
// Finds the item databases of a kind in the program folder, creating the
// user database when there is none, and lists their names greatest type
// first (at most 15; the user database is always among them). Returns the
// number listed.
int16_t DietListItemDatabases(int16_t kind, char names[][kItemDbNameSize], char* userName,
                              const char* defaultUserName);
// Installs the starter item databases that are due (starters.h), lists both
// kinds into the application's lists, creates the missing
// databases and categories and loads the categories: what the main screen
// does when it opens. Returns true when at least one food item is filed in a
// category.
bool DietOpenDatabaseSet();
// Reads the category database into the application's table and recounts the
// food items of each category over all food databases.
void FoodCatsLoad();

// The rows of the two parallel category lists, from the category database in
// record order: categories with a non-empty name (and with items, when
// nonEmptyOnly), as "name (count)" with counts or "name" without; the code
// list gets each code as a decimal number. The form fills its list controls
// from these rows.
void FoodCatsRows(bool withCounts, bool nonEmptyOnly, std::vector<std::string>* names,
                  std::vector<std::string>* codes);
// Renames the category record with the code (at most 79 characters); -1
// when no record has that code or it cannot be written. The second form
// works on the open category database.
int16_t FoodCatsSaveName(uint16_t code, const char* name);
int16_t FoodCatsSaveName(FileRec* db, uint16_t code, const char* name);

// The item database list of a kind (from the application's globals).
const ItemDbList& DietItemDbList(int16_t kind);

// Finds an item by id code in the item databases of a kind, in list order.
// 0 with name (food: 79 characters, activities: 59; size the destination
// 80 or 60), the activity's statistics mask and the position; -1 when
// absent, with *recordIndex = -999 when any database could be opened.
int16_t DietFindItem(Tag id, char* name, int16_t kind, uint16_t* mask, int16_t* recordIndex,
                     int16_t* dbIndex);
// Binary search by id code in an open item database: 0 and the index when
// found, -1 and the insertion index when absent.
int16_t DietFindIdIndex(FileRec* db, Tag id, int16_t* index);
// Index of the first record whose key (first 32-bit field; cut to midnight
// unless wholeKey) lies in low..high, or -999 with the insertion index.
int16_t DietFindRange(FileRec* db, uint32_t low, uint32_t high, int16_t* insertIndex, bool wholeKey);
// A fresh four-digit id code, unused by every item database of the kind.
// 0, or -1 when all 10,000 codes are taken.
int16_t DietNewIdCode(int16_t kind, Tag* code);
// Backup attribute, type "diet" (a yearly archive keeps its type "hist") and
// creator `Brsq`.
int16_t DietStampLogHeader(FileRec* db);

// Four digits for 0..9999, most significant first.
Tag DietIdFromNumber(int n);
