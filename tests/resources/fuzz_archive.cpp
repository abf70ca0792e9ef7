// Fuzzes the archive reader: the input is a whole program file whose tail may
// or may not hold a valid archive.
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <string>

#include "host/host.h"
#include "tests/shared/fuzz_scratch.h"
#include "vrax/files/fileio.h"
#include "vrax/resources/resources.h"
#include "vrax/support/memory.h"

namespace {

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& scratch = fuzzscratch::Path("archive");
    if (scratch.empty()) return 0;
    static const std::string path = scratch + "/program.bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    static const bool started = [] {
        std::string docs = scratch + "/docs";
        std::error_code ec;
        std::filesystem::create_directories(docs, ec);
        HOST_SetUserFolders(docs.c_str(), docs.c_str());
        MEM_Start();
        return FIO_Start() == 0;
    }();
    if (!started) return 0;
    RES_OpenFile(path.c_str());
    // Ask for every (type, id) that the directory might name, plus tags.
    for (size_t at = 0; at + 8 <= size; at += 16) {
        Tag type = Be32(data + at);
        uint32_t id = Be32(data + at + 4);
        void* h = nullptr;
        if (const auto* p = static_cast<const uint8_t*>(RES_Get(&h, type, id))) {
            uint32_t n = RES_Size(h);
            volatile uint8_t sum = 0;
            for (uint32_t i = 0; i <= n; ++i) sum = uint8_t(sum + p[i]);  // includes the extra zero byte
            RES_Release(&h);
        }
        RES_TagToId(type, id | 0x10000);
        RES_IdToTag(type, id & 0xFFFF);
        char buf[16];
        RES_GetString(buf, sizeof buf, id);
    }
    RES_Close();
    return 0;
}
