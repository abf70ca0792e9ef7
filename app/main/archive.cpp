/*
 * Shows the user what becomes of the yearly archives; the records themselves are moved and checked
 * by the Diet routines called here. One function tries the three logs unasked, one turns the
 * findings of the history check into alerts, and one runs the menu command: pick a day, confirm,
 * move, report. Both moves work from App().today, so it must hold the current day before they run.
 * A negative result from a move means failure.
 */
#include "app/main/archive.h"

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

// A failed log does not stop the loop, so the other logs are still tried and one call can show
// three alerts.
void AppArchiveFullLogs() {
    for (int16_t log : {kLogFood, kLogActi, kLogMeas})
        if (DietArchiveIfFull(log, App().today) < 0) GUI_AlertArgs(TAG("hAFl"), 0, LogTitle(log));
}

void AppArchiveNotes() {
    for (const DietHistoryNote& n : DietHistoryCheck()) {
        switch (n.problem) {
            case DietHistoryProblem::unreadable: GUI_AlertArgs(TAG("hNRd"), 0, n.name.c_str()); break;
            case DietHistoryProblem::sameYear: GUI_AlertArgs(TAG("hTwo"), 0, n.name.c_str()); break;
            case DietHistoryProblem::foreignDates: GUI_AlertArgs(TAG("hOth"), 0, n.name.c_str()); break;
            case DietHistoryProblem::missing:
                // Forget: the user knows it is lost; the year leaves the record.
                if (GUI_AlertArgs(TAG("hGon"), 0, n.name.c_str()) == 1) DietArchiveForget(n.log, n.year);
                break;
            case DietHistoryProblem::copyAlone: {
                const std::string proper = DietArchiveName(n.log, n.year);
                GUI_AlertArgs(TAG("hCpy"), 0, n.name.c_str(), proper.c_str(), proper.c_str());
                break;
            }
        }
    }
}

void AppArchiveYearsCommand() {
    AppGlobals& g = App();
    // The picker opens on 1 January of last year: the latest year boundary
    // that may be chosen.
    uint16_t month = 1, dayOfMonth = 1, pickedYear = 2000;
    TIM_SecondsToDate(DietYearStart(DietYearOf(g.today) - 1), nullptr, &month, &dayOfMonth, &pickedYear, nullptr,
                      nullptr, nullptr);
    int16_t m = int16_t(month), d = int16_t(dayOfMonth), y = int16_t(pickedYear);
    // Cancel in the picker ends the command.
    if (GUI_PickDate(&m, &d, &y, "Archive Years Before") != 0) return;
    // Day and month are dropped: 15 June 2023 and 1 January 2023 both mean the years before 2023.
    const int year = y;
    char yearText[8];
    STR_Format(yearText, "%hd", int16_t(year));
    if (GUI_AlertArgs(TAG("hAsk"), 0, yearText) != 0) return;
    int32_t moved = DietArchiveBefore(year, g.today);
    if (moved < 0) {
        GUI_Alert(TAG("hMFl"));
        return;
    }
    // Zero is no failure, so it gets its own alert.
    if (moved == 0) {
        GUI_AlertArgs(TAG("hNon"), 0, yearText);
        return;
    }
    char count[16];
    STR_Format(count, "%ld", moved);
    GUI_AlertArgs(TAG("hDon"), 0, count);
}
