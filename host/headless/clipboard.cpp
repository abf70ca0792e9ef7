// The headless clipboard: a text kept in the process.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "host/host_clipboard.h"

namespace {
std::optional<std::string> g_clip;
}

// Zero length still sets an empty text, which reads back as 0, not the -1 of an unset clipboard.
bool HOST_ClipboardSetText(const char* text, int32_t length) {
    if (!text || length < 0) return false;
    g_clip.emplace(text, size_t(length));
    return true;
}

int32_t HOST_ClipboardGetText(char* buffer, int32_t size) {
    if (!g_clip) return -1;
    int32_t n = int32_t(g_clip->size());
    if (buffer && size > 0) {
        // With 10 bytes held and size 4, three are copied plus the terminator, and 10 is returned.
        int32_t k = std::min(n, size - 1);
        std::memcpy(buffer, g_clip->data(), size_t(k));
        buffer[k] = 0;
    }
    return n;
}
