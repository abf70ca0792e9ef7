#include "vrax/support/notify.h"

#include <new>
#include <vector>

#include "vrax/support/modules.h"

namespace {

struct NotifyEntry {
    AppNotifyFn callback;
    uint32_t userData;
    Tag code;
    uint32_t reserved;
};

// The registry's globals block; it exists while it holds entries (or until
// APP_NotifyFree), outside the memory manager, which stops before it is freed.
struct NotifyGlobals {
    std::vector<NotifyEntry> entries;
};

NotifyGlobals* G() { return MOD_Get<NotifyGlobals>(modid::notify); }

}  // namespace

void APP_NotifyRegister(Tag code, AppNotifyFn callback, uint32_t userData) {
    NotifyGlobals* g = G();
    if (!g && MOD_Register(&g, modid::notify) != 0) return;
    try {
        g->entries.push_back({callback, userData, code, 0});
    } catch (const std::bad_alloc&) {
        // Exhausted memory drops the registration silently.
    }
}

void APP_NotifyUnregister(Tag code, AppNotifyFn callback) {
    NotifyGlobals* g = G();
    if (!g) return;
    auto& v = g->entries;
    for (size_t i = 0; i < v.size();) {
        if (v[i].code == code && v[i].callback == callback) {
            v[i] = v.back();  // the last entry fills the freed slot
            v.pop_back();
        } else {
            ++i;
        }
    }
    if (v.empty()) MOD_Unregister(modid::notify);
}

Err APP_NotifyBroadcast(Tag code, uint32_t param1, uint32_t param2) {
    bool called = false;
    // Index loop that looks the registry up again after every call: a
    // callback may register or unregister (and so free the block) meanwhile.
    for (size_t i = 0;; ++i) {
        NotifyGlobals* g = G();
        if (!g || i >= g->entries.size()) break;
        if (g->entries[i].code != code) continue;
        NotifyEntry e = g->entries[i];
        e.callback(code, param1, e.userData, param2);
        called = true;
    }
    return called ? 0 : errc::notHandled;
}

void APP_NotifyFree() { MOD_Unregister(modid::notify); }

int APP_NotifyCount() {
    NotifyGlobals* g = G();
    return g ? int(g->entries.size()) : 0;
}
