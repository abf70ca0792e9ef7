/*
 * Turns a log whose records lie in date order into rows for the lists, and writes entries back in
 * name order within their day. Most of it rests on one walk: DietFindRange gives the first index
 * of a day, and ActiDayRows goes on from there until the date changes. Dates are cut to midnight
 * before they are compared or stored. Copying takes the chosen rows one by one, tests each name
 * against the destination day and inserts inside one database change. No state is kept between
 * calls, and a record index goes stale once an earlier record is inserted or removed.
 */
#include "app/logs/actilog_core.h"

#include <cstring>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"

namespace {

const char kUnknown[] = "(Unknown)";

}  // namespace

std::string ActiName(Tag id) {
    char name[kActiNameSize] = "";
    // A failed lookup gives the same empty name as kTagNone, so callers need one test for an
    // activity that is gone.
    if (id == kTagNone || DietFindItem(id, name, kKindActi, nullptr, nullptr, nullptr) != 0) return "";
    return name;
}

std::vector<ActiDayRow> ActiDayRows(FileRec* log, int16_t first, uint32_t date) {
    std::vector<ActiDayRow> rows;
    if (!log || first < 0) return rows;
    date = DietMidnight(date);
    int16_t count = DietDbCount(log);
    for (int16_t i = first; i < count; ++i) {
        uint32_t key = 0;
        if (!DietDbKey(log, i, &key)) break;
        if (DietMidnight(key) != date) break;
        ActiEntry e{};
        ActiDayRow row{i, kTagNone, kUnknown};
        if (ActiEntryRead(log, i, &e) == 0) {
            std::string name = ActiName(e.actiId);
            if (!name.empty()) {
                row.id = e.actiId;
                row.name = name;
            }
        }
        // Damaged and unknown entries get a row too, so rows[k].index is first + k. ActiCopyChosen
        // relies on this to turn a row number back into a record index.
        rows.push_back(row);
    }
    return rows;
}

int ActiReadFieldTexts(uint16_t mask, const std::string texts[kActiFields], bool goalMode, ActiEntry* entry,
                       ActiGoal* goal) {
    // The texts are read into local arrays and stored in a second loop, so a bad text can return
    // with entry and goal untouched. With mask 5, texts[0] belongs to statistic 0 and texts[1] to
    // statistic 2: goal mode fills goals[0] and goals[2], an entry values[0] and values[1].
    Decimal values[kActiStats];
    int16_t stats[kActiStats];
    int used = 0;
    for (int s = 0; s < kActiStats; ++s) {
        if (!(mask & (1u << s))) continue;
        Decimal d = DEC_NoValue;
        if (used < kActiFields) {
            int16_t r = DEC_ReadField(texts[used].c_str(), &d);
            if (r == -1) return used;
            if (r != 0) d = DEC_NoValue;
        }
        values[used] = d;
        stats[used] = int16_t(s);
        ++used;
    }
    for (int k = 0; k < used; ++k) {
        if (goalMode) {
            if (goal) goal->goals[stats[k]] = values[k];
        } else if (entry && k < kActiSlots) {
            entry->values[k] = values[k];
        }
    }
    return -1;
}

int16_t ActiInsertNew(FileRec* log, uint32_t date, Tag id, uint16_t mask, int32_t minutes) {
    if (!log) return -1;
    ActiEntry e{};
    DietInitRecord(&e);
    e.date = DietMidnight(date);
    e.actiId = id;
    e.mask = mask;
    // Bit 0 is the time statistic and, as the lowest bit, owns slot 0; when it is clear the
    // minutes are not stored.
    if (mask & 1u) DEC_FromLong(&e.values[0], minutes);
    int16_t at = ActiEntryInsertIndex(log, e.date, ActiName(id).c_str());
    int16_t status = ActiEntryInsert(log, at, &e);
    return status == 0 ? at : status == kDietFull ? kDietFull : int16_t(-1);
}

bool ActiDayHasActivity(FileRec* log, uint32_t date, Tag id) {
    int16_t at = 0;
    int16_t first = DietFindRange(log, DietMidnight(date), DietMidnight(date), &at, false);
    for (const ActiDayRow& row : ActiDayRows(log, first, date))
        if (row.id == id) return true;
    return false;
}

namespace {

int16_t FirstOf(FileRec* log, uint32_t date) {
    int16_t at = 0;
    return DietFindRange(log, DietMidnight(date), DietMidnight(date), &at, false);
}

bool DayHasName(FileRec* log, uint32_t date, const std::string& name) {
    for (const ActiDayRow& row : ActiDayRows(log, FirstOf(log, date), date))
        if (row.id != kTagNone && row.name == name) return true;
    return false;
}

}  // namespace

std::vector<std::string> ActiCopyRows(FileRec* log, uint32_t dest, uint32_t source) {
    return ActiCopyRows(log, log, dest, source);
}

std::vector<std::string> ActiCopyRows(FileRec* from, FileRec* to, uint32_t dest, uint32_t source) {
    std::vector<std::string> rows;
    dest = DietMidnight(dest);
    source = DietMidnight(source);
    if (!from || !to || dest == source) return rows;
    for (const ActiDayRow& row : ActiDayRows(from, FirstOf(from, source), source)) {
        // An activity that exists nowhere has no name to show.
        std::string name = row.id == kTagNone ? "" : row.name;
        rows.push_back(!name.empty() && DayHasName(to, dest, name) ? "(" + name + ")" : name);
    }
    return rows;
}

int16_t ActiCopyChosen(FileRec* log, uint32_t dest, uint32_t source, const std::vector<int16_t>& rows) {
    return ActiCopyChosen(log, log, dest, source, rows);
}

int16_t ActiCopyChosen(FileRec* from, FileRec* to, uint32_t dest, uint32_t source, const std::vector<int16_t>& rows) {
    dest = DietMidnight(dest);
    source = DietMidnight(source);
    if (!from || !to || dest == source) return 0;
    // The copies are one change: all of them or none.
    DietDbChange change;
    if (change.begin(to) != 0) return -1;
    int16_t copied = 0;
    for (int16_t row : rows) {
        // Found again for every row: copies inserted before the source day
        // move its entries down.
        int16_t first = FirstOf(from, source);
        if (first < 0) break;
        int16_t index = int16_t(first + row);
        ActiEntry e{};
        uint32_t key = 0;
        if (!DietDbKey(from, index, &key) || DietMidnight(key) != source) continue;
        if (ActiEntryRead(from, index, &e) != 0) continue;
        std::string name = ActiName(e.actiId);
        // Tested inside the loop, so a copy made a moment ago counts: two source entries of the
        // same name give one copy.
        if (DayHasName(to, dest, name)) continue;
        e.date = dest;
        int16_t at = ActiEntryInsertIndex(to, dest, name.c_str());
        if (int16_t status = ActiEntryInsert(to, at, &e); status != 0) return status == kDietFull ? kDietFull : -1;
        ++copied;
    }
    return change.commit() == 0 ? copied : int16_t(-1);
}

bool ActiCaloriesBurned(const Decimal& weight, const Decimal& perPoundHour, int32_t minutes, bool kilograms,
                        int32_t* calories) {
    if (perPoundHour.negative || DietIsNoValue(perPoundHour) || weight.negative) return false;
    Decimal c = weight;
    if (kilograms) {
        // 22046226 with exponent -7 is 2.2046226. For 70 kg, a rate of 2 and 30 minutes:
        // 154.323582 x 2 x 30 / 60 = 154.323582, returned as 154.
        const Decimal poundsPerKilogram = DietDecimal(22046226, -7);
        DEC_Op(&c, DEC_OP("*="), &poundsPerKilogram);
    }
    DEC_Op(&c, DEC_OP("*="), &perPoundHour);
    Decimal t;
    DEC_FromLong(&t, minutes);
    DEC_Op(&c, DEC_OP("*="), &t);
    Decimal sixty;
    DEC_FromLong(&sixty, 60);
    if (DEC_Op(&c, DEC_OP("/="), &sixty) != 0) return false;
    Decimal whole;
    // The operation hands back the size without its sign, which is put back from the decimal.
    int32_t magnitude = DEC_Op(&whole, DEC_OP("#"), &c);
    *calories = whole.negative ? -magnitude : magnitude;
    return true;
}

uint32_t ActiLastLoggedDay(FileRec* log, uint32_t fallback) {
    int16_t n = DietDbCount(log);
    uint32_t key = 0;
    if (n <= 0 || !DietDbKey(log, int16_t(n - 1), &key)) return DietMidnight(fallback);
    return DietMidnight(key);
}
