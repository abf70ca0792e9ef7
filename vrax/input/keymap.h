// Key translation tables and key-map text: pure functions on a text buffer.
//
// A key map is a text of fixed-column lines separated by LF or CR, grouped as
// KEY@ lines, then MAP@ lines, then ACT@ lines:
//
//   0-3 "KEY@"  4-7 map tag  8 blank  9-12 result or "NULL"  13 blank
//       14.. virtual key in hex (1-8 digits); 22 blank; 23.. character in hex
//   0-3 "MAP@"  4-7 map tag  8 blank  9-12 result or "NULL"  13 blank
//       14-17 hardware key name ('*' at 17: any name starting with 14-16)
//       or 14 '$' then '(' and the character itself, or '$' and its decimal code
//   0-3 "ACT@"  then 13-character action records
//
// The separators must be blanks (space or tab), and a key field ends at the
// end of the line or at a blank; a line that is shorter than its columns, has
// shifted columns or a garbled key field never matches. A result must be four
// printable characters. The text ends at its length or at a NUL.
#pragma once
#include <string>
#include <string_view>

#include "vrax/support/types.h"

// Default translation of a Windows virtual key to a hardware key name, or to
// a character (a value below 256); 0 when the code translates to nothing.
uint32_t INP_DefaultVirtualKey(uint32_t vk);
// Default translation of a hardware key name to a form command.
uint32_t INP_DefaultCommand(uint32_t name);

// The first KEY@ line for mapTag with this virtual key and character whose
// result is not "NULL" (the search stops at the first MAP@ line).
bool INP_MapFindKey(std::string_view map, Tag mapTag, uint32_t vk, uint32_t ch, Tag* result);
// The first MAP@ line for mapTag whose key field matches the name (exactly,
// or by its first three characters with '*'), stopping at the first ACT@ line.
bool INP_MapFindName(std::string_view map, Tag mapTag, Tag name, Tag* result);
// The first MAP@ line for mapTag whose '$' key field names this character.
bool INP_MapFindChar(std::string_view map, Tag mapTag, uint32_t ch, Tag* result);

// Translation of one queued key (kind 0 character, 1 hardware key name,
// 2 virtual key) through the map and the default tables. Mode 0: the final
// result; mode 1: the hardware key name, without command translation; mode 2:
// the raw key. A map tag of 0xFFFFFFFF uses the default tables only.
// Returns 0 or 0xFA82 (the key does not fit the mode; *out is then 0).
Err INP_Translate(std::string_view map, Tag mapTag, uint32_t key, uint32_t ch, uint16_t kind,
                  int16_t mode, uint32_t* out);

// The map to use when both a user map and a resource map exist: the user text
// when it holds every ACT@ record and every MAP@ key of the resource;
// otherwise the resource text with each MAP@ line taking the result of the
// user's MAP@ line with the same map tag and key.
std::string INP_MapMerge(std::string_view user, std::string_view resource);
