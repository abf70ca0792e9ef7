// A program folder with the default categories and empty item databases, the
// application's name tables, and helpers that make items and import texts.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/records/diet_fixture.h"

#include "app/core/globals.h"
#include "app/interchange/import.h"
#include "app/interchange/linereader.h"
#include "app/records/items.h"

inline Decimal D(const char* text) {
    Decimal d{};
    DEC_FromText(&d, text);
    return d;
}

class XchTest : public DietDbTest {
protected:
    void SetUp() override {
        DietDbTest::SetUp();
        AppGlobalsInit(kJan5, 800);
        DietOpenDatabaseSet();
    }

    static constexpr uint32_t kJan5 = 0xE580AF80u;   // a midnight in January 2026

    static FoodItem Food(const char* code, const char* name, uint16_t category = 0x4652 /* FR */) {
        FoodItem f{};
        f.id = Code(code);
        f.category = category;
        f.servingSize = D("1");
        f.servingUnit = kUnitServing;
        // The rows without a name are not in the text; an import leaves them 0.
        for (int i = 0; i < kFoodStats; ++i) f.stats[i] = i < kNutrientFilled ? DEC_NoValue : Decimal{};
        std::snprintf(f.name, sizeof f.name, "%s", name);
        return f;
    }
    // Inserts items at their sorted places, as the item editor does.
    static void AddFoods(const char* db, const std::vector<FoodItem>& items) {
        DietDb d(db, kDietModeReadWrite);
        ASSERT_TRUE(d);
        if (DietDbCount(d.get()) == 0) DietDbSetHeader(d.get(), std::string(db) == kFoodUserDbName ? TAG("FD99") : TAG("FD01"));
        for (const FoodItem& f : items) {
            int16_t at = 0;
            DietFindIdIndex(d.get(), f.id, &at);
            ASSERT_EQ(FoodItemInsert(d.get(), &f, at), 0);
        }
    }
    static std::vector<FoodItem> ReadFoods(const char* db) {
        std::vector<FoodItem> out;
        DietDb d(db, kDietModeRead);
        for (int16_t i = 0; i < DietDbCount(d.get()); ++i) {
            FoodItem f{};
            EXPECT_EQ(FoodItemRead(d.get(), i, &f), 0);
            out.push_back(f);
        }
        return out;
    }
    struct Run {
        XchImportResult result;
        std::vector<std::string> errors;   // "tag line: text"
    };
    // Imports a text; errors are answered with OK, or with Ignore once
    // `ignoreAfter` of them have been shown.
    static Run Import(const std::string& text, int16_t mode, bool replaceOthers, int16_t kind = kKindFood,
                      int ignoreAfter = 1000000, int abortAfter = -1) {
        Run run;
        XchLineReader reader(text);
        XchImportHooks hooks;
        int stored = 0;
        hooks.progress = [&](int32_t, const char*) { return abortAfter >= 0 && ++stored >= abortAfter; };
        hooks.error = [&](Tag alert, const char* t, int32_t line) {
            char tag[5] = {char(alert >> 24), char(alert >> 16), char(alert >> 8), char(alert), 0};
            run.errors.push_back(std::string(tag) + " " + std::to_string(line) + ": " + t);
            return int(run.errors.size()) >= ignoreAfter;
        };
        const char* target = kind == kKindFood ? kFoodItemsDbName : kActiItemsDbName;
        run.result = XchImportRun(kind, reader, target, mode, replaceOthers, hooks);
        return run;
    }
};
