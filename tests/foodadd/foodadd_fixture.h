// The application started on the headless host over a temporary Documents
// folder, with helpers that file food and activity items into item databases.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "app/core/globals.h"
#include "app/core/start.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "app/records/decimal_use.h"
#include "app/records/items.h"
#include "host/host.h"
#include "tests/shared/temp_folders.h"
#include "vrax/controls/controls.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/forms/runtime.h"

class FoodAddTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders_.Create("foodadd"));
        setenv("TZ", "UTC", 1);
        tzset();
        HOST_SetFakeClock(true, 0, 0);
        ASSERT_EQ(AppStart(), 0);
    }
    void TearDown() override {
        if (form_) GUI_FormClose(&form_);
        AppStop();
        HOST_SetFakeClock(false, 0, 0);
        folders_.Remove();
    }

    static uint16_t Cat(const char* two) { return uint16_t((uint8_t(two[0]) << 8) | uint8_t(two[1])); }

    // Files a food into an item database (created with `type` when missing),
    // keeping the database in code order.
    static void Food(const char* db, Tag type, const char* code, const char* name, const char* category,
                     int32_t kcal = 100) {
        DietDb file(db, kDietModeReadWrite);
        ASSERT_TRUE(file);
        if (DietDbType(file.get()) != type) {
            ASSERT_EQ(DietDbSetHeader(file.get(), type), 0);
        }
        FoodItem item{};
        item.id = MakeTag(code[0], code[1], code[2], code[3]);
        item.category = Cat(category);
        item.servingSize = DietDecimal(1);
        for (Decimal& s : item.stats) s = DietNoValue();
        item.stats[0] = DietDecimal(uint32_t(kcal));
        std::strncpy(item.name, name, sizeof item.name - 1);
        int16_t index = 0;
        ASSERT_NE(DietFindIdIndex(file.get(), item.id, &index), 0) << "code used twice: " << code;
        ASSERT_EQ(FoodItemInsert(file.get(), &item, index), 0);
    }
    static void UserFood(const char* code, const char* name, const char* category) {
        Food(kFoodUserDbName, TAG("FD99"), code, name, category);
    }
    // Lists the item databases and loads the categories, as the main screen does.
    static void OpenSet() { DietOpenDatabaseSet(); }

    // Loads a form of the archive (not run).
    Form* Load(const char* tag) {
        Tag t = MakeTag(tag[0], tag[1], tag[2], tag[3]);
        EXPECT_EQ(GUI_DialogLoad(&form_, t, TAG("FORM")), 0);
        return form_;
    }
    // Selects the category with that code in the picker's hidden lists.
    void SelectCategory(const char* code) {
        Control* catl = CTL_Find(form_, TAG("catl"));
        Control* ctid = CTL_Find(form_, TAG("ctid"));
        ASSERT_TRUE(catl && ctid);
        CTL_SetText(catl, 0, "Other (0)");
        CTL_SetText(ctid, 0, "0");
        CTL_SetText(catl, 1, "Chosen (1)");
        CTL_SetText(ctid, 1, std::to_string(Cat(code)).c_str());
        CTL_SetValue(catl, 1);
    }
    std::string Row(Tag list, int16_t i) { return CTL_GetItemText(CTL_Find(form_, list), i); }
    int16_t Count(Tag list) { return CTL_GetCount(CTL_Find(form_, list)); }

    testfs::TempUserFolders folders_;
    Form* form_ = nullptr;
};
