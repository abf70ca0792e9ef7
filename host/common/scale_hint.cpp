/*
 * Turns the desktop's scale settings into a percentage. Percent tries the sources in a fixed order
 * and takes the first that Number accepts, and ToPercent brings the factor onto the allowed steps.
 * XftDpi cuts one value out of the resource text, in a form Number can parse.
 */
#include "host/common/scale_hint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace host_scale {
namespace {

constexpr double kMin = 1.0, kMax = 4.0;

// A positive finite number written in full (spaces around it allowed); 0 otherwise.
double Number(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    if (!*text) return 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text) return 0;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // Trailing text, as in 2x, rejects the whole value. strtod also accepts inf and nan, and nan
    // would pass the v <= 0 test, hence isfinite.
    if (*end || !std::isfinite(v) || v <= 0) return 0;
    return v;
}

int ToPercent(double factor) {
    // Counts quarters: 1.3 gives 5.2, rounded to 5, so 125. Clamping first keeps the cast to int
    // in range.
    const double q = std::round(std::clamp(factor, kMin, kMax) * 4.0);
    return int(q) * 25;
}

}  // namespace

bool Usable(const char* text) { return Number(text) > 0; }

int Percent(const Sources& s) {
    if (double v = Number(s.brisquelScale); v > 0) return ToPercent(v);
    if (double v = Number(s.gdkScale); v > 0) {
        // GDK_DPI_SCALE scales the text GTK draws at Xft.dpi: a desktop at
        // 200 % sets GDK_SCALE 2, GDK_DPI_SCALE 0.5 and Xft.dpi 192, and its
        // text is twice the size, as everything else.
        if (const double dpi = Number(s.gdkDpiScale); dpi > 0) {
            // With 2, 0.5 and 192 the factor stays 2, so 200; an unusable Xft.dpi counts as 96.
            const double xft = Number(s.xftDpi);
            v *= dpi * (xft > 0 ? xft / 96.0 : 1.0);
        }
        return ToPercent(v);
    }
    if (double v = Number(s.xftDpi); v > 0) return ToPercent(v / 96.0);
    if (std::isfinite(s.displayDpi) && s.displayDpi > 0) return ToPercent(s.displayDpi / 96.0);
    return 100;
}

const char* XftDpi(const char* resources, char (&value)[32]) {
    if (!resources) return nullptr;
    static constexpr char kName[] = "Xft.dpi:";
    const size_t n = sizeof kName - 1;
    for (const char* line = resources; *line;) {
        const char* end = std::strchr(line, '\n');
        const size_t len = end ? size_t(end - line) : std::strlen(line);
        if (len > n && std::strncmp(line, kName, n) == 0) {
            size_t k = len - n;
            // Leaves room for the terminating zero: at most 31 characters are kept.
            if (k >= sizeof value) k = sizeof value - 1;
            std::memcpy(value, line + n, k);
            value[k] = 0;
            return value;
        }
        if (!end) break;
        line = end + 1;
    }
    return nullptr;
}

}  // namespace host_scale
