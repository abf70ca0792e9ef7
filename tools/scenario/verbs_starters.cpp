// Scenario actions for the starter databases: where the program looks for them.
#include <filesystem>
#include <string>

#include "app/records/starters.h"
#include "tools/scenario/verbs.h"

namespace {

// starters build|none|"<folder>": the build's share/brisquel, none, or a folder.
std::string Starters(const ScriptLine& l, bool*) {
    if (l.args.size() != 1) return "starters build|none|\"<folder>\"";
    const std::string& where = l.args[0];
    if (where == "build") DietSetStarterFolder(BRISQUEL_STARTER_DIR);
    else if (where == "none") DietSetStarterFolder(nullptr);
    else DietSetStarterFolder(where.c_str());
    return "";
}

// removefile docs|desk|prog <name>: deletes a file now (the user deleting a database).
std::string RemoveFile(const ScriptLine& l, bool*) {
    if (l.args.size() != 2) return "removefile docs|desk|prog <name>";
    std::string folder;
    if (!ScenarioPlace(l.args[0], &folder)) return "unknown place " + l.args[0];
    std::error_code ec;
    if (!std::filesystem::remove(folder + "/" + l.args[1], ec)) return "cannot remove " + l.args[1];
    return "";
}

const ScenarioVerbs kVerbs{
    {"starters", true, Starters},
    {"removefile", false, RemoveFile},
};

}  // namespace
