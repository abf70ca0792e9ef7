#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "vrax/files/fileio.h"
#include "vrax/graphics/graphics.h"
#include "vrax/graphics/picture.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"
#include "vrax/text/text.h"
#include "tests/shared/temp_folders.h"

namespace {

struct Row {
    int32_t x, y, count;
    std::vector<uint8_t> bytes;
};

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("pictures"));
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        ASSERT_EQ(GFX_WindowStart(), 0);
    }
    void TearDown() override {
        GFX_WindowStop();
        FIO_Stop();
        MEM_Stop();
        folders_.Remove();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        testfs::WriteHostFile(folders_.Prog(name), bytes);
    }
    Err Open(const std::vector<uint8_t>& bytes, BmpImage** img) {
        Write("p.bmp", bytes);
        return IMG_BmpOpen(img, 0, "!", "p.bmp", 0);
    }
    static uint32_t Collect(const uint8_t* px, int32_t x, int32_t y, int32_t count, int32_t, int32_t, int32_t,
                            int16_t bits, const uint32_t*, void* arg, int32_t) {
        auto* rows = static_cast<std::vector<Row>*>(arg);
        size_t n = size_t((count * bits + 7) / 8);
        rows->push_back({x, y, count, std::vector<uint8_t>(px, px + n)});
        return 0;
    }
    std::vector<Row> Decode(const std::vector<uint8_t>& bytes, int32_t chunk = 10000) {
        std::vector<Row> rows;
        BmpImage* img = nullptr;
        EXPECT_EQ(Open(bytes, &img), 0);
        if (img) IMG_BmpDecode(img, nullptr, Collect, &rows, 0, chunk);
        IMG_BmpClose(&img);
        EXPECT_EQ(img, nullptr);
        return rows;
    }
    testfs::TempUserFolders folders_;
};

TEST_F(PictureTest, RefusesWhatItCannotRead) {
    BmpImage* img = nullptr;
    std::vector<uint8_t> notBmp = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_EQ(Open(notBmp, &img), gfxerr::notBmp);
    EXPECT_EQ(Open(BuildBmp(4, 4, 4, 2, std::vector<uint32_t>(16), std::vector<uint8_t>(16)), &img),
              gfxerr::bmpUnsupported);  // RLE4
    EXPECT_EQ(Open(BuildBmp(8, 1, 1, 3, {0, 0xFFFFFF}, std::vector<uint8_t>(4)), &img), gfxerr::bmpUnsupported);
    EXPECT_EQ(Open(BuildBmp(100000, 2, 8, 0, {}, {}), &img), gfxerr::bmpUnsupported);  // absurd size
    EXPECT_EQ(Open(BuildBmp(0, 2, 8, 0, {}, {}), &img), gfxerr::bmpUnsupported);
    std::vector<uint8_t> shortHeader = {'B', 'M', 0, 0, 0};
    EXPECT_EQ(Open(shortHeader, &img), gfxerr::bmpUnsupported);
    EXPECT_EQ(img, nullptr);
    EXPECT_NE(IMG_BmpOpen(&img, 0, "!", "missing.bmp", 0), 0);
}

TEST_F(PictureTest, UncompressedEightBitRowsBottomUp) {
    // 3 x 2 pixels; stored rows are padded to 4 bytes; the first stored row is the bottom one.
    auto bmp = BuildBmp(3, 2, 8, 0, {0xFF0000, 0x00FF00, 0x0000FF}, {2, 1, 0, 9, 0, 1, 2, 9});
    BmpImage* img = nullptr;
    ASSERT_EQ(Open(bmp, &img), 0);
    int32_t a = 9, b = 9, c = 9, w = 0, h = 0, size = 0;
    int16_t bits = 0;
    uint32_t table[256] = {};
    ASSERT_EQ(IMG_BmpInfo(img, &a, &b, 0, &w, &h, &bits, &c, &size, table), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(size, int32_t(bmp.size()));
    EXPECT_EQ(table[0], 0xFF0000u);
    EXPECT_EQ(table[2], 0x0000FFu);
    IMG_BmpClose(&img);
    auto rows = Decode(bmp);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].y, 1);
    EXPECT_EQ(rows[0].bytes, (std::vector<uint8_t>{2, 1, 0}));
    EXPECT_EQ(rows[1].y, 0);
    EXPECT_EQ(rows[1].bytes, (std::vector<uint8_t>{0, 1, 2}));
    // Pieces of at most the chunk width.
    rows = Decode(bmp, 2);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].x, 2);
    EXPECT_EQ(rows[1].count, 1);
}

TEST_F(PictureTest, DeeperPicturesAreNormalised) {
    // 24 bits, top-down: blue, green, red bytes become red, green, blue.
    auto rows = Decode(BuildBmp(1, -1, 24, 0, {}, {0x10, 0x20, 0x30, 0}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].y, 0);
    EXPECT_EQ(rows[0].bytes, (std::vector<uint8_t>{0x30, 0x20, 0x10}));
    // 16 bits with 5-6-5 bit fields: full red becomes RGB555 0x7C00, high byte first.
    rows = Decode(BuildBmp(2, 1, 16, 3, {}, {0x00, 0xF8, 0xE0, 0x07}, {0xF800, 0x07E0, 0x001F}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bytes, (std::vector<uint8_t>{0x7C, 0x00, 0x03, 0xE0}));
}

TEST_F(PictureTest, Rle8RunsLiteralsAndDeltas) {
    std::vector<uint8_t> rle = {
        3, 7,              // three pixels of 7
        0, 3, 1, 2, 3, 0,  // literal 1 2 3 and a pad byte
        0, 0,              // end of line (row 0, bottom)
        0, 2, 2, 1,        // delta: two right, one down
        9, 5,              // a run longer than the row is cut at its end
        0, 1,              // end of picture
    };
    auto rows = Decode(BuildBmp(8, 3, 8, 1, std::vector<uint32_t>(8), rle));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].y, 2);
    EXPECT_EQ(rows[0].bytes, (std::vector<uint8_t>{7, 7, 7, 1, 2, 3, 0, 0}));
    EXPECT_EQ(rows[1].y, 1);
    EXPECT_EQ(rows[1].bytes, std::vector<uint8_t>(8, 0));
    EXPECT_EQ(rows[2].y, 0);
    EXPECT_EQ(rows[2].bytes, (std::vector<uint8_t>{0, 0, 5, 5, 5, 5, 5, 5}));
}

TEST_F(PictureTest, TruncatedDataDecodesAsFarAsItGoes) {
    auto bmp = BuildBmp(4, 100, 8, 0, {}, std::vector<uint8_t>(4 * 100, 1));
    bmp.resize(bmp.size() - 4 * 97 - 2);  // two and a half rows left
    auto rows = Decode(bmp);
    EXPECT_EQ(rows.size(), 3u);
    // A stop from the callback ends decoding.
    BmpImage* img = nullptr;
    ASSERT_EQ(Open(BuildBmp(4, 5, 8, 0, {}, std::vector<uint8_t>(20, 1)), &img), 0);
    int calls = 0;
    IMG_BmpDecode(img, nullptr,
                  [](const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int16_t, const uint32_t*,
                     void* arg, int32_t) -> uint32_t {
                      ++*static_cast<int*>(arg);
                      return TAG("STOP");
                  },
                  &calls, 0, 100);
    EXPECT_EQ(calls, 1);
    IMG_BmpClose(&img);
}

TEST_F(PictureTest, BackdropFile) {
    std::vector<uint8_t> px(188 * 570, 0);
    px[0] = 1;  // bottom-left pixel: red
    Write("pic.bmp", BuildBmp(188, 570, 8, 0, {0xFFFFFF, 0xFF0000}, px));
    ASSERT_EQ(GFX_WriteBackdrop(0, "!", "pic.bmp", 0, "!", "base", 16), 0);
    std::string path = folders_.Prog("base_188x570x16.dat");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 214352u);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), {});
    const std::vector<uint8_t> header = {'B', 'D', 'R', 'P', 0, 3, 0x45, 0x48, 0, 0, 0, 0, 0, 0, 0, 188,
                                         0, 0, 2, 0x3A, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 32), header);
    EXPECT_EQ(f[32], 0xFF);  // top-left white, RGB555 low byte first
    EXPECT_EQ(f[33], 0x7F);
    size_t red = 32 + size_t(569 * 188) * 2;
    EXPECT_EQ(f[red], 0x00);
    EXPECT_EQ(f[red + 1], 0x7C);
    // Depth 24 is blue, green, red; a missing picture is -1.
    ASSERT_EQ(GFX_WriteBackdrop(0, "!", "pic.bmp", 0, "!", "base", 24), 0);
    std::ifstream in24(folders_.Prog("base_188x570x24.dat"), std::ios::binary);
    std::vector<uint8_t> f24((std::istreambuf_iterator<char>(in24)), {});
    ASSERT_EQ(f24.size(), 32u + 188 * 570 * 3);
    size_t red24 = 32 + size_t(569 * 188) * 3;
    EXPECT_EQ(f24[red24], 0x00);
    EXPECT_EQ(f24[red24 + 2], 0xFF);
    EXPECT_EQ(GFX_WriteBackdrop(0, "!", "none.bmp", 0, "!", "base", 16), gfxerr::failed);
}

TEST_F(PictureTest, ResourcesOfTheArchive) {
    // The window title comes from the string NAME.
    EXPECT_EQ(HOST_HeadlessTitle(), "Brisquel");
    // The icon is bitmap 1 (a green tile, transparent outside its rounded
    // corners), not the plain mark drawn when the archive has none.
    int iw = 0, ih = 0;
    ASSERT_TRUE(HOST_HeadlessIconSize(&iw, &ih));
    ASSERT_EQ(iw, 48);
    ASSERT_EQ(ih, 48);
    const std::vector<uint32_t>& icon = HOST_HeadlessIcon();
    ASSERT_EQ(icon.size(), 48u * 48u);
    EXPECT_EQ(icon[0] >> 24, 0u);
    EXPECT_EQ(icon[24 * 48 + 2], 0xFF339966u);
    EXPECT_EQ(icon[47 * 48 + 47] >> 24, 0u);
    // The framework's check box: a 12 x 12 frame, black at its corners.
    uint16_t w = 0, h = 0;
    uint32_t mask = 0;
    ASSERT_EQ(GFX_BitmapInfo(TAG("cbx0"), &w, &h, &mask, nullptr), 0);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(mask & 0x8Bu, 0x8Bu);
    Surface* win = nullptr;
    ASSERT_EQ(GFX_SurfaceOfWindow(&win), 0);
    GFX_FillRect(win, nullptr, 0, 0, 100, 100, 0xFFFFFF, 0);
    ASSERT_EQ(GFX_DrawBitmap(win, nullptr, 10010, 10, 10, 0), 0);
    EXPECT_EQ(GFX_GetPixelColor(win, 10, 10), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 21, 21), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 22, 22), 0xFFFFFFu);
    EXPECT_EQ(GFX_GetPixelColor(win, 15, 15), 0xFFFFFFu);
    // At the framework scale the double-density entry covers 24 x 24.
    ASSERT_EQ(GFX_DrawBitmap(win, nullptr, TAG("cbx0"), 40, 10, GFX_BitmapScaled), 0);
    EXPECT_EQ(GFX_GetPixelColor(win, 63, 33), 0u);
    EXPECT_EQ(GFX_GetPixelColor(win, 64, 34), 0xFFFFFFu);
    EXPECT_EQ(GFX_DrawBitmap(win, nullptr, TAG("zzzz"), 0, 0, 0), gfxerr::failed);
    GFX_SurfaceDestroy(&win);
    // Inline bitmaps in text count their width (12: doubled would not fit the 22-pixel line).
    ASSERT_EQ(GFX_GraphicsStart(), 0);
    int a = TXT_GetWidth(nullptr, "a", 0), b = TXT_GetWidth(nullptr, "b", 0);
    EXPECT_EQ(TXT_GetWidth(nullptr, "a<bm=cbx1>b", 0, 6, 0x80000), a + 12 + b);
    EXPECT_EQ(TXT_GetWidth(nullptr, "<BM=cbx1>", 0, 6, 0x80000), 12);
    EXPECT_GT(TXT_GetWidth(nullptr, "a<bm=cbx1>b", 0), a + 12 + b);  // without the flag it is text
    GFX_GraphicsStop();
}

TEST_F(PictureTest, SoundsByNumber) {
    HOST_HeadlessClearLogs();
    for (int16_t n : {5, -1}) EXPECT_EQ(SND_Play(n, 0), 0);
    EXPECT_TRUE(HOST_HeadlessSounds().empty());
    for (int16_t n : {0, 1, 2, 3, 4}) EXPECT_EQ(SND_Play(n, 0), 0);
    // The click is WAVE 10000 once, the alarm WAVE 10001 three times; the others are beeps.
    const auto& log = HOST_HeadlessSounds();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].substr(0, 5), "wave ");
    EXPECT_EQ(log[1], "beep 1");
    EXPECT_EQ(log[2], "beep 2");
    EXPECT_EQ(log[3].substr(0, 5), "wave ");
    EXPECT_NE(log[3], log[0]);
    EXPECT_EQ(log[4], log[3]);
    EXPECT_EQ(log[5], log[3]);
    EXPECT_EQ(log[6], "beep 4");
}

}  // namespace
