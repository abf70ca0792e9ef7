// Arbitrary bytes as a preference file image.
#include <cstddef>
#include <cstdint>

#include "app/core/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SavedPrefs prefs{};
    PrefsSetDefaults(prefs, 3'000'000'000u, 800);
    // The size is capped before the cast, since a larger one would wrap to a small number.
    // Whatever was read must then encode without trouble.
    PrefsReadImage(prefs, kPrefsVersion, data, uint32_t(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size));
    uint8_t out[kPrefsBlockSize];
    PrefsEncode(prefs, out);
    return 0;
}
