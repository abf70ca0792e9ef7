// Every form and alert of the program's resources lays out without a
// collision at 800 x 480 and 640 x 480: the fitting reports none, and the
// collision test of the result finds none.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/core/start.h"
#include "host/host.h"
#include "tests/shared/temp_folders.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/form_module.h"
#include "vrax/forms/layout.h"
#include "vrax/forms/runtime.h"

namespace {

struct Source {
    Tag type;
    std::string tag;
    std::string file;
};

// The forms and alerts named in the resource sources.
std::vector<Source> ResourceForms() {
    std::vector<Source> out;
    const std::regex head(R"(^(form|alert)\s+(\S{4})\s+\d+)");
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(BRISQUEL_SOURCE_DIR) + "/resources")) {
        if (entry.path().extension() != ".rsrc") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, head))
                out.push_back({m[1] == "form" ? TAG("FORM") : TAG("ALRT"), m[2], entry.path().filename().string()});
    }
    return out;
}

std::vector<std::string> g_reports;

class EveryForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("layout"));
        setenv("TZ", "UTC", 1);
        tzset();
        HOST_SetFakeClock(true, 0, 0);
        ASSERT_EQ(AppStart(), 0);
        g_reports.clear();
        GUI_FormsGlobals()->debugHook = [](Tag channel, const char* text) {
            if (channel == TAG("REPO") && std::string(text).find("collision") != std::string::npos)
                g_reports.push_back(text);
        };
    }
    void TearDown() override {
        GUI_FormsGlobals()->debugHook = nullptr;
        AppStop();
        HOST_SetFakeClock(false, 0, 0);
        folders_.Remove();
    }
    testfs::TempUserFolders folders_;
};

TEST_F(EveryForm, LaysOutWithoutCollisionAtBothWindowSizes) {
    const std::vector<Source> forms = ResourceForms();
    ASSERT_GT(forms.size(), 50u);  // the sources were found
    const struct {
        int w, h;
    } sizes[] = {{800, 480}, {640, 480}};
    for (const auto& size : sizes) {
        HOST_DisplayResize(size.w, size.h);
        GUI_FormResizeAll();
        for (const Source& s : forms) {
            const std::string what = s.tag + " (" + s.file + ") at " + std::to_string(size.w) + " x " +
                                     std::to_string(size.h);
            g_reports.clear();
            Form* f = nullptr;
            const Tag tag = MakeTag(s.tag[0], s.tag[1], s.tag[2], s.tag[3]);
            ASSERT_EQ(GUI_DialogLoad(&f, tag, s.type), 0) << what;
            ASSERT_NE(f, nullptr) << what;
            EXPECT_EQ(GUI_FormCheckLayout(f, false), 0) << what;
            for (const std::string& line : g_reports) ADD_FAILURE() << what << ": " << line;
            EXPECT_LE(f->bounds.x + f->bounds.w, size.w) << what;
            EXPECT_LE(f->bounds.y + f->bounds.h, size.h) << what;
            GUI_FormClose(&f);
        }
    }
}

}  // namespace
