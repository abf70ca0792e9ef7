// The menu bar: shown across the top of the window on request, and the
// Control-key shortcuts of its items.
#include <cstring>

#include "vrax/controls/ctl_internal.h"
#include "vrax/forms/menubar.h"
#include "vrax/forms/runtime.h"
#include "host/host.h"
#include "vrax/graphics/graphics.h"
#include "vrax/input/input.h"
#include "vrax/resources/resources.h"

namespace {

// A nonzero `menuTag` wins over `menuId`. On success the handle stays held, because the titles and
// item texts in `bar` are views into the resource, so the caller releases it only after the last
// use of `bar`. When parsing fails the handle is released here.
bool LoadMenuBar(const Form* f, MenuBar* bar, void** handle) {
    uint32_t ref = f->menuTag ? f->menuTag : f->menuId;
    if (!ref) return false;
    const void* data = RES_Get(handle, restype::mbar, ref);
    if (!data) return false;
    if (MENU_Parse(static_cast<const uint8_t*>(data), RES_Size(*handle), bar)) return true;
    RES_Release(handle);
    return false;
}

// Draws the bar and one pull-down at a time, keeping the pixels beneath each so that they can be
// put back. `sc` is a scale in 256ths: at 512 a title box at x 10 starts at pixel 20. `shownMenu`
// is the pull-down now on screen, or -1.
struct MenuView {
    Surface* s = nullptr;
    int16_t W = 0, H = 0, L = 0, sc = 512;
    Surface* underBar = nullptr;
    Surface* underMenu = nullptr;
    Rect menuArea{};
    bool saveFailed = false;
    bool drawnOnce = false;
    int16_t shownMenu = -1;

    int16_t TitleX(const MenuPullDown& m) const { return int16_t(m.titleBox.x * sc / 256); }
    int16_t TitleW(const MenuPullDown& m) const { return int16_t(m.titleBox.w * sc / 256); }
    // Only the width of `menuBox` is used; the height is the sum of the item rows. The box is
    // moved left to stay in the window: with W 320, x 250 and w 100, x becomes 217. A width capped
    // at W - 5 lands at x 2, which leaves room for the two frames outside it.
    Rect Box(const MenuPullDown& m) const {
        int16_t w = int16_t(m.menuBox.w * sc / 256);
        if (w > W - 5) w = int16_t(W - 5);
        int16_t x = TitleX(m);
        if (x + w > W - 3) x = int16_t(W - 3 - w);
        if (x < 2) x = 2;
        int16_t h = 0;
        for (const MenuItem& it : m.items) h = int16_t(h + ItemH(it));
        return Rect{x, H, w, h};
    }
    int16_t ItemH(const MenuItem& it) const { return it.separator() ? int16_t(5 * sc / 256) : L; }

    // Must run before another pull-down is drawn, since `Draw` replaces both `menuArea` and
    // `underMenu`. If the pixels could not be saved, the area is filled with a plain colour
    // instead. Resetting `shownMenu` makes the next `Draw` save and frame again.
    void TakeOff() {
        if (underMenu) GFX_RestoreBits(&underMenu, menuArea.x, menuArea.y);
        else if (shownMenu >= 0)
            GFX_FillRect(s, nullptr, menuArea.x, menuArea.y, menuArea.w, menuArea.h, int32_t(CTL_UiColor(nullptr, 0)), 0);
        shownMenu = -1;
    }

    void DrawItem(const MenuPullDown& m, int16_t k, bool highlighted) {
        Rect box = Box(m);
        int16_t y = box.y;
        for (int16_t i = 0; i < k; ++i) y = int16_t(y + ItemH(m.items[size_t(i)]));
        const MenuItem& it = m.items[size_t(k)];
        if (it.separator()) {
            GFX_FillRect(s, nullptr, box.x, y, box.w, int16_t(5 * sc / 256), int32_t(CTL_UiColor(nullptr, 9)), 0);
            int16_t ly = int16_t(y + 3 * sc / 256);
            GFX_DrawGreyLine(s, nullptr, box.x, ly, int16_t(box.x + box.w - sc / 256), ly, int32_t(CTL_UiColor(nullptr, 10)));
            return;
        }
        uint32_t face = CTL_UiColor(nullptr, highlighted ? 11 : 9), text = CTL_UiColor(nullptr, highlighted ? 12 : 10);
        GFX_FillRect(s, nullptr, box.x, y, box.w, L, int32_t(face), 0);
        // Texts go over the filled row: the text engine's own background box
        // is taller than a row and would cover the neighbouring items.
        if (it.shortcut) {
            // The letter is raised to upper case in this copy only; the item keeps its own.
            char sc5[6] = {'C', 'T', 'L', '-', it.shortcut, 0};
            if (sc5[4] >= 'a' && sc5[4] <= 'z') sc5[4] = char(sc5[4] - 'a' + 'A');
            CtlDrawText(s, 129, int16_t(box.x + box.w - 2 * CtlLineHeight(129)), int16_t(y + sc / 256), sc5, 5, text, -1);
        }
        CtlDrawText(s, 0, int16_t(box.x + 4 * sc / 256), y, it.text.data(), int32_t(it.text.size()), text, -1);
    }

    // `prevItem` is the row highlighted at the last drawing. Without `full`, only that row and the
    // current one are repainted, so moving from item 2 to item 3 touches two rows.
    void Draw(const MenuState& st, bool full, int16_t prevItem) {
        const MenuBar& bar = *st.bar;
        if (!drawnOnce) {
            // The bar's background has to be saved before anything is painted, and only once, or
            // the bar itself would be saved.
            Rect r{0, 0, W, int16_t(L + 6)};
            if (GFX_SaveBits(&underBar, &r) != 0) saveFailed = true;
        }
        if (full) {
            if (!drawnOnce) GFX_FillRect(s, nullptr, 2, 2, int16_t(W - 4), int16_t(H - 4), int32_t(CTL_UiColor(nullptr, 14)), 0);
            GFX_FrameRect(s, nullptr, 1, 1, int16_t(W - 2), int16_t(H - 2), int32_t(CTL_UiColor(nullptr, 15)));
            GFX_FrameRect(s, nullptr, 0, 0, W, H, int32_t(CTL_UiColor(nullptr, 15)));
            for (size_t i = 0; i < bar.menus.size(); ++i) {
                const MenuPullDown& m = bar.menus[i];
                bool cur = int16_t(i) == st.menu;
                uint32_t fg = CTL_UiColor(nullptr, cur ? 17 : 15), bg = CTL_UiColor(nullptr, cur ? 16 : 14);
                GFX_FillRect(s, nullptr, TitleX(m), 2, TitleW(m), int16_t(H - 4), int32_t(bg), 0);
                CtlDrawText(s, 1, int16_t(TitleX(m) + 4 * sc / 256), 2, m.title.data(), int32_t(m.title.size()), fg, -1);
            }
            drawnOnce = true;
        }
        const MenuPullDown* m = st.Current();
        if (!m) return;
        Rect box = Box(*m);
        // A pull-down not yet on screen needs its background saved before its frames are drawn. It
        // then forces a full pass, as none of its rows have been painted.
        if (shownMenu != st.menu) {
            menuArea = Rect{int16_t(box.x - 2), int16_t(H - 2), int16_t(box.w + 5), int16_t(box.h + 5)};
            if (GFX_SaveBits(&underMenu, &menuArea) != 0) saveFailed = true;
            GFX_FrameRect(s, nullptr, int16_t(box.x - 1), int16_t(H - 1), int16_t(box.w + 2), int16_t(box.h + 2), int32_t(CTL_UiColor(nullptr, 8)));
            GFX_FrameRect(s, nullptr, int16_t(box.x - 2), int16_t(H - 2), int16_t(box.w + 4), int16_t(box.h + 4), int32_t(CTL_UiColor(nullptr, 8)));
            shownMenu = st.menu;
            full = true;
        }
        for (int16_t k = 0; k < int16_t(m->items.size()); ++k)
            if (full || k == prevItem || k == st.item) DrawItem(*m, k, k == st.item);
    }
};

// Runs the menu modally and returns the chosen item's id, or 0 when cancelled or when no menu can
// be shown. `suspended` is set for the whole run and cleared on each early exit.
int16_t Display(Form* f) {
    FormRunGlobals* g = GUI_FormRunGlobals();
    g->suspended = 1;
    CtlClick(f, nullptr);
    MenuBar bar;
    void* handle = nullptr;
    if (!LoadMenuBar(f, &bar, &handle) || bar.menus.empty()) {
        RES_Release(&handle);
        g->suspended = 0;
        return 0;
    }
    MenuView v;
    if (GFX_SurfaceOfWindow(&v.s) != 0) {
        RES_Release(&handle);
        g->suspended = 0;
        return 0;
    }
    int w = 0, h = 0;
    HOST_DisplayGetSize(&w, &h);
    v.W = int16_t(w);
    v.sc = CtlScale();
    v.L = CtlLineHeight(1);
    v.H = int16_t(v.L + 5);
    MenuState st;
    st.bar = &bar;
    // Reopens on the menu used last time, or on the first if that index does not fit this bar.
    st.menu = (f->menuIndex >= 0 && f->menuIndex < int16_t(bar.menus.size())) ? f->menuIndex : 0;
    st.item = f->menuItem;
    bool full = true, tracking = false;
    int16_t prev = st.item;
    g->tracking = 1;
    v.Draw(st, true, -1);
    while (!st.done) {
        GUI_FormDispatch(20);
        // Fetched again after each dispatch, because the globals may be gone by then; null ends
        // the loop.
        g = GUI_FormRunGlobals();
        if (!g) break;
        // If `suspended` was cleared during dispatch, or the program is quitting, the menu ends
        // with whatever item is highlighted.
        if (!g->suspended || g->quit) {
            st.Choose();
            break;
        }
        prev = st.item;
        full = false;
        // The pen position is relative to the form, while the bar is drawn in window coordinates.
        int16_t x = int16_t(g->penX + f->bounds.x), y = int16_t(g->penY + f->bounds.y);
        const MenuPullDown* cur = st.Current();
        Rect box = cur ? v.Box(*cur) : Rect{};
        if (!g->penDown) {
            if (tracking) {
                tracking = false;
                // Lifting the pen over a title leaves no item highlighted, so the menu stays open
                // for a second tap.
                if (st.item >= 0) st.Choose();
            }
        } else if (x >= 0 && x < v.W && y >= 0 && y < v.H) {
            tracking = true;
            // Takes the first title whose right edge reaches `x`, so a gap belongs to the title on
            // its right. With right edges at 90 and 160, x 95 gives menu 1. Beyond the last title
            // the menu closes.
            int16_t i = 0, n = int16_t(bar.menus.size());
            while (i < n && (bar.menus[size_t(i)].titleBox.x + bar.menus[size_t(i)].titleBox.w) * v.sc / 256 < x) ++i;
            if (i >= n) {
                st.done = true;
                st.chosen = 0;
            } else if (i == st.menu) {
                st.item = -1;
            } else {
                v.TakeOff();
                st.menu = i;
                st.item = -1;
                full = true;
            }
        } else if (cur && x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h) {
            tracking = true;
            // A separator is never picked; the pen over one selects the next real item. With the
            // box at y 25 and rows of 20, 5 and 20, the bottoms are 45, 50 and 70, so y 48 gives
            // item 2.
            int16_t bottom = box.y;
            for (int16_t k = 0; k < int16_t(cur->items.size()); ++k) {
                bottom = int16_t(bottom + v.ItemH(cur->items[size_t(k)]));
                if (!cur->items[size_t(k)].separator() && bottom >= y) {
                    st.item = k;
                    break;
                }
            }
        } else if (!tracking) {
            // Only a press that begins outside closes the menu. Once tracking, the pen may stray
            // out and the highlight stays, so lifting it there still chooses that item.
            st.done = true;
            st.chosen = 0;
        }
        uint32_t key = 0;
        // Stops at the key that ends the menu, leaving later keys in the queue.
        while (!st.done && INP_GetKey(&key, nullptr, nullptr, 0, INP_NoMap) == 0) {
            int16_t before = st.menu;
            if (st.Key(key)) CtlClick(f, nullptr);
            if (st.menu != before) {
                v.TakeOff();
                full = true;
            }
        }
        // `prev` dates from before this round's input, so however many keys were read, only the
        // first and last highlights need repainting.
        if (!st.done) v.Draw(st, full || st.fullDraw, prev);
        st.fullDraw = false;
    }
    while ((g = GUI_FormRunGlobals()) && g->penDown && !g->quit) GUI_FormDispatch(20);
    RES_Release(&handle);
    // The pull-down goes first, then the bar. Their saved areas overlap, and the pull-down's copy
    // contains the bar's bottom edge, which the bar's older copy then replaces.
    v.TakeOff();
    if (v.underBar) GFX_RestoreBits(&v.underBar, 0, 0);
    GFX_SurfaceDestroy(&v.s);
    if ((g = GUI_FormRunGlobals())) {
        g->tracking = 0;
        g->suspended = 0;
    }
    // Without saved pixels the form's contents under the menu were lost and must be drawn anew.
    if (v.saveFailed) GUI_FormRedrawAll();
    f->menuIndex = st.menu;
    f->menuItem = st.item;
    HOST_DisplayInvalidate();
    return st.chosen;
}

}  // namespace

// An id with no tag stands for itself, taken as unsigned: -1 gives 65535 rather than a
// sign-extended value.
Tag GUI_MenuItemTag(int16_t id) {
    uint32_t tag = RES_IdToTag(restype::mitm, uint16_t(id));
    return tag ? tag : Tag(uint16_t(id));
}

// A zero `ch` opens the menu; any other character is looked up as a shortcut, without drawing, and
// only with Control held. Returns 0 when nothing was chosen or found.
int16_t GUI_MenuDo(Form* f, char ch, uint32_t modifiers) {
    if (!GUI_FormRunGlobals() || !f) return 0;
    if (ch == 0) return Display(f);
    if (!(modifiers & inpkey::control)) return 0;
    MenuBar bar;
    void* handle = nullptr;
    if (!LoadMenuBar(f, &bar, &handle)) return 0;
    int16_t id = MENU_FindShortcut(bar, ch);
    RES_Release(&handle);
    return id;
}
