// Program entry: the command line is ignored.
#include <cstdlib>

#include "app/core/start.h"
#include "app/records/starters.h"
#include "vrax/debug/debug.h"
#include "vrax/support/notify.h"

int main() {
    // The installed program (and the one in its build folder) offers the
    // starter databases kept beside it.
    DietUseStartersBesideProgram();
    // The reporter channel's developer notes reach the terminal only when
    // BRISQUEL_DEBUG is set.
    DBG_SetReporterConsole(std::getenv("BRISQUEL_DEBUG") != nullptr);
    AppMain(TAG("NORM"), 0, 0);
    APP_NotifyFree();
    return 0;
}
