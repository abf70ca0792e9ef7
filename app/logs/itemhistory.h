// What the user logged lately, for the item picker: how often each item was
// logged over the last days (the search ranks those higher) and the foods
// eaten lately, most recent first ("Recently Eaten").
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "vrax/support/types.h"

constexpr int kItemUsesDays = 90;
constexpr int kRecentFoodDays = 30;

using ItemUses = std::unordered_map<Tag, uint16_t>;

// Times each item of a kind was logged on the `days` days ending with the
// day of `today` (its own log: food or exercise); entries dated later are
// not counted. Unreadable entries are skipped.
ItemUses DietItemUses(int16_t kind, uint32_t today, int days = kItemUsesDays);

// A logged item and where its latest entry last found it (record and
// database index; -999 when unknown).
struct LoggedItem {
    Tag id;
    int16_t itemIndex;
    int16_t dbIndex;
    bool operator==(const LoggedItem&) const = default;
};

// The foods of the food log dated within the `days` days ending with the day
// of `today`, most recent first (the later meal first within a day), each
// once.
std::vector<LoggedItem> FoodRecentItems(uint32_t today, int days = kRecentFoodDays);
