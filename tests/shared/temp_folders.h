// Test helpers shared by several test programs: a fresh temporary folder that
// holds the Documents and Desktop volumes, and whole-file reads and writes on
// the host.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host.h"

namespace testfs {

inline std::vector<uint8_t> ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string ReadHostText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A temporary folder <base> with <base>/Docs as the Documents volume and
// <base>/Desk as the Desktop volume. Create() hands both to the host; the
// destructor gives the host its own folders back and removes everything.
class TempUserFolders {
public:
    TempUserFolders() = default;
    TempUserFolders(const TempUserFolders&) = delete;
    TempUserFolders& operator=(const TempUserFolders&) = delete;
    ~TempUserFolders() { Remove(); }

    // `name` shows in the folder's name, to tell leftovers apart.
    [[nodiscard]] bool Create(const char* name) {
        Remove();
        std::string tmpl = std::string("/tmp/brisquel_") + name + "_XXXXXX";
        if (!mkdtemp(tmpl.data())) return false;
        base_ = tmpl;
        std::error_code ec;
        std::filesystem::create_directories(Docs(), ec);
        std::filesystem::create_directories(Desk(), ec);
        if (ec) return false;
        HOST_SetUserFolders(Docs().c_str(), Desk().c_str());
        return true;
    }
    void Remove() {
        if (base_.empty()) return;
        HOST_SetUserFolders(nullptr, nullptr);
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
        base_.clear();
    }

    const std::string& Base() const { return base_; }
    std::string Docs() const { return base_ + "/Docs"; }
    std::string Desk() const { return base_ + "/Desk"; }
    // The program folder on the Documents volume, or a file in it.
    std::string Prog(const std::string& name = "") const { return Docs() + "/Brisquel/" + name; }

private:
    std::string base_;
};

}  // namespace testfs
