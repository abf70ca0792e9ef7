// Program entry: --help and --version answer and end; otherwise the window.
#include <cstdio>
#include <cstdlib>

#include "app/core/cmdline.h"
#include "app/core/start.h"
#include "app/records/starters.h"
#include "vrax/debug/debug.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/notify.h"

int main(int argc, char** argv) {
    const AppCommandLine command = AppParseCommandLine(argc, argv);
    if (command.what != AppCommand::run) {
        std::fputs(command.text.c_str(), command.what == AppCommand::bad ? stderr : stdout);
        return command.status;
    }
    // The installed program (and the one in its build folder) offers the
    // starter databases kept beside it.
    DietUseStartersBesideProgram();
    // The reporter channel's developer notes reach the terminal only when
    // BRISQUEL_DEBUG is set.
    DBG_SetReporterConsole(std::getenv("BRISQUEL_DEBUG") != nullptr);
    AppMain(TAG("NORM"), 0, 0);
    APP_NotifyFree();
    // Where no window can be had the program says why and fails.
    if (const char* why = GFX_WindowOpenError(); why && *why) {
        std::fprintf(stderr, "brisquel: cannot open a window: %s\n", why);
        return 1;
    }
    return 0;
}
