/*
 * Puts a starter food and activity database into the program folder, at most once per kind. One of
 * the two setters must run first, since they fill the shared search places and the install does
 * nothing while these are empty. For each kind, the install checks the marker file, then reads and
 * checks a starter, then looks for existing items. Only when there are none is the starter copied
 * and read back.
 */
#include "app/records/starters.h"

#include <cstring>

#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "vrax/files/fileio.h"
#include "vrax/support/program.h"

const char kStarterMarkName[] = "Starter_Databases_Brsq";

namespace {

constexpr int16_t kComputerVolume = 2;            // the whole file system
constexpr int32_t kMaxStarterBytes = 64 << 20;    // far above any real item database
constexpr int32_t kMaxMarkBytes = 1024;
// ReadStarter looks at bytes 60 to 67, so a file of at least this size keeps those reads inside
// the buffer.
constexpr int32_t kPdbHeaderSize = 78;

struct StarterKind {
    int16_t kind;
    const char* fileName;   // in the starter folder and in the program folder
    // Compared exactly with the stored lines; a changed word would make its kind count as not yet
    // offered.
    const char* markWord;   // its line in the marker file
    char prefix[3];         // the first two characters of its database type
};
const StarterKind kKinds[] = {
    {kKindFood, "Brisquel_FoodItems", "food", "FD"},
    {kKindActi, "Brisquel_ActiItems", "activities", "AC"},
};

struct StarterPlaces {
    std::string folder;
    bool besideProgram = false;
};
StarterPlaces g_places;

// A marker file that can't be opened gives no lines, so nothing counts as offered. Carriage
// returns are dropped, and a last line without a newline still counts.
std::vector<std::string> ReadMarkLines() {
    std::vector<std::string> lines;
    FileRec* f = nullptr;
    if (FIO_Open(&f, kDietVolume, kDietFolder, kStarterMarkName, FIO_ModeRead) != 0) return lines;
    char buffer[kMaxMarkBytes];
    int32_t n = FIO_Read(f, buffer, sizeof buffer);
    FIO_Close(&f);
    std::string line;
    for (int32_t i = 0; i < n; ++i) {
        if (buffer[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (buffer[i] != '\r') {
            line.push_back(buffer[i]);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool Marked(const std::vector<std::string>& lines, const char* word) {
    for (const std::string& l : lines)
        if (l == word) return true;
    return false;
}

// Rewrites the whole file from the given lines plus the new word, so the caller must pass
// everything read before or earlier marks are lost.
Err WriteMark(std::vector<std::string> lines, const char* word) {
    lines.emplace_back(word);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return FIO_ReplaceFile(kDietVolume, kDietFolder, kStarterMarkName, text.data(), int32_t(text.size()));
}

// The first character sits in the highest byte: a type of "FD99" gives 'F' after the shift by 24
// and 'D' after 16, and matches "FD" whatever the last two are.
bool HasPrefix(Tag type, const char* prefix) {
    return char(type >> 24) == prefix[0] && char(type >> 16) == prefix[1];
}

// True when some database of the program folder of this kind holds a record.
bool KindHasItems(const StarterKind& k) {
    DirWalk* walk = nullptr;
    if (FIO_DirOpen(&walk, kDietVolume, kDietFolder) != 0) return false;
    bool found = false;
    char entry[FIO_DirNameSize];
    uint32_t attributes = 0;
    while (!found && FIO_DirNext(walk, entry, nullptr, nullptr, &attributes, nullptr, 0, kDietCreator, 0) == 0) {
        if (attributes & 1) continue;
        DietDb db(entry, kDietModeRead);
        found = db && HasPrefix(DietDbType(db.get()), k.prefix) && DietDbCount(db.get()) > 0;
    }
    FIO_DirClose(&walk);
    return found;
}

// The starter file's bytes, when it is a record database of the kind made by
// this program; empty otherwise.
std::vector<uint8_t> ReadStarter(const std::string& folder, const StarterKind& k) {
    std::vector<uint8_t> bytes;
    FileRec* f = nullptr;
    if (FIO_Open(&f, kComputerVolume, folder.c_str(), k.fileName, FIO_ModeRead) != 0) return bytes;
    int32_t size = FIO_Size(f);
    // Checked before allocating, which also turns away a negative size.
    if (size >= kPdbHeaderSize && size <= kMaxStarterBytes) {
        bytes.resize(size_t(size));
        if (FIO_Read(f, bytes.data(), size) != size) bytes.clear();
    }
    FIO_Close(&f);
    if (bytes.empty()) return bytes;
    // A PDB header holds the four type characters at offset 60 and the creator at 64.
    const uint8_t* type = bytes.data() + 60;
    const uint8_t* creator = bytes.data() + 64;
    if (type[0] != uint8_t(k.prefix[0]) || type[1] != uint8_t(k.prefix[1]) || std::memcmp(creator, "Brsq", 4) != 0)
        bytes.clear();
    return bytes;
}

// Copies the starter into the program folder; true when the copy opens as a
// database of the kind whose records can all be read.
bool InstallStarter(const std::vector<uint8_t>& bytes, const StarterKind& k) {
    if (FIO_ReplaceFile(kDietVolume, kDietFolder, k.fileName, bytes.data(), int32_t(bytes.size())) != 0)
        return false;
    bool sound = false;
    {
        // The inner block ends this object's life before the file may be deleted below.
        DietDb db(k.fileName, kDietModeRead);
        int16_t n = DietDbCount(db.get());
        sound = db && HasPrefix(DietDbType(db.get()), k.prefix) && n > 0;
        std::vector<uint8_t> record;
        for (int16_t i = 0; sound && i < n; ++i) sound = DietDbFetch(db.get(), i, &record);
    }
    // A rejected copy is removed and gets no mark, so a later start tries again.
    if (!sound) FIO_Delete(kDietVolume, kDietFolder, k.fileName);
    return sound;
}

}  // namespace

void DietSetStarterFolder(const char* hostFolder) {
    // Starting from a fresh value makes the two setters exclude each other; the last call wins.
    g_places = StarterPlaces{};
    if (hostFolder) g_places.folder = hostFolder;
}

void DietUseStartersBesideProgram() {
    g_places = StarterPlaces{};
    g_places.besideProgram = true;
}

std::vector<std::string> DietStarterFolders() {
    std::vector<std::string> folders;
    if (!g_places.folder.empty()) folders.push_back(g_places.folder);
    if (!g_places.besideProgram) return folders;
    char path[FIO_PathSize];
    if (APP_GetModulePath(path, int16_t(sizeof path)) != 0) return folders;
    // For "/opt/x/bin/app" the cut leaves "/opt/x/bin", and the first place becomes
    // "/opt/x/bin/../share/brisquel".
    char* slash = std::strrchr(path, '/');
    if (!slash) return folders;
    *slash = 0;
    folders.push_back(std::string(path) + "/../share/brisquel");
    folders.push_back(std::string(path) + "/share/brisquel");
    return folders;
}

int16_t DietInstallStarters() {
    std::vector<std::string> folders = DietStarterFolders();
    if (folders.empty()) return 0;
    int16_t installed = 0;
    for (const StarterKind& k : kKinds) {
        // Read anew for each kind: after "food" is written, the next pass must see it to write
        // "food" and "activities" together.
        std::vector<std::string> marks = ReadMarkLines();
        if (Marked(marks, k.markWord)) continue;
        std::vector<uint8_t> bytes;
        for (const std::string& folder : folders) {
            bytes = ReadStarter(folder, k);
            // The first folder with a usable starter wins; a missing or rejected file falls
            // through to the next folder.
            if (!bytes.empty()) break;
        }
        // Without a starter of this kind nothing is decided yet.
        if (bytes.empty()) continue;
        if (KindHasItems(k)) {
            // Existing items settle this kind too: it is marked but not counted as installed.
            WriteMark(marks, k.markWord);
        } else if (InstallStarter(bytes, k)) {
            ++installed;
            WriteMark(marks, k.markWord);
        }
    }
    return installed;
}
