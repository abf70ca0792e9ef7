// Small files saved as a whole (preferences, window position, key map, form
// cache): a save that fails at any host call keeps the previous file.
#include <cerrno>
#include <string>

#include "file_fixture.h"
#include "host/host_files.h"

namespace {

using ReplaceFileTest = FileLayerTest;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(ReplaceFileTest, NewContentsReplaceTheFileAndNoTemporaryStays) {
    WriteHostFile(Prog("Saved"), Bytes("old contents, longer than the new"));
    const std::string text = "new";
    ASSERT_EQ(FIO_ReplaceFile(0, "!", "Saved", text.data(), int32_t(text.size())), 0);
    EXPECT_EQ(ReadHostFile(Prog("Saved")), Bytes("new"));
    EXPECT_FALSE(FIO_Exists(0, "!", "Saved.new"));
    // A first save creates the file.
    ASSERT_EQ(FIO_ReplaceFile(0, "!", "Fresh", text.data(), int32_t(text.size())), 0);
    EXPECT_EQ(ReadHostFile(Prog("Fresh")), Bytes("new"));
}

TEST_F(ReplaceFileTest, FailureAtEveryHostCallKeepsThePreviousFile) {
    const std::string text(3000, 'n');
    auto run = [&] { return FIO_ReplaceFile(0, "!", "Saved", text.data(), int32_t(text.size())); };
    WriteHostFile(Prog("Saved"), Bytes("old"));
    HOST_FaultSet(hostfault::all, int64_t(1) << 40, 0, false, false);
    ASSERT_EQ(run(), 0);
    int64_t calls = HOST_FaultCount();
    HOST_FaultClear();
    ASSERT_GT(calls, 2);
    int failures = 0;
    for (int error : {ENOSPC, EIO}) {
        for (int64_t n = 1; n <= calls; ++n) {
            WriteHostFile(Prog("Saved"), Bytes("old"));
            HOST_FaultSet(hostfault::all, n, error, false, false);
            Err e = run();
            HOST_FaultClear();
            SCOPED_TRACE("error " + std::to_string(error) + " at call " + std::to_string(n));
            if (e != 0) {
                ++failures;
                EXPECT_EQ(ReadHostFile(Prog("Saved")), Bytes("old"));
            } else {
                EXPECT_EQ(ReadHostFile(Prog("Saved")), Bytes(text));
            }
            EXPECT_FALSE(FIO_Exists(0, "!", "Saved.new"));
        }
    }
    // The write, the flush and the rename can each fail the save.
    EXPECT_GE(failures, 6);
}

}  // namespace
