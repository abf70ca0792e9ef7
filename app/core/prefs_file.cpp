// The preference file "Saved_Preferences_Brsq" in the data folder of volume 0.
#include <vector>

#include "app/core/prefs.h"
#include "vrax/files/fileio.h"
#include "vrax/support/strings.h"

namespace {
constexpr Tag kCreator = TAG("Brsq");
constexpr int16_t kDataVolume = 0;
constexpr const char* kDataFolder = "!";

void PrefsFileName(char (&name)[31], const char* suffix) {
    STR_Format(name, "Saved_Preferences_%t%s", kCreator, suffix);
}
}  // namespace

Err PrefsLoad(SavedPrefs& prefs, uint16_t version) {
    char name[31];
    PrefsFileName(name, "");
    FileRec* f = nullptr;
    if (FIO_Open(&f, kDataVolume, kDataFolder, name, FIO_ModeRead) != 0 || !f) return kPrefsErrMissing;
    // Read no more than a complete file; anything beyond the block is ignored.
    std::vector<uint8_t> image(kPrefsHeaderSize + kPrefsBlockSize);
    int32_t got = FIO_Read(f, image.data(), int32_t(image.size()));
    FIO_Close(&f);
    if (got < 0) return kPrefsErrMissing;
    return PrefsReadImage(prefs, version, image.data(), uint32_t(got));
}

// Replaced as a whole, so a save that fails part-way never leaves the user
// without a preference file.
Err PrefsSave(const SavedPrefs& prefs, uint16_t version) {
    char name[31];
    PrefsFileName(name, "");
    std::vector<uint8_t> image(kPrefsHeaderSize + kPrefsBlockSize);
    PrefsFileImage(prefs, version, image.data());
    return FIO_ReplaceFile(kDataVolume, kDataFolder, name, image.data(), int32_t(image.size()));
}
