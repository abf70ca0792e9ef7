// A temporary Documents folder and a fixed clock for starting the application.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "host/host.h"
#include "tests/shared/temp_folders.h"

// The application is not started here, and SetUp leaves the clock alone; a test sets both up after
// SetUp has made the folders.
class AppFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("app"));
        base_ = folders_.Base();
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        // Resets the clock even if the test ended early, so it cannot leak into the next one.
        HOST_SetFakeClock(false, 0, 0);
        folders_.Remove();
    }
    std::string PrefsPath() const { return folders_.Prog("Saved_Preferences_Brsq"); }
    testfs::TempUserFolders folders_;
    std::string base_;
};
