// The forms and alerts named in the program's resource sources, for tests
// that go through every one of them.
#pragma once
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "vrax/support/types.h"

namespace testforms {

struct ResourceSource {
    Tag type;          // 'FORM' or 'ALRT'
    std::string tag;   // its four characters
    std::string file;  // the source file's name
};

inline std::vector<ResourceSource> ResourceForms() {
    std::vector<ResourceSource> out;
    const std::regex head(R"(^(form|alert)\s+(\S{4})\s+\d+)");
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(BRISQUEL_SOURCE_DIR) + "/resources")) {
        if (entry.path().extension() != ".rsrc") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, head))
                out.push_back({m[1] == "form" ? TAG("FORM") : TAG("ALRT"), m[2], entry.path().filename().string()});
    }
    return out;
}

}  // namespace testforms
