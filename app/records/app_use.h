// The parts of the application's global state that the diet records use.
#pragma once
#if __has_include("app/core/globals.h")
#include "app/core/globals.h"
#else
// STAND-IN until the application's globals land: the same list and table shapes.
#include <cstdint>
struct ItemDbList {
    int16_t count;
    char userName[30];
    char names[15][30];
};
using FoodDbList = ItemDbList;
using ActiDbList = ItemDbList;
struct FoodCat {
    uint16_t code;
    char name[80];
};
struct FoodCatTable {
    int16_t counts[32];
    FoodCat cats[32];
};
struct AppGlobals {
    ActiDbList actiDbs;
    FoodDbList foodDbs;
    FoodCatTable foodCats;
};
inline AppGlobals& App() {
    static AppGlobals g{};
    return g;
}
#endif
