#include "tools/scenario/verbs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Filled during static initialisation, so kept inside a function.
std::vector<ScenarioVerb>& Registry() {
    static std::vector<ScenarioVerb> verbs;
    return verbs;
}

}  // namespace

ScenarioVerbs::ScenarioVerbs(std::initializer_list<ScenarioVerb> verbs) {
    for (const ScenarioVerb& v : verbs) {
        // One name, one action: a script line must not depend on which file
        // happened to register first, nor on whether it leads the script.
        for (const ScenarioVerb& known : Registry())
            if (!std::strcmp(known.name, v.name)) {
                std::fprintf(stderr, "scenario action \"%s\" is defined twice\n", v.name);
                std::exit(2);
            }
        Registry().push_back(v);
    }
}

const ScenarioVerb* ScenarioFindVerb(const std::string& name) {
    for (const ScenarioVerb& v : Registry())
        if (name == v.name) return &v;
    return nullptr;
}
