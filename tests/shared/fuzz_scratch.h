// A scratch folder of the fuzz run's own, made with mkdtemp under $TMPDIR (or
// /tmp), so that parallel runs and other users cannot collide; it is removed
// when the run ends normally (a crashed run leaves it for inspection).
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace fuzzscratch {

class Folder {
public:
    explicit Folder(const char* name) {
        const char* tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/brisquel_fuzz_" + name + "_XXXXXX";
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~Folder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    // Empty when no folder could be made.
    const std::string& path() const { return path_; }
private:
    std::string path_;
};

// The run's folder, made on first use.
inline const std::string& Path(const char* name) {
    static const Folder folder(name);
    return folder.path();
}

}  // namespace fuzzscratch
