/*
 * Turns the stored logs and the trend averages into CSV text and saves a log's text to a file. The
 * command asks for a file and calls XchCsvExport, which has XchCsvText build the whole text in
 * memory through one of three row builders before the file is replaced. The builders load the log,
 * choose columns from the statistics that have a name, and write cells through Row, which handles
 * separators and line ends. Names stay in Windows-1252 until XchCsvField converts them to UTF-8.
 * An abort travels back through the progress callback and is told apart from a read failure in
 * XchCsvExport.
 */
#include "app/interchange/csvexport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "app/core/globals.h"
#include "app/interchange/itemimage.h"
#include "app/nutrients/rows.h"
#include "app/records/calc.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/history.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/dialogs/getfile.h"
#include "vrax/files/fileio.h"
#include "vrax/support/dates.h"
#include "vrax/support/modules.h"

namespace {

// Index of this statistic in both the nutrient table and an item's stats; FoodRows converts its
// amount when the preference asks for mcg.
constexpr int16_t kVitaminARow = 25;
constexpr char kLineEnd[] = "\r\n";

// Unicode of the Windows-1252 bytes 0x80-0x9F; the five bytes the code page
// leaves undefined map to themselves, as the text drawing does.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Appends one Windows-1252 byte as one to three UTF-8 bytes. Byte 0xE9 becomes C3 A9; byte 0x80 is
// first mapped to 0x20AC and becomes E2 82 AC. The table holds 16-bit values, so a four-byte form
// is not needed.
void AppendUtf8(uint8_t byte, std::string* out) {
    uint32_t c = byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// Any negative amount counts as "no value", as does the explicit marker; a zero with the negative
// flag set still counts as present.
bool Present(const Decimal& d) { return !DietIsNoValue(d) && !(d.negative && d.magnitude != 0); }

// A number as a spreadsheet reads it: at most three decimals (rounded half
// away from zero), no trailing zeros, a point as the decimal separator.
std::string Number(Decimal d) {
    // Half a unit of the third decimal is added with the number's own sign before the extra digits
    // are dropped: 1.2345 becomes 1.2350 and then 1.235. Numbers with three decimals or fewer skip
    // this.
    if (d.exponent < -3) {
        Decimal half = DietDecimal(5, -4, d.negative != 0);
        DEC_Op(&d, DEC_OP("+="), &half);
        DEC_Normalize(&d, -3, true);
    }
    char text[48];
    if (DEC_ToText(&d, text, int16_t(sizeof text)) != 0) return "";
    if (std::strchr(text, '.')) {
        // Zeros are stripped only when there is a point, so 100 keeps its digits while 12.500
        // becomes 12.5 and 3.000 loses the point as well.
        size_t len = std::strlen(text);
        while (len > 0 && text[len - 1] == '0') text[--len] = 0;
        if (len > 0 && text[len - 1] == '.') text[--len] = 0;
    }
    // A small negative number can round to zero and keep its sign, which would look odd in a cell.
    if (std::strcmp(text, "-0") == 0) return "0";
    return text;
}

std::string IsoDate(uint32_t seconds) {
    uint16_t month = 0, day = 0, year = 0;
    TIM_SecondsToDate(seconds, nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
    char text[24];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned(year), unsigned(month), unsigned(day));
    return text;
}

// An id code as text; bytes that are not printable show as "?".
std::string CodeText(Tag id) {
    std::string s;
    // Takes the highest byte first, so the four characters come out in the order the tag is
    // written. Bytes from 0x80 up pass through as Windows-1252 and are converted later by
    // Row::text.
    for (int shift = 24; shift >= 0; shift -= 8) {
        uint8_t b = uint8_t(id >> shift);
        s.push_back(b < 0x20 || b == 0x7F ? '?' : char(b));
    }
    return s;
}

// A text field of fixed size that may lack its terminating NUL.
std::string_view Bounded(const char* text, size_t size) { return {text, strnlen(text, size)}; }

// Builds one CSV line in the output string, which must outlive it. The line end is written by the
// destructor, so a row is complete on an early continue too, and the scope of a Row decides where
// its line ends. That is why the headers sit in their own braces. Copying is disabled because a
// copy would write a second line end.
class Row {
public:
    explicit Row(std::string* out) : out_(out) {}
    ~Row() { out_->append(kLineEnd); }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
    // For text that may need quoting or conversion; names and units from the databases and
    // preferences must go this way.
    Row& text(std::string_view cp1252) {
        sep();
        out_->append(XchCsvField(cp1252));
        return *this;
    }
    // Appends the cell unchanged, so the caller must pass ASCII without commas, quotes or line
    // breaks.
    Row& plain(const std::string& ascii) {
        sep();
        out_->append(ascii);
        return *this;
    }
    // A missing value still writes an empty cell, which keeps the later columns aligned with the
    // header.
    Row& number(const Decimal& d) { return plain(Present(d) ? Number(d) : std::string()); }
    Row& empty() { return plain(std::string()); }

private:
    void sep() {
        if (!first_) out_->push_back(',');
        first_ = false;
    }
    std::string* out_;
    bool first_ = true;
};

// A header cell "Name (unit)", or the name alone when the unit is empty.
std::string WithUnit(std::string_view name, std::string_view unit) {
    std::string s(name);
    if (!unit.empty()) s.append(" (").append(unit).append(")");
    return s;
}

// A log's records in file order; absent log: none. False when it exists but
// cannot be read.
// A log's whole history, its yearly archives first, in date order.
bool LoadLog(int16_t log, std::vector<std::vector<uint8_t>>* records) {
    if (!DietDbExists(DietLogName(log))) return true;
    return DietHistoryLoad(log, 0, 0xFFFFFFFFu, records);
}

// The items of every database of a kind, the first database in list order
// that holds a code winning.
template <class Item, class Unpack>
std::unordered_map<Tag, Item> LoadItems(int16_t kind, Unpack unpack) {
    // Indexes the items by code so that a log entry finds its item without a search through the
    // databases. A database that fails to load, or a record that does not unpack, is left out and
    // the rest are still used.
    std::unordered_map<Tag, Item> items;
    const ItemDbList& list = DietItemDbList(kind);
    for (int d = 0; d < list.count && d < kMaxItemDbList; ++d) {
        ItemImage image;
        if (!ItemImageLoad(list.names[d], 0, &image)) continue;
        for (const ItemImageRecord& r : image.records) {
            Item item{};
            if (unpack(r.bytes.data(), r.bytes.size(), &item) != 0) continue;
            // emplace does not overwrite an existing key, which is what makes the earlier database
            // in the list win over later ones.
            items.emplace(item.id, item);
        }
    }
    return items;
}

using Progress = std::function<bool(int32_t index, int32_t count)>;

// Writes the food log, one row per readable entry. False means the log could not be read; an abort
// returns true with the rows built so far, so the caller has to note the abort itself.
bool FoodRows(std::string* out, int32_t* rows, const Progress& progress, bool percents) {
    const AppGlobals& g = App();
    std::vector<std::vector<uint8_t>> log;
    if (!LoadLog(kLogFood, &log)) return false;
    auto items = LoadItems<FoodItem>(kKindFood, FoodItemUnpack);
    std::vector<int> stats;
    // The index is used for both the nutrient table and the item stats, so it stays below both
    // sizes. The chosen list fixes the column order for the header, the amounts and the
    // percentages alike.
    for (int s = 0; s < kNutrientRows && s < kFoodStats; ++s)
        if (g.nutrients[s].name[0]) stats.push_back(s);
    {
        Row head(out);
        head.plain("Date").plain("Meal").plain("Food").plain("Code").plain("Quantity").plain("Unit").plain("Servings");
        for (int s : stats) head.text(WithUnit(Bounded(g.nutrients[s].name, sizeof g.nutrients[s].name),
                                               Bounded(g.nutrients[s].unit, sizeof g.nutrients[s].unit)));
        if (percents)
            for (int s : stats) head.text(WithUnit(Bounded(g.nutrients[s].name, sizeof g.nutrients[s].name), "% of target"));
    }
    // Supplies the targets in force on an entry's date, so percentages follow the settings of that
    // day.
    NutrientSettingsByGroup settings;
    const bool mcg = g.prefs.vitaminAUnit == 1;
    // A day's entries by meal: the log keeps an entry where it was added
    // even when its meal is changed later.
    std::vector<FoodEntry> entries;
    entries.reserve(log.size());
    for (const std::vector<uint8_t>& rec : log) {
        FoodEntry e{};
        if (FoodEntryUnpack(rec.data(), rec.size(), &e) != 0) continue;
        // The time of day is removed before sorting; otherwise two entries of one day would differ
        // in date and the meal would not be compared. Unit and meal are corrected here because
        // both later serve as array indices.
        e.date = DietMidnight(e.date);
        e.unit = DietFixUnit(e.unit);
        e.meal = DietFixMeal(e.meal);
        entries.push_back(e);
    }
    // A stable sort keeps entries of the same day and meal in the order the log gave them.
    std::stable_sort(entries.begin(), entries.end(), [](const FoodEntry& a, const FoodEntry& b) {
        return a.date != b.date ? a.date < b.date : a.meal < b.meal;
    });
    const int32_t count = int32_t(entries.size());
    for (int32_t i = 0; i < count; ++i) {
        // Checked before the Row exists, so an abort does not leave a half-written line.
        if (progress && progress(i, count)) return true;
        FoodEntry& e = entries[size_t(i)];
        auto it = items.find(e.foodId);
        const FoodItem* item = it == items.end() ? nullptr : &it->second;
        Row row(out);
        row.plain(IsoDate(e.date))
            .text(Bounded(g.mealNames[e.meal], sizeof g.mealNames[e.meal]))
            .text(item ? Bounded(item->name, sizeof item->name) : std::string_view())
            .text(CodeText(e.foodId))
            .number(e.quantity)
            .text(Bounded(g.servingUnits[e.unit], sizeof g.servingUnits[e.unit]));
        ++*rows;
        if (!item) {
            // The food is in no database any more: its amounts are unknown.
            row.empty();
            // Fills the statistic columns after the blank servings cell: with three statistics and
            // percentages on, six more cells.
            for (size_t s = 0; s < stats.size() * (percents ? 2 : 1); ++s) row.empty();
            continue;
        }
        // As the food log totals an entry: the item's amount per serving
        // times the servings the entry's quantity stands for.
        Decimal servings = FoodEntryServings(e, item->servingSize, DietFixUnit(item->servingUnit));
        row.number(servings);
        for (int s : stats) {
            if (!Present(item->stats[s])) {
                row.empty();
                continue;
            }
            Decimal amount = item->stats[s];
            // A product that cannot be computed leaves the cell blank and does not stop the
            // export.
            if (DEC_Op(&amount, DEC_OP("*="), &servings) != 0) {
                row.empty();
                continue;
            }
            // Converts the finished product, so 5000 IU is written as 1500. The percentage columns
            // below start again from the stored amount and are not affected by this step.
            if (s == kVitaminARow && mcg) {
                // Stored in IU; one mcg of retinol is 3.3333333 IU.
                const Decimal factor = DietDecimal(33333333, -7);
                DEC_Op(&amount, DEC_OP("/="), &factor);
            }
            row.number(amount);
        }
        if (!percents) continue;
        const NutrientSetting& setting = settings.For(e.date);
        for (int s : stats) {
            Decimal amount = item->stats[s];
            // The negative start value stands for "no percentage": it survives when the statistic
            // is at or beyond kNutrientSumStats, when the amount is missing or when the product
            // fails, and the cell is then left empty.
            double pct = -1;
            if (s < kNutrientSumStats && Present(amount) && DEC_Op(&amount, DEC_OP("*="), &servings) == 0)
                pct = NutrientPercentOf(setting, int16_t(s), NutrientShownAmount(int16_t(s), DietToDouble(amount)));
            if (pct < 0) {
                row.empty();
                continue;
            }
            // Adding a half before the cast rounds to a whole per cent: 33.4 gives 33 and 33.5
            // gives 34. The value is not negative here, so truncation is enough.
            row.plain(std::to_string(long(pct + 0.5)));
        }
    }
    return true;
}

// Writes the exercise log in the order LoadLog returns it, without the sort the food log needs.
// Progress counts log records, including those that do not unpack, while *rows counts written
// rows.
bool ExerciseRows(std::string* out, int32_t* rows, const Progress& progress) {
    const AppGlobals& g = App();
    std::vector<std::vector<uint8_t>> log;
    if (!LoadLog(kLogActi, &log)) return false;
    auto items = LoadItems<ActiItem>(kKindActi, ActiItemUnpack);
    std::vector<int> stats;
    for (int s = 0; s < kActiStats; ++s)
        if (g.actiStatNames[s][0]) stats.push_back(s);
    {
        Row head(out);
        head.plain("Date").plain("Activity").plain("Code");
        for (int s : stats) head.text(Bounded(g.actiStatNames[s], sizeof g.actiStatNames[s]));
    }
    const int32_t count = int32_t(log.size());
    for (int32_t i = 0; i < count; ++i) {
        if (progress && progress(i, count)) return true;
        ActiEntry e{};
        if (ActiEntryUnpack(log[size_t(i)].data(), log[size_t(i)].size(), &e) != 0) continue;
        // An activity missing from the databases costs only its name: the code and the values come
        // from the log entry itself.
        auto it = items.find(e.actiId);
        Row row(out);
        row.plain(IsoDate(DietMidnight(e.date)))
            .text(it == items.end() ? std::string_view() : Bounded(it->second.name, sizeof it->second.name))
            .text(CodeText(e.actiId));
        ++*rows;
        for (int s : stats) {
            // An entry stores values just for the statistics in its mask, so the statistic number
            // has to be translated to a slot. A negative slot means the entry has no such value
            // and must not be used as an index.
            int slot = ActiEntrySlot(e.mask, s);
            if (slot < 0) row.empty();
            else row.number(e.values[slot]);
        }
    }
    return true;
}

// Writes the measurement log. Names and units come from the preferences, and an entry's values are
// indexed directly by statistic, so no item lookup or slot translation is involved.
bool MeasurementRows(std::string* out, int32_t* rows, const Progress& progress) {
    const SavedPrefs& p = App().prefs;
    std::vector<std::vector<uint8_t>> log;
    if (!LoadLog(kLogMeas, &log)) return false;
    std::vector<int> stats;
    for (int s = 0; s < kMeasStats; ++s)
        if (p.measNames[s][0]) stats.push_back(s);
    {
        Row head(out);
        head.plain("Date");
        for (int s : stats)
            head.text(WithUnit(Bounded(p.measNames[s], sizeof p.measNames[s]), Bounded(p.measUnits[s], sizeof p.measUnits[s])));
    }
    const int32_t count = int32_t(log.size());
    for (int32_t i = 0; i < count; ++i) {
        if (progress && progress(i, count)) return true;
        MeasEntry e{};
        if (MeasEntryUnpack(log[size_t(i)].data(), log[size_t(i)].size(), &e) != 0) continue;
        Row row(out);
        row.plain(IsoDate(DietMidnight(e.date)));
        ++*rows;
        for (int s : stats) row.number(e.values[s]);
    }
    return true;
}

struct LogTexts {
    const char* defaultFile;
    Tag progressTitle;
};
// Indexed by the log number, so the order must match kCsvFoodLog, kCsvExerciseLog and
// kCsvMeasurementLog.
const LogTexts kLogs[3] = {
    {"Brisquel_FoodLog.csv", TAG("$cFd")},
    {"Brisquel_ExerciseLog.csv", TAG("$cAc")},
    {"Brisquel_Measurements.csv", TAG("$cMs")},
};

constexpr uint16_t kCsvModuleId = 0x0152;   // the commands' working record

// The volume the chooser showed last: the next choice starts there.
struct CsvChooserPlace {
    int16_t volume;
};
// Null when the record cannot be registered; the command then starts at volume 0 and does not
// remember the choice.
CsvChooserPlace* Place() {
    CsvChooserPlace* m = MOD_Get<CsvChooserPlace>(kCsvModuleId);
    if (!m && MOD_Register(&m, kCsvModuleId) != 0) m = nullptr;
    return m;
}

}  // namespace

// Decides on quoting from the whole text first, because the opening quote has to precede the first
// character. An empty text stays unquoted, and the emptiness test also protects front() and
// back(). For example, 5" roll, plain becomes "5"" roll, plain".
std::string XchCsvField(std::string_view cp1252) {
    bool quote = !cp1252.empty() && (cp1252.front() == ' ' || cp1252.back() == ' ');
    for (char c : cp1252)
        if (c == ',' || c == '"' || c == '\n' || c == '\r') quote = true;
    std::string out;
    if (quote) out.push_back('"');
    for (char c : cp1252) {
        if (c == '"') out.push_back('"');
        AppendUtf8(uint8_t(c), &out);
    }
    if (quote) out.push_back('"');
    return out;
}

std::string XchCsvAveragesText(const std::string& name, const std::string& unit,
                               const std::vector<TrendsPeriod>& periods) {
    std::string out;
    {
        Row head(&out);
        head.plain("From").plain("To").plain("Days").text(WithUnit("Average " + name, unit));
    }
    for (const TrendsPeriod& p : periods) {
        const double a = p.average < 0 ? -p.average : p.average;
        // Builds the decimal from an unsigned integer and a separate sign. Averages below
        // 2,000,000 are scaled to thousandths, so 72.3456 becomes 72346 with exponent -3, or
        // 72.346. Larger ones are rounded to whole numbers and capped at 2e9, which keeps the cast
        // within 32 bits.
        Decimal d = a * 1000 < 2e9 ? DietDecimal(uint32_t(a * 1000 + 0.5), -3, p.average < 0)
                                   : DietDecimal(uint32_t(std::min(a + 0.5, 2e9)), 0, p.average < 0);
        Row row(&out);
        row.plain(IsoDate(p.start)).plain(IsoDate(p.end)).plain(std::to_string(p.days)).plain(Number(d));
    }
    return out;
}

// Empties the output and the row count before dispatching, so a caller may reuse its string. An
// unknown log number returns false, the same answer as an unreadable log.
bool XchCsvText(int16_t log, std::string* out, int32_t* rows, const Progress& progress, bool percents) {
    out->clear();
    *rows = 0;
    switch (log) {
    case kCsvFoodLog: return FoodRows(out, rows, progress, percents);
    case kCsvExerciseLog: return ExerciseRows(out, rows, progress);
    case kCsvMeasurementLog: return MeasurementRows(out, rows, progress);
    default: return false;
    }
}

CsvExportResult XchCsvExport(int16_t log, int16_t volume, const char* folder, const char* name,
                             const Progress& progress, bool percents) {
    CsvExportResult r;
    std::string text;
    bool aborted = false;
    // An aborted build also returns true, so this wrapper records the callback's answer; without
    // it, partial text would go on to be written. It also accepts an empty progress function.
    bool ok = XchCsvText(log, &text, &r.rows, [&](int32_t index, int32_t count) {
        aborted = progress && progress(index, count);
        return aborted;
    }, percents);
    if (!ok) {
        r.readFailed = true;
        return r;
    }
    if (aborted) {
        r.aborted = true;
        return r;
    }
    // The file call takes the length as a signed 32-bit number; a longer text is refused here
    // before the cast could change its value.
    if (text.size() > size_t(INT32_MAX)) {
        r.error = fioerr::shortWrite;
        return r;
    }
    r.error = FIO_ReplaceFile(volume, folder, name, text.data(), int32_t(text.size()));
    return r;
}

void XchExportLogCsvCommand(int16_t log, bool percents) {
    // Guards the kLogs index below.
    if (log < 0 || log > 2) return;
    const LogTexts& t = kLogs[log];
    CsvChooserPlace* place = Place();
    int16_t volume = place ? place->volume : 0;
    char folder[FIO_PathSize] = {};
    char name[FIO_DirNameSize];
    std::snprintf(name, sizeof name, "%s", t.defaultFile);
    uint32_t result = 0;
    if (GUI_DialogGetFile(TAG("iSav"), &result, &volume, folder, name, gfopt::flags, gfflag::save) != 0) return;
    // Stored before the result is checked, so a volume visited in a cancelled dialog is remembered
    // too.
    if (place) place->volume = volume;
    if (result != TAG("OKAY") || name[0] == 0) return;
    ProgressBox* box = nullptr;
    GUI_DialogProgressOpen(&box, progtag::titleId, t.progressTitle, progtag::buttonId, TAG("$abo"));
    CsvExportResult r = XchCsvExport(log, volume, folder, name, [&](int32_t index, int32_t count) {
        // A redraw for every entry would cost more than the export itself.
        if (index % 64 != 0) return false;
        // Runs for entries 0, 64, 128 and so on, so a press of the abort button takes effect at
        // the next such entry.
        return GUI_DialogProgressUpdate(box, count, index, nullptr) == int32_t(TAG("ABRT"));
    }, percents);
    GUI_DialogProgressClose(&box);
    // An abort ends without an alert, since the user asked for it. A read failure is reported
    // ahead of a write error, and the success alert names the file and the number of rows.
    if (r.aborted) return;
    if (r.readFailed) GUI_Alert(TAG("cRFl"));
    else if (r.error != 0) GUI_AlertArgs(TAG("cWFl"), 0, name);
    else GUI_AlertArgs(TAG("cSOK"), 0, name, r.rows);
}
