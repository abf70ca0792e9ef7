/*
 * Prints through the debug channels and checks where the text ends up: a text file in a temporary
 * folder, the window's pixels, stderr or the headless host's message log. The fixture starts the
 * modules these need for each test and stops them afterwards. Row numbers carry over from one
 * print to the next through the tick module's globals, so the order of prints within a test
 * matters. Channels are picked by tag or by number, and a lowercase tag delivers only once the
 * debug level allows it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/headless/headless.h"
#include "host/host.h"
#include "vrax/debug/debug.h"
#include "vrax/files/fileio.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"
#include "vrax/support/tick.h"
#include "vrax/text/text.h"
#include "tests/shared/temp_folders.h"

namespace {

class DebugTest : public ::testing::Test {
protected:
    // The host logs are cleared last, so a test that counts messages sees only its own.
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("debug"));
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(TICK_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        ASSERT_EQ(GFX_WindowStart(), 0);
        ASSERT_EQ(GFX_GraphicsStart(), 0);
        HOST_HeadlessClearLogs();
    }
    // Stops the modules in the reverse order of their start, and removes the folders only once
    // file access has stopped.
    void TearDown() override {
        GFX_GraphicsStop();
        GFX_WindowStop();
        FIO_Stop();
        TICK_Stop();
        MEM_Stop();
        folders_.Remove();
    }
    std::string FileText() { return testfs::ReadHostText(folders_.Prog("VRAX Debug Output.txt")); }
    // The row lives in the tick module's globals, so this works only while that module is started.
    int16_t LastRow() { return MOD_Get<TickGlobals>(modid::tick)->lastRow; }
    // Whether the window has ink in a box.
    bool Ink(int x0, int y0, int x1, int y1) {
        // The box is half-open: x1 and y1 are not looked at. Any pixel that is not pure white
        // counts, so a test clears the window before it relies on this.
        Surface* w = nullptr;
        GFX_SurfaceOfWindow(&w);
        bool ink = false;
        for (int y = y0; y < y1 && !ink; ++y)
            for (int x = x0; x < x1 && !ink; ++x) ink = GFX_GetPixelColor(w, x, y) != 0xFFFFFF;
        GFX_SurfaceDestroy(&w);
        return ink;
    }
    void ClearWindow() {
        Surface* w = nullptr;
        GFX_SurfaceOfWindow(&w);
        GFX_FillRect(w, nullptr, 0, 0, 800, 480, 0xFFFFFF, 0);
        GFX_SurfaceDestroy(&w);
    }
    testfs::TempUserFolders folders_;
};

TEST_F(DebugTest, TextFileLinesAndRows) {
    EXPECT_EQ(DBG_Print(TAG("TEXT"), 0, 0, 0, "first"), 0);
    // The same row as before, so the text continues the line with nothing in between.
    EXPECT_EQ(DBG_Print(2, 0, 0, 0, " %hd", 12), 0);  // number 2 is TEXT
    EXPECT_EQ(FileText(), "first 12");
    // A line feed inside the text is written as CR LF, unlike the bare line feed that a change of
    // row writes.
    EXPECT_EQ(DBG_Print(TAG("TEXT"), 0, 0, 0, "a\nb"), 0);
    EXPECT_EQ(FileText(), "first 12a\r\nb");
    EXPECT_EQ(DBG_Print(TAG("TEXT"), 0, 0, 3, "row3"), 0);  // a new row starts with one line feed
    EXPECT_EQ(FileText(), "first 12a\r\nb\nrow3");
    EXPECT_EQ(LastRow(), 3);
    // Row -1 means the row after the last one, here 4, hence one more line feed.
    EXPECT_EQ(DBG_Print(TAG("TEXT"), 0, 0, -1, "x"), 0);
    EXPECT_EQ(FileText(), "first 12a\r\nb\nrow3\nx");
    // The volume hint picks the first host volume from that number on: 1 is the desktop.
    EXPECT_EQ(DBG_Print(TAG("TEXT"), 1, 0, -1, "desk"), 0);
    // Read as binary so that line ends are compared as written. The desktop file is new, yet it
    // starts with a line feed, because the row moved from 4 to 5 and the row is not kept per file.
    std::ifstream in(folders_.Desk() + "/VRAX Debug Output.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "\ndesk");
}

TEST_F(DebugTest, LongTextsAreCutAt255) {
    std::string longText(300, 'z');
    DBG_Print(TAG("TEXT"), 0, 0, 0, longText.c_str());
    EXPECT_EQ(FileText(), std::string(255, 'z'));
}

TEST_F(DebugTest, LowercaseChannelsFollowTheLevel) {
    testing::internal::CaptureStderr();
    // A channel that is held back still returns 0, so the caller cannot tell from the result that
    // nothing was delivered.
    EXPECT_EQ(DBG_Print(TAG("repo"), 0, 0, 5, "quiet"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(LastRow(), 5);  // the row is kept even though nothing was delivered
    DBG_SetLevel(0x10000);
    testing::internal::CaptureStderr();
    // The %t format prints a tag as its four characters, and the stderr channel ends the text with
    // a line feed.
    DBG_Print(TAG("repo"), 0, 0, 0, "loud %t", TAG("Main"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud Main\n");
    // The print before left the row at 0, so no line feed comes ahead of this text.
    DBG_Print(TAG("text"), 0, 0, 0, "to file");
    EXPECT_EQ(FileText(), "to file");
}

TEST_F(DebugTest, ChannelsThatDeliverNothing) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(DBG_Print(TAG("MEMO"), 0, 0, 0, "memo"), 0);
    EXPECT_EQ(DBG_Print(TAG("ABCD"), 0, 0, 0, "unknown"), 0);
    EXPECT_EQ(DBG_Print(0, 0, 0, 0, "null"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The file is not even created when nothing was sent to its channel.
    EXPECT_FALSE(std::filesystem::exists(folders_.Prog("VRAX Debug Output.txt")));
    // Channel 0 delivers nothing until a default is set; after this it goes where REPO goes.
    DBG_SetDefaultChannel(TAG("REPO"));
    testing::internal::CaptureStderr();
    DBG_Print(0, 0, 0, 0, "default");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "default\n");
}

TEST_F(DebugTest, MessageBoxChannel) {
    DBG_Print(4, 0, 0, 0, "Hello %hd", 3);
    ASSERT_EQ(HOST_HeadlessMessages().size(), 1u);
    EXPECT_EQ(HOST_HeadlessMessages()[0], "VRAX Debug Output: Hello 3");
}

TEST_F(DebugTest, ScreenChannelRows) {
    ClearWindow();
    DBG_Print(TAG("SCRN"), 0, 0, 6, "six");
    // Rows are 22 pixels high: row 6 covers y from 132 to 153.
    EXPECT_TRUE(Ink(0, 132, 40, 154));
    ClearWindow();
    DBG_Print(TAG("SCRN"), 0, -4, -1, "wraps");  // row 7 is past the last row: back to 0; column -4 is 0
    EXPECT_EQ(LastRow(), 0);
    EXPECT_TRUE(Ink(0, 0, 10, 22));
    EXPECT_FALSE(Ink(0, 132, 800, 176));
    // Number 1 is the screen channel. Row -1 now gives row 1, y from 22 to 43, and column 10
    // leaves everything left of x = 49 blank.
    DBG_Print(1, 0, 10, -1, "next");
    EXPECT_EQ(LastRow(), 1);
    EXPECT_TRUE(Ink(50, 22, 70, 44));
    EXPECT_FALSE(Ink(0, 22, 49, 44));
}

TEST_F(DebugTest, ChannelInfo) {
    Tag tag = 0;
    const char* name = nullptr;
    const char* desc = nullptr;
    uint16_t cols = 0, rows = 0;
    uint32_t kind = 0;
    ASSERT_EQ(DBG_GetChannelInfo(1, &tag, &name, &desc, &cols, &rows, &kind), 0);
    EXPECT_EQ(tag, TAG("SCRN"));
    EXPECT_STREQ(name, "Screen");
    EXPECT_STREQ(desc, "Draws debug text directly to screen display");
    EXPECT_EQ(cols, 32);
    EXPECT_EQ(rows, 7);
    EXPECT_EQ(kind, 1u);
    ASSERT_EQ(DBG_GetChannelInfo(TAG("TEXT"), &tag, &name, nullptr, &cols, &rows, &kind), 0);
    EXPECT_STREQ(name, "Text File");
    EXPECT_EQ(kind, 3u);
    // With the level unchanged a lowercase tag gives 0xFFFF, which differs from the 0xF801 of a
    // tag that is not known at all. DBG_Print returns 0 in both cases.
    EXPECT_EQ(DBG_GetChannelInfo(TAG("text"), &tag, nullptr, nullptr, nullptr, nullptr, nullptr), 0xFFFF);
    EXPECT_EQ(DBG_GetChannelInfo(TAG("MEMO"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(DBG_GetChannelInfo(TAG("XXXX"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0xF801);
    ASSERT_EQ(DBG_GetChannelInfo(0, &tag, &name, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_STREQ(name, "Null");
}

TEST_F(DebugTest, NotStarted) {
    // Printing needs the tick module. It is started again below so that TearDown finds it running.
    TICK_Stop();
    EXPECT_EQ(DBG_Print(TAG("REPO"), 0, 0, 0, "x"), 0xF800);
    ASSERT_EQ(TICK_Start(), 0);
}

TEST_F(DebugTest, BadTextTagIsReported) {
    Surface* w = nullptr;
    GFX_SurfaceOfWindow(&w);
    testing::internal::CaptureStderr();
    EXPECT_EQ(TXT_DrawText(w, nullptr, "abc", 0, 0, 0, 21, 1), 0xF501);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TXT_DrawText: Bad parameters (non-longword aligned tag?)\n");
    GFX_SurfaceDestroy(&w);
}

}  // namespace
