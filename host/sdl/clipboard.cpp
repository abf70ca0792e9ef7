// The SDL clipboard: Windows-1252 text converted to and from UTF-8.
#include <algorithm>
#include <cstring>
#include <string>

#include "host/host_clipboard.h"
#include "host/host_text.h"
#include "host/sdl/sdl_host.h"

namespace {

// UTF-8 to Windows-1252; characters the code page cannot hold are dropped.
std::string FromUtf8(const char* utf8) {
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        uint32_t cp = *s;
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        if (extra) cp &= 0x3Fu >> extra;
        ++s;
        for (int i = 0; i < extra && (*s & 0xC0) == 0x80; ++i, ++s) cp = (cp << 6) | (*s & 0x3F);
        int b = HOST_UnicodeToCp1252(cp);
        if (b > 0) out.push_back(char(b));
    }
    return out;
}

}  // namespace

bool HOST_ClipboardSetText(const char* text, int32_t length) {
    if (!text || length < 0) return false;
    std::string copy(text, size_t(length));
    return SDL_SetClipboardText(host_sdl::ToUtf8(copy.c_str()).c_str()) == 0;
}

int32_t HOST_ClipboardGetText(char* buffer, int32_t size) {
    if (!SDL_HasClipboardText()) return -1;
    char* utf8 = SDL_GetClipboardText();
    if (!utf8) return -1;
    std::string text = FromUtf8(utf8);
    SDL_free(utf8);
    int32_t n = int32_t(std::min<size_t>(text.size(), 0x7FFFFFFF));
    if (buffer && size > 0) {
        int32_t k = std::min(n, size - 1);
        std::memcpy(buffer, text.data(), size_t(k));
        buffer[k] = 0;
    }
    return n;
}
