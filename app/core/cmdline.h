// The program's command line: it opens its window and takes no arguments but
// the two every command has.
#pragma once
#include <string>

enum class AppCommand {
    run,      // no arguments: open the window
    help,     // --help, -h: print `text` on stdout, status 0
    version,  // --version: print `text` on stdout, status 0
    bad,      // anything else: print `text` on stderr, status 2
};

struct AppCommandLine {
    AppCommand what = AppCommand::run;
    std::string text;  // what to print, ending with a line feed
    int status = 0;    // the exit status when the program does not run
};

// argv[0] is the program's name; the rest are its arguments.
AppCommandLine AppParseCommandLine(int argc, const char* const* argv);
