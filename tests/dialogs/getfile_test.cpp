/*
 * Checks the file chooser at two levels: tables of inputs and expected results for its text, gauge
 * and name rules, then whole runs of the dialog on temporary folders. A dialog test makes its
 * files, sets up a list of steps and calls Choose, which comes back when a step has ended the
 * dialog. Each step works on the form on top, and what its input did is read in a later step.
 * Values seen inside the dialog are copied into locals of the test and compared after Choose
 * returns, together with the error, button, volume, folder and name in the Outcome.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "steps.h"
#include "vrax/dialogs/getfile.h"

namespace {

namespace fs = std::filesystem;

// Both divisions cut the remainder. 10239999 / 1024 is just under 10000, so it stays "9999k";
// 10240000 / 1024 is exactly 10000, so the text moves on to megabytes, where 9.77 becomes "9M".
TEST(FileChooserTexts, SizeTexts) {
    struct Case {
        uint32_t bytes;
        const char* text;
    } cases[] = {
        {0, "0"},         {9999, "9999"},        {10000, "9k"},  // whole kilobytes from 10,000 bytes
        {10240, "10k"},   {10239999, "9999k"},   {10240000, "9M"},
        {524288000, "500M"}, {0xFFFFFFFFu, "4095M"},
    };
    for (const Case& c : cases) {
        // The text starts as "?" so that a call which writes nothing fails the comparison instead
        // of reading an unset buffer.
        char text[16] = "?";
        GUI_FileSizeText(c.bytes, text, int16_t(sizeof text));
        EXPECT_STREQ(text, c.text) << c.bytes;
    }
}

TEST(FileChooserTexts, FreeSpaceTexts) {
    // The two numbers choose their units separately: 5 MB free of 100 MB gives "5120k/100M". The k
    // written in the format after the first number turns into M when that number is in megabytes,
    // while a format without a letter there shows the bare number, as in "20 of 30M left".
    constexpr uint64_t K = 1024, M = 1024 * 1024;
    struct Case {
        const char* format;
        uint64_t free, total;
        // Rounding of the total adds half a kilobyte: 1536 + 512 is 2048, giving 2k, and 1535 +
        // 512 is 2047, giving 1k. Free space of 1023 bytes is cut to 0k. A null format and an
        // empty one give the same text.
        const char* text;
    } cases[] = {
        {nullptr, 5 * M, 8 * M, "Free: 5120k/8192k"},
        {"", 5 * M, 8 * M, "Free: 5120k/8192k"},
        {"Free: %ldk/%ld%c", 20 * M, 100 * M, "Free: 20M/100M"},
        {"Free: %ldk/%ld%c", 5 * M, 100 * M, "Free: 5120k/100M"},
        // 10,240 k exactly stays in kilobytes; one more kilobyte is megabytes.
        {"Free: %ldk/%ld%c", 10240 * K, 10240 * K, "Free: 10240k/10240k"},
        {"Free: %ldk/%ld%c", 10241 * K + 1023, 10241 * K, "Free: 10M/10M"},
        // Free space is cut, the total rounded to the nearest kilobyte.
        {"Free: %ldk/%ld%c", 1023, 1536, "Free: 0k/2k"},
        {"Free: %ldk/%ld%c", 1023, 1535, "Free: 0k/1k"},
        {"%ld of %ld%c left", 20 * M, 30 * M, "20 of 30M left"},
        // Disks beyond 4 GB keep their size.
        {nullptr, 300 * 1024 * M + 700 * M, 2000 * 1024 * M, "Free: 307900M/2048000M"},
    };
    for (const Case& c : cases) {
        char text[64] = "?";
        GUI_FreeSpaceText(c.format, c.free, c.total, text, int16_t(sizeof text));
        EXPECT_STREQ(text, c.text) << (c.format ? c.format : "(null)") << " " << c.free << "/" << c.total;
    }
}

// The bar is (width - 5) x part / whole + 1, so a part of zero still gives one pixel and a full
// gauge of width 105 gives 101. A whole of zero is the one case that gives 0, and it must not
// reach the division.
TEST(FileChooserTexts, GaugeBarWidths) {
    struct Case {
        int16_t width;
        uint64_t part, whole;
        int16_t bar;
    } cases[] = {
        {105, 50, 100, 51},   // (105 - 5) x 50 / 100 + 1
        {105, 0, 100, 1},
        {105, 100, 100, 101},
        {105, 300, 100, 101},  // the part is capped at the whole
        {105, 5, 0, 0},        // no whole: no bar
        {205, 0xFFFFFFFFu, 0xFFFFFFFFu, 201},
        {205, 0x7FFFFFFFu, 0xFFFFFFFEu, 100},  // halved until the product fits: 200 x (2^30 - 1) / (2^31 - 1) + 1
        {205, 1, 0xFFFFFFFFu, 1},
        {105, 3ull << 40, 4ull << 40, 76},  // terabytes: (100 x 3 / 4) + 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUI_GaugeBarWidth(c.width, c.part, c.whole), c.bar) << c.width << " " << c.part << "/" << c.whole;
}

// Refused are the empty name, two dots in a row anywhere, both slashes, a leading space, and the
// characters colon, question mark and bar. Spaces inside the name, a percent sign and a single dot
// are accepted.
TEST(FileChooserTexts, SafeFileNames) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"Brisquel_Foods.txt", true}, {"my foods 100%.txt", true}, {"", false},
        {"../x.txt", false},          {"..", false},               {"a..b", false},
        {"a/b.txt", false},           {"a\\b.txt", false},         {" lead.txt", false},
        {"a:b", false},               {"what?.txt", false},        {"pipe|x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(GUI_SafeFileName(0, c.name), c.safe) << c.name;
}

// The chooser on the real forms, on temporary volume folders.
class GetFileTest : public ResourceDialogTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it makes the temporary folders that the calls below
        // ask for.
        ResourceDialogTest::SetUp();
        char buf[FIO_PathSize];
        // User folder 0 is the root of volume 0, which the chooser shows as Documents; folder 1 is
        // the root of volume 1, shown as Desktop. Tests write through docs_ and desk_ and open the
        // same places by volume number.
        ASSERT_TRUE(HOST_GetUserFolder(0, buf, sizeof buf));
        docs_ = buf;
        ASSERT_TRUE(HOST_GetUserFolder(1, buf, sizeof buf));
        desk_ = buf;
        // The host's logs are emptied after the set-up, so what a test finds in them comes from
        // its own run.
        HOST_HeadlessClearLogs();
    }
    void TearDown() override {
        // Folders a test made unreadable must be removable again.
        std::error_code ec;
        // This has to happen before the base tear-down removes the folder tree. The error code
        // overload does not throw when a folder is already gone, so the base tear-down is still
        // reached.
        for (auto& p : locked_) fs::permissions(p, fs::perms::owner_all, ec);
        ResourceDialogTest::TearDown();
    }
    // The relative path must not start with a slash: joining an absolute path with / would drop
    // the root and write outside the temporary folder. The chooser's own folder texts, such as
    // "/here/", do start with one.
    void MakeFile(const std::string& rel, size_t bytes, const std::string& root = "") {
        fs::path p = fs::path(root.empty() ? docs_ : root) / rel;
        // Opening a stream for writing does not create folders, so the missing parents are made
        // first.
        fs::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        // The file gets exactly the number of bytes asked for, which the size text tests depend
        // on. The stream closes when the function returns, so the file is complete before a
        // chooser lists it.
        out << std::string(bytes, 'x');
    }
    void MakeFolder(const std::string& rel) { fs::create_directories(fs::path(docs_) / rel); }

    static GetFileView View() {
        // The view is zeroed first: without a chooser on top the failure is recorded and the
        // caller goes on with zeros and null texts. A function that returns a value cannot use the
        // ASSERT macros.
        GetFileView v{};
        EXPECT_TRUE(GUI_FileListView(TopForm(), &v)) << "the chooser is not on top";
        return v;
    }
    // Every line's name, top to bottom.
    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        const char* name = nullptr;
        // Runs until the first line number the list refuses, so it covers the whole list and not
        // just the visible rows. Each name is copied, so the result can be compared after the
        // dialog has closed.
        for (int32_t i = 0; GUI_FileListLine(TopForm(), i, &name, nullptr, nullptr); ++i) out.push_back(name);
        return out;
    }
    static std::string Info(int32_t line) {
        const char* info = nullptr;
        return GUI_FileListLine(TopForm(), line, nullptr, &info, nullptr) ? info : "<none>";
    }
    static std::string Text(Tag tag) {
        Control* c = CTL_Find(TopForm(), tag);
        if (!c) return "<missing>";
        // An edit field holds its text differently from other controls, so the kind decides which
        // call reads it.
        return c->kind == ctlkind::feld ? FLD_Text(c) : CTL_GetItemText(c, 0);
    }
    // Taps a visible line of the list.
    static void TapLine(int32_t visibleRow) {
        // The row counts from the top of the visible part, so it equals the line number only while
        // the list is not scrolled.
        Form* f = TopForm();
        Control* list = CTL_Find(f, TAG("LIST"));
        ASSERT_NE(list, nullptr);
        int16_t L = GUI_FileListLineHeight();
        // The tap lands in the middle of the row: with a line height of 20, row 1 is hit 20 + 10 =
        // 30 pixels below the top of the list. Aiming at the row's edge could select its
        // neighbour.
        TapForm(f, list->bounds.x + 20, list->bounds.y + visibleRow * L + L / 2);
    }
    // The folder text brings its own leading slash, so nothing is put between: "Documents" and
    // "/here/" give "Documents/here/".
    static std::string Path(const std::string& volumeName, const std::string& folder) { return volumeName + folder; }

    std::string docs_, desk_;
    std::vector<fs::path> locked_;
};

// Holds what goes into the dialog and what comes out of it, since volume, folder and name are
// passed both ways. The starting error is a value that no test expects, so it cannot be taken for
// a result.
struct Outcome {
    Err err = 0xEEEE;
    uint32_t result = 0;
    int16_t volume = 0;
    char folder[FIO_PathSize] = {};
    char name[FIO_DirNameSize] = {};
};

// Runs one dialog from start to end. The options are handed on unchanged as an option number
// followed by its values: one value for the flags, two for the picture option. The steps that will
// end the dialog must be set up before this call.
template <class... A>
Outcome Choose(uint32_t form, int16_t volume, const char* folder, const char* name, const A&... options) {
    Outcome o;
    o.volume = volume;
    STR_CopyN(o.folder, folder, FIO_PathSize);
    // The folder and name are copied into buffers of the full size because the chooser writes its
    // answer over them; a string literal could not be passed directly.
    STR_CopyN(o.name, name, FIO_DirNameSize);
    o.err = GUI_DialogGetFile(form, &o.result, &o.volume, o.folder, o.name, options...);
    return o;
}

TEST_F(GetFileTest, StartFolderAndVolumeRules) {
    MakeFile("here/a.txt", 3);
    struct Case {
        // Each row gives a request and the place where the chooser must start. A volume number
        // outside the range falls back to 0 but keeps the folder: volume 9 with "/here/" still
        // opens "/here/".
        const char* what;
        int16_t volume;
        const char* folder;
        int16_t startVolume;
        const char* startFolder;
    } cases[] = {
        {"a folder that exists", 0, "/here/", 0, "/here/"},
        {"an empty folder starts at home", 0, "", 0, "/"},
        {"a missing folder starts at home", 0, "/nowhere/", 0, "/"},
        {"a volume out of range means volume 0", 9, "/here/", 0, "/here/"},
        {"a negative volume means volume 0", -3, "", 0, "/"},
        {"the desktop volume", 1, "", 1, "/"},
    };
    for (const Case& c : cases) {
        GetFileView seen{};
        std::string path;
        Steps steps({[&] {
            // Only the volume number of this view is used after the dialog has closed. The path is
            // copied into a string here, while its control still exists.
            seen = View();
            path = Text(TAG("PATH"));
            TapControl(TopForm(), TAG("CANC"));
        }});
        Outcome o = Choose(TAG("iLod"), c.volume, c.folder, "keep", gfopt::flags, gfflag::load);
        EXPECT_EQ(o.err, 0) << c.what;
        EXPECT_TRUE(steps.done()) << c.what;
        EXPECT_EQ(o.result, TAG("CANC")) << c.what;
        EXPECT_EQ(seen.volume, c.startVolume) << c.what;
        // Cancelling still writes back the folder and volume that were open, so the fallback can
        // be read from the outcome as well as from the view.
        EXPECT_STREQ(o.folder, c.startFolder) << c.what;
        EXPECT_EQ(o.volume, c.startVolume) << c.what;
        EXPECT_EQ(path, Path(c.startVolume == 0 ? "Documents" : "Desktop", c.startFolder)) << c.what;
        EXPECT_STREQ(o.name, "") << c.what << ": no file was selected on the load form";
    }
}

TEST_F(GetFileTest, EntriesAreSortedWithSizeTexts) {
    MakeFile("mix/b.txt", 10);
    // 12000 / 1024 is 11.7, shown as "11k". The capital A in front of b.txt shows that case does
    // not count in the order, and the zero byte file must show "0", not an empty text.
    MakeFile("mix/A.txt", 12000);
    MakeFile("mix/c.TXT", 0);
    MakeFile("mix/big.dat", 20 * 1024 * 1024);
    MakeFolder("mix/zeta");
    MakeFolder("mix/Alpha");
    std::vector<std::string> names, infos;
    Steps steps({[&] {
        names = Names();
        for (int32_t i = 0; i < int32_t(names.size()); ++i) infos.push_back(Info(i));
        EXPECT_EQ(Text(TAG("PATH")), "Documents/mix/");
        // Searching backwards from position 0 can match at the very start only, so this tests for
        // a prefix. The numbers after it depend on the disk and are not compared.
        EXPECT_EQ(Text(TAG("INFO")).rfind("Free: ", 0), 0u) << Text(TAG("INFO"));
        // 0x1B is the Escape key, which must end the dialog with the Cancel result.
        PressKey(0x1B);
    }});
    Outcome o = Choose(TAG("iLod"), 0, "/mix/", "", gfopt::flags, gfflag::load);
    EXPECT_EQ(o.result, TAG("CANC"));
    const std::vector<std::string> wantNames = {".. (Up)", "Alpha", "zeta", "A.txt", "b.txt", "big.dat", "c.TXT"};
    const std::vector<std::string> wantInfos = {"", "", "", "11k", "10", "20M", "0"};
    EXPECT_EQ(names, wantNames);
    EXPECT_EQ(infos, wantInfos);
}

TEST_F(GetFileTest, EmptyFoldersShowNoFilesAndTheUpLine) {
    MakeFolder("void");
    struct Case {
        const char* what;
        // The empty root is tested on volume 1, because the root of volume 0 already holds the
        // folder made above.
        int16_t volume;
        const char* folder;
        std::vector<std::string> lines;
    } cases[] = {
        {"an empty folder below the root", 0, "/void/", {".. (Up)"}},
        {"an empty volume root", 1, "/", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        Steps steps({[&] {
            names = Names();
            GFX_SurfaceWritePng(nullptr, ShotPath(c.volume ? "getfile_empty_root" : "getfile_empty").c_str());
            TapControl(TopForm(), TAG("CANC"));
        }});
        Choose(TAG("iLod"), c.volume, c.folder, "", gfopt::flags, gfflag::load);
        EXPECT_EQ(names, c.lines) << c.what;
    }
}

// A larger folder of mixed-case names and folders comes out in the same
// order as a plain caseless sort with the folders first.
TEST_F(GetFileTest, LargeMixedFolderIsSortedFoldersFirstIgnoringCase) {
    std::vector<std::string> folders, files;
    // The fixed seed gives the same names in every run, so a failure can be repeated.
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps round at 32 bits, which this generator relies on. Callers use the
    // bits from 16 upwards, since the lowest bits of such a generator repeat after a few steps.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 260; ++i) {
        std::string name;
        for (int k = 0; k < 6; ++k) {
            char ch = char('a' + (next() >> 16) % 26);
            if ((next() >> 16) % 2) ch = char(ch - 'a' + 'A');
            name += ch;
        }
        name += "_" + std::to_string(i);  // names differ even without case
        // Every seventh name becomes a folder: i = 0, 7, ... 259 makes 38 folders and leaves 222
        // files. Creating them mixed means that the order of creation cannot produce the expected
        // order by chance.
        if (i % 7 == 0) {
            MakeFolder("big/" + name);
            folders.push_back(name);
        } else {
            MakeFile("big/" + name, 1);
            files.push_back(name);
        }
    }
    auto caseless = [](const std::string& a, const std::string& b) {
        return STR_CaselessCompare(a.c_str(), b.c_str()) < 0;
    };
    // std::sort does not keep the order of equal names, but the number at the end leaves no two
    // names equal, so there is one correct result. Folders and files are sorted apart and joined
    // below.
    std::sort(folders.begin(), folders.end(), caseless);
    std::sort(files.begin(), files.end(), caseless);
    std::vector<std::string> want = {".. (Up)"};
    want.insert(want.end(), folders.begin(), folders.end());
    want.insert(want.end(), files.begin(), files.end());
    std::vector<std::string> names;
    Steps steps({[&] {
        names = Names();
        TapControl(TopForm(), TAG("CANC"));
    }});
    Choose(TAG("iLod"), 0, "/big/", "", gfopt::flags, gfflag::load);
    EXPECT_EQ(names, want);
}

// The "( No Files Found )" text is drawn below the last line only when the
// folder has no entries: below a folder's one file the list stays blank.
TEST_F(GetFileTest, NoFilesTextIsDrawnOnlyForAnEmptyList) {
    MakeFolder("void");
    MakeFile("full/a.txt", 1);
    // Non-white pixels in the two line heights below the last line.
    auto inkBelowTheLines = [] {
        Form* f = TopForm();
        Control* list = CTL_Find(f, TAG("LIST"));
        int16_t L = GUI_FileListLineHeight();
        // The first pixel row under the last line: the up line alone in the empty folder, the up
        // line and one file in the other. This holds because such short lists are not scrolled.
        int top = list->bounds.y + int(View().lines) * L;
        int n = 0;
        for (int y = top; y < top + 2 * L; ++y)
            for (int x = list->bounds.x; x < list->bounds.x + list->bounds.w; ++x)
                if (FormPixel(f, x, y) != 0xFFFFFF) ++n;
        return n;
    };
    struct Case {
        const char* folder;
        bool text;
    } cases[] = {{"/void/", true}, {"/full/", false}};
    for (const Case& c : cases) {
        // With -1 both checks fail if the step does not run: it is neither above 20 nor equal to
        // 0.
        int ink = -1;
        Steps steps({[&] {
            ink = inkBelowTheLines();
            TapControl(TopForm(), TAG("CANC"));
        }});
        Choose(TAG("iLod"), 0, c.folder, "", gfopt::flags, gfflag::load);
        if (c.text) EXPECT_GT(ink, 20) << c.folder;
        else EXPECT_EQ(ink, 0) << c.folder;
    }
}

TEST_F(GetFileTest, TypingALetterTwiceSelectsTheSecondEntry) {
    MakeFile("fruit/banana.txt", 1);
    MakeFile("fruit/Avocado.txt", 1);
    MakeFile("fruit/apple.txt", 1);
    MakeFile("fruit/cherry.txt", 1);
    std::vector<int32_t> selected;
    Steps steps({
        [&] { TypeText("a"); },
        [&] {
            selected.push_back(View().selected);
            TypeText("A");
        },
        [&] {
            selected.push_back(View().selected);
            TypeText("a");
        },
        [&] {
            selected.push_back(View().selected);
            TypeText("c");
        },
        [&] {
            selected.push_back(View().selected);
            TypeText("\r");  // Enter on a file: chosen, and the default button ends the dialog
        },
    });
    Outcome o = Choose(TAG("iLod"), 0, "/fruit/", "", gfopt::flags, gfflag::load);
    EXPECT_TRUE(steps.done());
    // Lines: .. (Up), apple, Avocado, banana, cherry.
    EXPECT_EQ(selected, (std::vector<int32_t>{1, 2, 1, 4})) << "the search wraps round to the first match";
    EXPECT_EQ(o.result, TAG("OKAY"));
    EXPECT_STREQ(o.name, "cherry.txt");
    EXPECT_STREQ(o.folder, "/fruit/");
}

// The caller's name, when the folder holds such a file, starts selected
// (scrolled into view), so that OK takes it at once.
TEST_F(GetFileTest, CallersNameStartsSelected) {
    for (int i = 0; i < 40; ++i) MakeFile("pre/f" + std::to_string(100 + i) + ".txt", 1);
    GetFileView seen{};
    const char* shownName = nullptr;
    std::string selectedName;
    Steps steps({[&] {
        seen = View();
        if (GUI_FileListLine(TopForm(), seen.selected, &shownName, nullptr, nullptr)) selectedName = shownName;
        TapControl(TopForm(), TAG("OKAY"));
    }});
    Outcome o = Choose(TAG("iLod"), 0, "/pre/", "f135.txt", gfopt::flags, gfflag::load);
    EXPECT_EQ(seen.selected, 36) << "after the up line and f100 ... f134";
    EXPECT_EQ(selectedName, "f135.txt");
    EXPECT_LE(seen.scroll, 36);
    EXPECT_GT(seen.scroll + seen.visible, 36) << "scrolled into view";
    EXPECT_STREQ(o.name, "f135.txt");

    // A name that the folder does not hold selects nothing. OK still ends the load form then, and
    // the name comes back empty instead of repeating the caller's.
    Steps none({[&] {
        seen = View();
        TapControl(TopForm(), TAG("OKAY"));
    }});
    o = Choose(TAG("iLod"), 0, "/pre/", "other.txt", gfopt::flags, gfflag::load);
    EXPECT_EQ(seen.selected, -1);
    EXPECT_STREQ(o.name, "") << "no file chosen";
}

TEST_F(GetFileTest, FoldersOpenAndTheParentAndHomeButtonsGoBack) {
    MakeFile("one/two/three/deep.txt", 5);
    std::vector<std::string> folders;
    // The folder text is copied into a string at once, because the chooser's own text changes as
    // soon as another folder is opened.
    auto note = [&] { folders.push_back(View().folder); };
    Steps steps({
        [&] { TapLine(1); },  // "two"
        [&] {
            note();
            TapLine(1);  // "three"
        },
        [&] {
            note();
            TapLine(0);  // ".. (Up)"
        },
        [&] {
            note();
            TypeText("\b");  // backspace
        },
        [&] {
            note();
            TapControl(TopForm(), TAG("PARN"));
        },
        [&] {
            note();
            TapControl(TopForm(), TAG("PARN"));  // at the root: nothing happens
        },
        [&] {
            note();
            EXPECT_FALSE(View().up) << "no up line at the root";
            TapLine(1);  // "one" (after "Brisquel")
        },
        [&] {
            note();
            TapControl(TopForm(), TAG("ROOT"));
        },
        [&] {
            note();
            TapControl(TopForm(), TAG("CANC"));
        },
    });
    Choose(TAG("iLod"), 0, "/one/", "", gfopt::flags, gfflag::load);
    EXPECT_TRUE(steps.done());
    // The two "/" in the middle are the parent button pressed in "/one/" and then pressed again at
    // the root, where the folder must not change.
    EXPECT_EQ(folders, (std::vector<std::string>{"/one/two/", "/one/two/three/", "/one/two/", "/one/", "/", "/",
                                                 "/one/", "/"}));
}

TEST_F(GetFileTest, VolumeButtonsAndVolumeKeys) {
    MakeFile("docs/a.txt", 1);
    MakeFile("on_desk.txt", 1, desk_);
    struct Seen {
        int16_t volume;
        std::string folder, path;
    };
    std::vector<Seen> seen;
    // Notes the place the previous step led to. The strings are copies and stay valid for the
    // checks after the dialog.
    auto note = [&] {
        GetFileView v = View();
        seen.push_back({v.volume, v.folder, Text(TAG("PATH"))});
    };
    // Each flag starts as the opposite of what the test expects, so a step that did not run shows
    // up as a failure.
    bool dev3Shown = true, dev4Shown = true, dev2Shown = false;
    Steps steps({
        [&] {
            Form* f = TopForm();
            dev2Shown = CTL_IsVisible(CTL_Find(f, TAG("DEV2")));
            dev3Shown = CTL_IsVisible(CTL_Find(f, TAG("DEV3")));
            dev4Shown = CTL_IsVisible(CTL_Find(f, TAG("DEV4")));
            EXPECT_EQ(CTL_GetValue(CTL_Find(f, TAG("DEV0"))), 1) << "the volume's button is marked";
            // A tap where the hidden fourth volume button sits does nothing.
            Control* d3 = CTL_Find(f, TAG("DEV3"));
            // The tap goes to the position of the button, since the button is hidden. The next
            // step's note must still show volume 0 and "/docs/".
            TapForm(f, d3->bounds.x + d3->bounds.w / 2, d3->bounds.y + d3->bounds.h / 2);
        },
        [&] {
            note();
            TapControl(TopForm(), TAG("DEV1"));
        },
        [&] {
            note();
            EXPECT_EQ(CTL_GetValue(CTL_Find(TopForm(), TAG("DEV1"))), 1);
            EXPECT_EQ(CTL_GetValue(CTL_Find(TopForm(), TAG("DEV0"))), 0);
            TapControl(TopForm(), TAG("DEV0"));  // back to the remembered folder
        },
        [&] {
            note();
            // One back from volume 0 has to give 2, the last of three volumes, and one forward
            // from 2 gives 0 again.
            EVT_PostKey(TAG("DPRV"), 0, 0, INP_KindName);  // wraps to the last volume
        },
        [&] {
            note();
            EVT_PostKey(TAG("DNXT"), 0, 0, INP_KindName);  // and round to the first
        },
        [&] {
            note();
            TapControl(TopForm(), TAG("CANC"));
        },
    });
    Outcome o = Choose(TAG("iLod"), 0, "/docs/", "", gfopt::flags, gfflag::load);
    EXPECT_TRUE(steps.done());
    EXPECT_TRUE(dev2Shown);
    EXPECT_FALSE(dev3Shown) << "only three volumes exist";
    EXPECT_FALSE(dev4Shown);
    // An ASSERT, because the lines below index the list and would read past its end if a step were
    // missing.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].volume, 0);
    EXPECT_EQ(seen[0].folder, "/docs/");
    EXPECT_EQ(seen[1].volume, 1);
    EXPECT_EQ(seen[1].path, "Desktop/");
    EXPECT_EQ(seen[2].volume, 0);
    EXPECT_EQ(seen[2].folder, "/docs/") << "the volume's folder is remembered";
    EXPECT_EQ(seen[3].volume, 2);
    EXPECT_EQ(seen[3].path, "Computer/");
    EXPECT_EQ(seen[4].volume, 0);
    EXPECT_EQ(o.volume, 0);
}

TEST_F(GetFileTest, ComputerRootListsMountsAndOpensTheFileSystemRoot) {
    std::vector<std::string> rootNames;
    std::string opened;
    bool sawTmp = false;
    // Depends on the machine it runs on: the first mount listed must be "/", and the file system
    // root must hold an entry called tmp.
    Steps steps({
        [&] {
            rootNames = Names();
            ASSERT_FALSE(rootNames.empty());
            EXPECT_FALSE(View().up);
            TapLine(0);  // "/"
        },
        [&] {
            opened = View().folder;
            for (const std::string& n : Names()) sawTmp |= n == "tmp";
            TapControl(TopForm(), TAG("PARN"));
        },
        [&] {
            EXPECT_EQ(Names(), rootNames) << "up from the file system root is the mount list";
            TapControl(TopForm(), TAG("CANC"));
        },
    });
    Choose(TAG("iLod"), 2, "", "", gfopt::flags, gfflag::load);
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(rootNames.front(), "/");
    // The mount list is itself the folder "/", so the file system root opened below it is "//".
    // The two texts must differ, or the parent button could not tell the root from the list of
    // mounts.
    EXPECT_EQ(opened, "//");
    EXPECT_TRUE(sawTmp) << "the file system root lists its folders";
}

// Reading a long folder shows its progress; the filter sees every entry.
struct Reading {
    int calls = 0;
    int postKeyAt = -1;  // posts a key when the filter has seen this many entries
    std::string infoAt120;
    int barAt120 = -1;
};
// Shared by the tests that count entries. They run in one process, so each must reset it before
// calling Choose, or the counts and the key position of the previous test would carry over.
Reading g_reading;

int32_t CountingFilter(const GetFileItem* item, intptr_t value2, intptr_t) {
    // The caller passes the address of its Reading through the value2 option, and it arrives here
    // as an integer.
    Reading* r = reinterpret_cast<Reading*>(value2);
    ++r->calls;
    // At call 121 there are 120 entries behind it, so the display still shows its last update, the
    // one for entry 100. The chooser is already on top while it reads, so its controls can be
    // inspected from here.
    if (r->calls == 121) {
        Form* f = TopForm();
        Control* info = CTL_Find(f, TAG("INFO"));
        r->infoAt120 = info ? FLD_Text(info) : "";
        // The bar's length: the blue pixels along the gauge's middle row.
        Control* free = CTL_Find(f, TAG("FREE"));
        int n = 0;
        for (int x = free->bounds.x; x < free->bounds.x + free->bounds.w; ++x)
            if (FormPixel(f, x, free->bounds.y + free->bounds.h / 2) == 0x0000A0) ++n;
        r->barAt120 = n;
    }
    // Pressing the key from inside the filter makes it arrive in the middle of the reading, which
    // a step could not do.
    if (r->calls == r->postKeyAt) PressKey('X');
    return std::string(item->name) != "skip.me";
}

TEST_F(GetFileTest, LongFolderIsReadWithProgressAndPaged) {
    // The numbers start at 1000 so that all have four digits and the order by name is the order by
    // number.
    for (int i = 0; i < 600; ++i) MakeFile("long/file" + std::to_string(1000 + i) + ".txt", size_t(i));
    MakeFile("long/skip.me", 1);
    g_reading = {};
    GetFileView first{}, paged{}, back{}, dragged{};
    int16_t dragValue = -1;
    int32_t wheeled = -1;
    bool upShownAtTop = true, downShownAtTop = false, upShownPaged = false;
    Steps steps({
        [&] {
            first = View();
            upShownAtTop = CTL_IsVisible(CTL_Find(TopForm(), TAG("LSUP")));
            downShownAtTop = CTL_IsVisible(CTL_Find(TopForm(), TAG("LSDN")));
            GFX_SurfaceWritePng(nullptr, ShotPath("getfile_load").c_str());
            TapControl(TopForm(), TAG("LSDN"));
        },
        [&] {
            paged = View();
            upShownPaged = CTL_IsVisible(CTL_Find(TopForm(), TAG("LSUP")));
            EVT_PostKey(TAG("SCUP"), 0, 0, INP_KindName);
        },
        [&] {
            back = View();
            // The list is already at the top, so a further page up must leave the scroll position
            // at 0 and not make it negative.
            EVT_PostKey(TAG("SCUP"), 0, 0, INP_KindName);  // never before the first line
        },
        [&] {
            EXPECT_EQ(View().scroll, 0);
            EVT_PostKey(TAG("WDN3"), 0, 0, INP_KindName);  // the wheel moves by lines
        },
        [&] {
            wheeled = View().scroll;
            EVT_PostKey(TAG("WUP9"), 0, 0, INP_KindName);
        },
        [&] {
            EXPECT_EQ(View().scroll, 0);
            Control* drag = CTL_Find(TopForm(), TAG("DRAG"));
            // The largest scroll position puts the last line on the bottom row: with 10 visible
            // rows, 601 lines give a range of 0 to 591.
            EXPECT_EQ(drag->limit, 601 - View().visible) << "the drag bar's range";
            // A tap on the track below the thumb pages the bar; the list follows.
            TapForm(TopForm(), drag->bounds.x + drag->bounds.w / 2, drag->bounds.y + drag->bounds.h - 3);
        },
        [&] {
            dragValue = CTL_GetValue(CTL_Find(TopForm(), TAG("DRAG")));
            dragged = View();
            TapControl(TopForm(), TAG("CANC"));
        },
    });
    // The filter option and the value2 option belong together: CountingFilter writes through the
    // pointer, so leaving value2 out would give it nothing valid to write to.
    Outcome o = Choose(TAG("iLod"), 0, "/long/", "", gfopt::filter, CountingFilter, gfopt::value2, &g_reading,
                    gfopt::flags, gfflag::load);
    EXPECT_TRUE(steps.done());
    // Two different counts both come to 601. The filter was asked about 600 files and skip.me but
    // not about the up line; the list holds the 600 files and the up line without skip.me.
    EXPECT_EQ(g_reading.calls, 601);
    EXPECT_EQ(first.lines, 601) << "600 files and the up line; the filter left one out";
    EXPECT_EQ(g_reading.infoAt120, "Loading Entry 100...");
    // 66 - 3300 / 200 = 50 %: (width - 5) x 50 / 100 + 1 pixels.
    EXPECT_GT(g_reading.barAt120, 0);
    EXPECT_FALSE(upShownAtTop);
    EXPECT_TRUE(downShownAtTop);
    EXPECT_GT(first.visible, 3);
    // One page moves by exactly the number of visible lines, so the first line of the new page is
    // the one after the last line of the old.
    EXPECT_EQ(paged.scroll, first.visible);
    EXPECT_TRUE(upShownPaged);
    EXPECT_EQ(back.scroll, 0);
    EXPECT_EQ(wheeled, 3);
    EXPECT_GT(dragValue, 0);
    EXPECT_EQ(dragged.scroll, dragValue) << "the list scrolls to the drag bar's position";
    EXPECT_EQ(o.result, TAG("CANC"));
}

TEST_F(GetFileTest, GaugeShowsTheLoadingPercentage) {
    // At least 121 files are needed, as the filter measures the bar at its 121st call; with fewer,
    // barAt120 would stay -1.
    for (int i = 0; i < 130; ++i) MakeFile("gauge/f" + std::to_string(i), 1);
    g_reading = {};
    int width = 0;
    Steps steps({[&] {
        // The width is read while the form exists and taken from the form itself, so the expected
        // bar follows a change of layout.
        width = CTL_Find(TopForm(), TAG("FREE"))->bounds.w;
        TapControl(TopForm(), TAG("CANC"));
    }});
    Choose(TAG("iLod"), 0, "/gauge/", "", gfopt::filter, CountingFilter, gfopt::value2, &g_reading);
    ASSERT_GT(width, 5);
    // The bar starts two pixels in: (width - 5) x 50 / 100 + 1 blue pixels.
    EXPECT_EQ(g_reading.barAt120, (width - 5) * 50 / 100 + 1);
}

TEST_F(GetFileTest, AKeyDuringReadingAbandonsItAndKeepsWhatWasRead) {
    for (int i = 0; i < 600; ++i) MakeFile("many/f" + std::to_string(1000 + i), 1);
    g_reading = {};
    // The key comes at entry 120, between two polls. The one at 150 finds it and stops the
    // reading, so 450 of the 600 files are left out.
    g_reading.postKeyAt = 120;  // after the first progress poll found nothing
    GetFileView seen{};
    Steps steps({[&] {
        seen = View();
        TapControl(TopForm(), TAG("CANC"));
    }});
    Choose(TAG("iLod"), 0, "/many/", "", gfopt::filter, CountingFilter, gfopt::value2, &g_reading);
    EXPECT_TRUE(steps.done());
    // Abandoning the reading does not close the dialog: the 150 entries read so far and the up
    // line stay in the list, and a Cancel is still needed.
    EXPECT_EQ(seen.lines, 1 + 150) << "the reading stops at the poll after the key";
    const auto& sounds = HOST_HeadlessSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "beep 1"), sounds.end()) << "sound 1 plays";
}

TEST_F(GetFileTest, SaveFormReturnsTheTypedOrTappedName) {
    MakeFile("out/existing.txt", 4);
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* name;
    } cases[] = {
        {"typed", [] { TypeText("Report.txt"); }, "Report.txt"},
        {"tapped file", [] { TapLine(1); }, "existing.txt"},
        {"typed after a tap", [] { TapLine(1); }, "New.txt"},
    };
    for (const Case& c : cases) {
        std::string nameField;
        // All cases share three steps: act, perhaps correct, then confirm. The middle step gives
        // no input in the first two cases.
        Steps steps({
            [&] {
                // The caller's name is shown although the folder holds no such file. Typing in the
                // first case replaces it as a whole: the field ends as "Report.txt", with nothing
                // left of the old name.
                EXPECT_EQ(Text(TAG("NAME")), "Brisquel_Foods.txt") << "the caller's name starts in the field";
                EXPECT_STREQ(TopForm()->title, "Database Export");
                c.act();
            },
            [&] {
                if (std::string(c.what) == "typed after a tap") {
                    EXPECT_EQ(Text(TAG("NAME")), "existing.txt");
                    // The tapped name is cleared by the test itself, so the result does not depend
                    // on what typing does to a name that came from the list.
                    CTL_SetText(CTL_Find(TopForm(), TAG("NAME")), 0, "");
                    TypeText("New.txt");
                }
            },
            [&] {
                // The field must be read before Enter, which ends the dialog and its controls with
                // it.
                nameField = Text(TAG("NAME"));
                GFX_SurfaceWritePng(nullptr, ShotPath("getfile_save").c_str());
                TypeText("\r");  // Enter saves under the name in the field
            },
        });
        Outcome o = Choose(TAG("iSav"), 0, "/out/", "Brisquel_Foods.txt", gfopt::flags, gfflag::save);
        EXPECT_TRUE(steps.done()) << c.what;
        EXPECT_EQ(o.result, TAG("OKAY")) << c.what;
        EXPECT_EQ(nameField, c.name) << c.what;
        EXPECT_STREQ(o.name, c.name) << c.what;
        EXPECT_STREQ(o.folder, "/out/") << c.what;
    }
}

TEST_F(GetFileTest, LettersOnTheSaveFormGoToTheName) {
    MakeFile("out/apple.txt", 4);
    GetFileView seen{};
    std::string folder;
    Steps steps({
        [&] {
            CTL_SetText(CTL_Find(TopForm(), TAG("NAME")), 0, "");
            // An a, a backspace and a b leave "b" in the field. On the load form the same keys
            // would select apple.txt and then leave the folder, so both the selection and the
            // folder are checked in the next step.
            TypeText("a\bb");
        },
        [&] {
            seen = View();
            folder = seen.folder;  // the view's texts live while the dialog runs
            TapControl(TopForm(), TAG("OKAY"));
        },
    });
    Outcome o = Choose(TAG("iSav"), 0, "/out/", "x", gfopt::flags, gfflag::save);
    EXPECT_EQ(seen.selected, -1) << "no type-ahead on the save form";
    EXPECT_EQ(folder, "/out/") << "backspace edits the name, not the folder";
    EXPECT_STREQ(o.name, "b");
}

TEST_F(GetFileTest, UnsafeNamesAreRefusedWithAnAlert) {
    // A way up, a folder inside the name, no name at all, two dots in a row, and a colon. The
    // first two would otherwise let a save leave the folder that is shown.
    const char* bad[] = {"../escape.txt", "sub/x.txt", "", "a..b", "bad:name"};
    for (const char* name : bad) {
        bool alertShown = false, chooserAfter = false;
        // OK with a refused name must bring up the alert and not end the dialog. Enter closes the
        // alert, and the chooser underneath has to be back on top before the name can be corrected
        // and accepted.
        Steps steps({
            [&] {
                Control* field = CTL_Find(TopForm(), TAG("NAME"));
                CTL_SetText(field, 0, name);
                TapControl(TopForm(), TAG("OKAY"));
            },
            [&] {
                Form* top = TopForm();
                alertShown = top && top->resType == TAG("ALRT") && top->id == dlgres::badNameAlert;
                TypeText("\r");
            },
            [&] {
                chooserAfter = GUI_FileListView(TopForm(), nullptr) || TopForm()->tag == TAG("iSav");
                CTL_SetText(CTL_Find(TopForm(), TAG("NAME")), 0, "fine.txt");
                TapControl(TopForm(), TAG("OKAY"));
            },
        });
        Outcome o = Choose(TAG("iSav"), 0, "/", "start.txt", gfopt::flags, gfflag::save);
        EXPECT_TRUE(steps.done()) << name;
        EXPECT_TRUE(alertShown) << name;
        EXPECT_TRUE(chooserAfter) << name << ": the chooser stays open";
        EXPECT_EQ(o.result, TAG("OKAY")) << name;
        EXPECT_STREQ(o.name, "fine.txt") << name;
    }
    // Cancelled with an unsafe name: the caller's name stays as it was.
    Steps steps({[&] {
        CTL_SetText(CTL_Find(TopForm(), TAG("NAME")), 0, "../../x");
        TapControl(TopForm(), TAG("CANC"));
    }});
    Outcome o = Choose(TAG("iSav"), 0, "/", "start.txt", gfopt::flags, gfflag::save);
    EXPECT_EQ(o.result, TAG("CANC"));
    // The save form hands the caller's name back unchanged on Cancel, unlike the load form, which
    // returns an empty name when nothing was selected.
    EXPECT_STREQ(o.name, "start.txt");
}

// A folder that vanished after it was listed cannot be read when it is
// opened: the list is empty, with the way back up.
TEST_F(GetFileTest, FolderThatCannotBeReadShowsAnEmptyList) {
    MakeFile("keep/gone/x.txt", 1);
    std::vector<std::string> before, after;
    Steps steps({
        [&] {
            before = Names();
            // The folder goes after the list was read, so its line is still there to be tapped.
            fs::remove_all(fs::path(docs_) / "keep" / "gone");
            TapLine(1);  // "gone"
        },
        [&] {
            after = Names();
            // The chooser moves into the folder even though it cannot be read, which is why the up
            // line has to be there to leave it again.
            EXPECT_EQ(std::string(View().folder), "/keep/gone/");
            TapControl(TopForm(), TAG("CANC"));
        },
    });
    Choose(TAG("iLod"), 0, "/keep/", "", gfopt::flags, gfflag::load);
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(before, (std::vector<std::string>{".. (Up)", "gone"}));
    EXPECT_EQ(after, std::vector<std::string>{".. (Up)"});
}

// The caller's filter leaves entries out; its information callback writes
// the texts shown beside the names.
int32_t NoBackups(const GetFileItem* item, intptr_t, intptr_t) {
    std::string n = item->name;
    // The length test must come first: for a name of three characters, size() - 4 wraps round to a
    // huge number and compare would throw. For "a.bak" the comparison starts at 1, finds ".bak"
    // and the entry is left out.
    return n.size() < 4 || n.compare(n.size() - 4, 4, ".bak") != 0;
}
void Dated(const GetFileItem* item, char* text, int16_t size, uint32_t*, intptr_t context) {
    // The context is the caller's own string, passed through as an integer. A file of three bytes
    // with the context "ctx" gives "ctx:3".
    STR_Printf(text, int16_t(size - 1), "%s:%ld", reinterpret_cast<const char*>(context), int32_t(item->size));
}

TEST_F(GetFileTest, CallersFilterAndInformationCallback) {
    MakeFile("cb/a.txt", 3);
    MakeFile("cb/a.bak", 3);
    MakeFolder("cb/sub");
    std::vector<std::string> names, infos;
    Steps steps({[&] {
        names = Names();
        for (int32_t i = 0; i < int32_t(names.size()); ++i) infos.push_back(Info(i));
        TapControl(TopForm(), TAG("CANC"));
    }});
    Choose(TAG("iLod"), 0, "/cb/", "", gfopt::filter, NoBackups, gfopt::info, Dated, gfopt::infoContext, "ctx",
           gfopt::flags, gfflag::load);
    EXPECT_EQ(names, (std::vector<std::string>{".. (Up)", "sub", "a.txt"}));
    // The callback is asked for folders too, whose size comes out as 0, but not for the up line,
    // whose text stays empty.
    EXPECT_EQ(infos, (std::vector<std::string>{"", "ctx:0", "ctx:3"}));
}

// Option 12 gives files whose record database header carries a type their
// own picture; other files and folders keep the standard icons.
TEST_F(GetFileTest, DatabaseTypesGetTheirPictures) {
    std::string header(78, '\0');
    // The type is the four characters at offset 60 of the 78 byte header, followed by four more
    // that identify the creator.
    header.replace(60, 8, "DATABrsq");
    {
        MakeFolder("pdb/sub");
        // The unnamed stream closes at the end of the statement, so the header is written out
        // before the next line changes its type.
        std::ofstream(fs::path(docs_) / "pdb" / "food.pdb", std::ios::binary) << header;
        header.replace(60, 4, "TEXT");
        std::ofstream(fs::path(docs_) / "pdb" / "memo.pdb", std::ios::binary) << header;
        // These four bytes spell the wanted type at the start of a file too short to reach offset
        // 60. It must get the standard picture, so a short read may not count as a match.
        std::ofstream(fs::path(docs_) / "pdb" / "short.pdb", std::ios::binary) << "DATA";
    }
    std::vector<std::pair<std::string, uint32_t>> seen;
    Steps steps({[&] {
        const char* name = nullptr;
        uint32_t picture = 0;
        for (int32_t i = 0; GUI_FileListLine(TopForm(), i, &name, nullptr, nullptr, &picture); ++i)
            seen.emplace_back(name, picture);
        TapControl(TopForm(), TAG("CANC"));
    }});
    // The picture option takes two values, the type to look for and the picture to show for it.
    Choose(TAG("iLod"), 0, "/pdb/", "", gfopt::picture, TAG("DATA"), TAG("aInf"), gfopt::flags, gfflag::load);
    const std::vector<std::pair<std::string, uint32_t>> want = {
        {".. (Up)", TAG("@PAR")}, {"sub", TAG("@FOL")}, {"food.pdb", TAG("aInf")},
        {"memo.pdb", TAG("@FIL")}, {"short.pdb", TAG("@FIL")}};
    EXPECT_EQ(seen, want);
}

TEST_F(GetFileTest, UnreadableFolderShowsNoFiles) {
    MakeFile("locked/secret.txt", 4);
    fs::path locked = fs::path(docs_) / "locked";
    fs::permissions(locked, fs::perms::none);
    // Listed at once, so that the tear-down restores the permissions even if a later check ends
    // the test early.
    locked_.push_back(locked);
    std::vector<std::string> names;
    Steps steps({[&] {
        names = Names();
        TapControl(TopForm(), TAG("CANC"));
    }});
    Outcome o = Choose(TAG("iLod"), 0, "/locked/", "", gfopt::flags, gfflag::load);
    EXPECT_EQ(o.err, 0);
    EXPECT_TRUE(steps.done());
    // The root user can read a folder without any permissions, so the list would hold the file.
    // Skipping here leaves the checks above in force and drops just the comparison of names.
    if (access(locked.c_str(), R_OK) == 0) {
        // Running as root: the folder can still be read, so it is listed.
        GTEST_SKIP() << "the folder stays readable for this user (root); only the no-crash path was checked";
    }
    EXPECT_EQ(names, std::vector<std::string>{".. (Up)"});
}

TEST_F(GetFileTest, OddNamesAreShownAndReturnedAsTheyAre) {
    const std::string longName = std::string(75, 'L') + ".txt";  // 79 characters, the longest a walk gives
    // Percent signs would be taken for conversions if a name were ever used as a format. The other
    // names bring bytes above 127, a control character and the greatest length; all must come
    // through unchanged.
    const std::vector<std::string> odd = {"100% %s %n %ld.txt", "caf\xC3\xA9 \xFF\x01.txt", longName, "%%%"};
    for (const std::string& n : odd) MakeFile("odd/" + n, 7);
    MakeFile("odd/" + std::string(90, 'T'), 1);  // too long for a walk: not listed
    std::vector<std::string> names;
    Steps steps({[&] {
        names = Names();
        GFX_SurfaceWritePng(nullptr, ShotPath("getfile_odd").c_str());
        // Row 1 is the first file after the up line, whichever of the odd names sorts there. The
        // tap selects it, and OK has to wait for the next step.
        TapLine(1);
    },
                 [&] { TapControl(TopForm(), TAG("OKAY")); }});
    Outcome o = Choose(TAG("iLod"), 0, "/odd/", "", gfopt::flags, gfflag::load);
    std::vector<std::string> want = odd;
    std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
        return STR_CaselessCompare(a.c_str(), b.c_str()) < 0;
    });
    // Inserted after the sort, because the up line stands first whatever the order of the names.
    want.insert(want.begin(), ".. (Up)");
    EXPECT_EQ(names, want);
    EXPECT_EQ(std::string(o.name), want[1]);
}

TEST_F(GetFileTest, UnknownOptionIsRefusedWithoutShowingTheForm) {
    // An empty list of steps: a form that waited for input would run out of them at once, which
    // the last check looks for.
    Steps steps({});
    Outcome o = Choose(TAG("iLod"), 0, "", "", gfopt::flags, gfflag::load, 99, 1);
    EXPECT_EQ(o.err, 0xF001);
    EXPECT_EQ(TopForm(), nullptr);
    EXPECT_FALSE(steps.ranOut()) << "no form waited for input";
}

TEST_F(GetFileTest, MissingFormGivesMinusOne) {
    // No steps are needed, as the call fails before a dialog can wait. 0xFFFF is minus one when
    // read as a signed 16-bit number.
    Outcome o = Choose(TAG("nope"), 0, "", "", gfopt::flags, gfflag::load);
    EXPECT_EQ(o.err, 0xFFFF);
}

}  // namespace
