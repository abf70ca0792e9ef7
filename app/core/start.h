// Start-up and shutdown of the application.
#pragma once
#include "vrax/support/types.h"

int32_t AppMain(Tag launchCode, uint32_t param1, uint32_t param2);
int AppStart();   // 0, or -1 when a framework module failed to start
void AppStop();
void AppSetGraphWindow();
// Sets the framework's display scale from the "Display size" preference
// (Automatic: what the desktop asks for); open forms are laid out again.
void AppApplyDisplaySize();

// One framework module of the start sequence.
struct AppModuleStep {
    const char* name;
    Err (*start)();
    Err (*stop)();
};
// The framework modules in start order, and the stop order (which is not the
// reverse of the start order: files stop before graphics and the window).
const AppModuleStep* AppModuleTable(int* count);
const int* AppStopOrder(int* count);
// Tests replace the module table to check the sequence; null restores it.
void AppSetModuleTable(const AppModuleStep* table, int count, const int* stopOrder, int stopCount);
