/*
 * Checks how short interface texts are fetched by tag and how counts are worded. The first test
 * starts the memory and file layers by hand, reads texts through AppString, then stops both layers
 * again. The second needs no setup, since AppCountText works from its arguments alone.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "app/core/appstrings.h"
#include "host/host.h"
#include "vrax/files/fileio.h"
#include "vrax/resources/resources.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"
#include "tests/shared/temp_folders.h"

namespace {

TEST(AppStrings, ComeFromTheArchiveWithFallback) {
    // The file layer's start opens the archive (files are read through it).
    testfs::TempUserFolders folders;
    ASSERT_TRUE(folders.Create("appstrings"));
    // Memory has to start before the file layer, and both before the first lookup.
    ASSERT_EQ(MEM_Start(), 0);
    ASSERT_EQ(FIO_Start(), 0);
    ASSERT_TRUE(RES_HasArchive());
    struct Case { const char* tag; const char* text; };
    const Case cases[] = {{"$uLb", "lbs"}, {"$uKg", "Kg"}, {"$uIn", "in"}, {"$uCm", "cm"},
                          {"$Sod", "Sodium"}, {"$Nat", "Natrium"}, {"notn", "No entries for this week"}};
    for (const Case& c : cases) {
        char out[40] = "?";
        AppString(MakeTag(c.tag[0], c.tag[1], c.tag[2], c.tag[3]), "fallback", out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.tag;
    }
    char out[6];
    // Six bytes leave room for five characters and the terminator, so "fallback text" becomes
    // "fallb". Texts from the archive are cut the same way.
    AppString(TAG("zzzz"), "fallback text", out, sizeof out);
    EXPECT_STREQ(out, "fallb");
    AppString(TAG("notn"), "x", out, sizeof out);
    EXPECT_STREQ(out, "No en");
    // Stopped in reverse order; the memory layer is stopped repeatedly until its module is no
    // longer registered.
    FIO_Stop();
    while (MOD_Get<void>(modid::memory)) MEM_Stop();
}

TEST(AppStrings, CountTextGroupsThousandsAndPicksTheNoun) {
    struct Case { int32_t n; const char* text; };
    const Case cases[] = {
        {0, "0 items"}, {1, "1 item"}, {2, "2 items"}, {999, "999 items"}, {1000, "1,000 items"},
        {3200, "3,200 items"}, {32767, "32,767 items"}, {1234567, "1,234,567 items"},
        {-1, "-1 item"}, {-4500, "-4,500 items"}, {INT32_MIN, "-2,147,483,648 items"},
    };
    // The noun follows the absolute value, so -1 is singular. INT32_MIN has no positive 32-bit
    // counterpart, which a plain negation would trip over.
    for (const Case& c : cases) EXPECT_EQ(AppCountText(c.n, "item", "items"), c.text) << c.n;
}

}  // namespace
