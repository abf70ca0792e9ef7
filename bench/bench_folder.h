// The folder a benchmark works in: the one named first on its command line,
// or a fresh temporary folder that is removed again when the benchmark ends.
// It serves as both the documents and the desktop folder.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "host/host.h"

class BenchFolder {
public:
    BenchFolder(int argc, char** argv) {
        if (argc >= 2) {
            path_ = argv[1];
        } else {
            char tmpl[] = "/tmp/brisquel_bench_XXXXXX";
            if (!mkdtemp(tmpl)) return;
            path_ = tmpl;
            temporary_ = true;
        }
        std::error_code ec;
        std::filesystem::create_directories(path_ + "/Brisquel", ec);
        HOST_SetUserFolders(path_.c_str(), path_.c_str());
    }
    ~BenchFolder() {
        std::error_code ec;
        if (temporary_) std::filesystem::remove_all(path_, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    explicit operator bool() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool temporary_ = false;
};
