#include "tools/scenario/verbs.h"

#include <vector>

namespace {

// Filled during static initialisation, so kept inside a function.
std::vector<ScenarioVerb>& Registry() {
    static std::vector<ScenarioVerb> verbs;
    return verbs;
}

}  // namespace

ScenarioVerbs::ScenarioVerbs(std::initializer_list<ScenarioVerb> verbs) {
    for (const ScenarioVerb& v : verbs) Registry().push_back(v);
}

const ScenarioVerb* ScenarioFindVerb(const std::string& name) {
    for (const ScenarioVerb& v : Registry())
        if (name == v.name) return &v;
    return nullptr;
}
