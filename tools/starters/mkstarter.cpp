// Builds a starter item database from an import text with the program's own
// importer, run headless in a temporary documents folder:
//
//     brisquel_mkstarter food|activities <import text> <output database>
//
// Any line the importer reports as an error fails the build, as does an
// import that stores nothing.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core/globals.h"
#include "app/interchange/import.h"
#include "app/interchange/linereader.h"
#include "app/records/dbset.h"
#include "host/host.h"
#include "vrax/files/fileio.h"
#include "vrax/support/memory.h"

namespace fs = std::filesystem;

namespace {

// The databases' creation dates: 2026-01-01 00:00 UTC, so builds repeat byte for byte.
constexpr int64_t kBuildUnixTime = 1767225600;
// Seconds from 1904-01-01 to 1970-01-01: 66 years with 17 leap days are 24107 days, times 86400.
// Added to the build time this gives 3850070400, which still fits in 32 bits.
constexpr uint32_t kUnixTo1904 = 2082844800u;

// Owns the temporary folder and the redirection of the user folders into it. Both end with the
// object, so it must outlive the work on the database and the copy of the result.
class TempDocuments {
public:
    bool create() {
        std::string tmpl = (fs::temp_directory_path() / "brisquel_starter_XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // buffer. base_ is set only once the folder exists.
        if (!mkdtemp(tmpl.data())) return false;
        base_ = tmpl;
        std::error_code ec;
        fs::create_directories(base_ / "Docs", ec);
        fs::create_directories(base_ / "Desk", ec);
        if (ec) return false;
        HOST_SetUserFolders((base_ / "Docs").c_str(), (base_ / "Desk").c_str());
        return true;
    }
    fs::path program(const char* name) const { return base_ / "Docs" / "Brisquel" / name; }
    ~TempDocuments() {
        // An empty base_ means no folder was made, so there is nothing to undo. If create() failed
        // later, the folder is still removed.
        if (base_.empty()) return;
        HOST_SetUserFolders(nullptr, nullptr);
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        fs::remove_all(base_, ec);
    }

private:
    fs::path base_;
};

// Returns the exit status 1, so callers can print and leave in one statement; wrong usage gives 2
// instead.
int Fail(const std::string& message) {
    std::fprintf(stderr, "brisquel_mkstarter: %s\n", message.c_str());
    return 1;
}

int Build(int16_t kind, const std::string& text, const fs::path& output) {
    TempDocuments docs;
    if (!docs.create()) return Fail("cannot make a temporary folder");
    // The clock is fixed before the database set is opened, so dates taken from it do not depend
    // on when the build runs.
    HOST_SetFakeClock(true, kBuildUnixTime, 0);
    if (MEM_Start() != 0 || FIO_Start() != 0) return Fail("cannot start the file layer");
    AppGlobalsInit(uint32_t(kBuildUnixTime) + kUnixTo1904, 800);
    DietOpenDatabaseSet();

    int errors = 0;
    XchImportHooks hooks;
    // The hook counts into a local variable by reference; the count is judged only after the
    // import has ended.
    hooks.error = [&](Tag, const char* line, int32_t number) {
        std::fprintf(stderr, "line %ld: not understood: %s\n", long(number), line);
        ++errors;
        return false;
    };
    XchLineReader reader(text);
    const char* target = kind == kKindFood ? kFoodItemsDbName : kActiItemsDbName;
    XchImportResult result = XchImportRun(kind, reader, target, kXchReplace, false, hooks);
    // The layers stop in reverse order of their start, before the results are judged, so the error
    // returns below leave neither running.
    FIO_Stop();
    MEM_Stop();
    HOST_SetFakeClock(false, 0, 0);

    if (errors > 0) return Fail(std::to_string(errors) + " lines not understood");
    if (!result.committed || result.added <= 0) return Fail("the import stored nothing");
    std::error_code ec;
    // Copying comes last: a failed import leaves an earlier output file untouched, and the source
    // exists only while docs does.
    fs::copy_file(docs.program(target), output, fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail("cannot write " + output.string() + ": " + ec.message());
    std::printf("%s: %d items\n", output.filename().c_str(), int(result.added));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong number of arguments gives an empty kind, which the next test refuses, so argv[2] and
    // argv[3] are read only when present.
    std::string kindName = argc == 4 ? argv[1] : "";
    if (kindName != "food" && kindName != "activities") {
        std::fprintf(stderr, "usage: brisquel_mkstarter food|activities <import text> <output database>\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) return Fail(std::string("cannot read ") + argv[2]);
    std::string text(std::istreambuf_iterator<char>(in), {});
    return Build(kindName == "food" ? kKindFood : kKindActi, text, argv[3]);
}
