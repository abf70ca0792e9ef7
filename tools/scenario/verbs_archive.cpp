// Actions for the yearly archives of the logs: what the archives and the
// live logs hold, the history as the reader delivers it, and archives made
// odd or damaged as a user's copying might leave them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/records/archiveyears.h"
#include "app/records/codec.h"
#include "app/records/dbfile.h"
#include "app/records/history.h"
#include "app/records/logs.h"
#include "tools/scenario/verbs.h"

namespace {

bool LogOf(const std::string& word, int16_t* log) {
    if (word == "food") *log = kLogFood;
    else if (word == "acti") *log = kLogActi;
    else if (word == "meas") *log = kLogMeas;
    else return false;
    return true;
}

std::filesystem::path ProgPath(const std::string& name) {
    return std::filesystem::path(ScenarioDataFolder()) / "Documents" / "Brisquel" / name;
}

// The dates of a database's records, in record order; false when it cannot be opened.
bool DatesOf(const std::string& name, std::vector<uint32_t>* dates) {
    DietDb db(name.c_str(), kDietModeRead);
    if (!db) return false;
    for (int16_t i = 0, n = DietDbCount(db.get()); i < n; ++i) {
        uint32_t key = 0;
        if (DietDbKey(db.get(), i, &key)) dates->push_back(DietMidnight(key));
    }
    return true;
}

// archives food|acti|meas <year> ... | none: the log's readable archives are
// exactly those of the years given.
std::string Archives(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    int16_t log = 0;
    if (a.size() < 2 || !LogOf(a[0], &log)) return "archives food|acti|meas <year> ... | none";
    std::string have, want;
    for (const DietArchive& x : DietHistoryArchives(log)) have += (have.empty() ? "" : " ") + std::to_string(x.year);
    for (size_t i = 1; i < a.size(); ++i)
        if (a[i] != "none") want += (want.empty() ? "" : " ") + a[i];
    return have == want ? "" : "the archives are of " + (have.empty() ? std::string("no year") : have);
}

// archiveentries food|acti|meas <year> <n>: the year's archive holds n
// entries, every one of its year, in date order.
std::string ArchiveEntries(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    int16_t log = 0;
    if (a.size() < 3 || !LogOf(a[0], &log)) return "archiveentries food|acti|meas <year> <n>";
    const int year = std::atoi(a[1].c_str());
    std::vector<uint32_t> dates;
    const std::string name = DietArchiveName(log, year);
    if (!DatesOf(name, &dates)) return "cannot open " + name;
    for (size_t i = 0; i < dates.size(); ++i) {
        if (DietYearOf(dates[i]) != year) return name + " holds an entry of " + std::to_string(DietYearOf(dates[i]));
        if (i && dates[i] < dates[i - 1]) return name + " is out of date order at record " + std::to_string(i);
    }
    return int(dates.size()) == std::atoi(a[2].c_str()) ? "" : name + " holds " + std::to_string(dates.size());
}

// logentries food|acti|meas <n>: the live log holds n entries, none of a
// year that has an archive.
std::string LogEntries(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    int16_t log = 0;
    if (a.size() < 2 || !LogOf(a[0], &log)) return "logentries food|acti|meas <n>";
    std::vector<uint32_t> dates;
    if (!DatesOf(DietLogName(log), &dates)) return "cannot open the log";
    for (const DietArchive& x : DietHistoryArchives(log))
        for (uint32_t d : dates)
            if (DietYearOf(d) == x.year) return "the log holds an entry of the archived year " + std::to_string(x.year);
    return int(dates.size()) == std::atoi(a[1].c_str()) ? "" : "the log holds " + std::to_string(dates.size());
}

// history food|acti|meas <n>: the history reader delivers n entries in date
// order, and the log and its archive files hold n between them (none in two
// places, none lost).
std::string History(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    int16_t log = 0;
    if (a.size() < 2 || !LogOf(a[0], &log)) return "history food|acti|meas <n>";
    const int want = std::atoi(a[1].c_str());
    int delivered = 0;
    uint32_t last = 0;
    bool ordered = true;
    DietHistoryForEach(log, 0, 0xFFFFFFFFu, [&](FileRec*, int16_t, uint32_t date) {
        ordered = ordered && date >= last;
        last = date;
        ++delivered;
        return true;
    });
    if (!ordered) return "the history is out of date order";
    if (delivered != want) return "the history delivers " + std::to_string(delivered) + " entries";
    int stored = 0;
    std::vector<uint32_t> dates;
    if (DatesOf(DietLogName(log), &dates)) stored += int(dates.size());
    for (const DietArchive& x : DietHistoryArchives(log)) {
        dates.clear();
        if (DatesOf(x.name, &dates)) stored += int(dates.size());
    }
    return stored == want ? "" : "the log and its archives hold " + std::to_string(stored) + " entries";
}

// archivefile food|acti|meas <year> damaged|copy|foreign|rename|hide|unhide:
// spoils the year's archive (bytes that are no database), copies it under a
// second name claiming the same year ("... copy.PDB"), adds an entry of the
// next year at its end, renames it to that second name, or takes it out of
// the program folder (into the data folder) and puts it back.
std::string ArchiveFile(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    int16_t log = 0;
    if (a.size() < 3 || !LogOf(a[0], &log)) return "archivefile food|acti|meas <year> damaged|copy|foreign|rename|hide|unhide";
    const int year = std::atoi(a[1].c_str());
    const std::string name = DietArchiveName(log, year);
    std::error_code ec;
    if (a[2] == "damaged") {
        std::ofstream out(ProgPath(name), std::ios::binary | std::ios::trunc);
        const std::string junk(300, '\xEE');
        out.write(junk.data(), std::streamsize(junk.size()));
        return out ? "" : "cannot write " + name;
    }
    const std::string copy = name.substr(0, name.size() - 4) + " copy.PDB";
    if (a[2] == "copy") {
        std::filesystem::copy_file(ProgPath(name), ProgPath(copy), std::filesystem::copy_options::overwrite_existing, ec);
        return ec ? "cannot copy " + name : "";
    }
    if (a[2] == "rename") {
        std::filesystem::rename(ProgPath(name), ProgPath(copy), ec);
        return ec ? "cannot rename " + name : "";
    }
    const std::filesystem::path aside = std::filesystem::path(ScenarioDataFolder()) / name;
    if (a[2] == "hide") {
        std::filesystem::rename(ProgPath(name), aside, ec);
        return ec ? "cannot move " + name : "";
    }
    if (a[2] == "unhide") {
        std::filesystem::rename(aside, ProgPath(name), ec);
        return ec ? "cannot put back " + name : "";
    }
    if (a[2] == "foreign") {
        DietDb db(name.c_str(), kDietModeReadWrite);
        const int16_t n = DietDbCount(db.get());
        std::vector<uint8_t> last;
        if (!db || n == 0 || !DietDbFetch(db.get(), int16_t(n - 1), &last)) return "cannot read " + name;
        DietPut32(last.data(), DietYearStart(year + 1) + 10 * kSecondsPerDay);
        if (DietDbInsert(db.get(), n, int16_t(last.size())) != 0 ||
            DietDbWrite(db.get(), n, last.data(), int32_t(last.size())) != 0)
            return "cannot write " + name;
        return "";
    }
    return "archivefile food|acti|meas <year> damaged|copy|foreign|rename|hide|unhide";
}

// archiveyears food|acti|meas <year> ... | none: the record of archived
// years holds exactly those years of the log, read from its bytes (4-byte
// records: the log and the year, big-endian).
std::string ArchiveYears(const ScriptLine& l, bool*) {
    const auto& a = l.args;
    int16_t log = 0;
    if (a.size() < 2 || !LogOf(a[0], &log)) return "archiveyears food|acti|meas <year> ... | none";
    std::ifstream in(ProgPath(kArchiveYearsDbName), std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    std::string have, want;
    if (b.size() >= 78) {
        const size_t n = DietGet16(&b[76]);
        for (size_t i = 0; i < n && 78 + 8 * i + 8 <= b.size(); ++i) {
            const size_t at = DietGet32(&b[78 + 8 * i]);
            if (at + 4 > b.size() || DietGet16(&b[at]) != uint16_t(log)) continue;
            have += (have.empty() ? "" : " ") + std::to_string(DietGet16(&b[at + 2]));
        }
    }
    for (size_t i = 1; i < a.size(); ++i)
        if (a[i] != "none") want += (want.empty() ? "" : " ") + a[i];
    return have == want ? "" : "the record of archived years holds " + (have.empty() ? std::string("no year") : have);
}

const ScenarioVerbs kVerbs{
    {"archives", false, Archives},
    {"archiveentries", false, ArchiveEntries},
    {"logentries", false, LogEntries},
    {"history", false, History},
    {"archivefile", false, ArchiveFile},
    {"archiveyears", false, ArchiveYears},
};

}  // namespace
