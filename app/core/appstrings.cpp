#include "app/core/appstrings.h"

#include <cstring>

// TODO(lead): look the tag up in the resource archive once it is available;
// until then every caller gets its built-in text.
void AppString(Tag, const char* fallback, char* out, size_t size) {
    if (!out || size == 0) return;
    std::strncpy(out, fallback ? fallback : "", size - 1);
    out[size - 1] = 0;
}
