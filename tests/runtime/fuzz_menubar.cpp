// Fuzzes the menu bar resource reader and the window position parser: damaged
// bytes are refused or read within their bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vrax/forms/menubar.h"
#include "vrax/forms/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MenuBar bar;
    if (MENU_Parse(data, uint32_t(size), &bar)) {
        MENU_FindShortcut(bar, 'q');
        MenuState st;
        st.bar = &bar;
        const uint32_t keys[] = {TAG("MVDN"), TAG("MVDN"), TAG("MVUP"), TAG("SCUP"), TAG("MVLF"),
                                 TAG("SCDN"), 'x', TAG("SLCT")};
        for (uint32_t k : keys) st.Key(k);
    }
    Rect r{};
    GUI_ParseWindowPrefs(reinterpret_cast<const char*>(data), int32_t(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), &r);
    return 0;
}
