/*
 * Keeps the data folder comparable and repeatable while the scenario driver runs one script many
 * times on a failing disk. SaveSeed copies the folder once before the program starts, and
 * RestoreSeed puts that copy back before each fault run. After such a run RecoverJournals finishes
 * what an interrupted write left behind, and only then does Snapshot read the files, which the
 * driver compares with its snapshots from the reference run. The state shared between these steps
 * lies on disk, in the .seed folder.
 */
#include "tools/scenario/sweep.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/records/archiveyears.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/form.h"
#include "vrax/support/memory.h"
#include "vrax/support/tick.h"

namespace fs = std::filesystem;

namespace sweep {

const std::vector<Mode>& Modes() {
    // Static because the driver keeps a pointer to the current element for the length of a run.
    static const std::vector<Mode> modes = {
        {"disk full at one call", ENOSPC, false},
        {"disk failing from one call on", EIO, true},
    };
    return modes;
}

namespace {

bool Ignored(const std::string& name) {
    // Files written beside their target and renamed over it; one is left
    // only when the failing disk refuses its deletion, and is replaced next time.
    auto endsWith = [&](const char* tail) {
        // The size test comes first: for a shorter name the subtraction would wrap round and
        // compare would throw.
        size_t n = std::strlen(tail);
        return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
    };
    if (endsWith(".new") || endsWith(" (importing)")) return true;
    return name == "VRAX Debug Output.txt" || name == "Saved_Preferences_Brsq" ||
           name == "Window_Preferences_Brsq" || name == "Brisquel.lock" ||
           name.rfind("Cached_Forms_Data_", 0) == 0 || name.rfind("Key_Mappings_", 0) == 0;
}

// "Brisquel_FoodHistory_2019.PDB" and the others of the three logs.
bool EmptyArchiveName(const std::string& name) {
    for (const char* log : {"Brisquel_FoodHistory_", "Brisquel_ActiHistory_", "Brisquel_MeasHistory_"}) {
        const size_t n = std::strlen(log);
        // With the 21 characters of "Brisquel_FoodHistory_", the name must have 29: digits at 21
        // to 24, then ".PDB" from 25.
        if (name.size() == n + 8 && name.compare(0, n, log) == 0 && name.compare(n + 4, 4, ".PDB") == 0 &&
            std::all_of(name.begin() + long(n), name.begin() + long(n + 4), [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

}  // namespace

Files Snapshot(const std::string& dataFolder) {
    Files out;
    std::error_code ec;
    for (const char* volume : {"Documents", "Desktop"}) {
        fs::path root = fs::path(dataFolder) / volume;
        if (!fs::exists(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // Folders themselves are not recorded, so an extra empty folder makes no difference
            // between snapshots.
            if (!it->is_regular_file(ec)) continue;
            if (Ignored(it->path().filename().string())) continue;
            // A yearly archive file holding nothing is what an archiving
            // rolled back on a failing disk may leave (its deletion refused):
            // the program reads it as absent and removes it at the next start.
            // So may the record of archived years.
            if (it->file_size(ec) == 0 && (EmptyArchiveName(it->path().filename().string()) ||
                                           it->path().filename() == kArchiveYearsDbName))
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            out.emplace_back(fs::relative(it->path(), dataFolder, ec).string(),
                             std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
        }
    }
    // Directory order is unspecified; both the driver's == and the merge in Difference need the
    // lists sorted by path.
    std::sort(out.begin(), out.end());
    return out;
}

// Walks both sorted lists in step. For a = {A, B} and b = {B, C} with an unchanged B it gives "A
// (only before), C (only now)". Content that changed at equal length shows the same size twice;
// equal lists give "".
std::string Difference(const Files& a, const Files& b) {
    std::string out;
    size_t i = 0, j = 0;
    auto add = [&](const std::string& s) { out += (out.empty() ? "" : ", ") + s; };
    while (i < a.size() || j < b.size()) {
        if (j >= b.size() || (i < a.size() && a[i].first < b[j].first)) {
            add(a[i++].first + " (only before)");
        } else if (i >= a.size() || b[j].first < a[i].first) {
            add(b[j++].first + " (only now)");
        } else {
            if (a[i].second != b[j].second)
                add(a[i].first + " (" + std::to_string(a[i].second.size()) + " / " + std::to_string(b[j].second.size()) +
                    " bytes)");
            ++i;
            ++j;
        }
    }
    return out;
}

bool SaveSeed(const std::string& dataFolder) {
    std::error_code ec;
    fs::path seed = fs::path(dataFolder) / ".seed";
    // An older copy has to go first, since fs::copy without an overwrite option reports an error
    // for a file that already exists.
    fs::remove_all(seed, ec);
    fs::create_directories(seed, ec);
    for (const char* volume : {"Documents", "Desktop"})
        fs::copy(fs::path(dataFolder) / volume, seed / volume, fs::copy_options::recursive, ec);
    return !ec;
}

bool RestoreSeed(const std::string& dataFolder) {
    std::error_code ec;
    fs::path seed = fs::path(dataFolder) / ".seed";
    for (const char* volume : {"Documents", "Desktop"}) {
        // Removing the whole folder also drops files that the previous run created, which copying
        // alone would leave.
        fs::remove_all(fs::path(dataFolder) / volume, ec);
        fs::copy(seed / volume, fs::path(dataFolder) / volume, fs::copy_options::recursive, ec);
    }
    return !ec;
}

void RecoverJournals(const std::string& dataFolder) {
    // Paths are gathered before any recovery, so that the folders do not change under the
    // iterator.
    std::vector<std::string> files, sets;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dataFolder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string path = it->path().string();
        // Journals inside the seed belong to the state every fault run starts from and must stay
        // as they are.
        if (path.find("/.seed/") != std::string::npos) continue;
        // "X.PDB.jnl" is passed on as "X.PDB", the file the journal belongs to.
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jnl") == 0)
            files.push_back(path.substr(0, path.size() - 4));
        if (it->path().filename() == "Changes.jnlset") sets.push_back(it->path().parent_path().string());
    }
    if (files.empty() && sets.empty()) return;
    // The program has ended by now, so the layers are started here, memory first, and stopped in
    // reverse order.
    if (MEM_Start() != 0) return;
    TICK_Start();
    if (FIO_Start() == 0) {
        // As the next start would: leftover sets first, then single journals.
        for (const std::string& folder : sets) FIO_JournalSetRecoverIn(folder.c_str());
        for (const std::string& f : files) FIO_JournalRecover(f.c_str());
        FIO_Stop();
    }
    TICK_Stop();
    MEM_Stop();
}

// Null, meaning no open form, counts as no alert; IsErrorAlert relies on this check before it
// reads the flags.
bool IsAlert(const Form* form) { return form && form->resType == TAG("ALRT"); }
bool IsErrorAlert(const Form* form) { return IsAlert(form) && (form->flags & formflag::alertError); }

}  // namespace sweep
