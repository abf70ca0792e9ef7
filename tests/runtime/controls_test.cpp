/*
 * Drives single controls through the CTL_ calls and checks what those calls leave in the Control
 * and Form structs. Each test builds its own form with NewForm and Add; those that need focus,
 * sorting or drawing then call Ready before going on. Two tests also draw the form and read pixels
 * back from the window's surface, since visibility and the mnemonic's underline show only there.
 */
#include <cstring>

#include "runtime_fixture.h"
#include "vrax/support/dates.h"

namespace {

// The origin at 0,0 makes a control's bounds equal to window coordinates, which the fixed pixel
// positions in HideAndShow depend on.
constexpr Rect kForm{0, 0, 400, 300};

TEST_F(RuntimeTest, ItemTextsAreNeverNull) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* list = Add(f, ctlkind::list, TAG("list"), {10, 40, 100, 60}, {"a", "b"});
    EXPECT_STREQ(CTL_GetItemText(list, -1), "");
    EXPECT_STREQ(CTL_GetItemText(list, 2), "");
    EXPECT_STREQ(CTL_GetItemText(nullptr, 0), "");
    EXPECT_EQ(CTL_GetCount(nullptr), 0);
    EXPECT_EQ(CTL_SetValue(nullptr, 1), ctlerr::nullControl);
    // Two items exist, so index 3 lies beyond the end and is refused; the count of 1 after the
    // deletion below also shows that nothing was added here.
    EXPECT_EQ(CTL_SetText(list, 3, "x"), errc::badParams);
    EXPECT_EQ(CTL_SetText(list, 1, nullptr), 0);  // deletes
    EXPECT_EQ(CTL_GetCount(list), 1);
    EXPECT_EQ(CTL_Command(list, 99), -1);
}

TEST_F(RuntimeTest, SetTextResizesLabelsAndButtons) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* right = Add(f, ctlkind::labl, TAG("lbl "), {100, 40, 100, 20}, {}, ctlflag::rightAnchored);
    Control* fixed = Add(f, ctlkind::butn, TAG("fix "), {10, 80, 100, 20}, {}, ctlflag::fixedWidth);
    Control* butn = Add(f, ctlkind::butn, TAG("but "), {10, 120, 100, 20});
    ASSERT_EQ(CTL_SetText(right, 0, "abc"), 0);
    // The right edge starts at 100 + 100 = 200, so a narrower text has to move x as well as w.
    EXPECT_EQ(right->bounds.x + right->bounds.w, 200);  // keeps its right edge
    EXPECT_EQ(right->bounds.w, CtlTextWidth(0, "abc", 3));
    ASSERT_EQ(CTL_SetText(fixed, 0, "a long caption"), 0);
    EXPECT_EQ(fixed->bounds.w, 100);
    ASSERT_EQ(CTL_SetText(butn, 0, "E&xit"), 0);
    EXPECT_STREQ(CTL_GetItemText(butn, 0), "Exit");
    EXPECT_EQ(butn->mnemonic, 'x');
    // The position counts in the shown text: with the & removed, x is at index 1 of "Exit". The
    // key is kept in lower case.
    EXPECT_EQ(butn->mnemonicPos, 1);
    // A button gets a margin that grows with the scale, where a label gets none: a CtlScale() of
    // 512 would add 512 * 2 / 256 = 4 pixels.
    EXPECT_EQ(butn->bounds.w, CtlTextWidth(0, "Exit", 4) + CtlScale() * 2 / 256);
}

TEST_F(RuntimeTest, SortComparesFirstLinesWithoutCase) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* list = Add(f, ctlkind::clst, TAG("list"), {10, 40, 100, 60},
                        {"banana", "Apple\nred", "apple", "Apple\nGreen", "cherry"});
    Ready(f);
    CTL_SetItemCheck(list, 0, 1);  // the check value travels with its item
    EXPECT_EQ(CTL_Command(list, ctlcmd::sort), 0);
    // The three entries whose first line is apple began at indices 2, 3 and 1, so ties do not keep
    // their insertion order.
    const char* want[] = {"apple", "Apple\nGreen", "Apple\nred", "banana", "cherry"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(CTL_GetItemText(list, int16_t(i)), want[i]) << i;
    // "banana" moved from index 0 to 3 and took its check along.
    EXPECT_EQ(CTL_GetItemCheck(list, 3), 1);
    EXPECT_EQ(CTL_GetItemCheck(list, 0), 0);
}

TEST_F(RuntimeTest, DateTriggerShowsItsDate) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* trig = Add(f, ctlkind::strg, TAG("date"), {10, 40, 100, 24}, {"?"});
    uint32_t when = TIM_DateToSeconds(9, 7, 2009, 13, 5, 0);
    EXPECT_EQ(CTL_Command(trig, ctlcmd::setDate, intptr_t(when)), 0);
    // The command's result is cast back to 32 unsigned bits before comparing; the time of day,
    // 13:05, has to survive too, not just the date.
    EXPECT_EQ(uint32_t(CTL_Command(trig, ctlcmd::getDate)), when);
    char expect[16] = {};
    TIM_FormatDate(expect, 9, 7, 2009, false);
    EXPECT_STREQ(CTL_GetItemText(trig, 0), expect);
}

TEST_F(RuntimeTest, FieldFocusRequestsThroughSetValue) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* fld = Add(f, ctlkind::feld, TAG("fld "), {10, 40, 200, 24}, {"hello"});
    Ready(f);
    ASSERT_EQ(CTL_SetValue(fld, 3), 0);
    EXPECT_EQ(f->focusField, TAG("fld "));
    EXPECT_EQ(fld->edit->selLen, 5);
    // Reading the value tells whether the field has the focus (1 or 0), not the request last set.
    EXPECT_EQ(CTL_GetValue(fld), 1);
    ASSERT_EQ(CTL_SetValue(fld, 4), 0);  // all selected already: caret to the start
    EXPECT_EQ(fld->edit->selLen, 0);
    EXPECT_EQ(fld->edit->selStart, 0);
    ASSERT_EQ(CTL_SetValue(fld, 0), 0);
    EXPECT_EQ(f->focusField, 0u);
    EXPECT_EQ(CTL_GetValue(fld), 0);
}

TEST_F(RuntimeTest, HideAndShow) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* b = Add(f, ctlkind::butn, TAG("but "), {10, 40, 60, 24}, {"B"});
    Ready(f);
    GUI_FormDraw(f, true);
    Surface* win = nullptr;
    ASSERT_EQ(GFX_SurfaceOfWindow(&win), 0);
    EXPECT_NE(GFX_GetPixelColor(win, 40, 50), f->colors[fcBackground]);
    EXPECT_EQ(CTL_Hide(b), 0);
    EXPECT_EQ(CTL_Hide(b), -1);
    // No form redraw comes between, so CTL_Hide itself has to paint the background over the
    // button.
    EXPECT_EQ(GFX_GetPixelColor(win, 40, 50), f->colors[fcBackground]);
    EXPECT_EQ(CTL_Find(f, TAG("but ")), b);
    CTL_Show(b, false);
    EXPECT_NE(GFX_GetPixelColor(win, 40, 50), f->colors[fcBackground]);
    GFX_SurfaceDestroy(&win);
}

// A button's mnemonic is underlined just below its letter's baseline, not at
// the foot of the line box under the descenders and the margin.
TEST_F(RuntimeTest, MnemonicUnderlineSitsUnderTheLetter) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* plain = Add(f, ctlkind::butn, TAG("pla "), {10, 40, 80, 26}, {"Lo"});
    Control* marked = Add(f, ctlkind::butn, TAG("mar "), {10, 100, 80, 26}, {"Lo"});
    ASSERT_EQ(CTL_SetText(marked, 0, "&Lo"), 0);
    // CTL_SetText has resized this button, so the plain one's bounds are copied afterwards; the
    // two drawings then differ only by the underline.
    marked->bounds = plain->bounds;
    marked->bounds.y = 100;
    Ready(f);
    GUI_FormDraw(f, true);
    Surface* win = nullptr;
    ASSERT_EQ(GFX_SurfaceOfWindow(&win), 0);
    // Rows (relative to each button's top) where the two drawings differ are
    // the underline's; the plain drawing's lowest row that differs from the
    // row above the text in the letter's columns is the letter's foot.
    const int x0 = f->bounds.x + plain->bounds.x, w = plain->bounds.w, h = plain->bounds.h;
    const int top0 = f->bounds.y + 40, top1 = f->bounds.y + 100;
    int underline = -1, foot = -1;
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            uint32_t a = GFX_GetPixelColor(win, int16_t(x0 + dx), int16_t(top0 + dy));
            uint32_t b = GFX_GetPixelColor(win, int16_t(x0 + dx), int16_t(top1 + dy));
            // Rows are scanned downwards and only the first difference is kept, which gives the
            // underline's top row.
            if (a != b && underline < 0) underline = dy;
        }
    // The text is centred, so this is the left edge of the L, a letter without a descender whose
    // foot is the baseline.
    const int lx = x0 + (w - CtlTextWidth(0, "Lo", 2)) / 2;
    for (int dy = 2; dy < h - 2; ++dy) {
        // The reference pixel comes from the same row, just inside the left edge, so a face colour
        // that changes from row to row is not taken for the letter.
        uint32_t left = GFX_GetPixelColor(win, int16_t(x0 + 3), int16_t(top0 + dy));
        for (int dx = 0; dx < CtlTextWidth(0, "L", 1); ++dx)
            if (GFX_GetPixelColor(win, int16_t(lx + dx), int16_t(top0 + dy)) != left) foot = dy;
    }
    // Released before the assertions below, because a failing ASSERT returns from the test at
    // once.
    GFX_SurfaceDestroy(&win);
    ASSERT_GE(underline, 0);
    ASSERT_GE(foot, 0);
    // With the foot on row 17, the underline may start on rows 18 to 20.
    EXPECT_GE(underline - foot, 1);
    EXPECT_LE(underline - foot, 3);
}

// The typing coming to a field selects a one-line field's text, so that
// typing replaces it, but keeps a note's caret; a caret asked for through the
// field's value stands after the typing arrives.
TEST_F(RuntimeTest, TypingArrivingSelectsOneLineFieldsOnly) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* line = Add(f, ctlkind::feld, TAG("line"), {10, 40, 200, 24}, {"hello"});
    Control* note = Add(f, ctlkind::feld, TAG("note"), {10, 80, 200, 60}, {"two\nlines"}, ctlflag::multiLine);
    Ready(f);
    CTL_SetFocus(f, 1, TAG("line"));
    EXPECT_EQ(line->edit->selStart, 0);
    EXPECT_EQ(line->edit->selLen, 5);
    CTL_SetFocus(f, 1, TAG("note"));
    EXPECT_EQ(note->edit->selLen, 0);
    // Dropping the focus first makes the next call bring the typing in anew, so selecting on
    // arrival could override the requested caret.
    CTL_SetFocus(f, 1, 0);
    ASSERT_EQ(CTL_SetValue(line, 5), 0);   // the caret after the selection (all of it)
    EXPECT_EQ(f->focusField, TAG("line"));
    EXPECT_EQ(line->edit->selLen, 0);
    EXPECT_EQ(line->edit->selStart, 5);
}

}  // namespace
