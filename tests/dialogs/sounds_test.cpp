/*
 * Checks which beep a dialog plays by reading the sound log of the headless host. The log is
 * cleared before a dialog runs and the whole list is compared afterwards, so an extra beep fails
 * just as a missing one does. The last test also inspects the icon and message from a step that
 * runs while the alert is open.
 */
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "steps.h"
#include "vrax/dialogs/getfile.h"

namespace {

// The beeps played so far ("beep <kind>"; clicks are WAVE sounds and left out).
std::vector<std::string> Beeps() {
    std::vector<std::string> out;
    for (const std::string& s : HOST_HeadlessSounds())
        if (s.rfind("beep ", 0) == 0) out.push_back(s);
    return out;
}

TEST_F(DialogTest, AlertsPlayTheSoundOfTheirKind) {
    struct Case {
        const char* what;
        uint32_t flag;
        const char* beep;  // HostBeep: 1 asterisk, 2 hand, 4 question
    } cases[] = {
        {"information", formflag::alertInfo, "beep 1"},
        {"confirmation", formflag::alertConf, "beep 4"},
        {"warning", formflag::alertWarn, "beep 1"},
        {"error", formflag::alertError, "beep 2"},
    };
    for (const Case& c : cases) {
        // The builder refers to c, so it must run within this turn of the loop, as GUI_Alert does
        // below; the next turn replaces it under the same key.
        g_forms[{TAG("ALRT"), 1300}] = [&c](Form* f) {
            f->flags |= c.flag;
            f->cancelButton = 1;
            AddControl(f, ctlkind::mess, 0, {10, 30, 380, 60}, {"Message"});
            AddControl(f, ctlkind::btns, 1, {150, 180, 100, 28}, {"&OK"});
        };
        HOST_HeadlessClearLogs();
        Key(0x1B);
        Post(HostEventKind::Close);
        GUI_Alert(1300);
        Drain();
        EXPECT_EQ(Beeps(), std::vector<std::string>{c.beep}) << c.what;
    }
}

TEST_F(DialogTest, ShownTipsPlayTheInformationBeepAndHiddenOnesNothing) {
    g_forms[{TAG("FORM"), 1400}] = [](Form* f) {
        AddControl(f, ctlkind::chek, TAG("HIDE"), {10, 40, 300, 24}, {"Don't show this message again"});
        AddControl(f, ctlkind::butn, TAG("OKAY"), {150, 190, 100, 28}, {"&OK"});
    };
    HOST_HeadlessClearLogs();
    uint32_t flags = 0;
    Key(0x1B);
    Post(HostEventKind::Close);
    GUI_Tip(1400, &flags, 4);
    Drain();
    EXPECT_EQ(Beeps(), std::vector<std::string>{"beep 1"});

    HOST_HeadlessClearLogs();
    // The tip's bit is now set in flags, which is what keeps it from being shown.
    flags = 4;
    EXPECT_EQ(GUI_Tip(1400, &flags, 4), 0u);
    EXPECT_TRUE(Beeps().empty()) << "a hidden tip stays silent";
}

// The framework's own alert for a refused file name is an error alert.
TEST_F(ResourceDialogTest, RefusedNameAlertPlaysTheErrorBeep) {
    HOST_HeadlessClearLogs();
    std::string message;
    Steps steps({[&] {
        Form* f = TopForm();
        ASSERT_NE(f, nullptr);
        for (Control* c = CTL_First(f); c; c = CTL_Next(c))
            if (c->kind == ctlkind::mess) message = CTL_GetItemText(c, 0);
        // The error icon (red disc) sits left of the message.
        int redPixels = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 50; ++x) {
                Color p = FormPixel(f, x, y);
                // Counts strong red with little green or blue: 0xCC2020 passes, while white fails
                // on its green part.
                if ((p >> 16) > 0x90 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60) ++redPixels;
            }
        EXPECT_GT(redPixels, 40) << "the error icon is drawn";
        GFX_SurfaceWritePng(nullptr, ShotPath("alert_bad_name").c_str());
        // Enter is sent last, because it ends the alert whose form the checks above read.
        TypeText("\r");
    }});
    // The name itself contains %s, which must appear as typed and not be taken as another place
    // for an argument.
    EXPECT_EQ(GUI_AlertArgs(dlgres::badNameAlert, 0, "a%sb"), 0);
    // Shows that the checks inside the step really ran.
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(Beeps(), std::vector<std::string>{"beep 2"});
    EXPECT_EQ(message.rfind("\"a%sb\" cannot be used as a file name.", 0), 0u) << message;
}

}  // namespace
