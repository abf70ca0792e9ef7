#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/headless/headless.h"
#include "host/host.h"
#include "vrax/files/fileio.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/memory.h"
#include "tests/shared/temp_folders.h"

namespace {

// Returns the first output line with its newline, or an empty string, which matches neither
// expected answer, when the probe cannot start or prints nothing.
std::string RunProbe(const std::string& docs, const std::string& desk) {
    std::string cmd = std::string(INSTANCE_PROBE) + " '" + docs + "' '" + desk + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    char line[32] = {};
    std::string out = std::fgets(line, sizeof line, p) ? line : "";
    pclose(p);
    return out;
}

TEST(SingleInstance, SecondCopyRaisesTheFirstAndEnds) {
    testfs::TempUserFolders folders;
    ASSERT_TRUE(folders.Create("instance"));
    const std::string docs = folders.Docs(), desk = folders.Desk();
    ASSERT_EQ(MEM_Start(), 0);
    ASSERT_EQ(FIO_Start(), 0);
    ASSERT_EQ(GFX_WindowStart(), 0);
    EXPECT_TRUE(std::filesystem::exists(docs + "/Brisquel/Brisquel.lock"));
    int before = HOST_HeadlessRaiseCount();

    EXPECT_EQ(RunProbe(docs, desk), "FFFF\n");
    HostEvent ev;
    while (HOST_PollEvent(&ev)) {
    }
    EXPECT_EQ(HOST_HeadlessRaiseCount(), before + 1);
    // No preference file or anything else was written by the second copy.
    int files = 0;
    // The one file allowed is the lock file found above.
    for (const auto& e : std::filesystem::directory_iterator(docs + "/Brisquel")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    // Once the first copy has stopped, another one starts normally.
    GFX_WindowStop();
    EXPECT_EQ(RunProbe(docs, desk), "0000\n");
    FIO_Stop();
    MEM_Stop();
}

}  // namespace

namespace {

// A start that cannot have a window fails the window module, says why, and
// leaves neither the lock file nor the socket behind; an existing lock file
// (left by an earlier run) stays.
TEST(SingleInstance, NoWindowLeavesNoLock) {
    testfs::TempUserFolders folders;
    ASSERT_TRUE(folders.Create("nowindow"));
    const std::string lock = folders.Docs() + "/Brisquel/Brisquel.lock";
    ASSERT_EQ(MEM_Start(), 0);
    ASSERT_EQ(FIO_Start(), 0);
    HOST_HeadlessFailDisplayOpen("no display to show it on");
    EXPECT_EQ(GFX_WindowStart(), gfxerr::window);
    EXPECT_STREQ(GFX_WindowOpenError(), "no display to show it on");
    EXPECT_FALSE(std::filesystem::exists(lock));
    // The lock file of an earlier run is left as it was.
    { std::FILE* f = std::fopen(lock.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    EXPECT_EQ(GFX_WindowStart(), gfxerr::window);
    EXPECT_TRUE(std::filesystem::exists(lock));
    // With a display again the window opens and the error is gone.
    HOST_HeadlessFailDisplayOpen(nullptr);
    EXPECT_EQ(GFX_WindowStart(), 0);
    EXPECT_STREQ(GFX_WindowOpenError(), "");
    GFX_WindowStop();
    FIO_Stop();
    MEM_Stop();
}

}  // namespace
