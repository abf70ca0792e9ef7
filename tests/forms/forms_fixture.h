// A started memory manager, file layer (Documents in a fresh temporary folder)
// and form module on an 800 x 480 screen, with a predictable text measure:
// 7 pixels per character, the text engine's line heights.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/shared/temp_folders.h"
#include "vrax/files/fileio.h"
#include "vrax/forms/form_loader.h"
#include "vrax/forms/form_module.h"
#include "vrax/forms/layout.h"
#include "vrax/resources/resources.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"

namespace formtest {

using Bytes = std::vector<uint8_t>;

// The end of the text or the first line break stops the count, and the second argument is ignored:
// "Hello" measures 35.
inline int16_t Width(const char* text, int16_t) {
    int n = 0;
    while (text[n] && text[n] != '\n') ++n;
    return int16_t(7 * n);
}
inline int16_t Line(int16_t font) { return font == 2 ? 27 : 22; }

// Debug lines seen by the form module.
inline std::vector<std::string>& Lines() {
    // One list per process, shared by the tests, so SetUp has to empty it.
    static std::vector<std::string> lines;
    return lines;
}

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("forms"));
        base_ = folders_.Base();
        // The memory manager starts before the other modules and stops after them in TearDown, so
        // it is there for as long as they run.
        ASSERT_EQ(MEM_Start(), 0);
        ASSERT_EQ(FIO_Start(), 0);
        ASSERT_EQ(GUI_FormsStart(), 0);
        GUI_FormsSetScreen(800, 480, 24);
        // Static, so the address handed to the module stays valid after SetUp returns.
        static const FormTextMetrics metrics{Width, nullptr, Line};
        GUI_FormsSetMetrics(&metrics);
        Lines().clear();
        GUI_FormsGlobals()->debugHook = [](Tag, const char* text) { Lines().push_back(text); };
    }
    // The order makes the leak check meaningful: forms, files and resources are stopped before the
    // blocks are counted, while the memory manager is still running. Each loop repeats until
    // MOD_Get finds nothing, however often the module was opened during the test.
    void TearDown() override {
        GUI_FormsStop();
        while (MOD_Get<void>(modid::files)) FIO_Stop();
        while (MOD_Get<void>(RES_ModuleId)) RES_Close();
        EXPECT_EQ(MEM_LiveCount(), 0) << "blocks left after the forms were freed";
        while (MOD_Get<void>(modid::memory)) MEM_Stop();
        folders_.Remove();
    }

    // Compiles a source text and switches the resources to it.
    void UseSource(const std::string& source) {
        // A failed assertion in this helper ends the helper, not the test, so callers still have
        // to check the form they load.
        std::string src = base_ + "/test.rsrc", out = base_ + "/test.res";
        // The temporary stream closes at the end of the statement, so the resource compiler reads
        // a complete file.
        std::ofstream(src) << source;
        std::string cmd = std::string(RESCOMP_PATH) + " -o " + out + " " + src;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << source;
        ASSERT_EQ(RES_OpenFile(out.c_str()), 0);
        ASSERT_TRUE(RES_HasArchive());
    }
    // Switches the resources to an archive holding one FORM or ALRT resource.
    void UseBytes(const char (&type)[5], uint32_t id, const Bytes& resource) {
        // The archive is the resource, a 16-byte directory entry (type, id, offset 0, size) and a
        // 12-byte trailer (TRES, directory position, directory size), with the highest byte of
        // each number first. A 40-byte resource puts the directory at 40 and makes a file of 68
        // bytes.
        Bytes out = resource;
        uint32_t dirAt = uint32_t(out.size());
        auto put = [&](uint32_t v) { for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s)); };
        put(TAG(type));
        put(id);
        put(0);
        put(uint32_t(resource.size()));
        out.insert(out.end(), {'T', 'R', 'E', 'S'});
        put(dirAt);
        put(16);
        std::string path = base_ + "/bytes.res";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        ASSERT_EQ(RES_OpenFile(path.c_str()), 0);
    }
    Form* Load(uint32_t ref, Tag type = TAG("FORM")) {
        Form* f = nullptr;
        // The caller owns the form and has to pass it to GUI_FormFree, or the block count in
        // TearDown is not 0.
        EXPECT_EQ(GUI_FormLoad(&f, ref, 0, type), 0);
        return f;
    }
    std::string CachePath() const { return folders_.Prog("Cached_Forms_Data_Brsq_100.dat"); }
    testfs::TempUserFolders folders_;
    std::string base_;
};

// Builds tag streams word by word.
struct Stream {
    Bytes b;
    Stream& w(const char (&s)[5]) {
        // Takes the four characters and leaves out the literal's terminating zero.
        b.insert(b.end(), s, s + 4);
        return *this;
    }
    Stream& n(uint16_t v) {
        // 300 becomes the bytes '#', '_', 0x01, 0x2C.
        b.insert(b.end(), {'#', '_', uint8_t(v >> 8), uint8_t(v)});
        return *this;
    }
    Stream& u32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
        return *this;
    }
    Stream& text(const std::string& s) {
        // The padding goes by the length of the whole stream: on an aligned stream "OK" adds 4 + 2
        // + 1 bytes and one more zero to reach 8.
        w("Text");
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        while (b.size() % 4) b.push_back(0);
        return *this;
    }
    Stream& chunk(const char (&s)[5], const Stream& payload) {
        w(s);
        // The length covers the payload alone, not the tag or the length word itself.
        u32(uint32_t(payload.b.size()));
        b.insert(b.end(), payload.b.begin(), payload.b.end());
        return *this;
    }
    Stream& raw(const Bytes& bytes) {
        b.insert(b.end(), bytes.begin(), bytes.end());
        return *this;
    }
};

inline Stream Op(char c) {
    Stream s;
    // '+' becomes "+___", so an operator fills a whole word.
    s.b = {uint8_t(c), '_', '_', '_'};
    return s;
}

}  // namespace formtest
