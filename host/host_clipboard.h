// The system clipboard, as plain Windows-1252 text.
#pragma once
#include <cstdint>

// Puts the text on the clipboard; false when the clipboard cannot be set.
bool HOST_ClipboardSetText(const char* text, int32_t length);
// Copies the clipboard's plain text into buffer (NUL-terminated, cut to
// size - 1) and returns its full length; -1 when the clipboard holds no text.
// A null buffer only asks for the length.
int32_t HOST_ClipboardGetText(char* buffer, int32_t size);
