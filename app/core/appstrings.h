// The application's string resources by tag.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "vrax/support/strings.h"
#include "vrax/support/types.h"

// Copies the string resource `tag` into `out` (always closed with NUL); when
// the archive has no such string, copies `fallback`.
void AppString(Tag tag, const char* fallback, char* out, size_t size);

// Copies a text into a character field, cutting it to fit and closing it.
template <size_t N>
void AppCopy(char (&dst)[N], const char* src) {
    STR_CopyN(dst, src ? src : "", int16_t(N));
}

// A count and its noun for a message: "1 new item", "3,200 measurements"
// (thousands grouped with commas).
std::string AppCountText(int32_t count, const char* one, const char* many);
