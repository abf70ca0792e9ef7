// The application's string resources by tag.
#pragma once
#include <cstddef>

#include "vrax/support/types.h"

// Copies the string resource `tag` into `out` (always closed with NUL); when
// the archive has no such string, copies `fallback`.
void AppString(Tag tag, const char* fallback, char* out, size_t size);
