// Media inserted or ejected: the file layer builds its volume table again.
#include <filesystem>

#include "file_fixture.h"
#include "vrax/support/notify.h"

namespace {

// The host path of a file at the root of a volume.
std::string Root(int16_t volume) {
    char path[FIO_PathSize] = {};
    if (FIO_BuildPath(volume, path, "", "x", false) != 0) return "";
    return path;
}

TEST_F(FileLayerTest, InsertAndEjectNotificationsRebuildTheVolumes) {
    for (Tag code : {TAG("INSR"), TAG("EJCT")}) {
        const std::string moved = base_ + (code == TAG("INSR") ? "/Inserted" : "/Ejected");
        std::filesystem::create_directories(moved + "/Docs");
        std::filesystem::create_directories(moved + "/Desk");
        const std::string before = Root(1);
        HOST_SetUserFolders((moved + "/Docs").c_str(), (moved + "/Desk").c_str());
        EXPECT_EQ(Root(1), before);  // the table is built at start only...
        EXPECT_EQ(APP_NotifyBroadcast(code, 0, 0), 0);
        EXPECT_EQ(Root(1).rfind(moved + "/Desk", 0), 0u) << Root(1);  // ... and again on the notification
    }
    HOST_SetUserFolders(docs_.c_str(), desk_.c_str());
}

TEST_F(FileLayerTest, StoppingTheFileLayerUnregistersItsHandlers) {
    FIO_Start();  // a nested start keeps the handlers
    FIO_Stop();
    EXPECT_EQ(APP_NotifyBroadcast(TAG("INSR"), 0, 0), 0);
    while (MOD_Get<void>(modid::files)) FIO_Stop();
    EXPECT_EQ(APP_NotifyBroadcast(TAG("INSR"), 0, 0), errc::notHandled);
    EXPECT_EQ(APP_NotifyBroadcast(TAG("EJCT"), 0, 0), errc::notHandled);
}

}  // namespace
