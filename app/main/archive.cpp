#include "app/main/archive.h"

#include "app/core/datepick.h"
#include "app/core/globals.h"
#include "app/records/history.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/support/dates.h"
#include "vrax/support/strings.h"

namespace {

const char* LogTitle(int16_t log) {
    return log == kLogFood ? "food log" : log == kLogMeas ? "measurement log" : "exercise log";
}

}  // namespace

void AppArchiveFullLogs() {
    for (int16_t log : {kLogFood, kLogActi, kLogMeas})
        if (DietArchiveIfFull(log, App().today) < 0) GUI_AlertArgs(TAG("hAFl"), 0, LogTitle(log));
}

void AppArchiveNotes() {
    for (const DietHistoryNote& n : DietHistoryCheck()) {
        Tag alert = n.problem == DietHistoryProblem::unreadable ? TAG("hNRd")
                    : n.problem == DietHistoryProblem::sameYear ? TAG("hTwo")
                                                                : TAG("hOth");
        GUI_AlertArgs(alert, 0, n.name.c_str());
    }
}

void AppArchiveYearsCommand() {
    AppGlobals& g = App();
    // The picker opens on 1 January of last year: the latest year boundary
    // that may be chosen.
    const uint32_t latest = DietYearStart(DietYearOf(g.today) - 1);
    const uint32_t day = DietPickDate(nullptr, latest);
    const int year = DietYearOf(day);
    char yearText[8];
    STR_Format(yearText, "%hd", int16_t(year));
    if (GUI_AlertArgs(TAG("hAsk"), 0, yearText) != 0) return;
    int32_t moved = DietArchiveBefore(year, g.today);
    if (moved < 0) {
        GUI_Alert(TAG("hMFl"));
        return;
    }
    if (moved == 0) {
        GUI_AlertArgs(TAG("hNon"), 0, yearText);
        return;
    }
    char count[16];
    STR_Format(count, "%ld", moved);
    GUI_AlertArgs(TAG("hDon"), 0, count);
}
