// Deleting a food or an activity: its record from every item database that
// holds the code, and the log entries that use it.
#pragma once
#include <cstdint>

#include "vrax/support/types.h"

// Removes record `index` of the named item database; false when the
// database cannot be opened for writing or the record cannot be removed.
using DietRecordRemover = bool (*)(const char* dbName, int16_t index);
bool DietRemoveItemRecord(const char* dbName, int16_t index);

// Rounds of the repeated search: one per listed database.
constexpr int16_t kDeleteRounds = 15;

// The log could not be changed (a full or failing disk): nothing was deleted.
constexpr int16_t kItemNotDeleted = -2;

// Removes the food from the food item databases (the first that holds the
// code, again and again, at most 15 rounds). When it is gone from all of
// them, its food log entries are removed too and the result is 0. When a
// database keeps it (it cannot be written), nothing more is removed, the
// entries stay (they still find the food there) and the result is -1 with
// that database's name in keptName (size bytes). kItemNotDeleted when the
// entries could not be removed: the food and its entries are kept.
int16_t FoodItemDeleteEverywhere(Tag code, char* keptName, int16_t size,
                                 DietRecordRemover remover = DietRemoveItemRecord);

// Removes the activity from the activity item databases (at most 15
// rounds, stopping when no database holds the code), then every exercise
// entry of it. 0 when the code is gone from every database, else -1 with
// the name of a database that kept it; kItemNotDeleted (nothing removed)
// when the exercise log could not be changed.
int16_t ActiItemDeleteEverywhere(Tag code, char* keptName, int16_t size,
                                 DietRecordRemover remover = DietRemoveItemRecord);

// Removes every entry of the code from the food (kind food) or exercise log
// and its yearly archives, last record first, all of them or none. Returns
// the number removed, or -1 when the log could not be changed.
int16_t DietDeleteLogEntries(int16_t kind, Tag code);
