// Menu bar resources (MBAR) and the state of an open menu bar.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "vrax/support/types.h"

struct MenuItem {
    int16_t id;
    char shortcut;           // 0 for none
    std::string_view text;   // "-" for a separator
    bool separator() const { return text == "-"; }
};

struct MenuPullDown {
    Rect menuBox, titleBox;
    std::string_view title;
    std::vector<MenuItem> items;
};

struct MenuBar {
    std::vector<MenuPullDown> menus;
};

// Reads an MBAR resource; false when it is damaged (offsets, counts or texts
// outside the resource).
bool MENU_Parse(const uint8_t* data, uint32_t size, MenuBar* out);
// The id of the first item (menu order, then item order) whose shortcut is
// the character without regard to ASCII case; 0 for none.
int16_t MENU_FindShortcut(const MenuBar& bar, char ch);

// Keyboard and pen reactions of an open menu bar, without drawing.
struct MenuState {
    const MenuBar* bar = nullptr;
    int16_t menu = 0;   // current pull-down
    int16_t item = -1;  // highlighted item, -1 none
    bool done = false;
    int16_t chosen = 0;  // id of the chosen item, 0 none
    bool fullDraw = true;
    bool pulldownChanged = false;  // the pull-down must be taken off the screen

    // Returns true when the key made a click sound (choices and cancels).
    bool Key(uint32_t key);
    void Choose();
    void NextMenu(int dir);
    const MenuPullDown* Current() const;
};
