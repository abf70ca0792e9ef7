// The loader with the form runtime started: loaded forms join the runtime's
// form stack and GUI_FormDo loads through the loader.
#include "tests/forms/forms_fixture.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/input/input.h"

namespace {

using namespace formtest;

class RuntimeLoad : public FormsTest {
protected:
    // The base fixture comes up first, then the loader is stopped and started last, on top of
    // graphics, input and the form runtime. The fake clock is set before any of these start. The
    // text metrics are set after the loader's start.
    void SetUp() override {
        FormsTest::SetUp();
        GUI_FormsStop();  // started again after the runtime, as the program does
        HOST_SetFakeClock(true, 0, 100000);
        ASSERT_EQ(GFX_WindowStart(), 0);
        ASSERT_EQ(INP_Start(), 0);
        ASSERT_EQ(GUI_FormStart(), 0);
        ASSERT_EQ(GUI_FormsStart(), 0);
        // Static, so that the pointer handed over stays valid after SetUp returns.
        static const FormTextMetrics metrics{Width, nullptr, Line};
        GUI_FormsSetMetrics(&metrics);
    }
    // Takes the parts down in the reverse of their start order, with the base fixture last.
    void TearDown() override {
        GUI_FormsStop();
        GUI_FormStop();
        INP_Stop();
        GFX_WindowStop();
        HOST_SetFakeClock(false, 0, 0);
        FormsTest::TearDown();
    }
};

// A form handler that sets its result to DONE on event 2, so GUI_FormDo returns without any input.
int16_t EndAtOnce(Tag, Form*, intptr_t, uint32_t* result, int16_t event, EventArgs) {
    if (event == 2) *result = TAG("DONE");
    return 0;
}

TEST_F(RuntimeLoad, LoadedFormsJoinTheFormStack) {
    UseSource(R"(
        form fOne 320 { Tagg fOne Modl FBeg TITL { "One" } BUTN { Tagg OKAY Text "&OK" } FEnd }
        form fTwo 321 { Tagg fTwo FBeg LABL { Text "Two" } FEnd })");
    Form* one = Load(320);
    ASSERT_NE(one, nullptr);
    // Index 0 is the form loaded last, so it moves to the second form and back as that one closes.
    EXPECT_EQ(GUI_FormGetForm(0), one);
    EXPECT_NE(one->surface, nullptr);
    EXPECT_EQ(one->loaded, 1);
    EXPECT_EQ(one->drawPending, 2);
    EXPECT_EQ(GUI_FormGetObject(one, TAG("OKAY"))->mnemonic, 'o');
    Form* two = Load(321);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(GUI_FormGetForm(0), two);
    EXPECT_EQ(two->serial, one->serial + 1);
    GUI_FormClose(&two);
    EXPECT_EQ(GUI_FormGetForm(0), one);
    // Freeing also takes a form off the stack, which is empty afterwards.
    GUI_FormFree(&one);
    EXPECT_EQ(GUI_FormGetForm(0), nullptr);
    // GUI_FormDo loads through the loader.
    EXPECT_EQ(GUI_FormDo(TAG("fTwo"), {{formparam::handler, EndAtOnce}}), TAG("DONE"));
    // A tag without a form gives FORM_Stop, and the handler's DONE does not appear.
    EXPECT_EQ(GUI_FormDo(TAG("none"), {{formparam::handler, EndAtOnce}}), FORM_Stop);
}

}  // namespace
