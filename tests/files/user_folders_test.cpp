// The host's user folders: XDG user-dirs.dirs, the ~/Documents and ~/Desktop
// fallbacks, and the override used by tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "host/host.h"

namespace {

// Gives each test an empty home folder and a known environment, so the real user's folders cannot
// change the results. Both variables are put back afterwards because they belong to the whole
// process.
class UserFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/brisquel_xdg_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        for (const char* v : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* old = getenv(v);
            // The value is copied because a later setenv may invalidate getenv's pointer. An empty
            // optional marks a variable that was not set, which is different from one set to "".
            saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        }
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        HOST_SetUserFolders(nullptr, nullptr);
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        // Passing an error code keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    void WriteUserDirs(const std::string& folder, const std::string& text) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/user-dirs.dirs") << text;
    }
    std::string Folder(int which) {
        char buf[512];
        return HOST_GetUserFolder(which, buf, sizeof buf) ? std::string(buf) : std::string("<none>");
    }
    std::string home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(UserFolderTest, FallsBackToDocumentsAndDesktopInHome) {
    EXPECT_EQ(Folder(0), home_ + "/Documents");
    EXPECT_EQ(Folder(1), home_ + "/Desktop");
    EXPECT_EQ(Folder(2), "<none>");
}

TEST_F(UserFolderTest, ReadsTheXdgUserDirsFile) {
    // The comment line and the music entry are passed over, leading blanks are accepted, $HOME is
    // expanded and the closing slash is dropped.
    WriteUserDirs(home_ + "/.config",
                  "# written by xdg-user-dirs-update\n"
                  "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                  "  XDG_DOCUMENTS_DIR=\"$HOME/My Papers/\"\n"
                  "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    EXPECT_EQ(Folder(0), home_ + "/My Papers");
    EXPECT_EQ(Folder(1), home_ + "/Bureau");
    // XDG_CONFIG_HOME wins over ~/.config; absolute paths are taken as they are.
    WriteUserDirs(home_ + "/cfg", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\nXDG_DESKTOP_DIR=relative\n");
    setenv("XDG_CONFIG_HOME", (home_ + "/cfg").c_str(), 1);
    EXPECT_EQ(Folder(0), "/srv/docs");
    // A relative entry is ignored and the fallback is Desktop in the home folder, not "Bureau"
    // from the older ~/.config file, which still exists.
    EXPECT_EQ(Folder(1), home_ + "/Desktop");
}

TEST_F(UserFolderTest, OverrideAndBufferLimits) {
    HOST_SetUserFolders("/a/docs", "/a/desk");
    EXPECT_EQ(Folder(0), "/a/docs");
    EXPECT_EQ(Folder(1), "/a/desk");
    // "/a/docs" has 7 characters and needs 8 bytes, so this buffer is one short.
    char small[7];
    EXPECT_FALSE(HOST_GetUserFolder(0, small, sizeof small));
    EXPECT_STREQ(small, "");
    HOST_SetUserFolders(nullptr, nullptr);
    EXPECT_EQ(Folder(0), home_ + "/Documents");
}

}  // namespace
