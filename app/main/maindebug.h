// The main screen's developer keys: dumps of the log databases to the debug
// output and the conversion of the backdrop picture.
#pragma once
#include <cstdint>

#include "vrax/support/types.h"

// One dump line of log record `index` of the tab (kTabFood, kTabActi or
// kTabMeas): its date as text, the index, the stored date in hexadecimal, the
// seconds past midnight, the item id (not for measurements) and "***" when
// the date is earlier than the previous record's. Returns the text's length.
int16_t AppDumpLine(char* out, int16_t outSize, int16_t tab, int16_t index, uint32_t date, uint32_t previousDate,
                    Tag itemId);
// Writes every record of the tab's log database to `channel`, one line each.
void AppDumpLog(int16_t tab, Tag channel);
// Converts "brisquel_bg.bmp" of the database folder into a backdrop file
// beside it, at the display's depth (at most 16 bits).
Err AppWriteBackdrop();
