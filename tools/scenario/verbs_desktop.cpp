// Scenario actions for the desktop around the program: its measurement
// system and the documents the program asked it to open.
#include <string>

#include "host/headless/headless.h"
#include "tools/scenario/verbs.h"

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// desktop metric|imperial|noopener: the desktop's locale measures in metric
// or imperial units (imperial unless set); there is no xdg-open.
std::string Desktop(const ScriptLine& l, bool*) {
    if (l.args.size() != 1) return "desktop metric|imperial|noopener";
    const std::string& what = l.args[0];
    if (what == "metric" || what == "imperial") HOST_HeadlessSetMetric(what == "metric");
    else if (what == "noopener") HOST_HeadlessSetOpenResult(HostOpen::NoOpener);
    else return "desktop metric|imperial|noopener";
    return "";
}

// opened none | opened <n> "path end": no document was opened / n documents
// were, the last one's path ending with the text.
std::string Opened(const ScriptLine& l, bool*) {
    const auto& docs = HOST_HeadlessOpenedDocuments();
    if (l.args.size() == 1 && l.args[0] == "none")
        return docs.empty() ? "" : "a document was opened: " + docs.back();
    if (l.args.size() != 2) return "opened none | opened <n> \"path end\"";
    if (std::to_string(docs.size()) != l.args[0])
        return std::to_string(docs.size()) + " documents were opened, not " + l.args[0];
    if (!EndsWith(docs.back(), l.args[1])) return "the document opened was " + docs.back();
    return "";
}

const ScenarioVerbs kVerbs{
    {"desktop", true, Desktop},
    {"opened", false, Opened},
};

}  // namespace
