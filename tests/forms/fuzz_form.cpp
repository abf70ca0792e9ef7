// Fuzzes the form loader (parser, layout, fitting) with arbitrary form
// resources, and the form cache lookup with arbitrary cache files.
// First byte: 0 = the rest is a cache file; 1 = a FORM resource loaded with
// format arguments (no cache); anything else = a FORM resource.
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/shared/fuzz_scratch.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/form_loader.h"
#include "vrax/forms/form_module.h"
#include "vrax/forms/layout.h"
#include "vrax/resources/resources.h"
#include "vrax/support/memory.h"

namespace {

// Highest byte first, the order used for the archive's directory and trailer.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& scratch = fuzzscratch::Path("form");
    static const std::string docs = scratch + "/docs";
    // Runs once per process. The folders are set before the file layer starts, and if there is no
    // scratch path or one of the two checked starts fails, each input is turned away below.
    static const bool started = [] {
        if (scratch.empty()) return false;
        std::error_code ec;
        std::filesystem::create_directories(docs, ec);
        HOST_SetUserFolders(docs.c_str(), docs.c_str());
        MEM_Start();
        return FIO_Start() == 0 && GUI_FormsStart() == 0;
    }();
    if (!started || size < 1) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    if (mode == 0) {
        WriteFile(docs + "/Brisquel/Cached_Forms_Data_Brsq_100.dat", data, size);
        int16_t p, w, h;
        // The results are ignored; the point is that lookup and store get through a file of
        // arbitrary content.
        GUI_FormCacheFind(1, TAG("FORM"), 2, 800, 480, &p, &w, &h);
        GUI_FormCacheStore(3, TAG("FORM"), 4, 800, 480, 100, 300, 200);
        return 0;
    }
    // Zeros pad the resource to a multiple of four, yet the directory entry records the unpadded
    // size: 5 bytes of input put the directory at 8 with a size of 5.
    std::vector<uint8_t> archive(data, data + size);
    while (archive.size() % 4) archive.push_back(0);
    const uint32_t dirAt = uint32_t(archive.size());
    Put32(archive, TAG("FORM"));
    Put32(archive, 400);
    Put32(archive, 0);
    Put32(archive, uint32_t(size));
    Put32(archive, TAG("TRES"));
    Put32(archive, dirAt);
    Put32(archive, 16);
    static const std::string path = scratch + "/fuzz_form.res";
    if (!WriteFile(path, archive.data(), archive.size())) return 0;
    RES_OpenFile(path.c_str());
    Form* f = nullptr;
    // 7 and "text" are the format arguments for mode 1. A form that loads is also checked, laid
    // out again at a fixed spacing and size, and freed before the next input.
    if (GUI_FormLoad(&f, 400, mode == 1 ? GUI_LoadFormatted : 0, TAG("FORM"), 7, "text") == 0) {
        GUI_FormCheckLayout(f, false);
        GUI_FormRelayout(f, 50, 300, 200);
        GUI_FormFree(&f);
    }
    // Pairs with RES_OpenFile above, since the same process goes on to further inputs.
    RES_Close();
    return 0;
}
