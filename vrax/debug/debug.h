// Debug output: formatted lines sent to a named channel (screen, text file,
// reporter, message box).
#pragma once
#include <span>

#include "vrax/support/strings.h"
#include "vrax/support/types.h"

namespace gfxerr {
constexpr Err debugNotStarted = 0xF800;
constexpr Err debugBadChannel = 0xF801;
}  // namespace gfxerr

// Channel numbers 1-4 stand for SCRN, TEXT, REPO and MBOX; 0 for the default channel.
// Whether the reporter channel (REPO) writes to stderr; on by default.
void DBG_SetReporterConsole(bool on);

Err DBG_VPrint(Tag channel, int16_t volumeHint, int16_t column, int16_t row, const char* format,
               std::span<const StrArg> args);
template <class... A>
Err DBG_Print(Tag channel, int16_t volumeHint, int16_t column, int16_t row, const char* format, const A&... args) {
    static_assert(sizeof...(A) <= 8, "at most eight argument words");
    const StrArg list[] = {StrArg(args)..., StrArg()};
    return DBG_VPrint(channel, volumeHint, column, row, format, std::span<const StrArg>(list, sizeof...(A)));
}

Err DBG_GetChannelInfo(Tag channel, Tag* tag, const char** name, const char** description, uint16_t* columns,
                       uint16_t* rows, uint32_t* kind);

// The debug level (the lowercase channels deliver while its upper 16 bits are set)
// and the default channel.
void DBG_SetLevel(uint32_t level);
uint32_t DBG_GetLevel();
void DBG_SetDefaultChannel(Tag channel);
