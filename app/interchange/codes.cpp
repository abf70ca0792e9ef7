/*
 * Hands out four-character record codes that are not yet in use. Call useDatabase for each
 * database whose keys must be avoided; it adds them to a shared set, and each new code joins that
 * set as it is given out. Foods and activities first try their own naming scheme, and both fall
 * back on one common search when it runs out.
 */
#include "app/interchange/codes.h"

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "vrax/pdb/pdb.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// Candidates outside the schemes: the four-digit codes first (as the item
// editors make them), then every code of digits and letters.
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr uint32_t kAlphabetSize = sizeof kAlphabet - 1;
// 10000 plus 62 to the fourth power is 14,786,336, which fits in 32 bits.
constexpr uint32_t kAllCandidates = 10000 + kAlphabetSize * kAlphabetSize * kAlphabetSize * kAlphabetSize;

Tag Candidate(uint32_t i) {
    if (i < 10000) return DietIdFromNumber(int(i));
    i -= 10000;
    // Writes the rest in base 62, last character fastest: 10000 gives 0000, 10061 gives 000z and
    // 10062 gives 0010.
    char c[4];
    for (int k = 3; k >= 0; --k) {
        c[k] = kAlphabet[i % kAlphabetSize];
        i /= kAlphabetSize;
    }
    return MakeTag(c[0], c[1], c[2], c[3]);
}

}  // namespace

// Known database keys are forgotten too, so useDatabase has to run again before new codes are
// requested.
void XchCodeBook::clear() {
    used_.clear();
    for (int& c : foodCounters_) c = 0;
    fallbackCursor_ = 0;
}

void XchCodeBook::useDatabase(const char* fileName) {
    DietDb db(fileName, kDietModeRead);
    int16_t n = DietDbCount(db.get());
    for (int16_t i = 0; i < n; ++i) {
        uint32_t key = 0;
        if (DietDbKey(db.get(), i, &key)) used_.insert(Tag(key));
    }
}

// The number sets both letter case and digits. For category AB, 50 gives AB50, 150 gives Ab50, 250
// gives aB50 and 350 gives ab50. Some numbers repeat a code, such as 0 and 100, and the caller's
// used check skips those.
Tag XchCodeBook::FoodSchemeCode(uint16_t category, int n) {
    char c1 = char(category >> 8), c2 = char(category & 0xFF);
    c1 = n < 201 ? Upper(c1) : Lower(c1);
    c2 = n % 200 < 101 ? Upper(c2) : Lower(c2);
    int d = n % 100;
    return MakeTag(c1, c2, char('0' + d / 10), char('0' + d % 10));
}

bool XchCodeBook::anyFree(Tag* code) {
    // The cursor is kept between calls, so candidates already passed are not tested again. This
    // holds because codes leave the set only in clear, which also resets the cursor.
    for (; fallbackCursor_ < kAllCandidates; ++fallbackCursor_) {
        Tag t = Candidate(fallbackCursor_);
        if (!used(t)) {
            *code = t;
            used_.insert(t);
            return true;
        }
    }
    return false;
}

bool XchCodeBook::newFoodCode(int slot, uint16_t category, Tag* code, bool* fallback) {
    *fallback = false;
    // Each slot resumes where its last search ended; the mask keeps the index within 0 to 31.
    int& n = foodCounters_[slot & 31];
    while (n < kFoodSchemeAttempts) {
        Tag t = FoodSchemeCode(category, n++);
        if (!used(t)) {
            *code = t;
            used_.insert(t);
            return true;
        }
    }
    *fallback = true;
    return anyFree(code);
}

bool XchCodeBook::newActiCode(const char* name, Tag* code, bool* fallback) {
    *fallback = false;
    char c1 = Upper(name[0] ? name[0] : ' ');
    // Testing name[0] first avoids reading past the end of an empty name, which gives two spaces.
    // A name starting with "ru" begins at RU00.
    char c2 = Upper(name[0] && name[1] ? name[1] : ' ');
    // Unlike the food counters, this search starts from 0 on every call.
    for (int n = 0; n < kActiSchemeAttempts; ++n) {
        Tag t = MakeTag(c1, c2, char('0' + n / 10), char('0' + n % 10));
        if (!used(t)) {
            *code = t;
            used_.insert(t);
            return true;
        }
    }
    *fallback = true;
    return anyFree(code);
}
