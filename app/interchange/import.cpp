/*
 * Reads a text of foods or activities into an in-memory image of the target database and commits
 * that image at the end. Importer::run prepares the image and the book of used codes, then passes
 * the file line by line to foodLine or actiLine, which fill one current item. The next name line
 * or the end of the file makes store() put that item into the image. A merge reads the file twice,
 * first for items with codes and then for those without. A replace reads it once and hands out
 * missing codes afterwards.
 */
#include "app/interchange/import.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "app/core/globals.h"
#include "app/interchange/codes.h"
#include "app/interchange/itemimage.h"
#include "app/interchange/linereader.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/items.h"
#include "vrax/debug/debug.h"
#include "vrax/files/fileio.h"

const char kFoodItemsDbName[] = "Brisquel_FoodItems";
const char kActiItemsDbName[] = "Brisquel_ActiItems";

namespace {

constexpr int16_t kVitaminARow = 25;

bool Blank(char c) { return c == ' ' || c == '\t'; }
const char* SkipBlanks(const char* p) {
    while (Blank(*p)) ++p;
    return p;
}
bool StartsWith(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }
template <size_t N>
bool StartsWith(const char* text, const char (&word)[N]) {
    return std::strncmp(text, word, N - 1) == 0;
}
bool Digit(char c) { return c >= '0' && c <= '9'; }

// The first number that follows a blank or tab at or after `from`; null when none.
const char* FindNumber(const char* from, const char* lineStart) {
    for (const char* p = from; *p; ++p) {
        // A number counts only after a blank, so digits inside a word are passed over: in "B12
        // 2.4" the 2.4 is found. The line's first character has nothing before it to look at and
        // is skipped.
        if (p == lineStart || !Blank(p[-1])) continue;
        if (Digit(p[0]) || (p[0] == '-' && Digit(p[1]))) return p;
    }
    return nullptr;
}

Decimal Dec(uint32_t magnitude, int16_t exponent) {
    Decimal d;
    d.magnitude = magnitude;
    d.exponent = exponent;
    return d;
}

// Gram equivalents of the serving units (servings and grams count as 1).
Decimal GramsOf(int16_t unit) {
    // Fluid ounces and deciliters use their millilitres, 29.5735 and 100, as grams.
    switch (unit) {
    case kUnitOunce: return Dec(283495, -4);
    case kUnitFluidOunce: return Dec(295735, -4);
    case kUnitDeciliter: return Dec(100, 0);
    default: return Dec(1, 0);
    }
}

// The sign alone decides, as XchReadNumber turns a negative amount into DEC_NoValue.
bool IsNoValue(const Decimal& d) { return d.negative != 0; }

// Cuts the text to the field and sets the final NUL in either case; size must be at least 1.
void CopyText(char* dest, const char* src, size_t size) {
    size_t n = 0;
    while (n + 1 < size && src[n]) {
        dest[n] = src[n];
        ++n;
    }
    dest[n] = 0;
}

// Made for a single import. It keeps references to the reader and the hooks, which must both
// outlive run().
class Importer {
public:
    Importer(int16_t kind, XchLineReader& reader, const char* target, int16_t mode, bool replaceOthers,
             const XchImportHooks& hooks)
        : kind_(kind), reader_(reader), target_(target), mode_(mode), replaceOthers_(replaceOthers), hooks_(hooks) {}

    XchImportResult run();

private:
    bool food() const { return kind_ == kKindFood; }
    void fresh();
    void store();
    void error(Tag alert, const char* text);
    void foodLine(const char* line);
    void actiLine(const char* line);
    // Amount and unit after a keyword: 0 when read, else the error raised.
    bool readAmount(const char* from, const char* line, Decimal* amount, int16_t* unit);
    void statistic(const char* p, const char* line);
    // The nutrient rows by the first character of their names, in row order.
    struct RowName {
        int16_t row;
        size_t length;
    };
    // Narrows the search for a statistic line to names with the same first byte. The lengths are
    // measured once per import, so the nutrient names must not change while it runs.
    std::vector<RowName> rowsByChar_[256];
    void buildRowTable();
    bool basisIsServing_ = false;   // the basis equals the serving: values stay as written
    void compareBasis();
    void newCode();
    bool pass(int n);
    void assignPendingCodes();
    // A Replace builds the database in one pass: items without a code wait
    // until the file has named all its own codes, so that new codes stay
    // clear of codes that come later in the file.
    struct Pending {
        std::vector<uint8_t> bytes;
        int slot;
        uint16_t category;
        std::string name;
    };
    bool deferCodes_ = false;
    // Set when the item reached the line at which it would have been given a code. It lets store()
    // tell an item that waits for one from an item to be dropped.
    bool wantsCode_ = false;
    int wantsSlot_ = 0;
    std::vector<Pending> pending_;
    void finish();

    int16_t kind_;
    XchLineReader& reader_;
    const char* target_;
    int16_t mode_;
    bool replaceOthers_;
    const XchImportHooks& hooks_;

    ItemImage image_;
    XchCodeBook book_;
    // Filled in pass 0 of a merge. The codes made in pass 1 are new to the other databases, so
    // nothing has to be removed for them.
    std::set<Tag> moved_;   // codes merged into the target, to leave the other databases
    XchImportResult result_;
    // Once false it stays false, also for the second pass.
    bool reportErrors_ = true;
    int pass_ = 0;
    // Items handled in the current pass, including those found to be stored already; it is the
    // number the progress box shows.
    int32_t stored_ = 0;
    bool abort_ = false;

    // True while an item is open, from its first line until store() closes it.
    bool have_ = false;
    bool nameBad_ = false;
    FoodItem foodItem_{};
    ActiItem actiItem_{};
    // The amount named by the STATISTICS line. While it has no value, statistics are stored as
    // written.
    Decimal basisAmount_ = DEC_NoValue;
    int16_t basisUnit_ = kUnitGram;
};

// Clears whatever the previous item left behind, so that a line missing from this item gives the
// default and not its neighbour's value.
void Importer::fresh() {
    have_ = true;
    nameBad_ = false;
    foodItem_ = FoodItem{};
    foodItem_.id = kTagNone;
    actiItem_ = ActiItem{};
    actiItem_.id = kTagNone;
    basisAmount_ = DEC_NoValue;
    basisUnit_ = kUnitGram;
    basisIsServing_ = false;
    wantsCode_ = false;
}

void Importer::error(Tag alert, const char* text) {
    if (!reportErrors_ || !hooks_.error) return;
    if (hooks_.error(alert, text, reader_.lineNumber())) reportErrors_ = false;
}

void Importer::store() {
    if (!have_) return;
    // Cleared first, so an item cannot be stored twice, whichever check below ends the call.
    have_ = false;
    Tag id = food() ? foodItem_.id : actiItem_.id;
    // Pass 0 of a merge leaves items without a code here, and pass 1 picks them up. An item for
    // which no code was asked or found is dropped.
    if (nameBad_ || (id == kTagNone && !wantsCode_)) return;
    // Lines before the file's first name line make an item without a name:
    // it is not stored.
    if ((food() ? foodItem_.name[0] : actiItem_.name[0]) == 0) return;
    uint8_t packed[kFoodItemSize];
    int32_t size = food() ? FoodItemPack(foodItem_, packed, sizeof packed)
                          : ActiItemPack(actiItem_, packed, sizeof packed);
    if (size <= 0) return;
    const char* name = food() ? foodItem_.name : actiItem_.name;
    size_t insertSize = size_t(food() ? kFoodItemSize : kActiItemSize);
    if (id == kTagNone) {
        // The record is packed without its code, which assignPendingCodes writes in later. It
        // counts as added now and is taken off again if no code can be found.
        Pending p{std::vector<uint8_t>(insertSize, 0), wantsSlot_, foodItem_.category, name};
        std::memcpy(p.bytes.data(), packed, size_t(size));
        pending_.push_back(std::move(p));
        ++result_.added;
        ++stored_;
        if (hooks_.progress && hooks_.progress(stored_, name)) abort_ = true;
        return;
    }
    int32_t at = ItemImageFind(image_, id);
    bool found = at >= 0;
    // A new record takes the full item size, as the item editors make them;
    // an updated one is cut to what its fields need.
    if (pass_ == 0) {
        if (found) {
            // In pass 0 a later item with the same code overwrites the earlier one, so the last in
            // the file wins.
            image_.records[size_t(at)].bytes.assign(packed, packed + size);
        } else {
            std::vector<uint8_t> bytes(insertSize, 0);
            std::memcpy(bytes.data(), packed, size_t(size));
            ItemImageAdd(&image_, std::move(bytes));
        }
        moved_.insert(id);
        book_.use(id);
        // Each item that brings its own code counts here, whether the target held it before or
        // not.
        ++result_.updated;
    } else if (!found) {
        // Reached in pass 1 for a code not yet in the image. In a merge the coded items are there
        // from pass 0 and are left alone. In a replace a repeated code is ignored, so the first in
        // the file wins.
        std::vector<uint8_t> bytes(insertSize, 0);
        std::memcpy(bytes.data(), packed, size_t(size));
        ItemImageAdd(&image_, std::move(bytes));
        book_.use(id);
        ++result_.added;
    }
    ++stored_;
    if (hooks_.progress && hooks_.progress(stored_, name)) abort_ = true;
}

// Called in pass 1 for an item without a code. A food needs its category first, since the
// category's index selects the counter; an activity needs its name. If no code can be made, the
// item keeps kTagNone and store() drops it.
void Importer::newCode() {
    Tag code = 0;
    bool fallback = false;
    bool made = false;
    if (food()) {
        const FoodCatTable& cats = App().foodCats;
        for (int c = 0; c < kFoodCategories; ++c)
            if (cats.cats[c].code == foodItem_.category) {
                // In a replace the slot is just noted. Codes further down the file are not known
                // yet, and a code made now could clash with one of them.
                if (deferCodes_) {
                    wantsCode_ = true;
                    wantsSlot_ = c;
                    return;
                }
                made = book_.newFoodCode(c, foodItem_.category, &code, &fallback);
                break;
            }
        if (made) foodItem_.id = code;
    } else if (deferCodes_) {
        wantsCode_ = true;
        return;
    } else {
        made = book_.newActiCode(actiItem_.name, &code, &fallback);
        if (made) {
            actiItem_.id = code;
            DBG_Print(TAG("xchg"), 0, 0, 0, "   assign new %s idcode %t", actiItem_.name, code);
        }
    }
    if (made && fallback) ++result_.outsideScheme;
}

bool Importer::readAmount(const char* from, const char* line, Decimal* amount, int16_t* unit) {
    const char* num = FindNumber(from, line);
    // On both errors the outputs stay unwritten and the caller keeps the amount and unit it had.
    if (!num) {
        error(kXchErrValue, SkipBlanks(line));
        return false;
    }
    Decimal value{};
    int16_t used = XchReadNumber(num, &value);
    const char* rest = SkipBlanks(num + used);
    const AppGlobals& g = App();
    for (int16_t u = 0; u < 5; ++u) {
        const char* name = g.servingUnits[u];
        // The unit is matched as a prefix, so text behind it, such as the closing "):" of a
        // STATISTICS line, does no harm. The first unit that fits wins.
        if (name[0] && StartsWith(rest, name)) {
            *amount = value;
            *unit = u;
            return true;
        }
    }
    error(kXchErrUnit, rest);
    return false;
}

void Importer::statistic(const char* p, const char* line) {
    const AppGlobals& g = App();
    int16_t row = -1;
    size_t nameLength = 0;
    for (const RowName& r : rowsByChar_[uint8_t(*p)])
        if (std::strncmp(p, g.nutrients[r.row].name, r.length) == 0) {
            row = r.row;
            nameLength = r.length;
            break;
        }
    if (row < 0) {
        error(kXchErrStat, p);
        return;
    }
    // The search starts behind the name, so a number that is part of the name is not taken for the
    // amount.
    const char* num = FindNumber(p + nameLength, line);
    if (!num) {
        error(kXchErrValue, p);
        return;
    }
    Decimal value{};
    int16_t used = XchReadNumber(num, &value);
    const char* after = SkipBlanks(num + used);
    // "No value" is stored as it is; scaling it would make it look like an amount.
    if (!IsNoValue(value)) {
        if (*after == '%') {
            // The percentage is taken of the row's table entry and divided by 1000: 25 % with an
            // entry of 600 gives 25 * 600 / 1000 = 15.
            Decimal reference = Dec(kDailyValues[row], 0);
            Decimal thousand = Dec(1000, 0);
            DEC_Op(&value, DEC_OP("*="), &reference);
            DEC_Op(&value, DEC_OP("/="), &thousand);
            DEC_Normalize(&value, 0, false);
        }
        if (row == kVitaminARow && g.prefs.vitaminAUnit == 1 && *after != 'I') {
            // micrograms of retinol to international units
            Decimal factor = Dec(33333333, -7), half = Dec(5, -1);
            DEC_Op(&value, DEC_OP("*="), &factor);
            DEC_Op(&value, DEC_OP("+="), &half);
            Decimal whole{};
            DEC_Op(&whole, DEC_OP("#"), &value);
            value = whole;
        }
        // A basis equal to the serving leaves the value exactly as written.
        if (!IsNoValue(basisAmount_) && !basisIsServing_) {
            // Scales from the basis to the serving. With 10 per 100 grams and a serving of 1 ounce
            // this is 10 * 1 / 100 = 0.1, then * 28.3495 = 2.83495. It uses the serving and basis
            // read so far, so their lines must come before the statistics.
            Decimal serving = foodItem_.servingSize;
            bool sameUnit = basisUnit_ == foodItem_.servingUnit;
            {
                // Calculated on a copy: if a step fails, the value stays as written and is not
                // left half scaled.
                Decimal v = value;
                Err e = DEC_Op(&v, DEC_OP("*="), &serving);
                if (!e) e = DEC_Op(&v, DEC_OP("/="), &basisAmount_);
                if (!e && !sameUnit) {
                    Decimal from = GramsOf(basisUnit_), to = GramsOf(foodItem_.servingUnit);
                    e = DEC_Op(&v, DEC_OP("/="), &from);
                    if (!e) e = DEC_Op(&v, DEC_OP("*="), &to);
                }
                if (!e) {
                    DEC_Normalize(&v, 0, false);
                    value = v;
                }
            }
        }
    }
    // A statistic that is repeated within an item overwrites the earlier value.
    foodItem_.stats[row] = value;
}

void Importer::buildRowTable() {
    const AppGlobals& g = App();
    for (auto& list : rowsByChar_) list.clear();
    for (int16_t i = 0; i < kFoodStats && i < kNutrientRows; ++i) {
        const char* name = g.nutrients[i].name;
        if (name[0]) rowsByChar_[uint8_t(name[0])].push_back({i, std::strlen(name)});
    }
}

void Importer::compareBasis() {
    // Called after both the serving line and the basis line, since either may come first. Amounts
    // in different units do not count as equal, even if they weigh the same.
    Decimal probe = basisAmount_, serving = foodItem_.servingSize;
    basisIsServing_ = !IsNoValue(basisAmount_) && basisUnit_ == foodItem_.servingUnit &&
                      DEC_Op(&probe, DEC_OP("=="), &serving) == 1;
}

void Importer::foodLine(const char* line) {
    // Keyword lines start in the first column with a capital letter.
    const char first = line[0];
    if (first == 'F' && StartsWith(line, "FOODNAME:")) {
        // A name line closes the item before it. store() has to come first, because fresh() wipes
        // that item.
        store();
        fresh();
        const char* name = SkipBlanks(line + 9);
        CopyText(foodItem_.name, name, sizeof foodItem_.name);
        if (!*name) {
            // The lines that follow are still read and checked, but store() drops the item.
            nameBad_ = true;
            error(kXchErrFoodName, line);
        }
        return;
    }
    // A line before the first name still needs a clean item to write into; without a name it is
    // not stored.
    if (!have_) fresh();
    if (first == 'F' && StartsWith(line, "FOODCODE:")) {
        const char* code = SkipBlanks(line + 9);
        // Shorter codes are ignored, and the item then counts as having none. Characters after the
        // fourth are not used.
        if (std::strlen(code) >= 4) foodItem_.id = MakeTag(code[0], code[1], code[2], code[3]);
        return;
    }
    if (first == 'C' && StartsWith(line, "CATEGORY:")) {
        const char* name = SkipBlanks(line + 9);
        const FoodCatTable& cats = App().foodCats;
        for (int c = 0; c < kFoodCategories; ++c)
            if (cats.cats[c].name[0] && std::strcmp(cats.cats[c].name, name) == 0) {
                foodItem_.category = cats.cats[c].code;
                // The FOODCODE line has to come before this one, otherwise the item is taken to be
                // without a code.
                if (pass_ == 1 && foodItem_.id == kTagNone) newCode();
                return;
            }
        // With an unknown category a food that has its own code is still stored, but one without a
        // code gets none and is lost.
        error(kXchErrCategory, name);
        return;
    }
    if (first == 'S' && StartsWith(line, "STATISTICS (per")) {
        Decimal amount{};
        int16_t unit = 0;
        if (readAmount(line + 15, line, &amount, &unit)) {
            basisAmount_ = amount;
            basisUnit_ = unit;
            compareBasis();
        }
        return;
    }
    const char* p = SkipBlanks(line);
    if (!*p) return;
    if (*p == 'S' && StartsWith(p, "Serving Size")) {
        Decimal amount{};
        int16_t unit = 0;
        if (readAmount(p + 12, line, &amount, &unit)) {
            foodItem_.servingSize = amount;
            foodItem_.servingUnit = unit;
            compareBasis();
        }
        return;
    }
    // Whatever is left is taken as a statistic, so an unknown line is reported as such.
    statistic(p, line);
}

void Importer::actiLine(const char* line) {
    if (StartsWith(line, "ACTINAME:")) {
        store();
        fresh();
        const char* name = SkipBlanks(line + 9);
        CopyText(actiItem_.name, name, sizeof actiItem_.name);
        if (!*name) {
            nameBad_ = true;
            error(kXchErrActiName, line);
        }
        return;
    }
    if (!have_) fresh();
    if (StartsWith(line, "ACTICODE:")) {
        const char* code = SkipBlanks(line + 9);
        if (std::strlen(code) >= 4) actiItem_.id = MakeTag(code[0], code[1], code[2], code[3]);
        return;
    }
    if (StartsWith(line, "CALORIES (per hr-lb):")) {
        const char* num = SkipBlanks(line + 21);
        Decimal value{};
        // Here the number must follow the keyword directly; other text in between is an error, and
        // the calories keep their default.
        if (XchReadNumber(num, &value) == 0) {
            error(kXchErrValue, line);
            return;
        }
        if (!IsNoValue(value)) DEC_Normalize(&value, 0, false);
        actiItem_.calories = value;
        return;
    }
    if (StartsWith(line, "STATISTICS")) return;
    const char* p = SkipBlanks(line);
    if (!*p) return;
    const AppGlobals& g = App();
    // The shortest form is a sign, a blank and a name of one letter. The name starts at the third
    // character and must match in full, apart from blanks at its end.
    if (std::strlen(p) >= 3) {
        std::string name(p + 2);
        while (!name.empty() && Blank(name.back())) name.pop_back();
        // The mask has 16 bits, so no statistic beyond that can be marked.
        for (int s = 0; s < kActiStats && s < 16; ++s) {
            const char* statName = g.actiStatNames[s];
            if (!statName[0] || name != statName) continue;
            // The first known statistic line, with either sign, asks for the code. An activity
            // without a code and without such a line is not stored.
            if (pass_ == 1 && actiItem_.id == kTagNone) newCode();
            if (p[0] == '+') actiItem_.mask = uint16_t(actiItem_.mask | (1u << s));
            return;
        }
    }
    error(kXchErrStat, p);
}

bool Importer::pass(int n) {
    pass_ = n;
    stored_ = 0;
    have_ = false;
    // A merge reads the same file twice, so the reader goes back to the start before each pass.
    if (!reader_.rewind()) {
        result_.readFailed = true;
        return false;
    }
    if (hooks_.beginPass) hooks_.beginPass(n);
    std::string line;
    while (!abort_ && reader_.next(&line)) {
        if (food())
            foodLine(line.c_str());
        else
            actiLine(line.c_str());
    }
    // The last item has no name line after it to close it. After an abort the item being read is
    // left out.
    if (!abort_) store();
    // Called after an abort or a read error as well, so that whatever beginPass opened is closed.
    if (hooks_.endPass) hooks_.endPass(n);
    if (reader_.failed()) result_.readFailed = true;
    return !abort_ && !result_.readFailed;
}

// Runs after the file has been read to its end, when the book knows the codes it contains.
void Importer::assignPendingCodes() {
    for (Pending& p : pending_) {
        Tag code = 0;
        bool fallback = false;
        bool made = food() ? book_.newFoodCode(p.slot, p.category, &code, &fallback)
                           : book_.newActiCode(p.name.c_str(), &code, &fallback);
        if (!made) {
            --result_.added;
            continue;
        }
        if (!food()) DBG_Print(TAG("xchg"), 0, 0, 0, "   assign new %s idcode %t", p.name.c_str(), code);
        if (fallback) ++result_.outsideScheme;
        // A packed record starts with its code in four bytes; run() reads it from the same place.
        DietPut32(p.bytes.data(), code);
        ItemImageAdd(&image_, std::move(p.bytes));
    }
    pending_.clear();
}

// Called after the target has been committed, so items leave the other databases when their new
// copy is already stored.
void Importer::finish() {
    const ItemDbList& list = DietItemDbList(kind_);
    if (replaceOthers_) {
        for (int d = 0; d < list.count && d < kMaxItemDbList; ++d)
            if (std::strcmp(list.names[d], target_) != 0) FIO_Delete(kDietVolume, kDietFolder, list.names[d]);
        return;
    }
    // Empty after a merge that brought only items without codes, and after a replace.
    if (moved_.empty()) return;
    // The moved items leave every other database, or (after a failure) none:
    // then they are found twice, nothing is lost.
    DietDbChangeSet set;
    if (set.begin() != 0) return;
    for (int d = 0; d < list.count && d < kMaxItemDbList; ++d) {
        if (std::strcmp(list.names[d], target_) == 0) continue;
        DietDb db(list.names[d], kDietModeReadWrite);
        if (!db) continue;
        // Goes from the last record to the first, since a removal shifts the records behind it and
        // a forward loop would skip some.
        for (int16_t i = DietDbCount(db.get()) - 1; i >= 0; --i) {
            uint32_t key = 0;
            if (DietDbKey(db.get(), i, &key) && moved_.count(Tag(key)) && DietDbRemove(db.get(), i) != 0) return;
        }
    }
    set.commit();
}

XchImportResult Importer::run() {
    Tag type = food() ? TAG("FD01") : TAG("AC01");
    buildRowTable();
    // A merge into a target that does not exist starts from an empty image, just as a replace
    // does.
    if (mode_ == kXchMerge && DietDbExists(target_)) {
        if (!ItemImageLoad(target_, type, &image_)) {
            result_.targetFailed = true;
            return result_;
        }
    } else {
        ItemImageNew(target_, type, &image_);
    }
    for (const ItemImageRecord& r : image_.records)
        if (r.bytes.size() >= 4) book_.use(Tag(DietGet32(r.bytes.data())));
    const ItemDbList& list = DietItemDbList(kind_);
    // Codes of the other databases are off limits, unless those databases are about to be deleted,
    // which frees their codes.
    if (!replaceOthers_)
        for (int d = 0; d < list.count && d < kMaxItemDbList; ++d)
            if (std::strcmp(list.names[d], target_) != 0) book_.useDatabase(list.names[d]);

    if (mode_ == kXchMerge) {
        // Pass 0 enters the file's own codes in the book, so the codes made in pass 1 stay clear
        // of them. If it is aborted or the file cannot be read, pass 1 is skipped.
        if (pass(0)) pass(1);
    } else {
        deferCodes_ = true;
        pass(1);
        if (!abort_) assignPendingCodes();
    }
    result_.aborted = abort_;
    // Calculated after the pending codes are assigned, because items that got none are taken off
    // the count there.
    bool changed = result_.added + result_.updated > 0;
    if (result_.readFailed) return result_;
    // An aborted replace throws the image away, as half a file must not take the place of a full
    // database. An aborted merge goes on and commits what it had stored up to then.
    if (mode_ == kXchReplace && (abort_ || !changed)) {
        // Nothing replaces the old databases.
        if (abort_) result_.added = 0;
        return result_;
    }
    if (!changed) return result_;
    // The limit is checked on the finished image before anything is written, so a target that
    // would be too large stays as it was.
    if (image_.records.size() > size_t(kDietMaxRecords)) {
        result_.full = true;
        return result_;
    }
    if (ItemImageCommit(image_, target_) != 0) {
        result_.writeFailed = true;
        return result_;
    }
    result_.committed = true;
    finish();
    return result_;
}

}  // namespace

int16_t XchReadNumber(const char* text, Decimal* value) {
    bool negative = text[0] == '-';
    // Returns 0 and leaves the value alone when the text does not start with a digit or with a
    // minus and a digit. Otherwise the result is the number of characters read, which callers use
    // to find the unit.
    if (!Digit(text[negative ? 1 : 0])) return 0;
    int16_t used = DEC_FromText(value, text);
    if (negative) *value = DEC_NoValue;   // a negative amount stands for "no value"
    return used;
}

XchImportResult XchImportRun(int16_t kind, XchLineReader& reader, const char* target, int16_t mode,
                             bool replaceOthers, const XchImportHooks& hooks) {
    Importer importer(kind, reader, target, mode, replaceOthers, hooks);
    return importer.run();
}
