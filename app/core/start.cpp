#include "app/core/start.h"

#include "app/core/formglue.h"
#include "app/core/globals.h"
#include "app/main/mainscreen.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/input/input.h"
#include "vrax/support/dates.h"
#include "vrax/support/memory.h"
#include "vrax/support/tick.h"
#include "vrax/text/text.h"

namespace {

// Framework modules in start order. Stopping a module that never started does nothing.
const AppModuleStep kModules[] = {
    {"memory", MEM_Start, MEM_Stop},
    {"tick", TICK_Start, TICK_Stop},
    {"files", FIO_Start, FIO_Stop},
    {"window", GFX_WindowStart, GFX_WindowStop},
    {"graphics", GFX_GraphicsStart, GFX_GraphicsStop},
    {"forms", AppFormsStart, AppFormsStop},
    {"input", INP_Start, INP_Stop},
};
constexpr int kModuleCount = int(sizeof kModules / sizeof kModules[0]);
// Stop order, as indexes into kModules: input, forms, files, graphics, window,
// tick counter, memory.
const int kStopOrder[] = {6, 5, 2, 4, 3, 1, 0};
constexpr int kStopCount = int(sizeof kStopOrder / sizeof kStopOrder[0]);

// The smallest window at 100 % (narrower, the main screen's controls overlap;
// lower, the combination food's).
constexpr int16_t kMinWindowWidth = 640, kMinWindowHeight = 440;

// Window width and shape from the window module (metric 256: width; 3: not square).
int16_t AppWindowWidth() { return int16_t(GFX_GetMetric(256)); }
bool AppWindowIsSquare() { return GFX_GetMetric(3) == 0; }

struct StartState {
    const AppModuleStep* table = kModules;
    int count = kModuleCount;
    const int* stopOrder = kStopOrder;
    int stopCount = kStopCount;
    // Indexed like table, which is why a replacement table may have at most 16 entries.
    bool started[16] = {};
};
StartState g_start;

// Skips modules that are not running and clears each flag, so after a partial start only the
// started ones are stopped and a second call does nothing.
void StopModules() {
    for (int i = 0; i < g_start.stopCount; ++i) {
        int m = g_start.stopOrder[i];
        if (m >= 0 && m < g_start.count && g_start.started[m]) {
            g_start.table[m].stop();
            g_start.started[m] = false;
        }
    }
}

}  // namespace

const AppModuleStep* AppModuleTable(int* count) {
    *count = g_start.count;
    return g_start.table;
}

const int* AppStopOrder(int* count) {
    *count = g_start.stopCount;
    return g_start.stopOrder;
}

// The pointers are kept, not copied, so both arrays have to outlive their use. Swap tables only
// while no module is started, since the flags are not reset here.
void AppSetModuleTable(const AppModuleStep* table, int count, const int* stopOrder, int stopCount) {
    if (table && count <= 16) {
        g_start.table = table;
        g_start.count = count;
        g_start.stopOrder = stopOrder;
        g_start.stopCount = stopCount;
    } else {
        g_start.table = kModules;
        g_start.count = kModuleCount;
        g_start.stopOrder = kStopOrder;
        g_start.stopCount = kStopCount;
    }
}

int AppStart() {
    for (int i = 0; i < g_start.count; ++i) {
        if (g_start.table[i].start() != 0) {
            StopModules();
            return -1;
        }
        g_start.started[i] = true;
    }
    AppGlobalsInit(TIM_Now(), AppWindowWidth());
    FNT_SetOption(1, App().prefs.fancyFonts);
    // The smallest window first: Automatic picks a scale at which it fits.
    GUI_SetMinimumWindow(kMinWindowWidth, kMinWindowHeight);
    AppApplyDisplaySize();
    AppSetGraphWindow();
    return 0;
}

void AppApplyDisplaySize() {
    const int16_t percent = PrefsDisplayPercent(App().prefs.displaySize);
    GUI_SetDisplayScale(percent > 0 ? percent : GUI_DisplayScaleAuto());
}

void AppStop() {
    AppGlobals& g = App();
    // Has to come before the save, so that the shape is written, and before the window module
    // stops.
    g.prefs.notSquare = AppWindowIsSquare() ? 0 : 1;
    // The window is still up: a preference file that cannot be written is
    // told before the program ends.
    if (PrefsSave(g.prefs, kPrefsVersion) != 0) GUI_Alert(TAG("dPrf"));
    StopModules();
}

// Sets a window of whole days that ends with the last day of the week holding graphDate. Call it
// again after graphDate, graphSpan or firstDayOfWeek changes.
void AppSetGraphWindow() {
    AppGlobals& g = App();
    g.graphDate = g.graphDate / 86400u * 86400u;
    uint16_t weekday = 0;
    TIM_SecondsToDate(g.graphDate, &weekday, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    int first = g.prefs.firstDayOfWeek % 7;
    // Days since the week began; adding 7 keeps the result from going negative. Weekday 0 with a
    // first day of 1 gives 6.
    int offset = (int(weekday) - first + 7) % 7;
    int span = g.prefs.graphSpan;
    // With offset 3 and span 14 the start lies 10 days before graphDate, and the end, 13 days
    // later, is 3 days after it.
    g.graphStart = g.graphDate - uint32_t(offset + span - 7) * 86400u;
    g.graphEnd = g.graphStart + uint32_t(span - 1) * 86400u;
}

int32_t AppMain(Tag, uint32_t, uint32_t) {
    // After a failed start AppStop is skipped, so preferences that were never loaded do not
    // overwrite the saved file.
    if (AppStart() != 0) return 0;
    GUI_FormDo(kMainFormId, {{formparam::handler, AppMainFormHandler}, {formparam::tick, 100}});
    AppStop();
    return 0;
}
