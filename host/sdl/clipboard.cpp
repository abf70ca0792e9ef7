// The SDL clipboard: Windows-1252 text converted to and from UTF-8.
#include <algorithm>
#include <cstring>
#include <string>

#include "host/common/cp1252.h"
#include "host/host_clipboard.h"
#include "host/host_text.h"
#include "host/sdl/sdl_host.h"

bool HOST_ClipboardSetText(const char* text, int32_t length) {
    if (!text || length < 0) return false;
    // The copy supplies the terminating zero ToUtf8 needs; conversion stops at the first zero
    // inside the text.
    std::string copy(text, size_t(length));
    return SDL_SetClipboardText(host_sdl::ToUtf8(copy.c_str()).c_str()) == 0;
}

int32_t HOST_ClipboardGetText(char* buffer, int32_t size) {
    if (!SDL_HasClipboardText()) return -1;
    char* utf8 = SDL_GetClipboardText();
    if (!utf8) return -1;
    std::string text = host_text::Utf8ToCp1252(utf8);
    SDL_free(utf8);
    int32_t n = int32_t(std::min<size_t>(text.size(), 0x7FFFFFFF));
    if (buffer && size > 0) {
        // Returns the full length even when the copy is cut: 10 characters into size 4 copies 3
        // plus a zero and returns 10. A null buffer just asks for the length.
        int32_t k = std::min(n, size - 1);
        std::memcpy(buffer, text.data(), size_t(k));
        buffer[k] = 0;
    }
    return n;
}
