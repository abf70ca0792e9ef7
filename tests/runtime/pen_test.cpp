/*
 * Checks how a running form answers the pen, control kind by control kind: buttons, check boxes,
 * hot spots, lists, fields and drag bars. A test adds controls to a form, calls Ready, queues taps
 * or separate mouse events, and lets Run work through them. The outcome is then read from Run's
 * result, the control's own state and the recorded select events. Again prepares the same form for
 * another run, so later steps build on the state left by earlier ones.
 */
#include "runtime_fixture.h"

namespace {

// Starts at the window's origin, so control coordinates can be used directly as tap positions.
constexpr Rect kForm{0, 0, 400, 300};

TEST_F(RuntimeTest, ButtonDraggedOffReleasesWithoutNotification) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* b = Add(f, ctlkind::butn, TAG("OKAY"), {20, 40, 60, 24}, {"OK"});
    Ready(f);
    Post(HostEventKind::MouseDown, 30, 50);
    Post(HostEventKind::MouseMove, 200, 200);
    Post(HostEventKind::MouseMove, 30, 50);  // back over it: not pressed again
    Post(HostEventKind::MouseUp, 30, 50);
    EXPECT_EQ(Run(f), FORM_Stop);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(b->value, 0);
    // A plain tap is reported and, with no command, leaves a modeless form open.
    Again(f);
    Tap(30, 50);
    Run(f);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(Selected()[0], intptr_t(TAG("OKAY")));
}

TEST_F(RuntimeTest, ButtonOfModalFormEndsItWithItsTag) {
    Form* f = NewForm(TAG("dlg "), {50, 50, 200, 120}, formflag::modal);
    Add(f, ctlkind::butn, TAG("OKAY"), {10, 60, 60, 24}, {"&OK"});
    Add(f, ctlkind::btns, 0, {80, 60, 60, 24}, {"No tag"});
    Ready(f);
    // Taps are in window coordinates, so the form's origin of 50, 50 is added to a point inside
    // the button.
    Tap(50 + 20, 50 + 70);
    EXPECT_EQ(Run(f), TAG("OKAY"));
    Again(f);
    Tap(50 + 90, 50 + 70);
    EXPECT_EQ(Run(f), uint32_t(9001));  // the numeric id when the tag is 0
}

TEST_F(RuntimeTest, PushButtonGroupKeepsOneOn) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* a = Add(f, ctlkind::push, TAG("pa  "), {10, 40, 50, 20}, {"A"});
    Control* b = Add(f, ctlkind::push, TAG("pb  "), {70, 40, 50, 20}, {"B"});
    Control* other = Add(f, ctlkind::push, TAG("po  "), {130, 40, 50, 20}, {"O"});
    Control* free = Add(f, ctlkind::push, TAG("pf  "), {190, 40, 50, 20}, {"F"});
    // For push buttons limit is the group number: a and b share group 3, other is alone in 4, and
    // free keeps no group.
    a->limit = b->limit = 3;
    other->limit = 4;
    a->value = 1;
    other->value = 1;
    Ready(f);
    Tap(80, 50);   // b in group 3
    Tap(200, 50);  // f without a group toggles on
    Tap(200, 50);  // ... and off
    Run(f);
    EXPECT_EQ(a->value, 0);
    EXPECT_EQ(b->value, 1);
    EXPECT_EQ(other->value, 1);
    EXPECT_EQ(free->value, 0);
    // Each tap is reported, including the one that turns the ungrouped button off.
    EXPECT_EQ(Selected().size(), 3u);
}

TEST_F(RuntimeTest, CheckBoxTogglesAndHotSpotRunsItsCommand) {
    Form* f = NewForm(TAG("test"), kForm, formflag::modal);
    Control* chk = Add(f, ctlkind::chek, TAG("chk "), {10, 40, 100, 20}, {"Check"});
    Control* hot = Add(f, ctlkind::hots, TAG("hot "), {10, 80, 40, 40});
    // The hot spot's command ends the form with actionParam as the result of Run; the check box
    // tap before it leaves the modal form running.
    hot->action = TAG("Rtrn");
    hot->actionParam = TAG("DONE");
    Ready(f);
    Tap(20, 50);
    Tap(20, 90);
    EXPECT_EQ(Run(f), TAG("DONE"));
    EXPECT_EQ(chk->value, 1);
    EXPECT_EQ(Selected(), (std::vector<intptr_t>{intptr_t(TAG("chk ")), intptr_t(TAG("hot "))}));
}

TEST_F(RuntimeTest, ListPagesWithItsArrows) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* list = Add(f, ctlkind::list, TAG("list"), {10, 40, 200, 0},
                        {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    int16_t lh = LST_LineHeight(list);
    // The height is set after Add because the line height is asked of the control itself; four
    // lines give exactly four rows.
    list->bounds.h = int16_t(4 * lh);
    list->value = -1;
    Ready(f);
    ASSERT_EQ(LST_Rows(list), 4);
    // The arrow sits in a column one line height wide at the right edge, and y is one pixel into
    // the fourth row.
    int16_t arrowX = int16_t(10 + 200 - lh / 2), lastRowY = int16_t(40 + 3 * lh + 1);
    Tap(arrowX, lastRowY);
    Run(f);
    // word is the index of the first row shown, so paging down by four rows moves it from 0 to 4.
    EXPECT_EQ(list->word, 4u);
    Again(f);
    Tap(arrowX, lastRowY);
    Run(f);
    // A full page would reach 8, but ten items in four rows stop at 10 - 4 = 6. Paging leaves the
    // selection alone.
    EXPECT_EQ(list->word, 6u);
    EXPECT_EQ(list->value, -1);
    EXPECT_TRUE(Selected().empty());
    // At the end the down arrow is gone: the same tap selects the last row.
    Again(f);
    Tap(arrowX, lastRowY);
    Run(f);
    EXPECT_EQ(list->word, 6u);
    // With row 6 on top, the fourth visible row is item 9.
    EXPECT_EQ(list->value, 9);
    // The up arrow in the first row pages back.
    Again(f);
    Tap(arrowX, 41);
    Run(f);
    // One page back from the end: 6 - 4 = 2.
    EXPECT_EQ(list->word, 2u);
}

TEST_F(RuntimeTest, CheckListTogglesInItsCheckColumn) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* list = Add(f, ctlkind::clst, TAG("clst"), {10, 40, 200, 60}, {"a", "b", "c"},
                        ctlflag::checkColumn);
    Ready(f);
    int16_t lh = LST_LineHeight(list);
    // Two pixels in from the list's left edge, which is inside the check column.
    Tap(12, 40 + lh + 1);          // check column of row 1
    Tap(150, 40 + 2 * lh + 1);     // text of row 2: selects only
    Run(f);
    EXPECT_EQ(CTL_GetItemCheck(list, 1), 1);
    EXPECT_EQ(CTL_GetItemCheck(list, 2), 0);
    EXPECT_EQ(list->value, 2);
}

TEST_F(RuntimeTest, FieldTakesFocusAndCaretFromTheTap) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* fld = Add(f, ctlkind::feld, TAG("name"), {10, 40, 200, 24}, {"hello"});
    Ready(f);
    // Tapping one pixel past the measured width of "he" puts the caret after the second letter, so
    // the X goes in there.
    int16_t w = CtlTextWidth(0, "he", 2);
    Tap(10 + w + 1, 50);
    Type("X");
    Run(f);
    EXPECT_EQ(f->focusField, TAG("name"));
    EXPECT_STREQ(CTL_GetItemText(fld, 0), "heXllo");
}

TEST_F(RuntimeTest, DragBarPagesAndDrags) {
    Form* f = NewForm(TAG("test"), kForm);
    Control* bar = Add(f, ctlkind::vdrg, TAG("bar "), {300, 20, 16, 200});
    bar->limit = 100;
    bar->pageSize = 10;
    Ready(f);
    DragGeometry d = CtlDragGeometry(bar);
    EXPECT_EQ(d.track, 200);
    EXPECT_EQ(d.thumbLen, 30);  // 200 * 10 / 110 = 18, at least 15 scaled
    EXPECT_EQ(d.thumbPos, 0);
    Tap(305, 20 + 150);  // after the thumb: a page down
    Run(f);
    EXPECT_EQ(bar->value, 10);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(Last(formevt::select)->a[5], 2);
    // Drag the thumb by a quarter of its travel.
    d = CtlDragGeometry(bar);
    Again(f);
    // With the value at 10 the thumb has moved down, so the grab point is taken from fresh
    // geometry, two pixels inside the thumb.
    int y0 = 20 + d.thumbPos + 2;
    Post(HostEventKind::MouseDown, 305, y0);
    // The travel is 200 - 30 - 2 = 168, a quarter of it 42 pixels. That is 25 of the 100 units,
    // and 10 + 25 gives the 35 expected below.
    Post(HostEventKind::MouseMove, 305, y0 + (200 - 30 - 2) / 4);
    Post(HostEventKind::MouseUp, 305, y0 + (200 - 30 - 2) / 4);
    Run(f);
    EXPECT_EQ(bar->value, 35);
    EXPECT_EQ(Count(formevt::drag), 1);
    ASSERT_TRUE(Last(formevt::select));
    EXPECT_EQ(Last(formevt::select)->a[5], 5);
}

}  // namespace

namespace {

TEST_F(RuntimeTest, TapsClickUnlessSilentAndAlertsPlayTheirSound) {
    Form* f = NewForm(TAG("test"), {0, 0, 400, 300});
    Add(f, ctlkind::butn, TAG("loud"), {10, 40, 60, 24}, {"Loud"});
    Add(f, ctlkind::hots, TAG("quie"), {100, 40, 60, 24}, {}, ctlflag::silent);
    Ready(f);
    // Empties the sound log after setup, so that what it holds later comes from the taps.
    HOST_HeadlessClearLogs();
    Tap(120, 50);
    Run(f);
    EXPECT_TRUE(HOST_HeadlessSounds().empty());
    Again(f);
    Tap(20, 50);
    Run(f);
    // The log was empty after the silent hot spot, so the single entry belongs to the button.
    EXPECT_EQ(HOST_HeadlessSounds().size(), 1u);
    // An error alert plays the hand sound when it starts running.
    Again(f);
    HOST_HeadlessClearLogs();
    // Set after Ready and just before Run, since the sound is played when the run starts.
    f->flags |= formflag::alertError;
    Run(f);
    ASSERT_EQ(HOST_HeadlessSounds().size(), 1u);
    EXPECT_EQ(HOST_HeadlessSounds()[0], "beep 2");
}

}  // namespace
