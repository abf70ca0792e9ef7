// 8-bit NUL-terminated strings and the text formatter STR_Printf.
// Counts, lengths and bounds are signed 16-bit; no string here is longer than 32,767.
#pragma once
#include <concepts>
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>

#include "vrax/support/types.h"

// Unbounded copy and append (the caller guarantees room).
void STR_Copy(char* dest, const char* src);
void STR_Cat(char* dest, const char* src);
// Characters before the NUL (at most 32,767).
int16_t STR_Length(const char* s);

// Unsigned byte comparison: -1, 0 or +1.
int16_t STR_Compare(const char* a, const char* b);
// At most n characters; 0 when they agree, else a[i] - b[i] as signed 8-bit
// characters at the first difference (a string's end counts as a difference).
int16_t STR_CompareN(const char* a, const char* b, int16_t n);
// As STR_CompareN with 'a'..'z' folded to 'A'..'Z'.
int16_t STR_CaselessCompareN(const char* a, const char* b, int16_t n);
// Whole strings without regard to ASCII case: negative, zero or positive.
int16_t STR_CaselessCompare(const char* a, const char* b);

// Decimal text to a signed 32-bit number (leading blanks, optional sign; 0 if no digits;
// out-of-range values saturate).
int32_t STR_ToLong(const char* s);
// At most 8 hexadecimal digits, no prefix; stops at the first other character.
uint32_t STR_ParseHex(const char* s);
// Decimal / uppercase hexadecimal text; with a null destination only the length.
int16_t STR_FromLong(char* dest, int32_t value);
int16_t STR_FromHex(char* dest, uint32_t value);

// Bounded copy: at most size - 1 characters and the NUL; returns the characters
// copied. Size 1 gives an empty string; a size below 1 writes nothing.
int16_t STR_CopyN(char* dest, const char* src, int16_t size);
// Bounded append under the total size; returns the new length.
int16_t STR_CatN(char* dest, const char* src, int16_t size);
// Decimal text of the value copied under the size; returns the characters copied.
int16_t STR_FromLongN(char* dest, int32_t value, int16_t size);

// Searches; each returns the address found or null.
const char* STR_Find(const char* haystack, const char* needle);
const char* STR_FindCaseless(const char* haystack, const char* needle);
const char* STR_FindLast(const char* haystack, const char* needle);
const char* STR_FindLastCaseless(const char* haystack, const char* needle);
const char* STR_FindChar(const char* s, char c);
const char* STR_FindCharCaseless(const char* s, char c);
const char* STR_FindLastChar(const char* s, char c);
const char* STR_FindLastCharCaseless(const char* s, char c);

// One argument of STR_Printf: a 32-bit number (wider integers give their low
// 32 bits) or a string pointer. A number where %s is expected prints nothing;
// a string where a number is expected prints as 0.
class StrArg {
public:
    constexpr StrArg() = default;
    template <std::integral T>
    constexpr StrArg(T v) : bits_(uint32_t(v)) {}
    template <class E>
        requires std::is_enum_v<E>
    constexpr StrArg(E v) : StrArg(static_cast<std::underlying_type_t<E>>(v)) {}
    constexpr StrArg(const char* s) : text_(s), isText_(true) {}
    constexpr StrArg(std::nullptr_t) : isText_(true) {}

    constexpr uint32_t bits() const { return isText_ ? 0 : bits_; }
    constexpr const char* text() const { return isText_ ? text_ : nullptr; }

private:
    uint32_t bits_ = 0;
    const char* text_ = nullptr;
    bool isText_ = false;
};

// The formatter over an argument list; missing arguments read as 0 / null.
int16_t STR_VPrintf(char* dest, int16_t maxLen, const char* format, std::span<const StrArg> args);

// Formats into dest and returns the characters produced (NUL not counted).
// Conversions: %s %t %c %d %ld %hd %lx %hx and %%, with an optional width
// (1-9 in practice) and '0' flag for the numbers. dest must hold maxLen + 1
// bytes: nothing is written past dest[maxLen]. With a null dest nothing is
// written; maxLen 0 then measures the whole text.
template <class... A>
int16_t STR_Printf(char* dest, int16_t maxLen, const char* format, const A&... args) {
    const StrArg list[] = {StrArg(args)..., StrArg()};
    return STR_VPrintf(dest, maxLen, format, std::span<const StrArg>(list, sizeof...(A)));
}

// STR_Printf into a character array, bounded by the array's own size.
template <size_t N, class... A>
int16_t STR_Format(char (&dest)[N], const char* format, const A&... args) {
    static_assert(N >= 1 && N <= 32768);
    return STR_Printf(dest, int16_t(N - 1), format, args...);
}
