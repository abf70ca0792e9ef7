// The measurement system of a locale name, and the name that decides it.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_desktop.h"
#include "host/posix/posix_host.h"

namespace {
// Ignores case, so "us" matches "US". Equal lengths are checked first, which keeps b[i] in range.
bool SameText(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

bool HOST_LocaleIsMetric(const char* name) {
    if (!name) return false;
    std::string s = name;
    // Cuts codeset and modifier: "de_DE.UTF-8" becomes "de_DE", and "C.UTF-8" becomes "C", which
    // is then not metric.
    s = s.substr(0, s.find_first_of(".@"));
    const size_t bar = s.find('_');
    if (bar == std::string::npos) {
        if (s.empty()) return false;
        return !SameText(s, "C") && !SameText(s, "POSIX") && !SameText(s, "en");
    }
    const std::string territory = s.substr(bar + 1);
    // A bare trailing bar, as in "de_", answers false, although "de" alone is metric.
    if (territory.empty()) return false;
    return !SameText(territory, "US") && !SameText(territory, "LR") && !SameText(territory, "MM");
}

namespace host_posix {

// A variable set to an empty string counts as unset. The result points into the environment, so
// use it before the environment changes.
const char* MeasurementLocale() {
    for (const char* var : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "";
}

}  // namespace host_posix
