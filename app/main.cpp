// Program entry: the command line is ignored.
#include "app/core/start.h"
#include "app/records/starters.h"
#include "vrax/support/notify.h"

int main() {
    // The installed program (and the one in its build folder) offers the
    // starter databases kept beside it.
    DietUseStartersBesideProgram();
    AppMain(TAG("NORM"), 0, 0);
    APP_NotifyFree();
    return 0;
}
