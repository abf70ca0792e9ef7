/*
 * Turns a big-endian menu resource into pull-downs with their items, then steps a highlight
 * through them by key without drawing anything. Parsing checks offsets against the resource size
 * before reading through them, and the texts it yields are views into the resource bytes, so those
 * bytes must outlive the bar. The key state points at a parsed bar and reports its outcome through
 * `done` and `chosen`, where 0 means nothing was chosen.
 */
#include "vrax/forms/menubar.h"
#include "vrax/input/input.h"

namespace {

uint16_t U16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t U32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
Rect RectAt(const uint8_t* p) {
    return Rect{int16_t(U16(p)), int16_t(U16(p + 2)), int16_t(U16(p + 4)), int16_t(U16(p + 6))};
}

bool TextAt(const uint8_t* data, uint32_t size, uint32_t offset, std::string_view* out) {
    if (offset >= size) return false;
    const char* s = reinterpret_cast<const char*>(data + offset);
    uint32_t n = 0;
    while (offset + n < size && s[n]) ++n;
    if (offset + n >= size) return false;  // no NUL inside the resource
    *out = std::string_view(s, n);
    return true;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }


}  // namespace

// On false, pull-downs read before the damaged one are still in `out`, so its content counts only
// after true.
bool MENU_Parse(const uint8_t* data, uint32_t size, MenuBar* out) {
    out->menus.clear();
    if (!data || size < 32) return false;
    uint16_t m = U16(data + 26);
    // The sum is 64-bit so that it cannot wrap: two pull-downs need 32 + 2 * 34 = 100 bytes.
    if (uint64_t(32) + uint64_t(m) * 34 > size) return false;
    for (uint16_t i = 0; i < m; ++i) {
        const uint8_t* r = data + 32 + 34 * i;
        MenuPullDown pd;
        pd.menuBox = RectAt(r + 4);
        pd.titleBox = RectAt(r + 16);
        if (!TextAt(data, size, U32(r + 24), &pd.title)) return false;
        uint16_t count = U16(r + 28);
        uint32_t first = U32(r + 30);
        // `first` counts from the start of the resource, not from the record.
        if (uint64_t(first) + uint64_t(count) * 8 > size) return false;
        for (uint16_t k = 0; k < count; ++k) {
            const uint8_t* it = data + first + 8 * k;
            MenuItem item;
            item.id = int16_t(U16(it));
            item.shortcut = char(it[2]);
            if (!TextAt(data, size, U32(it + 4), &item.text)) return false;
            pd.items.push_back(item);
        }
        out->menus.push_back(std::move(pd));
    }
    return true;
}

int16_t MENU_FindShortcut(const MenuBar& bar, char ch) {
    if (!ch) return 0;
    for (const MenuPullDown& pd : bar.menus)
        for (const MenuItem& it : pd.items)
            if (it.shortcut && Upper(it.shortcut) == Upper(ch)) return it.id;
    return 0;
}

const MenuPullDown* MenuState::Current() const {
    if (!bar || menu < 0 || menu >= int16_t(bar->menus.size())) return nullptr;
    return &bar->menus[size_t(menu)];
}

void MenuState::Choose() {
    const MenuPullDown* pd = Current();
    done = true;
    // A separator or a missing highlight still closes the menu, with id 0.
    chosen = (pd && item >= 0 && item < int16_t(pd->items.size()) && !pd->items[size_t(item)].separator())
                 ? pd->items[size_t(item)].id
                 : 0;
}

void MenuState::NextMenu(int dir) {
    int16_t n = bar ? int16_t(bar->menus.size()) : 0;
    if (n == 0) return;
    // Adding n keeps the left operand from going negative: with three menus, left from 0 gives (0
    // - 1 + 3) % 3 = 2.
    menu = int16_t((menu + dir + n) % n);
    item = -1;
    fullDraw = true;
    pulldownChanged = true;
}

bool MenuState::Key(uint32_t key) {
    const MenuPullDown* pd = Current();
    int16_t count = pd ? int16_t(pd->items.size()) : 0;
    auto isSep = [&](int16_t k) { return pd && k >= 0 && k < count && pd->items[size_t(k)].separator(); };
    if (key == 27 || key == 8 || key == TAG("BACK")) {
        done = true;
        chosen = 0;
        return true;
    }
    if (key == TAG("MENU")) {
        done = true;
        chosen = 0;
        return false;
    }
    if (key == 9 || key == TAG("MVRT")) {
        NextMenu(1);
        return false;
    }
    if (key == TAG("MVLF")) {
        NextMenu(-1);
        return false;
    }
    if (key == 10 || key == 13 || key == 32 || key == TAG("SLCT")) {
        Choose();
        return true;
    }
    // Going up from item 0 leaves no highlight (-1); the next step then wraps to the last item,
    // except that SCUP moves on to the next menu.
    if (key == TAG("MVUP") || key == TAG("SCUP") || INP_WheelSteps(key) < 0) {
        if (count == 0) return false;
        if (item < 0) {
            if (key == TAG("SCUP")) {
                NextMenu(1);
                return false;
            }
            item = int16_t(count - 1);
        } else {
            --item;
        }
        if (isSep(item)) --item;
        return false;
    }
    if (key == TAG("MVDN") || key == TAG("SCDN") || INP_WheelSteps(key) > 0) {
        if (count == 0) return false;
        // From -1 this lands on item 0. At the last item SCDN stays put, while MVDN and the wheel
        // wrap to the top.
        if (item < count - 1) ++item;
        else if (key != TAG("SCDN")) item = 0;
        if (isSep(item)) {
            if (item < count - 1) ++item;
            else item = 0;
        }
        return false;
    }
    // Shortcuts are looked up in the whole bar, not just the open pull-down. Keys handled above,
    // such as space, never get here.
    if (key > 0 && key < 256 && bar) {
        int16_t id = MENU_FindShortcut(*bar, char(key));
        if (id) {
            done = true;
            chosen = id;
        }
    }
    return false;
}
