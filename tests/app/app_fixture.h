// A temporary Documents folder and a fixed clock for starting the application.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "host/host.h"

class AppFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/brisquel_app_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base_ = tmpl;
        std::filesystem::create_directories(base_ + "/Desk");
        HOST_SetUserFolders((base_ + "/Docs").c_str(), (base_ + "/Desk").c_str());
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        HOST_SetUserFolders(nullptr, nullptr);
        HOST_SetFakeClock(false, 0, 0);
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    std::string PrefsPath() const { return base_ + "/Docs/Brisquel/Saved_Preferences_Brsq"; }
    std::string base_;
};
