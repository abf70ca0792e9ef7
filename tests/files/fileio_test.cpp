/*
 * Tests the file layer through its public calls on the program folder (volume 0, folder "!"), the
 * Desktop (volume 1), the RAM disk (volume -1) and the computer's root (volume 2). A typical test
 * opens a file, changes it, and compares the return values, the record's cached size and position,
 * and the bytes read straight from the host. The host is read after FIO_Close, so data still held
 * by the layer must have been written by then. Several tests end by comparing the number of live
 * memory blocks with the count taken in SetUp, which catches a record, walk or buffer that wasn't
 * released.
 */
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "file_fixture.h"

namespace {

using FileIoTest = FileLayerTest;

// Values wrap at 256, so Counting(3, 254) gives 254, 255, 0, and long runs repeat every 256 bytes.
std::vector<uint8_t> Counting(int n, int start = 0) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = uint8_t(start + i);
    return v;
}

TEST_F(FileIoTest, EleventhOpenFailsAndNothingLeaks) {
    FileRec* files[11] = {};
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(FIO_Open(&files[i], 0, "!", ("f" + std::to_string(i)).c_str(), FIO_ModeReadWrite), 0);
    // Ten files may be open at once. The refused open must leave the variable null and, as the
    // count below shows, keep no memory.
    EXPECT_EQ(FIO_Open(&files[10], 0, "!", "f10", FIO_ModeReadWrite), fioerr::open);
    EXPECT_EQ(files[10], nullptr);
    EXPECT_EQ(MEM_LiveCount(), baseline_ + 10);
    // The loop also passes the null eleventh entry, which FIO_Close must accept.
    for (FileRec*& f : files) FIO_Close(&f);
    EXPECT_EQ(MEM_LiveCount(), baseline_);
    FileRec* f = nullptr;
    // The name refused before now opens, which shows that closing gave the places back.
    ASSERT_EQ(FIO_Open(&f, 0, "!", "f10", FIO_ModeReadWrite), 0);
    FIO_Close(&f);
    FIO_Close(&f);  // a null variable is accepted
}

TEST_F(FileIoTest, OpenModesCreateButNeverTruncate) {
    FileRec* f = nullptr;
    // Reading never creates a file, while write mode creates a missing one, as the next open
    // shows.
    EXPECT_EQ(FIO_Open(&f, 0, "!", "missing", FIO_ModeRead), fioerr::open);
    EXPECT_FALSE(FIO_Exists(0, "!", "missing"));
    ASSERT_EQ(FIO_Open(&f, 0, "!", "data", FIO_ModeWrite), 0);
    EXPECT_EQ(FIO_Size(f), 0);
    auto bytes = Counting(20);
    EXPECT_EQ(FIO_Write(f, bytes.data(), 20), 20);
    EXPECT_EQ(f->size, 20);
    FIO_Close(&f);
    EXPECT_TRUE(FIO_Exists(0, "!", "data"));

    ASSERT_EQ(FIO_Open(&f, 0, "!", "data", FIO_ModeWrite), 0);
    EXPECT_EQ(f->position, 0);
    EXPECT_EQ(f->size, 20);
    uint8_t head[3] = {0xAA, 0xBB, 0xCC};
    // Overwrites only the first 3 of the 20 bytes; the other 17 must survive, since opening for
    // writing keeps the contents.
    EXPECT_EQ(FIO_Write(f, head, 3), 3);
    FIO_Close(&f);
    auto expected = bytes;
    std::memcpy(expected.data(), head, 3);
    EXPECT_EQ(ReadHostFile(Prog("data")), expected);

    ASSERT_EQ(FIO_Open(&f, 0, "!", "data", FIO_ModeRead), 0);
    EXPECT_EQ(FIO_ReadByte(f), 0xAA);
    EXPECT_EQ(FIO_Write(f, head, 1), 0);  // read-only
    FIO_Close(&f);
    // The record keeps at most 31 characters of the name.
    std::string longName(40, 'L');
    ASSERT_EQ(FIO_Open(&f, 0, "!", longName.c_str(), FIO_ModeWrite), 0);
    EXPECT_EQ(std::string(f->name), std::string(31, 'L'));
    // Only the name field is cut: the path keeps all 40 characters, so the host file has the full
    // name.
    EXPECT_EQ(std::string(f->path), Prog(longName));
    FIO_Close(&f);
}

TEST_F(FileIoTest, SeekReturnsOldPositionAndTellRecoversAfterFailure) {
    FileRec* f = nullptr;
    ASSERT_EQ(FIO_Open(&f, 0, "!", "seek", FIO_ModeReadWrite), 0);
    auto bytes = Counting(50);
    ASSERT_EQ(FIO_Write(f, bytes.data(), 50), 50);
    struct Step {
        int32_t offset;
        int16_t whence;
        int32_t returned;
        int32_t after;
    };
    // The write left the position at 50. Whence 0 counts from the start, 1 from the current
    // position and 2 from the end: -4 from the end of 50 bytes gives 46, and the call returns the
    // 15 it left.
    const Step steps[] = {{10, 0, 50, 10}, {5, 1, 10, 15}, {-4, 2, 15, 46}, {46, 0, 46, 46}, {-46, 1, 46, 0}};
    for (const Step& s : steps) {
        EXPECT_EQ(FIO_Seek(f, s.offset, s.whence), s.returned);
        EXPECT_EQ(FIO_Tell(f), s.after);
    }
    FIO_Close(&f);

    // A read on a write-only file fails: the position becomes unknown; Tell says
    // -1 once and the real position next time.
    ASSERT_EQ(FIO_Open(&f, 0, "!", "seek", FIO_ModeWrite), 0);
    FIO_Seek(f, 7, 0);
    uint8_t b[4];
    EXPECT_EQ(FIO_Read(f, b, 4), 0);
    EXPECT_EQ(f->position, -1);
    // The repeated call is deliberate: the first Tell reports the unknown position and recovers
    // the real one, which the second returns.
    EXPECT_EQ(FIO_Tell(f), -1);
    EXPECT_EQ(FIO_Tell(f), 7);
    FIO_Close(&f);
}

TEST_F(FileIoTest, TruncateGrowsAndShrinksHostFiles) {
    FileRec* f = nullptr;
    ASSERT_EQ(FIO_Open(&f, 1, "", "t", FIO_ModeReadWrite), 0);
    auto bytes = Counting(30);
    FIO_Write(f, bytes.data(), 30);
    ASSERT_EQ(FIO_Truncate(f, 12), 0);
    // Both the cached size in the record and the size the layer reports must follow the change.
    EXPECT_EQ(f->size, 12);
    EXPECT_EQ(FIO_Size(f), 12);
    ASSERT_EQ(FIO_Truncate(f, 40), 0);
    EXPECT_EQ(FIO_Size(f), 40);
    FIO_Close(&f);
    EXPECT_EQ(FIO_Truncate(nullptr, 1), fioerr::badVolume);
}

TEST_F(FileIoTest, RamDiskHoldsOneNamedFile) {
    FileRec* f = nullptr;
    // The RAM disk starts empty, so there is nothing to read until an open for writing creates the
    // file.
    EXPECT_EQ(FIO_Open(&f, -1, "", "a", FIO_ModeRead), fioerr::open);
    ASSERT_EQ(FIO_Open(&f, -1, "", "a", FIO_ModeReadWrite), 0);
    auto bytes = Counting(10, 1);
    EXPECT_EQ(FIO_Write(f, bytes.data(), 10), 10);
    EXPECT_EQ(FIO_Size(f), 10);
    FIO_Seek(f, 4, 0);
    uint8_t buf[20] = {};
    // The bytes are 1 to 10, so offset 4 holds 5 and only 6 of the 20 requested bytes remain.
    EXPECT_EQ(FIO_Read(f, buf, 20), 6);
    EXPECT_EQ(buf[0], 5);
    EXPECT_EQ(FIO_Read(f, buf, 20), 0);  // at the end
    EXPECT_EQ(FIO_ReadByte(f), -1);
    ASSERT_EQ(FIO_Truncate(f, 3), 0);
    // The reads left the position at 10; shrinking the file to 3 bytes pulls it back to the new
    // end.
    EXPECT_EQ(f->position, 3);
    EXPECT_EQ(FIO_Size(f), 3);
    ASSERT_EQ(FIO_Truncate(f, 8), 0);  // the RAM file only shrinks
    EXPECT_EQ(FIO_Size(f), 3);
    FIO_Close(&f);

    // The contents outlive the close: reopening under the same name finds the 3 bytes.
    ASSERT_EQ(FIO_Open(&f, -1, "", "a", FIO_ModeRead), 0);
    EXPECT_EQ(f->size, 3);
    FIO_Close(&f);
    EXPECT_EQ(FIO_Open(&f, -1, "", "b", FIO_ModeRead), fioerr::open);
    // Opening another name for writing replaces the single file, so "a" can afterwards be neither
    // opened nor deleted.
    ASSERT_EQ(FIO_Open(&f, -1, "", "b", FIO_ModeWrite), 0);
    EXPECT_EQ(f->size, 0);
    FIO_Close(&f);
    EXPECT_EQ(FIO_Open(&f, -1, "", "a", FIO_ModeRead), fioerr::open);
    EXPECT_EQ(FIO_Delete(-1, "", "a"), fioerr::open);
    EXPECT_EQ(FIO_Delete(-1, "", "b"), 0);
    EXPECT_EQ(FIO_Delete(-1, "", "b"), fioerr::open);
    // The RAM file's own memory must be gone too once the file is deleted.
    EXPECT_EQ(MEM_LiveCount(), baseline_);
}

// One copy inside a 100-byte file. The size afterwards is the larger of 100 and to + length: 10 +
// 100 gives 110, while 20 + 50 leaves 100.
struct CopyCase {
    const char* what;
    int32_t from, to, length;
    int32_t sizeAfter;
};

TEST_F(FileIoTest, CopyRangeWithinOneFileHandlesOverlap) {
    const CopyCase cases[] = {
        {"backwards, growing the file", 0, 10, 100, 110},
        {"forwards", 10, 0, 90, 100},
        {"backwards inside", 5, 20, 50, 100},
        {"equal offsets", 30, 30, 40, 100},
    };
    for (const CopyCase& c : cases) {
        FileRec* f = nullptr;
        // Opening doesn't truncate, so without this the 110 bytes of the first case would still be
        // there in the next. The result is ignored because the first round has no file to delete.
        FIO_Delete(0, "!", "copy");
        ASSERT_EQ(FIO_Open(&f, 0, "!", "copy", FIO_ModeReadWrite), 0);
        auto bytes = Counting(100);
        ASSERT_EQ(FIO_Write(f, bytes.data(), 100), 100);
        // An arbitrary position that the copy must put back, although it reads and writes through
        // the same record.
        FIO_Seek(f, 33, 0);
        // A buffer of 7 bytes forces many overlapping chunks.
        uint8_t buffer[7];
        // When the target lies above the source, the chunks must go from last to first. Copying 0
        // to 10 from the front would overwrite bytes 10 to 16 with the first chunk before they had
        // been read.
        ASSERT_EQ(FIO_CopyRange(f, f, c.from, c.to, c.length, buffer, sizeof buffer, nullptr), 0) << c.what;
        EXPECT_EQ(FIO_Tell(f), 33) << c.what;
        FIO_Close(&f);
        auto expected = bytes;
        expected.resize(size_t(c.sizeAfter));
        // Takes the source bytes from the untouched original, so the expected result is that of a
        // copy without overlap.
        for (int32_t i = 0; i < c.length; ++i) expected[size_t(c.to + i)] = bytes[size_t(c.from + i)];
        auto got = ReadHostFile(Prog("copy"));
        ASSERT_EQ(got.size(), size_t(c.sizeAfter)) << c.what;
        // Bytes 100.. of a grown file are overwritten by the copy; compare the copied range.
        EXPECT_TRUE(std::equal(got.begin() + c.to, got.begin() + c.to + c.length, expected.begin() + c.to)) << c.what;
        // Bytes below both offsets must stay as they were; when one offset is 0 this compares
        // nothing.
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::min(c.from, c.to), expected.begin())) << c.what;
    }
}

TEST_F(FileIoTest, CopyRangeBetweenFilesReportsProgressAndShortReads) {
    FileRec* src = nullptr;
    FileRec* dst = nullptr;
    ASSERT_EQ(FIO_Open(&src, 0, "!", "src", FIO_ModeReadWrite), 0);
    ASSERT_EQ(FIO_Open(&dst, 1, "", "dst", FIO_ModeReadWrite), 0);
    auto bytes = Counting(3000);
    FIO_Write(src, bytes.data(), 3000);
    // Static so that the lambda can use it without a capture, and therefore cleared before use in
    // case the test runs more than once in a process.
    static std::vector<std::pair<uint32_t, uint32_t>> calls;
    calls.clear();
    FioProgress progress{[](uint32_t total, uint32_t done, uint32_t arg) {
                             EXPECT_EQ(arg, 77u);
                             calls.emplace_back(total, done);
                         },
                         77, 1000, 500};
    // With a null buffer the layer supplies one of the given size. The progress total is 1000 +
    // 2500 = 3500 and the count starts at 500; chunks of 2048 and 452 bytes bring it to 2548 and
    // 3000.
    ASSERT_EQ(FIO_CopyRange(src, dst, 100, 5, 2500, nullptr, 2048, &progress), 0);
    // Before copying, after each of the two chunks, and at the end.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {3500, 500}, {3500, 2548}, {3500, 3000}, {3500, 3000}};
    EXPECT_EQ(calls, expected);
    // Both positions are as before the copy: 3000 after the write to the source, 0 in the freshly
    // opened target.
    EXPECT_EQ(FIO_Tell(src), 3000);
    EXPECT_EQ(FIO_Tell(dst), 0);
    FIO_Close(&dst);
    auto got = ReadHostFile(desk_ + "/dst");
    // Writing starts at offset 5, so the file has 5 + 2500 bytes. The first 5 were never written
    // and aren't compared.
    ASSERT_EQ(got.size(), 2505u);
    EXPECT_TRUE(std::equal(got.begin() + 5, got.end(), bytes.begin() + 100));

    ASSERT_EQ(FIO_Open(&dst, 1, "", "dst2", FIO_ModeReadWrite), 0);
    // Only 100 bytes remain after offset 2900, so asking for 200 must fail instead of reporting a
    // partial copy as complete.
    EXPECT_EQ(FIO_CopyRange(src, dst, 2900, 0, 200, nullptr, 4096, nullptr), fioerr::shortRead);
    EXPECT_EQ(FIO_CopyRange(src, dst, 0, 0, 0, nullptr, 0, nullptr), 0);
    FIO_Close(&src);
    FIO_Close(&dst);
    EXPECT_EQ(MEM_LiveCount(), baseline_);
}

TEST_F(FileIoTest, FolderWalkSkipsDotsCardFolderAndLongNames) {
    DirWalk* w = nullptr;
    ASSERT_EQ(FIO_MakeDir(1, "", "empty"), 0);
    ASSERT_EQ(FIO_DirOpen(&w, 1, "empty"), 0);
    // An empty folder ends at once because "." and ".." aren't reported; each output pointer may
    // be null.
    EXPECT_EQ(FIO_DirNext(w, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0), fioerr::noMore);
    FIO_DirClose(&w);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(FIO_DirOpen(&w, 1, "nothing-here"), fioerr::dirStart);
    EXPECT_EQ(w, nullptr);

    std::string dir = desk_ + "/walk";
    std::filesystem::create_directories(dir + "/sub");
    std::filesystem::create_directories(dir + "/Storage Card");
    WriteHostFile(dir + "/file.txt", Counting(123));
    WriteHostFile(dir + "/" + std::string(80, 'x'), {1});
    // Names of 79 characters are the longest reported: this one must appear, while the one of 80
    // is skipped.
    WriteHostFile(dir + "/" + std::string(79, 'y'), {1});
    // With the host time set to 0, the time reported for the file is just the offset the layer
    // adds, 2082844800.
    utimbuf times{0, 0};
    ASSERT_EQ(utime((dir + "/file.txt").c_str(), &times), 0);

    ASSERT_EQ(FIO_DirOpen(&w, 1, "walk"), 0);
    std::map<std::string, std::vector<uint32_t>> seen;
    char name[FIO_DirNameSize];
    // Starts at 99 so that a walk that never fills in the value is noticed.
    uint32_t size, time, attr, extra = 99;
    while (FIO_DirNext(w, name, &size, &time, &attr, &extra, 0, 0, 0) == 0) {
        seen[name] = {size, time, attr};
        EXPECT_EQ(extra, 0u);
    }
    // Asking again after the end must give the same answer, not restart the walk.
    EXPECT_EQ(FIO_DirNext(w, name, nullptr, nullptr, nullptr, nullptr, 0, 0, 0), fioerr::noMore);
    FIO_DirClose(&w);
    // Of the five entries made, "Storage Card" and the 80-character name are left out.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen["file.txt"], (std::vector<uint32_t>{123, 2082844800u, 0}));
    // Bit 0 of the attributes marks a folder; the plain file above has none set.
    EXPECT_EQ(seen["sub"][2] & 1, 1u);
    EXPECT_EQ(seen.count(std::string(79, 'y')), 1u);
    EXPECT_EQ(MEM_LiveCount(), baseline_);
}

TEST_F(FileIoTest, ComputerRootListsMountedFileSystems) {
    DirWalk* w = nullptr;
    ASSERT_EQ(FIO_DirOpen(&w, 2, ""), 0);
    char name[FIO_DirNameSize];
    uint32_t attr = 0, size = 9;
    ASSERT_EQ(FIO_DirNext(w, name, &size, nullptr, &attr, nullptr, 0, 0, 0), 0);
    EXPECT_STREQ(name, "/");
    EXPECT_EQ(attr, 3u);
    EXPECT_EQ(size, 0u);
    int more = 0;
    while (FIO_DirNext(w, name, nullptr, nullptr, &attr, nullptr, 0, 0, 0) == 0) {
        EXPECT_EQ(name[0], '/');
        EXPECT_EQ(name[std::strlen(name) - 1], '/');
        // rfind with position 0 returns 0 only when the name begins with "/proc", so this rejects
        // such mounts.
        EXPECT_NE(std::string(name).rfind("/proc", 0), 0u);
        ++more;
    }
    FIO_DirClose(&w);
    // The empty path can be walked on this volume but doesn't count as an existing folder.
    EXPECT_FALSE(FIO_DirExists(2, ""));
    EXPECT_TRUE(FIO_DirExists(2, "/"));
    EXPECT_TRUE(FIO_DirExists(2, "/tmp"));
    // The number of mounts differs between hosts, so only a generous upper bound is checked.
    EXPECT_LT(more, 100);
}

TEST_F(FileIoTest, FoldersAreMadeCheckedAndDeleted) {
    EXPECT_EQ(FIO_MakeDir(0, "!", "bad:name"), fioerr::badName);
    ASSERT_EQ(FIO_MakeDir(0, "!", "Sub"), 0);
    // Making a folder that already exists is an error, reported with the same code as a short
    // write.
    EXPECT_EQ(FIO_MakeDir(0, "!", "Sub"), fioerr::shortWrite);
    EXPECT_TRUE(std::filesystem::is_directory(Prog("Sub")));
    EXPECT_TRUE(FIO_DirExists(0, "!/Sub"));
    EXPECT_FALSE(FIO_DirExists(0, "!/Nope"));
    EXPECT_TRUE(FIO_DirExists(0, "!"));
    EXPECT_FALSE(FIO_DirExists(0, ""));
    EXPECT_FALSE(FIO_DirExists(5, "x"));
    EXPECT_EQ(FIO_MakeDir(-1, "", "x"), fioerr::badVolume);
    FileRec* f = nullptr;
    ASSERT_EQ(FIO_Open(&f, 0, "!/Sub", "gone", FIO_ModeWrite), 0);
    FIO_Close(&f);
    EXPECT_EQ(FIO_Delete(0, "!/Sub", "gone"), 0);
    // Deleting a missing host file gives the host error, unlike the RAM disk, which answers with
    // the open error.
    EXPECT_EQ(FIO_Delete(0, "!/Sub", "gone"), fioerr::host);
}

TEST_F(FileIoTest, VolumeLabelsAndSpace) {
    char label[32];
    // Without a VOLUME.NAM file the call returns 0xFFFF and supplies a default name. Once the file
    // exists it returns 0, even if the label comes out empty.
    EXPECT_EQ(VOL_GetLabel(1, label, sizeof label), 0xFFFF);
    EXPECT_STREQ(label, "Desktop");
    struct Case {
        std::vector<uint8_t> bytes;
        const char* label;
    };
    // The layout these cases follow is 4 ignored bytes, a 16-bit count of bytes to skip, the
    // skipped bytes, a 16-bit label length in bytes, then two bytes per character. In the third
    // case 0,2 skips 7,7 and 0,6 announces three characters; the high byte 1 before '!' is
    // dropped.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {{0, 0, 0, 0, 0, 0, 0, 1, 0}, ""},
        {{9, 9, 9, 9, 0, 2, 7, 7, 0, 6, 0, 'M', 0, 'y', 1, '!'}, "My!"},
        {{9, 9, 9, 9, 0, 0, 0, 200, 0, 'A'}, "A"},  // length beyond the file: stops at its end
        {{1, 2}, ""},
    };
    for (const Case& c : cases) {
        WriteHostFile(desk_ + "/VOLUME.NAM", c.bytes);
        // Filled with a visible letter, so that a label left over from the previous case or a
        // missing terminator shows up.
        std::memset(label, 'Z', sizeof label);
        EXPECT_EQ(VOL_GetLabel(1, label, sizeof label), 0);
        EXPECT_STREQ(label, c.label);
    }
    WriteHostFile(desk_ + "/VOLUME.NAM", {0, 0, 0, 0, 0, 0, 0, 8, 0, 'a', 0, 'b', 0, 'c', 0, 'd'});
    // Room for 3 bytes means two characters and the terminator, so "abcd" is cut to "ab".
    EXPECT_EQ(VOL_GetLabel(1, label, 3), 0);
    EXPECT_STREQ(label, "ab");

    uint32_t used = 1, free = 1, total = 0;
    ASSERT_EQ(VOL_GetSpace(0, &used, &free, &total), 0);
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    EXPECT_EQ(VOL_GetSpace(-1, &used, &free, &total), fioerr::host);
    // A failed query must also clear the outputs, so the total from the successful call above
    // doesn't linger.
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(VOL_GetSpace(7, nullptr, nullptr, nullptr), fioerr::badVolume);
}

}  // namespace

namespace {

TEST_F(FileIoTest, PrintfWritesTheFormattedTextWithoutItsNul) {
    FileRec* f = nullptr;
    ASSERT_EQ(FIO_Open(&f, 0, "!", "report.txt", FIO_ModeWrite), 0);
    // A null buffer of size 0 makes the layer format in memory of its own, which the count at the
    // end expects to be released.
    ASSERT_EQ(FIO_Printf(f, nullptr, 0, "%s has %d items; %t\n", "Food", 42, TAG("Brsq")), 0);
    char small[6];
    // Cutting the text isn't an error: the call still returns 0, and the file gets only "12345".
    ASSERT_EQ(FIO_Printf(f, small, int16_t(sizeof small), "%d-%d", 12345, 678), 0);  // cut to 5 characters
    FIO_Close(&f);
    auto bytes = ReadHostFile(Prog("report.txt"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Food has 42 items; Brsq\n12345");
    EXPECT_EQ(MEM_LiveCount(), baseline_);
}

}  // namespace

namespace {

// Reads of a few bytes are served from blocks the layer keeps; whatever
// happens to the file in between, every read must deliver the file's bytes
// as they stand. A long random run of reads (small and large, across block
// boundaries and the end), writes, seeks from the end and truncations that
// shrink and grow, checked against a copy kept in memory and, at the end,
// against the host file.
TEST_F(FileIoTest, ReadsSeeTheBytesAsTheyStandAfterEveryChange) {
    std::vector<uint8_t> model = Counting(40000, 7);
    WriteHostFile(Prog("Blocks.dat"), model);
    FileRec* f = nullptr;
    ASSERT_EQ(FIO_Open(&f, 0, "!", "Blocks.dat", FIO_ModeReadWrite), 0);
    // A fixed seed makes every run take the same steps, so a failure can be repeated from the step
    // number in the trace.
    uint32_t seed = 99;
    auto next = [&](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so 8 of them are dropped.
        // The range must not be 0.
        return (seed >> 8) % range;
    };
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Kinds 0 to 4 are short reads, 5 a read of up to 30000 bytes, 6 and 7 writes, 8 a
        // truncation and 9 a read near the end.
        uint32_t kind = next(10);
        int32_t size = int32_t(model.size());
        // Can lie up to 99 bytes past the end, so reads and writes beyond it are covered too.
        int32_t at = int32_t(next(uint32_t(size) + 100));
        if (kind < 6) {   // read: mostly small, now and then longer than a block
            int32_t count = kind == 5 ? int32_t(next(30000)) + 1 : int32_t(next(64)) + 1;
            std::vector<uint8_t> got(size_t(count), 0xEE);
            FIO_Seek(f, at, 0);
            int32_t n = FIO_Read(f, got.data(), count);
            // With 40000 bytes, a read of 64 at 39990 must give 10, and one at 40050 must give 0,
            // not a negative count.
            int32_t want = std::max(0, std::min(count, size - at));
            ASSERT_EQ(n, want);
            // The offset is limited to the size because an iterator past the end of the model
            // would be invalid, even when n is 0.
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, model.begin() + std::min(at, size)));
            ASSERT_EQ(FIO_Tell(f), at + n);
        } else if (kind < 8) {   // write, sometimes past the end
            std::vector<uint8_t> bytes = Counting(int32_t(next(300)) + 1, int(next(256)));
            FIO_Seek(f, at, 0);
            ASSERT_EQ(FIO_Write(f, bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
            // Bytes between the old end and the write must read as zeros: writing 10 bytes at
            // 40050 to a file of 40000 gives 40060, with 50 zeros in between.
            if (size_t(at) + bytes.size() > model.size()) model.resize(size_t(at) + bytes.size(), 0);
            std::copy(bytes.begin(), bytes.end(), model.begin() + at);
        } else if (kind == 8) {   // truncate: shorter, or longer (zeros)
            int32_t to = int32_t(next(45000)) + 1;
            ASSERT_EQ(FIO_Truncate(f, to), 0);
            model.resize(size_t(to), 0);
        } else {   // relative to the end, then a read there
            int32_t back = int32_t(next(200)) + 1;
            FIO_Seek(f, -back, 2);
            uint8_t b[4] = {};
            int32_t n = FIO_Read(f, b, 4);
            // Size is still valid here because this branch changes nothing. A step back beyond the
            // start counts as offset 0: size 50 and back 120 read from 0.
            int32_t from = std::max(0, size - back);
            ASSERT_EQ(n, std::min(4, size - from));
            ASSERT_TRUE(std::equal(b, b + n, model.begin() + from));
        }
        // Checked after each step, so a wrong size is caught where it arises and not at a later
        // read.
        ASSERT_EQ(FIO_Size(f), int32_t(model.size()));
    }
    FIO_Close(&f);
    EXPECT_EQ(ReadHostFile(Prog("Blocks.dat")), model);
}

}  // namespace
