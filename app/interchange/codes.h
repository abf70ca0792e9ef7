// Id codes for imported items that come without one. Each food category has
// its own scheme (the category's two characters in either case and two
// digits), each activity takes two letters of its name and two digits; when
// a scheme is used up the item gets any other free code, so nothing is lost.
#pragma once
#include <cstdint>
#include <unordered_set>

#include "vrax/support/types.h"

class XchCodeBook {
public:
    void clear();
    void use(Tag code) { used_.insert(code); }
    bool used(Tag code) const { return used_.count(code) != 0; }
    // Adds the codes of every record of a database of the program folder.
    void useDatabase(const char* fileName);

    // A new food code for the category with that two-character code, counting
    // on from the category's counter (slot 0..31). *fallback is set when the
    // scheme was used up and the code comes from outside it. False only when
    // no four-character code is left at all.
    bool newFoodCode(int slot, uint16_t category, Tag* code, bool* fallback);
    // A new activity code from the name's first two characters.
    bool newActiCode(const char* name, Tag* code, bool* fallback);

    // Attempts of one category's scheme before it counts as used up: every
    // distinct code the scheme can name has then been tried.
    static constexpr int kFoodSchemeAttempts = 400;
    static constexpr int kActiSchemeAttempts = 100;
    // The n-th code of a category's scheme.
    static Tag FoodSchemeCode(uint16_t category, int n);

private:
    bool anyFree(Tag* code);

    std::unordered_set<Tag> used_;
    int foodCounters_[32] = {};
    uint32_t fallbackCursor_ = 0;
};
