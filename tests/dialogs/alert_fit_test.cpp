// An alert whose message is filled in when it is shown is laid out for the
// filled-in text, as one loaded with its arguments is.
#include "dialogs_fixture.h"
#include "vrax/forms/form_loader.h"
#include "vrax/forms/form_module.h"

namespace {

Rect g_seen{};

void SeeMessage(Form* f) {
    for (Control* c = CTL_First(f); c; c = CTL_Next(c))
        if (c->kind == ctlkind::mess) g_seen = c->bounds;
}

Rect MessageOf(Form* f) {
    for (Control* c = CTL_First(f); c; c = CTL_Next(c))
        if (c->kind == ctlkind::mess) return c->bounds;
    return Rect{};
}

TEST_F(DialogTest, FilledInAlertIsFittedForItsText) {
    // The program's own alert "The %s field does not hold a number. ...".
    ASSERT_EQ(GUI_FormsStart(), 0);
    GUI_DialogSetLoader(nullptr);
    const char* name = "Carbohydrates of the second breakfast and the late snack";
    Form* ref = nullptr;
    ASSERT_EQ(GUI_FormLoad(&ref, TAG("gNum"), GUI_LoadFormatted, TAG("ALRT"), name), 0);
    ASSERT_NE(ref, nullptr);
    Rect want = MessageOf(ref);
    GUI_FormClose(&ref);
    // Shown once without arguments first, so that a plain layout is cached.
    GUI_DialogSetObserver(SeeMessage);
    Type("\r");
    EXPECT_EQ(GUI_Alert(TAG("gNum")), 0);
    Rect plain = g_seen;
    Type("\r");
    EXPECT_EQ(GUI_AlertArgs(TAG("gNum"), 0, name), 0);
    GUI_DialogSetObserver(nullptr);
    // The long name needs more lines than "%s" did, and the message has
    // (at least) the room the alert loaded with the name gives it.
    EXPECT_GT(want.h, plain.h);
    EXPECT_GE(g_seen.h, want.h);
    GUI_FormsStop();
}

}  // namespace
