// The quantity form on the current-entry buffer: OK takes the typed quantity
// and rewrites the selected log entry; a rewrite that fails is reported and
// answered with -1.
#include <functional>
#include <string>
#include <vector>

#include "app/logs/foodadd.h"
#include "app/records/logs.h"
#include "foodadd_fixture.h"
#include "host/headless/headless.h"
#include "tests/shared/scripted_input.h"

namespace {

// Input given one step at a time whenever the running form waits for it;
// once the steps run out a Close event ends every form, so a test that
// expected more steps fails instead of hanging.
class IdleSteps {
public:
    explicit IdleSteps(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
        current_ = this;
        HOST_HeadlessSetIdleHook(Hook);
    }
    ~IdleSteps() {
        HOST_HeadlessSetIdleHook(nullptr);
        current_ = nullptr;
    }
    IdleSteps(const IdleSteps&) = delete;
    IdleSteps& operator=(const IdleSteps&) = delete;
    bool ranOut() const { return ranOut_; }

private:
    static void Hook(uint32_t) {
        IdleSteps* s = current_;
        if (!s) return;
        if (s->at_ < s->steps_.size()) {
            s->steps_[s->at_++]();
            return;
        }
        s->ranOut_ = true;
        testinput::ScriptedInput::Post(HostEventKind::Close);
    }
    static inline IdleSteps* current_ = nullptr;
    std::vector<std::function<void()>> steps_;
    size_t at_ = 0;
    bool ranOut_ = false;
};

class QuantityTest : public FoodAddTest, public testinput::ScriptedInput {
protected:
    void SetUp() override {
        FoodAddTest::SetUp();
        UserFood("0001", "Carrot", "VE");
        OpenSet();
        App().prefs.tipFlags = 0xFFFFFFFF;
        App().logDate = 86400u * 40000u;
        DietDb log(kFoodHistoryDbName, kDietModeReadWrite);
        ASSERT_TRUE(log);
        FoodEntry e;
        DietInitRecord(&e);
        e.date = App().logDate;
        e.foodId = MakeTag('0', '0', '0', '1');
        e.meal = kMealLunch;
        ASSERT_EQ(FoodEntryInsert(log.get(), 0, &e), 0);
        App().editFoodEntry = e;
        Drain();
        HOST_HeadlessClearLogs();
    }
    void TearDown() override {
        Drain();
        FoodAddTest::TearDown();
    }
    FoodEntry Stored() {
        DietDb log(kFoodHistoryDbName, kDietModeRead);
        FoodEntry e{};
        EXPECT_EQ(FoodEntryRead(log.get(), 0, &e), 0);
        return e;
    }
};

// Enter as the keyboard gives it: the key and its character.
void PressEnter() {
    HostEvent e;
    e.kind = HostEventKind::KeyDown;
    e.key = 0x0D;
    HOST_PostEvent(e);
    e.kind = HostEventKind::Char;
    e.ch = 0x0D;
    HOST_PostEvent(e);
    e.kind = HostEventKind::KeyUp;
    HOST_PostEvent(e);
}

// Taps the middle of a control of the top form.
void TapControl(Tag tag) {
    Form* f = GUI_FormGetForm(0);
    Control* c = f ? CTL_Find(f, tag) : nullptr;
    ASSERT_TRUE(c);
    testinput::ScriptedInput::Tap(f->bounds.x + c->bounds.x + c->bounds.w / 2,
                                  f->bounds.y + c->bounds.y + c->bounds.h / 2);
}

TEST_F(QuantityTest, OkRewritesTheSelectedEntry) {
    App().logSelected = 0;
    // The quantity's text starts selected: typing replaces it.
    IdleSteps steps({[] { Type("2.5"); }, [] { TapControl(TAG("OKAY")); }});
    ASSERT_EQ(FoodQuantityOpen(true, 0, 0), 0);
    EXPECT_FALSE(steps.ranOut());
    FoodEntry e = Stored();
    EXPECT_EQ(e.quantity, DietDecimal(25, -1));
    EXPECT_EQ(e.meal, kMealLunch);
    EXPECT_EQ(e.foodId, MakeTag('0', '0', '0', '1'));
}

TEST_F(QuantityTest, FailedRewriteIsReportedAndNothingChanges) {
    App().logSelected = 5;   // no such entry
    std::string alert;
    IdleSteps steps({[] { Type("3"); }, [] { TapControl(TAG("OKAY")); },
                     [&] {
                         Form* top = GUI_FormGetForm(0);
                         alert = top && top->title ? top->title : "";
                         PressEnter();   // the alert's only button
                     }});
    EXPECT_EQ(FoodQuantityOpen(true, 0, 0), -1);
    EXPECT_FALSE(steps.ranOut());
    EXPECT_EQ(alert, "Food Entry Not Saved");
    EXPECT_EQ(Stored().quantity, DietDecimal(1));
    EXPECT_EQ(GUI_FormGetForm(0), form_);   // nothing left open
}

TEST_F(QuantityTest, CancelKeepsTheLog) {
    App().logSelected = 0;
    IdleSteps steps({[] { Type("7"); }, [] { TapControl(TAG("CANC")); }});
    EXPECT_EQ(FoodQuantityOpen(true, 0, 0), -1);
    EXPECT_FALSE(steps.ranOut());
    EXPECT_EQ(Stored().quantity, DietDecimal(1));
}

}  // namespace
