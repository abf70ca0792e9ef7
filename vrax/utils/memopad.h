// The memo pad appender: adds text to a memo of the handheld memo pad's
// record database, found in the top folder of volume 0.
#pragma once
#include <cstdint>
#include <span>

#include "vrax/support/strings.h"
#include "vrax/support/types.h"

namespace memoerr {
constexpr Err noMemo = 0xF400;   // no memo database, or no room for the text
constexpr Err write = 0xF401;    // the memo database could not be changed (it is as it was)
}

constexpr uint32_t MEMO_NewMemo = 0x0001;   // flags bit 0: never append to an existing memo
constexpr int32_t MEMO_MaxSize = 4000;      // a memo that would reach this size is not grown

// Appends the text to the last memo that begins with `title` (neither deleted
// nor secret), or makes a new memo "title\n" + text when there is none, when
// the memo would reach 4000 bytes, or when flags bit 0 is set. With `size`
// above 0 the text is a format, formatted with the arguments into size + 1
// bytes. 0, memoerr::noMemo, or memoerr::write when the disk is full or failing.
Err MEMO_AppendV(const char* title, int16_t size, uint32_t flags, const char* text, std::span<const StrArg> args);
template <class... A>
Err MEMO_Append(const char* title, int16_t size, uint32_t flags, const char* text, const A&... args) {
    static_assert(sizeof...(A) <= 8, "MEMO_Append takes up to eight arguments");
    const StrArg list[] = {StrArg(args)..., StrArg()};
    return MEMO_AppendV(title, size, flags, text, std::span<const StrArg>(list, sizeof...(A)));
}
