/*
 * Walks a log database in index order and prints a line per readable key, carrying the preceding
 * date along so that records out of date order stand out. A separate routine converts the backdrop
 * bitmap at a capped display depth.
 */
#include "app/main/maindebug.h"

#include "app/main/mainscreen.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/logs.h"
#include "vrax/debug/debug.h"
#include "vrax/graphics/graphics.h"
#include "vrax/graphics/picture.h"
#include "vrax/support/dates.h"
#include "vrax/support/strings.h"

int16_t AppDumpLine(char* out, int16_t outSize, int16_t tab, int16_t index, uint32_t date, uint32_t previousDate,
                    Tag itemId) {
    uint16_t month = 1, day = 1, year = 1904;
    TIM_SecondsToDate(date, nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
    char text[16];
    TIM_FormatDate(text, month, day, year, false);
    // Equal dates are not marked, and a previousDate of 0 never marks a line, which suits the
    // first record.
    const char* order = date < previousDate ? "***" : "      ";
    // With 86400 seconds in a day, 90000 leaves 3600, printed as $e10.
    const uint32_t clock = date % kSecondsPerDay;
    const int16_t max = int16_t(outSize - 1);
    if (tab == kTabMeas)
        return STR_Printf(out, max, "%s: meas %hd: date: $%lx ($%lx) %s  ", text, index, date, clock, order);
    // Measurements have already returned, so any tab except food is labelled exer here.
    const char* format =
        tab == kTabFood ? "%s: food %hd, date: $%lx ($%lx), ID:%t %s  " : "%s: exer %hd, date: $%lx ($%lx), ID:%t %s  ";
    return STR_Printf(out, max, format, text, index, date, clock, itemId, order);
}

void AppDumpLog(int16_t tab, Tag channel) {
    const char* name = tab == kTabFood ? kFoodHistoryDbName : tab == kTabMeas ? kMeasHistoryDbName : kActiHistoryDbName;
    DietDb db(name, kDietModeRead);
    if (!db) return;
    uint32_t previous = 0;
    const int16_t count = DietDbCount(db.get());
    for (int16_t i = 0; i < count; ++i) {
        uint32_t date = 0;
        // A skipped record leaves previous alone, so the next one is compared with the last
        // readable date.
        if (!DietDbKey(db.get(), i, &date)) continue;
        // Stays 0 for measurements and when the entry cannot be read; the line is still printed.
        Tag id = 0;
        if (tab == kTabFood) {
            FoodEntry e{};
            if (FoodEntryRead(db.get(), i, &e) == 0) id = e.foodId;
        } else if (tab == kTabActi) {
            ActiEntry e{};
            if (ActiEntryRead(db.get(), i, &e) == 0) id = e.actiId;
        }
        char line[256];
        AppDumpLine(line, int16_t(sizeof line), tab, i, date, previous, id);
        DBG_Print(channel, 0, 0, -1, "%s", line);
        previous = date;
    }
}

Err AppWriteBackdrop() {
    int16_t depth = int16_t(GFX_GetMetric(1));
    // A depth of 32 becomes 16, while 8 stays 8.
    if (depth > 16) depth = 16;
    return GFX_WriteBackdrop(kDietVolume, kDietFolder, "brisquel_bg.bmp", kDietVolume, kDietFolder, "brisquel_bg",
                             depth);
}
