#include "app/core/appstrings.h"

#include "vrax/resources/resources.h"

void AppString(Tag tag, const char* fallback, char* out, size_t size) {
    if (!out || size == 0) return;
    int16_t n = size > 0x7FFF ? int16_t(0x7FFF) : int16_t(size);
    if (RES_GetString(out, n, tag) > 0) return;
    // Without the archive (or the string) the built-in text stands in.
    STR_CopyN(out, fallback ? fallback : "", n);
}
