// Builds resource archives byte by byte for the tests.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace testarc {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
inline uint32_t T(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint8_t(s[3]);
}

struct Entry {
    uint32_t type, id;
    Bytes data;
    // Overrides for damaged entries.
    int64_t offset = -1;
    int64_t size = -1;
};

// Some leading bytes (standing in for the program), the resources, the
// directory and the trailer.
inline Bytes Build(const std::vector<Entry>& entries, size_t lead = 100) {
    Bytes out(lead, 0xCC), dir;
    for (const Entry& e : entries) {
        uint32_t at = uint32_t(out.size());
        out.insert(out.end(), e.data.begin(), e.data.end());
        Put32(dir, e.type);
        Put32(dir, e.id);
        Put32(dir, e.offset >= 0 ? uint32_t(e.offset) : at);
        Put32(dir, e.size >= 0 ? uint32_t(e.size) : uint32_t(e.data.size()));
    }
    uint32_t dirAt = uint32_t(out.size());
    out.insert(out.end(), dir.begin(), dir.end());
    Put32(out, T("TRES"));
    Put32(out, dirAt);
    Put32(out, uint32_t(dir.size()));
    return out;
}

inline Bytes TagTable(const std::vector<std::array<uint32_t, 3>>& rows) {
    Bytes b;
    Put32(b, T("TTBL"));
    Put32(b, uint32_t(rows.size() * 12));
    for (auto& r : rows)
        for (uint32_t v : r) Put32(b, v);
    return b;
}

inline Bytes Text(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

inline std::string WriteTemp(const Bytes& b, const std::string& name) {
    // Tests run in parallel processes: names carry the process id.
    std::string path = std::string(::testing::TempDir()) + std::to_string(getpid()) + "_" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
    return path;
}

}  // namespace testarc
