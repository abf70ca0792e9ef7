// The category lists of a form, filled from and saved to the category database.
#include <gtest/gtest.h>

#include "app/records/catlists.h"
#include "tests/records/diet_fixture.h"
#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/runtime.h"
#include "vrax/graphics/graphics.h"
#include "vrax/support/nodes.h"

namespace {

// Sets up a form with two list controls, which the code under test finds by their tags: "cate" for
// the category names and "ctid" for their codes. Row i of both lists belongs to the same category.
class CategoryListTest : public DietDbTest {
protected:
    void SetUp() override {
        DietDbTest::SetUp();
        ASSERT_EQ(GFX_WindowStart(), 0);
        ASSERT_EQ(GUI_FormStart(), 0);
        ASSERT_EQ(GUI_FormNew(&form_), 0);
        names_ = AddList(TAG("cate"));
        codes_ = AddList(TAG("ctid"));
    }
    void TearDown() override {
        GUI_FormStop();
        GFX_WindowStop();
        DietDbTest::TearDown();
    }
    // A hidden list control, so nothing is drawn.
    Control* AddList(Tag tag) {
        Node* n = nullptr;
        // The node is allocated at the size of a Control and then used as one, so Control must
        // begin with its Node.
        EXPECT_EQ(NODE_New(&n, sizeof(Control), GUI_FormDestroyObject), 0);
        NODE_Insert(&form_->objects, n, false);
        Control* c = reinterpret_cast<Control*>(n);
        c->form = form_;
        c->kind = ctlkind::list;
        c->tag = tag;
        c->bounds = Rect{0, 0, 100, 100};
        c->flags = ctlflag::hidden;
        c->mnemonicPos = -1;
        return c;
    }
    std::vector<std::string> Rows(Control* c) {
        std::vector<std::string> rows;
        for (int16_t i = 0; i < CTL_GetCount(c); ++i) rows.emplace_back(CTL_GetItemText(c, i));
        return rows;
    }
    Form* form_ = nullptr;
    Control* names_ = nullptr;
    Control* codes_ = nullptr;
};

TEST_F(CategoryListTest, FillShrinksAndSavesNames) {
    WritePdb("Brisquel_FoodItems", TAG("FD01"), {});
    DietOpenDatabaseSet();
    FoodCatsFillLists(form_, TAG("cate"), TAG("ctid"), false, false);
    ASSERT_EQ(CTL_GetCount(names_), 32);
    // Codes are shown as decimal numbers: 16965 is 0x4245, "BE".
    EXPECT_EQ(Rows(codes_)[0], "16965");

    // Only the categories with items are left; the extra rows go.
    App().foodCats.counts[6] = 4;
    FoodCatsFillLists(form_, TAG("cate"), TAG("ctid"), true, true);
    // Category 6 is the one with a count, so 32 rows shrink to one, and the name carries that
    // count.
    EXPECT_EQ(Rows(names_), std::vector<std::string>{"Seafood (4)"});
    EXPECT_EQ(Rows(codes_), std::vector<std::string>{"21318"});   // "SF"

    // All 32 rows are needed again before rows 20 and 31 can be edited. The names come back
    // without counts, so no count ends up in a saved name.
    FoodCatsFillLists(form_, TAG("cate"), TAG("ctid"), false, false);
    CTL_SetText(names_, 20, "Leftovers");
    CTL_SetText(names_, 31, "Not filed yet");
    FoodCatsSaveNames(form_);
    auto cats = Records("Brisquel_FoodCats.PDB");
    // The name follows the 16-bit category code, hence the 2 bytes skipped.
    EXPECT_STREQ(reinterpret_cast<const char*>(cats[20].data() + 2), "Leftovers");
    EXPECT_STREQ(reinterpret_cast<const char*>(cats[31].data() + 2), "Not filed yet");
    // 0x554E is "UN": saving a new name leaves the code in front of it in place.
    EXPECT_EQ(DietGet16(cats[31].data()), 0x554E);
    EXPECT_STREQ(reinterpret_cast<const char*>(cats[0].data() + 2), "Beans and Soy");
}

}  // namespace
