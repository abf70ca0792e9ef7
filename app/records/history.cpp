#include "app/records/history.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/records/archiveyears.h"
#include "app/records/codec.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/logs.h"
#include "vrax/files/fileio.h"
#include "vrax/pdb/pdb.h"
#include "vrax/support/dates.h"

namespace {

constexpr uint32_t kDay = kSecondsPerDay;
constexpr int kFirstYear = 1904;
constexpr int kLastYear = 2040;   // dates are 32-bit seconds since 1904

// "Brisquel_FoodHistory_": the live log's name without ".PDB", and "_".
std::string Prefix(int16_t log) {
    std::string name = DietLogName(log);
    if (name.size() > 4) name.resize(name.size() - 4);
    return name + "_";
}

bool StartsWithNoCase(const char* s, const std::string& prefix) {
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!s[i] || std::tolower(static_cast<unsigned char>(s[i])) !=
                         std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// An archive file found in the folder (not yet opened).
struct Found {
    int year;
    std::string name;
    bool canonical;
};

std::vector<Found> Walk(int16_t log) {
    std::vector<Found> found;
    const std::string prefix = Prefix(log);
    DirWalk* walk = nullptr;
    if (FIO_DirOpen(&walk, kDietVolume, kDietFolder) != 0) return found;
    char entry[FIO_DirNameSize];
    uint32_t attributes = 0;
    while (FIO_DirNext(walk, entry, nullptr, nullptr, &attributes, nullptr, 0, kDietCreator, 0) == 0) {
        if ((attributes & 1) || !StartsWithNoCase(entry, prefix)) continue;
        const char* digits = entry + prefix.size();
        int year = 0;
        int k = 0;
        for (; k < 4 && std::isdigit(static_cast<unsigned char>(digits[k])); ++k) year = year * 10 + (digits[k] - '0');
        if (k < 4 || year < kFirstYear || year > kLastYear) continue;
        const size_t length = std::strlen(entry);
        // Journals and temporary files beside an archive are not archives.
        if (length < 4 || std::strcmp(entry + length - 4, ".jnl") == 0 || std::strcmp(entry + length - 4, ".new") == 0)
            continue;
        found.push_back({year, entry, DietArchiveName(log, year) == entry});
    }
    FIO_DirClose(&walk);
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.year != b.year ? a.year < b.year : a.canonical != b.canonical ? a.canonical : a.name < b.name;
    });
    return found;
}

// An open archive checked for reading.
enum class ArchiveState { empty, good, mixed, bad };

ArchiveState Check(FileRec* db, int year) {
    if (!db) return ArchiveState::bad;
    if (FIO_Size(db) == 0) return ArchiveState::empty;
    if (DietDbType(db) != kDietArchiveType || DB_NumRecords(db) < 0) return ArchiveState::bad;
    int16_t n = DietDbCount(db);
    if (n == 0) return ArchiveState::empty;
    uint32_t first = 0, last = 0;
    if (!DietDbKey(db, 0, &first) || !DietDbKey(db, int16_t(n - 1), &last)) return ArchiveState::mixed;
    const uint32_t low = DietYearStart(year), high = DietYearStart(year + 1) - kDay;
    if (DietMidnight(first) < low || DietMidnight(last) > high) return ArchiveState::mixed;
    return ArchiveState::good;
}

// Walks the entries of `db` dated low..high forward. A sorted database is
// searched; one holding entries out of place (`scan`) is read whole.
bool WalkForward(FileRec* db, uint32_t low, uint32_t high, bool scan, const DietHistoryFn& fn,
                 const std::function<bool(uint32_t)>& skip = nullptr) {
    const int16_t n = DietDbCount(db);
    int16_t i = 0;
    if (!scan) {
        int16_t insert = 0;
        i = DietFindRange(db, low, high, &insert, false);
        if (i < 0) return true;
    }
    for (; i >= 0 && i < n; ++i) {
        uint32_t key = 0;
        if (!DietDbKey(db, i, &key)) continue;
        const uint32_t date = DietMidnight(key);
        if (date > high) {
            if (scan) continue;
            break;
        }
        if (date < low || (skip && skip(date))) continue;
        if (!fn(db, i, date)) return false;
    }
    return true;
}

bool WalkBack(FileRec* db, uint32_t low, uint32_t high, bool scan, const DietHistoryFn& fn,
              const std::function<bool(uint32_t)>& skip = nullptr) {
    const int16_t n = DietDbCount(db);
    int16_t i = int16_t(n - 1);
    if (!scan && high < 0xFFFFFFFFu - kDay) {
        // The first entry dated after `high`: everything before it is older.
        int16_t insert = 0;
        int16_t first = DietFindRange(db, high + kDay, 0xFFFFFFFFu, &insert, false);
        i = int16_t((first >= 0 ? first : insert) - 1);
    }
    for (; i >= 0; --i) {
        uint32_t key = 0;
        if (!DietDbKey(db, i, &key)) continue;
        const uint32_t date = DietMidnight(key);
        if (date < low) {
            if (scan) continue;
            break;
        }
        if (date > high || (skip && skip(date))) continue;
        if (!fn(db, i, date)) return false;
    }
    return true;
}

// The archives of a log that the reader uses, opened lazily.
struct Archives {
    int16_t log;
    std::vector<Found> files;   // canonical names only, in year order
    std::vector<DietHistoryNote> notes;

    explicit Archives(int16_t l) : log(l) {
        // A year's archive comes before the other files claiming its year.
        for (Found& f : Walk(l)) {
            if (f.canonical) {
                files.push_back(std::move(f));
                continue;
            }
            const bool archived = !files.empty() && files.back().year == f.year;
            notes.push_back({f.name, archived ? DietHistoryProblem::sameYear : DietHistoryProblem::copyAlone, l, f.year});
        }
    }
    int maxYear() const { return files.empty() ? 0 : files.back().year; }
    // True when `year` has an archive that reads (so live entries of it are not shown).
    bool holds(int year) const {
        if (year > maxYear()) return false;
        for (const Found& f : files)
            if (f.year == year) {
                DietDb db(f.name.c_str(), kDietModeRead);
                ArchiveState s = Check(db.get(), year);
                return s == ArchiveState::good || s == ArchiveState::mixed;
            }
        return false;
    }
};

// Skips live entries of archived years, asking once per year.
struct LiveSkip {
    const Archives& archives;
    int lastYear = -1;
    bool lastHeld = false;
    bool operator()(uint32_t date) {
        int year = DietYearOf(date);
        if (year > archives.maxYear()) return false;
        if (year != lastYear) {
            lastYear = year;
            lastHeld = archives.holds(year);
        }
        return lastHeld;
    }
};

uint32_t YearEnd(int year) { return DietYearStart(year + 1) - kDay; }

}  // namespace

const char* DietLogName(int16_t log) {
    return log == kLogFood ? kFoodHistoryDbName : log == kLogMeas ? kMeasHistoryDbName : kActiHistoryDbName;
}

std::string DietArchiveName(int16_t log, int year) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", std::clamp(year, 0, 9999));
    return Prefix(log) + digits + ".PDB";
}

int DietYearOf(uint32_t date) {
    uint16_t year = 0;
    TIM_SecondsToDate(date, nullptr, nullptr, nullptr, &year, nullptr, nullptr, nullptr);
    return year;
}

uint32_t DietYearStart(int year) {
    if (year <= kFirstYear) return 0;
    if (year > kLastYear) return 0xFFFFFFFFu / kDay * kDay;
    return TIM_DateToSeconds(1, 1, uint16_t(year), 0, 0, 0);
}

std::vector<DietArchive> DietHistoryArchives(int16_t log, std::vector<DietHistoryNote>* notes) {
    Archives a(log);
    std::vector<DietArchive> out;
    // Years whose archive file holds something: an archive whose entries
    // were all removed is not missing (the next start removes it with its
    // year), one without even a header is.
    std::vector<int> present;
    for (const Found& f : a.files) {
        DietDb db(f.name.c_str(), kDietModeRead);
        ArchiveState s = Check(db.get(), f.year);
        if (db && FIO_Size(db.get()) > 0) present.push_back(f.year);
        if (s == ArchiveState::empty) continue;
        if (s == ArchiveState::bad) {
            a.notes.push_back({f.name, DietHistoryProblem::unreadable, log, f.year});
            continue;
        }
        if (s == ArchiveState::mixed) a.notes.push_back({f.name, DietHistoryProblem::foreignDates, log, f.year});
        out.push_back({f.year, f.name});
    }
    if (!notes) return out;
    for (int year : DietArchivedYears(log))
        if (std::find(present.begin(), present.end(), year) == present.end())
            a.notes.push_back({DietArchiveName(log, year), DietHistoryProblem::missing, log, year});
    notes->insert(notes->end(), a.notes.begin(), a.notes.end());
    return out;
}

std::vector<std::string> DietHistoryNames(int16_t log) {
    std::vector<std::string> names = {DietLogName(log)};
    for (const DietArchive& a : DietHistoryArchives(log)) names.push_back(a.name);
    return names;
}

std::vector<DietHistoryNote> DietHistoryCheck() {
    std::vector<DietHistoryNote> notes;
    for (int16_t log : {kLogFood, kLogActi, kLogMeas}) DietHistoryArchives(log, &notes);
    return notes;
}

std::string DietHistoryDbName(int16_t log, uint32_t day) {
    const int year = DietYearOf(day);
    std::string name = DietArchiveName(log, year);
    if (DietDbExists(name.c_str())) {
        DietDb db(name.c_str(), kDietModeRead);
        ArchiveState s = Check(db.get(), year);
        if (s == ArchiveState::good || s == ArchiveState::mixed) return name;
    }
    return DietLogName(log);
}

bool DietHistoryForEach(int16_t log, uint32_t from, uint32_t to, const DietHistoryFn& fn) {
    from = DietMidnight(from);
    to = DietMidnight(to);
    if (from > to) return true;
    Archives archives(log);
    const int firstYear = DietYearOf(from), lastYear = DietYearOf(to);
    for (const Found& f : archives.files) {
        if (f.year < firstYear || f.year > lastYear) continue;
        DietDb db(f.name.c_str(), kDietModeRead);
        ArchiveState s = Check(db.get(), f.year);
        if (s != ArchiveState::good && s != ArchiveState::mixed) continue;
        const uint32_t low = std::max(from, DietYearStart(f.year)), high = std::min(to, YearEnd(f.year));
        if (!WalkForward(db.get(), low, high, s == ArchiveState::mixed, fn)) return true;
    }
    DietDb live(DietLogName(log), kDietModeRead);
    if (!live) return !DietDbExists(DietLogName(log));
    LiveSkip skip{archives};
    WalkForward(live.get(), from, to, false, fn, std::ref(skip));
    return true;
}

void DietHistoryForEachBack(int16_t log, uint32_t before, const DietHistoryFn& fn) {
    before = DietMidnight(before);
    if (before == 0) return;
    const uint32_t high = before - kDay;
    Archives archives(log);
    {
        DietDb live(DietLogName(log), kDietModeRead);
        LiveSkip skip{archives};
        if (live && !WalkBack(live.get(), 0, high, false, fn, std::ref(skip))) return;
    }
    const int lastYear = DietYearOf(high);
    for (auto it = archives.files.rbegin(); it != archives.files.rend(); ++it) {
        if (it->year > lastYear) continue;
        DietDb db(it->name.c_str(), kDietModeRead);
        ArchiveState s = Check(db.get(), it->year);
        if (s != ArchiveState::good && s != ArchiveState::mixed) continue;
        const uint32_t low = DietYearStart(it->year), top = std::min(high, YearEnd(it->year));
        if (!WalkBack(db.get(), low, top, s == ArchiveState::mixed, fn)) return;
    }
}

bool DietHistoryLoad(int16_t log, uint32_t from, uint32_t to, std::vector<std::vector<uint8_t>>* records) {
    if (DietDbExists(DietLogName(log))) {
        DietDb live(DietLogName(log), kDietModeRead);
        if (!live || (FIO_Size(live.get()) != 0 && (DB_NumRecords(live.get()) < 0 || DB_CheckList(live.get()) != 0)))
            return false;
    }
    DietHistoryForEach(log, from, to, [&](FileRec* db, int16_t index, uint32_t) {
        std::vector<uint8_t> bytes;
        if (DietDbFetch(db, index, &bytes)) records->push_back(std::move(bytes));
        return true;
    });
    return true;
}

int32_t DietHistoryCount(int16_t log) {
    int32_t total = 0;
    const std::vector<DietArchive> archives = DietHistoryArchives(log);
    for (const DietArchive& a : archives) {
        DietDb db(a.name.c_str(), kDietModeRead);
        if (Check(db.get(), a.year) != ArchiveState::mixed) {
            total += DietDbCount(db.get());
            continue;
        }
        // Only the entries of its own year are delivered.
        WalkForward(db.get(), DietYearStart(a.year), YearEnd(a.year), true, [&](FileRec*, int16_t, uint32_t) {
            ++total;
            return true;
        });
    }
    DietDb live(DietLogName(log), kDietModeRead);
    total += DietDbCount(live.get());
    // Live entries of an archived year are not delivered; the date-ordered
    // log holds each year's entries together.
    for (const DietArchive& a : archives) {
        int16_t insert = 0;
        const int16_t first = DietFindRange(live.get(), DietYearStart(a.year), YearEnd(a.year), &insert, false);
        if (first < 0) continue;
        int16_t after = DietDbCount(live.get());
        if (a.year < kLastYear) {
            const int16_t next = DietFindRange(live.get(), DietYearStart(a.year + 1), 0xFFFFFFFFu, &insert, false);
            after = next >= 0 ? next : insert;
        }
        total -= after - first;
    }
    return total;
}

int32_t DietArchiveYear(int16_t log, int year) {
    const std::string name = DietArchiveName(log, year);
    const uint32_t low = DietYearStart(year), high = YearEnd(year);
    DietDb live(DietLogName(log), kDietModeReadWrite);
    if (!live) return -1;
    int16_t insert = 0;
    const int16_t first = DietFindRange(live.get(), low, high, &insert, false);
    if (first < 0) return 0;
    const int16_t n = DietDbCount(live.get());
    // The year's entries lie together in the date-ordered log.
    std::vector<std::vector<uint8_t>> moving;
    for (int16_t i = first; i < n; ++i) {
        uint32_t key = 0;
        if (!DietDbKey(live.get(), i, &key)) return -1;
        if (DietMidnight(key) > high) break;
        std::vector<uint8_t> bytes;
        if (!DietDbFetch(live.get(), i, &bytes)) return -1;
        moving.push_back(std::move(bytes));
    }
    const int16_t count = int16_t(moving.size());

    // A file of that name that is not an archive is left alone.
    if (DietDbExists(name.c_str())) {
        DietDb probe(name.c_str(), kDietModeRead);
        if (!probe || (FIO_Size(probe.get()) != 0 && DietDbType(probe.get()) != kDietArchiveType)) return -1;
    }
    const bool created = !DietDbExists(name.c_str());
    const bool recordMade = !DietDbExists(kArchiveYearsDbName);
    // The change set, ended (committed or rolled back) when the lambda returns.
    auto move = [&]() -> int32_t {
        DietDbChangeSet set;
        if (set.begin() != 0) return -1;
        // A new archive starts as an empty file; if the set does not commit it
        // holds no records and the reader ignores it (DietHistoryTidy removes it).
        DietDb archive(name.c_str(), kDietModeReadWrite);
        if (!archive) return -1;
        if (DietDbSetHeader(archive.get(), kDietArchiveType) != 0) return -1;
        const int16_t had = DietDbCount(archive.get());
        if (had > 32767 - count) return -1;
        uint32_t lastKept = 0;
        const bool sortAfter = had > 0 && DietDbKey(archive.get(), int16_t(had - 1), &lastKept) &&
                               DietMidnight(lastKept) > DietMidnight(DietGet32(moving.front().data()));
        // Records of one size go in with one insertion; others one by one.
        const size_t size = moving.front().size();
        const bool uniform = std::all_of(moving.begin(), moving.end(), [&](const auto& r) { return r.size() == size; });
        if (uniform) {
            if (DB_InsertRecords(archive.get(), had, uint32_t(size), count, nullptr) != 0) return -1;
            for (int16_t k = 0; k < count; ++k)
                if (DB_WriteRecordAt(archive.get(), int16_t(had + k), 0, uint32_t(size), moving[size_t(k)].data()) != 0)
                    return -1;
        } else {
            for (int16_t k = 0; k < count; ++k) {
                const auto& r = moving[size_t(k)];
                if (DB_InsertRecordData(archive.get(), int16_t(had + k), uint32_t(r.size()), r.data(),
                                        uint32_t(r.size())) != 0)
                    return -1;
            }
        }
        if (sortAfter) DietSortLogByDate(archive.get());
        // The year joins the record in the same set: the record never claims
        // a year whose entries are not in its archive.
        if (DietArchivedYearsSet(log, year, true) != 0) return -1;
        if (DB_RemoveRecords(live.get(), first, count, nullptr) != 0) return -1;
        if (set.commit() != 0) return -1;
        return count;
    };
    const int32_t moved = move();
    // An archive or a record made for this move and rolled back holds
    // nothing; when the failing disk keeps it, the reader ignores it and the
    // next start removes it.
    auto removeEmpty = [](const char* file) {
        bool empty = false;
        {
            DietDb probe(file, kDietModeRead);
            empty = probe && FIO_Size(probe.get()) == 0;
        }
        if (empty) FIO_Delete(kDietVolume, kDietFolder, file);
    };
    if (moved < 0 && created) removeEmpty(name.c_str());
    if (moved < 0 && recordMade) removeEmpty(kArchiveYearsDbName);
    return moved;
}

int32_t DietArchiveIfFull(int16_t log, uint32_t today) {
    const int lastMovable = DietYearOf(today) - 2;
    int32_t moved = 0;
    for (;;) {
        int16_t count = 0;
        uint32_t firstKey = 0;
        {
            DietDb live(DietLogName(log), kDietModeRead);
            count = DietDbCount(live.get());
            if (count <= (moved ? kArchiveTarget : kArchiveThreshold)) return moved;
            if (!DietDbKey(live.get(), 0, &firstKey)) return moved;
        }
        const int year = DietYearOf(DietMidnight(firstKey));
        if (year > lastMovable) return moved;
        int32_t n = DietArchiveYear(log, year);
        if (n <= 0) return n < 0 ? -1 : moved;
        moved += n;
    }
}

int32_t DietArchiveBefore(int year, uint32_t today) {
    year = std::min(year, DietYearOf(today) - 1);
    int32_t moved = 0;
    for (int16_t log : {kLogFood, kLogActi, kLogMeas}) {
        for (;;) {
            uint32_t firstKey = 0;
            {
                DietDb live(DietLogName(log), kDietModeRead);
                if (!DietDbKey(live.get(), 0, &firstKey)) break;
            }
            const int y = DietYearOf(DietMidnight(firstKey));
            if (y >= year) break;
            int32_t n = DietArchiveYear(log, y);
            if (n < 0) return -1;
            if (n == 0) break;
            moved += n;
        }
    }
    return moved;
}

Err DietArchiveRemove(int16_t log, int year) {
    if (Err e = DietArchivedYearsSet(log, year, false)) return e;
    return FIO_Delete(kDietVolume, kDietFolder, DietArchiveName(log, year).c_str());
}

int16_t DietArchiveForget(int16_t log, int year) {
    if (DietDbExists(DietArchiveName(log, year).c_str())) return -1;
    return DietArchivedYearsSet(log, year, false) == 0 ? 0 : -1;
}

int16_t DietHistoryTidy() {
    int16_t result = 0;
    // A record that is not one tells nothing: it starts again from the
    // archives in the folder.
    DietArchivedYearsTidy();
    for (int16_t log : {kLogFood, kLogActi, kLogMeas}) {
        Archives archives(log);
        const std::vector<int> recorded = DietArchivedYears(log);
        for (const Found& f : archives.files) {
            const bool isRecorded = std::find(recorded.begin(), recorded.end(), f.year) != recorded.end();
            ArchiveState s = ArchiveState::bad;
            int32_t size = 0;
            {
                DietDb db(f.name.c_str(), kDietModeRead);
                if (db) {
                    s = Check(db.get(), f.year);
                    size = FIO_Size(db.get());
                }
            }
            if (s == ArchiveState::empty) {
                // An archive whose entries were all removed leaves the
                // record; a file without even a header (a creation rolled
                // back, or bytes lost) does not, so that a recorded year
                // whose entries are gone still gets its note.
                if (isRecorded && size > 0 && DietArchivedYearsSet(log, f.year, false) != 0) continue;
                FIO_Delete(kDietVolume, kDietFolder, f.name.c_str());
                continue;
            }
            if (s == ArchiveState::bad) continue;
            // An archive put back, or one made before the record existed.
            if (!isRecorded) DietArchivedYearsSet(log, f.year, true);
            // Entries of an archived year left in the live log (a copy of an
            // older log put back, say) join the archive.
            DietDb live(DietLogName(log), kDietModeRead);
            int16_t insert = 0;
            bool any = live && DietFindRange(live.get(), DietYearStart(f.year), YearEnd(f.year), &insert, false) >= 0;
            live.close();
            if (any && DietArchiveYear(log, f.year) < 0) result = -1;
        }
    }
    // A record left naming no year goes too.
    DietArchivedYearsTidy();
    return result;
}
