/*
 * Turns the logged foods, exercises and measurements of a range of days into plain text. The
 * sources are loaded once per run, then each day is looked up by binary search and passed through
 * the section writers, which append to one string. That string goes to an open file or, when there
 * is no file, into memos under a single change set. The command at the end fills the options from
 * the saved preferences, shows progress and puts the finished file in place by a rename.
 */
#include "app/interchange/report.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "app/core/appstrings.h"
#include "app/core/globals.h"
#include "app/interchange/itemimage.h"
#include "app/nutrients/rows.h"
#include "app/records/calc.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/history.h"
#include "app/records/items.h"
#include "app/records/logs.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/runtime.h"
#include "vrax/support/dates.h"
#include "vrax/utils/memopad.h"

const char kReportFileName[] = "Brisquel_Report.txt";

namespace {

constexpr uint32_t kDay = 86400;
constexpr char kHomeFolder[] = "~";

// A negative amount stands for "unknown" in this report and is printed as "~" or left out. Zero is
// a real value, even when its sign is set.
bool Present(const Decimal& d) { return !(d.negative && d.magnitude != 0); }

// A log read whole: its records in file order (ascending dates).
struct LogImage {
    // Stays false when the log does not exist or its history fails to load; the section writers
    // then add nothing, whatever `records` holds.
    bool open = false;
    std::vector<std::vector<uint8_t>> records;

    // The range's entries of the log's history: its yearly archives and the live log.
    void load(int16_t log, uint32_t from, uint32_t to) {
        open = DietDbExists(DietLogName(log)) && DietHistoryLoad(log, from, to, &records);
    }
    // A record too short to hold its four date bytes counts as day 0 instead of being read past
    // its end.
    uint32_t day(size_t i) const { return records[i].size() >= 4 ? DietMidnight(DietGet32(records[i].data())) : 0; }
    // The first record of the day, or the record count.
    size_t first(uint32_t d) const {
        // Lower-bound search, which relies on the ascending dates. With days 10, 12, 12, 15 a
        // search for 12 narrows to index 1, the first of the two. A search for 13 stops at index
        // 3, finds 15 there and returns 4, the record count, which callers take as "no entries".
        size_t lo = 0, hi = records.size();
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (day(mid) < d) lo = mid + 1;
            else hi = mid;
        }
        return lo < records.size() && day(lo) == d ? lo : records.size();
    }
};

// What a report reads, loaded once per run: the three logs and the items
// they name (the first database in list order that holds a code wins).
struct ReportSources {
    LogImage foods, acti, meas;
    std::unordered_map<Tag, FoodItem> foodItems;
    std::unordered_map<Tag, std::string> actiNames;
    // The targets by the person's group on a day.
    mutable NutrientSettingsByGroup settings;

    // Loads only the logs and item databases that the chosen sections need. Logs are limited to
    // the range, but item databases are read whole, since an entry may name any item in them.
    explicit ReportSources(const ReportOptions& o) {
        const AppGlobals& g = App();
        if (o.foods) {
            foods.load(kLogFood, o.from, o.to);
            for (int d = 0; d < g.foodDbs.count && d < kMaxItemDbList; ++d) {
                ItemImage image;
                // A database that cannot be loaded is passed over and the report goes on; entries
                // naming its foods are then left out unless another listed database holds the same
                // code.
                if (!ItemImageLoad(g.foodDbs.names[d], 0, &image)) continue;
                for (const ItemImageRecord& r : image.records) {
                    FoodItem item{};
                    if (FoodItemUnpack(r.bytes.data(), r.bytes.size(), &item) != 0) continue;
                    // The entry's unit goes through the same correction in FoodSection, so both
                    // units are in the same form when the servings are worked out.
                    item.servingUnit = DietFixUnit(item.servingUnit);
                    // emplace leaves an existing code alone, which is what gives the earlier
                    // database in the list its precedence. Assigning through operator[] would turn
                    // that round.
                    foodItems.emplace(item.id, item);
                }
            }
        }
        if (o.acti) {
            acti.load(kLogActi, o.from, o.to);
            for (int d = 0; d < g.actiDbs.count && d < kMaxItemDbList; ++d) {
                ItemImage image;
                if (!ItemImageLoad(g.actiDbs.names[d], 0, &image)) continue;
                for (const ItemImageRecord& r : image.records) {
                    ActiItem item{};
                    if (ActiItemUnpack(r.bytes.data(), r.bytes.size(), &item) != 0) continue;
                    actiNames.emplace(item.id, item.name);
                }
            }
        }
        if (o.meas) meas.load(kLogMeas, o.from, o.to);
    }
};

// " (53%)" of an amount in the record's unit against the day's target;
// vitamin A's is "about": the foods give it in IU. Empty without a target.
std::string PercentText(const NutrientSetting* setting, int16_t stat, const Decimal& amount) {
    if (!setting || stat >= kNutrientSumStats) return "";
    // The amount is first converted to the unit the statistic is shown in, because the percentage
    // is worked out from the shown amount. A negative result gives no text.
    double pct = NutrientPercentOf(*setting, stat, NutrientShownAmount(stat, DietToDouble(amount)));
    if (pct < 0) return "";
    char t[32];
    // Adding 0.5 before the cast rounds to the nearest whole per cent: 52.6 becomes 53.1 and
    // prints 53, 52.4 becomes 52.9 and prints 52.
    STR_Format(t, NutrientApproximate(stat) ? " (about %ld%%)" : " (%ld%%)", long(pct + 0.5));
    return t;
}

// The day's totals of the foods written, with what is unknown.
struct DayTotals {
    // For each statistic `known` and `unknown` count the foods with and without a value, while
    // `foods` counts the entries whose item was found. FoodSection sets the amounts to zero before
    // adding to them.
    Decimal amount[kFoodStats];
    int32_t known[kFoodStats] = {};
    int32_t unknown[kFoodStats] = {};
    int32_t foods = 0;
};

// Writes one line for each chosen nutrient, using the same row order and selection bits as the
// food lines above it.
void TotalLines(const DayTotals& t, const NutrientSetting& setting, const ReportOptions& o, std::string* out) {
    const AppGlobals& g = App();
    out->append("     Day total\n");
    for (int s = 0; s < kNutrientRows && s < kFoodStats; ++s) {
        const NutrientStat& row = g.nutrients[s];
        if (!row.name[0]) break;
        // The selection has 32 bits, so a row from 32 on can't be chosen; testing that first also
        // keeps the shift within the width of the type.
        if (s >= 32 || !((o.foodStats >> s) & 1)) continue;
        out->append("        ").append(row.name).append(":  ");
        // When no food gave a value the sum is still 0, which would read as "none eaten", so the
        // total is shown as unknown.
        if (t.known[s] == 0) {
            out->append("~\n");
            continue;
        }
        out->append(ReportNumber(t.amount[s])).append(" ").append(row.unit);
        std::string pct = PercentText(&setting, int16_t(s), t.amount[s]);
        if (t.unknown[s] > 0) {
            const std::string note = NutrientUnknownText(t.unknown[s], t.foods);
            // The note about unknown foods shares the brackets of the percentage. " (53%)" loses
            // its closing bracket and becomes " (53%; note)"; without a percentage the note gets
            // brackets of its own.
            pct = pct.empty() ? std::string(" (") + note + ")" : pct.substr(0, pct.size() - 1) + "; " + note + ")";
        }
        out->append(pct).push_back('\n');
    }
}

void FoodSection(const ReportSources& src, uint32_t day, const ReportOptions& o, std::string* out) {
    const LogImage& log = src.foods;
    size_t i = log.first(day);
    if (!log.open || i >= log.records.size()) return;
    const AppGlobals& g = App();
    // A null setting switches off both the percentages on the food lines and the day total. The
    // targets are looked up by day because they can differ between days.
    const NutrientSetting* setting = o.percents ? &src.settings.For(day) : nullptr;
    DayTotals totals;
    for (Decimal& d : totals.amount) d = DietDecimal(0);
    out->append(o.headings[0]).push_back('\n');
    for (; i < log.records.size() && log.day(i) == day; ++i) {
        FoodEntry e{};
        if (FoodEntryUnpack(log.records[i].data(), log.records[i].size(), &e) != 0) continue;
        e.unit = DietFixUnit(e.unit);
        auto it = src.foodItems.find(e.foodId);
        // An entry whose food is in none of the loaded databases is left out, and it is not
        // counted in the day total either.
        if (it == src.foodItems.end()) continue;
        const FoodItem& item = it->second;
        out->append("     ").append(item.name).push_back('\n');
        out->append("        (").append(ReportNumber(e.quantity)).append(" ");
        out->append(g.servingUnits[e.unit]).append(")\n");
        Decimal servings = FoodEntryServings(e, item.servingSize, item.servingUnit);
        ++totals.foods;
        for (int s = 0; s < kNutrientRows && s < kFoodStats; ++s) {
            const NutrientStat& row = g.nutrients[s];
            if (!row.name[0]) break;
            if (s >= 32 || !((o.foodStats >> s) & 1)) continue;
            // The item's statistics are per serving, so a copy is scaled by the servings eaten;
            // the item itself is shared by all entries and must not change.
            Decimal amount = item.stats[s];
            DEC_Op(&amount, DEC_OP("*="), &servings);
            out->append("        ").append(row.name).append(":  ");
            // The item's own value is tested as well as the product, since an unknown (negative)
            // value times zero servings gives 0 and would pass for a known amount.
            if (!Present(amount) || !Present(item.stats[s])) {
                ++totals.unknown[s];
                out->append("~\n");
                continue;
            }
            ++totals.known[s];
            // The total adds the full amounts, not the printed ones. Two foods of 1.26 print as
            // 1.2 each, but their total of 2.52 prints as 2.5.
            DEC_Op(&totals.amount[s], DEC_OP("+="), &amount);
            out->append(ReportNumber(amount)).append(" ").append(row.unit);
            out->append(PercentText(setting, int16_t(s), amount)).push_back('\n');
        }
    }
    if (setting && totals.foods > 0) TotalLines(totals, *setting, o, out);
}

void ActiSection(const ReportSources& src, uint32_t day, const ReportOptions& o, std::string* out) {
    const LogImage& log = src.acti;
    size_t i = log.first(day);
    if (!log.open || i >= log.records.size()) return;
    const AppGlobals& g = App();
    out->append(o.headings[1]).push_back('\n');
    for (; i < log.records.size() && log.day(i) == day; ++i) {
        ActiEntry e{};
        if (ActiEntryUnpack(log.records[i].data(), log.records[i].size(), &e) != 0) continue;
        auto it = src.actiNames.find(e.actiId);
        if (it == src.actiNames.end()) continue;
        out->append("     ").append(it->second).push_back('\n');
        for (int s = 0; s < kActiStats; ++s) {
            // An entry keeps values only for the statistics in its mask, so the statistic number
            // has to be turned into a slot first. A negative slot means the entry has no such
            // value.
            int slot = ActiEntrySlot(e.mask, s);
            if (slot < 0 || !((o.actiStats >> s) & 1)) continue;
            const Decimal& value = e.values[slot];
            if (DietIsNoValue(value) || !Present(value)) continue;
            out->append("        ").append(g.actiStatNames[s]).append(":  ").append(ReportNumber(value)).push_back('\n');
        }
    }
}

// Measurement entries need no item lookup: the values are indexed directly by statistic, and names
// and units come from the preferences under the same index.
void MeasSection(const ReportSources& src, uint32_t day, const ReportOptions& o, std::string* out) {
    const LogImage& log = src.meas;
    size_t i = log.first(day);
    if (!log.open || i >= log.records.size()) return;
    const SavedPrefs& p = App().prefs;
    out->append(o.headings[2]).push_back('\n');
    for (; i < log.records.size() && log.day(i) == day; ++i) {
        MeasEntry e{};
        if (MeasEntryUnpack(log.records[i].data(), log.records[i].size(), &e) != 0) continue;
        for (int s = 0; s < kMeasStats; ++s) {
            if (!((o.measStats >> s) & 1) || DietIsNoValue(e.values[s]) || !Present(e.values[s])) continue;
            // Each measurement carries its own unit name.
            out->append("     ").append(p.measNames[s]).append(":  ").append(ReportNumber(e.values[s]));
            out->append(" ").append(p.measUnits[s]).push_back('\n');
        }
    }
}

void DayText(const ReportSources& src, uint32_t day, const ReportOptions& o, std::string* out) {
    out->clear();
    // The sections are built apart from `out`, so that the date line is written only if at least
    // one of them produced text. An empty `out` tells ReportWriteRange to skip the day.
    std::string body;
    if (o.foods) FoodSection(src, day, o, &body);
    if (o.acti) ActiSection(src, day, o, &body);
    if (o.meas) MeasSection(src, day, o, &body);
    if (body.empty()) return;
    uint16_t month = 0, dayOfMonth = 0, year = 0;
    TIM_SecondsToDate(day, nullptr, &month, &dayOfMonth, &year, nullptr, nullptr, nullptr);
    char date[16] = {};
    TIM_FormatDate(date, month, dayOfMonth, year, false);
    out->append("\n").append(date).append("\n").append(body);
}

}  // namespace

// Works on a copy, so the caller's value keeps its full precision for later sums. A number that
// cannot be put into the 12-byte text is written as "OVR".
std::string ReportNumber(const Decimal& value) {
    Decimal d = value;
    DEC_Normalize(&d, -1, true);
    DEC_Normalize(&d, 0, false);
    char text[12];
    if (DEC_ToText(&d, text, sizeof text) != 0) return "OVR";
    return text;
}

void ReportDayText(uint32_t day, const ReportOptions& o, std::string* out) {
    // Only the day's entries are read.
    ReportOptions one = o;
    // Narrowing the range in a copy makes ReportSources load a single day of the logs; the other
    // options stay as given.
    one.from = one.to = DietMidnight(day);
    ReportSources src(one);
    DayText(src, DietMidnight(day), o, out);
}

int32_t ReportWriteRange(const ReportOptions& o, FileRec* file,
                         const std::function<bool(int32_t index, int32_t days)>& progress, bool* failed) {
    if (failed) *failed = false;
    int32_t bytes = 0;
    uint32_t from = DietMidnight(o.from), to = DietMidnight(o.to);
    // The dates are unsigned, so a reversed range has to be turned away before the subtraction
    // below, which would wrap to a huge number of days.
    if (from > to) return 0;
    // Both ends count: from one midnight to the second one after it is 172800 seconds, or 2 whole
    // days, plus 1 gives 3 days.
    int32_t days = int32_t((to - from) / kDay) + 1;
    ReportSources src(o);
    std::string text;
    // The memo database takes the whole report or, after a failure, none of it.
    DietDbChangeSet memoChange;
    // The memo change is begun only when memos are the target; a failure here ends the run before
    // anything is appended.
    if (!file && memoChange.begin() != 0) {
        if (failed) *failed = true;
        return 0;
    }
    for (int32_t i = 0; i < days; ++i) {
        // Stopping is not a failure. The days written so far are kept, and for memos the loop is
        // left for the commit below.
        if (progress && progress(i, days)) break;
        DayText(src, from + uint32_t(i) * kDay, o, &text);
        if (text.empty()) continue;
        // Without a memo database the memo output writes nothing, as before;
        // a memo database that cannot be changed ends the report.
        bool ok = file ? FIO_Write(file, text.data(), int32_t(text.size())) == int32_t(text.size())
                       : MEMO_Append(kReportFileName, 0, 0, text.c_str()) != memoerr::write;
        if (!ok) {
            // For a file the bytes already written stay in it and are still returned, so the
            // caller must look at `failed` before it uses the file.
            if (failed) *failed = true;
            if (!file) return 0;  // the memo change is rolled back
            break;
        }
        bytes += int32_t(text.size());
    }
    if (!file && memoChange.commit() != 0) {
        if (failed) *failed = true;
        return 0;
    }
    return bytes;
}

void ReportCommand() {
    AppGlobals& g = App();
    SavedPrefs& p = g.prefs;
    Form* form = nullptr;
    if (GUI_DialogLoad(&form, TAG("Repo"), TAG("FORM")) != 0 || !form) return;
    // The start date is remembered between reports and falls back to today if never set, while the
    // end date is set to today each time the dialog opens.
    if (p.reportFrom == 0) p.reportFrom = g.today;
    p.reportTo = g.today;
    if (Control* c = CTL_Find(form, TAG("FSta")))
        for (int16_t i = 0; i < kNutrientRows && g.nutrients[i].name[0]; ++i) CTL_SetText(c, i, g.nutrients[i].name);
    if (Control* c = CTL_Find(form, TAG("ASta")))
        for (int16_t i = 0; i < 16 && g.actiStatNames[i][0]; ++i) CTL_SetText(c, i, g.actiStatNames[i]);
    if (Control* c = CTL_Find(form, TAG("MSta")))
        for (int16_t i = 0; i < 16 && p.measNames[i][0]; ++i) CTL_SetText(c, i, p.measNames[i]);
    // Ties the dialog's controls to the saved preferences, so the options below are copied from
    // there and not from the form. The closing 0 ends the list and must stay last.
    const DlgArg bindings[] = {
        6, TAG("ltyp"), TAG("ttyp"), &p.reportOutput,   // no such popup here: the saved choice stays
        75, TAG("Dat1"), &p.reportFrom,
        75, TAG("Dat2"), &p.reportTo,
        3, TAG("Food"), &p.reportFoods,
        68, TAG("FSta"), &p.reportFoodStats,
        3, TAG("Acti"), &p.reportActi,
        68, TAG("ASta"), &p.reportActiStats,
        3, TAG("Meas"), &p.reportMeas,
        68, TAG("MSta"), &p.reportMeasStats,
        3, TAG("Pcts"), &p.reportPercents,
        0,
    };
    if (GUI_DialogPopupForm(form, bindings) != TAG("OKAY")) {
        GUI_FormClose(&form);
        return;
    }
    ReportOptions o;
    o.from = p.reportFrom;
    o.to = p.reportTo;
    o.foods = p.reportFoods != 0;
    o.acti = p.reportActi != 0;
    o.meas = p.reportMeas != 0;
    o.foodStats = p.reportFoodStats;
    o.actiStats = p.reportActiStats;
    o.measStats = p.reportMeasStats;
    o.percents = p.reportPercents == 1;
    // ReportOptions holds bare pointers to its headings, so these strings have to outlive the call
    // to ReportWriteRange. Headings the form does not supply keep their defaults.
    std::string headings[3];
    if (Control* c = CTL_Find(form, TAG("Heds")))
        for (int i = 0; i < 3 && i < CTL_GetCount(c); ++i) {
            headings[i] = CTL_GetItemText(c, int16_t(i));
            o.headings[i] = headings[i].c_str();
        }
    bool memo = p.reportOutput == 1;
    FileRec* file = nullptr;
    // The text file is written beside the old one and replaces it only when
    // it is complete: a full disk leaves the old report as it was.
    char temp[FIO_NameSize + 8];
    STR_Printf(temp, int16_t(sizeof temp - 1), "%s.new", kReportFileName);
    bool failed = false;
    if (!memo) {
        // Removes a temporary file that an earlier, interrupted run may have left behind.
        FIO_Delete(0, kHomeFolder, temp);
        if (FIO_Open(&file, 0, kHomeFolder, temp, FIO_ModeWrite) != 0 || !file) {
            GUI_AlertArgs(TAG("rTEr"), 0, kReportFileName);
            GUI_FormClose(&form);
            return;
        }
        // The title line is 20 bytes with its line feed. It is written here and so is not part of
        // the byte count shown at the end.
        failed = FIO_Write(file, "Brisquel_Report.txt\n", 20) != 20;
    }
    ProgressBox* box = nullptr;
    GUI_DialogProgressOpen(&box, progtag::titleId, TAG("Repo"), progtag::buttonId, TAG("$abo"));
    int32_t bytes = 0;
    if (!failed) {
        // The progress box takes the total before the position, the reverse of the callback's
        // order. Its ABRT answer becomes the true that stops the loop.
        bytes = ReportWriteRange(o, file, [&](int32_t index, int32_t days) {
            return GUI_DialogProgressUpdate(box, days, index, nullptr) == int32_t(TAG("ABRT"));
        }, &failed);
    }
    GUI_DialogProgressClose(&box);
    bool placed = true;
    if (file) {
        // The order matters: flush, close, then rename. The old report is replaced only after the
        // new text has been flushed without error, and a temporary file that could not be used is
        // deleted.
        if (!failed) failed = FIO_Flush(file) != 0;
        FIO_Close(&file);
        if (!failed) placed = FIO_Rename(0, kHomeFolder, temp, kReportFileName) == 0;
        if (failed || !placed) FIO_Delete(0, kHomeFolder, temp);
    }
    if (failed && memo)
        GUI_Alert(TAG("dMem"));
    else if (failed)
        GUI_AlertArgs(TAG("dNSv"), 0, "report");
    else if (!placed)   // something that is not a file holds the name
        GUI_AlertArgs(TAG("rTEr"), 0, kReportFileName);
    else
        GUI_AlertArgs(memo ? TAG("rMem") : TAG("rTxt"), 0, AppCountText(bytes, "byte", "bytes").c_str(),
                      kReportFileName);
    GUI_FormClose(&form);
}
