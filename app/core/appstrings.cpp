/*
 * Fetches tagged resource strings with built-in fallbacks, and formats counts with grouped
 * thousands and a matching noun.
 */
#include "app/core/appstrings.h"

#include "vrax/resources/resources.h"

void AppString(Tag tag, const char* fallback, char* out, size_t size) {
    if (!out || size == 0) return;
    int16_t n = size > 0x7FFF ? int16_t(0x7FFF) : int16_t(size);
    if (RES_GetString(out, n, tag) > 0) return;
    // Without the archive (or the string) the built-in text stands in.
    STR_CopyN(out, fallback ? fallback : "", n);
}

std::string AppCountText(int32_t count, const char* one, const char* many) {
    char digits[16];
    STR_Printf(digits, int16_t(sizeof digits - 1), "%ld", count);
    std::string text;
    const char* d = digits;
    // The sign is set aside so that grouping counts digits only: -100 gets no comma.
    if (*d == '-') text += *d++;
    int16_t len = STR_Length(d);
    for (int16_t i = 0; i < len; ++i) {
        // For 3200, len is 4, so the comma goes in at i = 1 and gives 3,200.
        if (i > 0 && (len - i) % 3 == 0) text += ',';
        text += d[i];
    }
    text += ' ';
    text += (count == 1 || count == -1) ? (one ? one : "") : (many ? many : "");
    return text;
}
