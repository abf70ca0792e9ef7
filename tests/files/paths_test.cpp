/*
 * Checks how the file layer turns a volume number, a folder and a name into a host path, and how
 * it takes such paths apart again. Many expected values are built from the fixture's temporary
 * Documents and Desktop folders, so they hold wherever those folders lie. The calls under test
 * mostly return a code, 0 for success, and hand the path back in a buffer the caller supplies. The
 * tests rely on the fixture having started the module; the last one stops and restarts it to check
 * the counting.
 */
#include <cstring>

#include "file_fixture.h"

namespace {

using PathTest = FileLayerTest;

TEST_F(PathTest, VolumesAreDocumentsDesktopComputerAndTheProgramFolderIsCreated) {
    EXPECT_EQ(VOL_Count(), 3);
    const char* names[] = {"Documents", "Desktop", "Computer"};
    char buf[32];
    for (int16_t v = 0; v < 3; ++v) {
        ASSERT_EQ(VOL_GetName(v, buf, sizeof buf), 0);
        EXPECT_STREQ(buf, names[v]);
        EXPECT_EQ(VOL_GetAttributes(v), 0x008E776Fu);
        EXPECT_EQ(VOL_GetType(v), VOL_TypeHost);
    }
    // Volume -1 answers to its name and type but is not among the 3 that VOL_Count gives.
    ASSERT_EQ(VOL_GetName(-1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "RAMDISK");
    EXPECT_EQ(VOL_GetType(-1), VOL_TypeRamDisk);
    EXPECT_EQ(VOL_GetAttributes(-1), 0u);
    EXPECT_EQ(VOL_GetAttributes(3), 0u);
    EXPECT_EQ(VOL_GetName(3, buf, sizeof buf), fioerr::badVolume);
    // A volume name is cut to fit and still counts as success: 5 bytes hold "Docu" and the
    // terminator.
    ASSERT_EQ(VOL_GetName(0, buf, 5), 0);
    EXPECT_STREQ(buf, "Docu");
    EXPECT_TRUE(std::filesystem::is_directory(docs_ + "/Brisquel"));
}

TEST_F(PathTest, BuildPathJoinsRootFolderAndName) {
    struct Case {
        int16_t volume;
        const char* folder;
        const char* name;
        std::string expected;
    };
    // "!" stands for the program folder, while "~" and an empty folder both mean the volume's
    // root. Backslashes become slashes, doubled separators at the joints collapse, and a null name
    // yields the folder itself. A leading ":" makes the rest an absolute host path, so volume 0 no
    // longer matters there.
    const Case cases[] = {
        {0, "!", "Saved_Preferences_Brsq", Prog("Saved_Preferences_Brsq")},
        {0, "!", nullptr, Prog()},
        {0, "~", "Brisquel_Report.txt", docs_ + "/Brisquel_Report.txt"},
        {0, "", "Brisquel_Report.txt", docs_ + "/Brisquel_Report.txt"},
        {0, "!/sub", "x", Prog("sub/x")},
        {0, "a\\b", "c", docs_ + "/a/b/c"},
        {1, "Work", "x.txt", desk_ + "/Work/x.txt"},
        {1, "/Work/", "/x.txt", desk_ + "/Work/x.txt"},
        {2, "/media/usb", "x.txt", "/media/usb/x.txt"},
        {2, "", nullptr, "/"},
        {0, ":/abs/dir", "y", "/abs/dir/y"},
    };
    for (const Case& c : cases) {
        char out[FIO_PathSize];
        ASSERT_EQ(FIO_BuildPath(c.volume, out, c.folder, c.name, false), 0) << c.folder;
        EXPECT_EQ(std::string(out), c.expected) << c.folder << " " << (c.name ? c.name : "(null)");
    }
}

TEST_F(PathTest, CurrentFolderAppliesToRelativeFoldersOnly) {
    ASSERT_EQ(VOL_SetCurrentDir(1, "cur"), 0);
    char out[FIO_PathSize], cur[FIO_CurrentDirSize];
    ASSERT_EQ(VOL_GetCurrentDir(1, cur), 0);
    EXPECT_STREQ(cur, "cur");
    ASSERT_EQ(FIO_BuildPath(1, out, "a", "f", false), 0);
    EXPECT_EQ(std::string(out), desk_ + "/cur/a/f");
    ASSERT_EQ(FIO_BuildPath(1, out, "/a", "f", false), 0);
    EXPECT_EQ(std::string(out), desk_ + "/a/f");
    // An empty folder means the volume's root, not the current folder: the result is "/f" under
    // the Desktop, not "/cur/f".
    ASSERT_EQ(FIO_BuildPath(1, out, "", "f", false), 0);
    EXPECT_EQ(std::string(out), desk_ + "/f");
}

TEST_F(PathTest, TooLongPathsAreRefusedNotCut) {
    std::string longName(300, 'n');
    char out[FIO_PathSize];
    // The filler proves that a refused build itself writes the empty string found below.
    std::memset(out, 'Z', sizeof out);
    EXPECT_EQ(FIO_BuildPath(0, out, "!", longName.c_str(), false), fioerr::pathTooLong);
    EXPECT_EQ(out[0], 0);
    // Exactly filling the field works; one more character does not.
    std::string root = docs_ + "/";
    // One byte is kept for the terminator and root.size() already counts the slash, so root + fits
    // is FIO_PathSize - 1 characters long.
    std::string fits(FIO_PathSize - 1 - root.size(), 'f');
    ASSERT_EQ(FIO_BuildPath(0, out, "~", fits.c_str(), false), 0);
    EXPECT_EQ(std::string(out), root + fits);
    std::string over = fits + "g";
    EXPECT_EQ(FIO_BuildPath(0, out, "~", over.c_str(), false), fioerr::pathTooLong);
    FileRec* f = nullptr;
    // Opening reports its own general code for an overlong path, where the other calls here pass
    // pathTooLong on.
    EXPECT_EQ(FIO_Open(&f, 0, "~", over.c_str(), FIO_ModeReadWrite), fioerr::open);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(FIO_Delete(0, std::string(300, 'd').c_str(), "x"), fioerr::pathTooLong);
    EXPECT_EQ(VOL_SetCurrentDir(0, std::string(300, 'c').c_str()), fioerr::pathTooLong);
    char resolved[FIO_PathSize] = "/";
    EXPECT_EQ(VOL_ResolveDir(0, resolved, std::string(260, 'r').c_str()), fioerr::pathTooLong);
    // Unlike FIO_BuildPath, which empties its output, a refused step leaves the caller's path as
    // it was.
    EXPECT_STREQ(resolved, "/");
    EXPECT_EQ(MEM_LiveCount(), baseline_);
}

TEST_F(PathTest, ResolveDirStepsAndGoesUp) {
    struct Case {
        const char* start;
        const char* folder;  // null: up one level
        Err result;
        const char* expected;
    };
    // A successful step ends in a slash even when the start had none. Going up from the root or
    // from an empty path answers 0xFFFF and changes nothing. "!" gives a path without a leading
    // slash.
    const Case cases[] = {
        {"/a/b/", nullptr, 0, "/a/"},
        {"/a/", nullptr, 0, "/"},
        {"/", nullptr, 0xFFFF, "/"},
        {"", nullptr, 0xFFFF, ""},
        {"/a/", "b", 0, "/a/b/"},
        {"/a", "b", 0, "/a/b/"},
        {"/a/", "/c", 0, "/c/"},
        {"/a/", "/", 0, "/"},
        {"/a/", "!", 0, "Brisquel/"},
        {"/a/", "~", 0, "/"},
        {"/a/", "~/x", 0, "/x/"},
    };
    for (const Case& c : cases) {
        char path[FIO_PathSize];
        // VOL_ResolveDir edits the path in place, so each case needs its own writable copy.
        std::strcpy(path, c.start);
        EXPECT_EQ(VOL_ResolveDir(0, path, c.folder), c.result) << c.start << " " << (c.folder ? c.folder : "up");
        EXPECT_STREQ(path, c.expected) << c.start << " " << (c.folder ? c.folder : "up");
    }
    char path[FIO_PathSize] = "/";
    EXPECT_EQ(VOL_ResolveDir(-1, path, "a"), fioerr::badVolume);
}

TEST_F(PathTest, SplitPathTakesTheLastComponent) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    // One trailing slash does not make an empty name: "/a/b/" splits into "/a/" and "b".
    // Backslashes also separate, and stay as they are in the folder.
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b/", "c.txt"},
        {"/a/b/", "/a/", "b"},
        {"name", "/", "name"},
        {"C:\\x\\y", "C:\\x\\", "y"},
    };
    for (const Case& c : cases) {
        char folder[FIO_PathSize], name[FIO_PathSize];
        ASSERT_EQ(FIO_SplitPath(0, c.path, folder, name), 0);
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
}

TEST_F(PathTest, IsValidNameChecksAndRepairs) {
    struct Case {
        const char* name;
        bool valid;
        const char* fixed;
    };
    const Case cases[] = {
        {"abc", true, "abc"},       {"", true, ""},           {" a:b", false, "_a_b"},
        {"a b", true, "a b"},       {"q\"*/:<>?\\`{|}", false, "q____________"},
        {" ", false, "_"},
    };
    for (const Case& c : cases) {
        char buf[64];
        std::strcpy(buf, c.name);
        EXPECT_EQ(FIO_IsValidName(0, buf, false), c.valid) << c.name;
        EXPECT_STREQ(buf, c.name);
        // The result judges the name as it came in, so a name that has just been repaired still
        // answers false.
        EXPECT_EQ(FIO_IsValidName(0, buf, true), c.valid) << c.name;
        EXPECT_STREQ(buf, c.fixed);
    }
}

TEST_F(PathTest, NotStartedModuleAnswersWithItsCode) {
    FIO_Stop();
    EXPECT_EQ(VOL_Count(), 0);
    FileRec* f = nullptr;
    EXPECT_EQ(FIO_Open(&f, 0, "!", "x", 0), fioerr::notStarted);
    char out[FIO_PathSize];
    EXPECT_EQ(FIO_BuildPath(0, out, "!", "x", false), fioerr::notStarted);
    EXPECT_FALSE(FIO_DirExists(0, "!"));
    // A second start only counts.
    ASSERT_EQ(FIO_Start(), 0);
    ASSERT_EQ(FIO_Start(), 0);
    // Two starts and one stop leave one start in force, so the volumes are still there.
    FIO_Stop();
    EXPECT_EQ(VOL_Count(), 3);
}

}  // namespace
