/*
 * Starts the modules in this process as the first copy, then runs a probe program as the second on
 * the same two folders. The probe is judged by the line it prints. While the first copy runs, that
 * is FFFF and the window is raised once; after GFX_WindowStop it is 0000.
 */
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
