#include "app/main/manual.h"

#include <cstring>

#include "vrax/dialogs/dialogs.h"
#include "vrax/files/fileio.h"
#include "vrax/support/program.h"

namespace {
constexpr int16_t kComputerVolume = 2;  // the whole file system
constexpr char kGuideName[] = "guide.md";
constexpr char kSourceKey[] = "Brisquel_SOURCE_DIR:STATIC=";

// The source tree named by the CMake cache in the folder; empty when there is
// no cache or it names none.
std::string SourceTreeOf(const std::string& folder) {
    FileRec* f = nullptr;
    if (FIO_Open(&f, kComputerVolume, folder.c_str(), "CMakeCache.txt", FIO_ModeRead) != 0) return {};
    std::string text;
    int32_t size = FIO_Size(f);
    // The entry is near the top; a cache of any size is read no further than this.
    constexpr int32_t kMaxRead = 64 * 1024;
    if (size > 0) {
        text.resize(size_t(size < kMaxRead ? size : kMaxRead));
        int32_t got = FIO_Read(f, text.data(), int32_t(text.size()));
        text.resize(got > 0 ? size_t(got) : 0);
    }
    FIO_Close(&f);
    size_t at = text.find(kSourceKey);
    if (at == std::string::npos || (at > 0 && text[at - 1] != '\n')) return {};
    at += std::strlen(kSourceKey);
    size_t end = text.find_first_of("\r\n", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
}  // namespace

std::vector<std::string> AppManualPlaces() {
    std::vector<std::string> places;
    char program[FIO_PathSize];
    if (APP_GetModulePath(program, int16_t(sizeof program)) != 0) return places;
    const std::string folder = FolderOf(program);
    if (folder.empty()) return places;
    places.push_back(folder + "/../share/doc/brisquel/" + kGuideName);
    // The build folder is the program's own or, for the build's tools, one
    // a few levels up.
    std::string up = folder;
    for (int level = 0; level < 4 && !up.empty(); ++level, up = FolderOf(up)) {
        const std::string source = SourceTreeOf(up);
        if (source.empty()) continue;
        places.push_back(source + "/docs/" + kGuideName);
        break;
    }
    return places;
}

std::string AppManualPath() {
    for (const std::string& place : AppManualPlaces()) {
        const std::string folder = FolderOf(place);
        if (FIO_Exists(kComputerVolume, folder.c_str(), kGuideName)) return place;
    }
    return {};
}

void AppOpenManual() {
    const std::string guide = AppManualPath();
    if (guide.empty()) {
        GUI_Alert(TAG("mNoG"));
        return;
    }
    const Err e = APP_OpenDocument(guide.c_str());
    if (e == errc::notHandled) GUI_Alert(TAG("mNoO"));
    else if (e != 0) GUI_Alert(TAG("mFai"));
}
