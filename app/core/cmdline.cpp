/*
 * Turns the argument vector into a command, the text to print and an exit status; it prints
 * nothing and does not end the program, so the caller must act on the result.
 */
#include "app/core/cmdline.h"

#include <cstring>

namespace {
constexpr char kVersion[] = "1.26";

std::string HelpText() {
    return "Usage: brisquel [--help | --version]\n"
           "\n"
           "Brisquel keeps a daily log of the foods you eat, the activities you do and\n"
           "your body measurements, in one window. It takes no other arguments; its\n"
           "databases and preferences are in ~/Documents/Brisquel (see brisquel(1)).\n"
           "\n"
           "  -h, --help     show this text and exit\n"
           "      --version  show the version and exit\n";
}

AppCommandLine Bad(const std::string& what) {
    return {AppCommand::bad, "brisquel: " + what + "\nTry 'brisquel --help' for more information.\n", 2};
}
}  // namespace

AppCommandLine AppParseCommandLine(int argc, const char* const* argv) {
    if (argc <= 1 || !argv) return {};
    // The count is tested before the contents, so "--help --version" is refused here and shows no
    // help.
    if (argc > 2) return Bad("too many arguments (it takes none, or one of --help and --version)");
    // A null argument is read as an empty one and ends in the last line as an unexpected argument
    // ''.
    const char* arg = argv[1] ? argv[1] : "";
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return {AppCommand::help, HelpText(), 0};
    if (std::strcmp(arg, "--version") == 0) return {AppCommand::version, std::string("brisquel ") + kVersion + "\n", 0};
    if (arg[0] == '-') return Bad("unknown option '" + std::string(arg) + "'");
    return Bad("unexpected argument '" + std::string(arg) + "' (it takes none)");
}
