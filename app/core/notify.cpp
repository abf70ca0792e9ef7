#include "app/core/notify.h"

#include <vector>

namespace {
struct NotifyEntry {
    AppNotifyFn callback;
    uint32_t userData;
    Tag code;
    uint32_t reserved;
};
// Lives from the first registration until the entry point frees it after AppMain.
std::vector<NotifyEntry> g_notify;
}  // namespace

void APP_NotifyRegister(Tag code, AppNotifyFn callback, uint32_t userData) {
    try {
        g_notify.push_back({callback, userData, code, 0});
    } catch (const std::bad_alloc&) {
        // Exhausted memory drops the registration silently.
    }
}

void APP_NotifyUnregister(Tag code, AppNotifyFn callback) {
    for (size_t i = 0; i < g_notify.size();) {
        if (g_notify[i].code == code && g_notify[i].callback == callback) {
            g_notify[i] = g_notify.back();  // the last entry fills the freed slot
            g_notify.pop_back();
        } else {
            ++i;
        }
    }
}

Err APP_NotifyBroadcast(Tag code, uint32_t param1, uint32_t param2) {
    bool called = false;
    // Index loop: a callback may register or unregister while we walk.
    for (size_t i = 0; i < g_notify.size(); ++i) {
        if (g_notify[i].code != code) continue;
        NotifyEntry e = g_notify[i];
        e.callback(code, param1, e.userData, param2);
        called = true;
    }
    return called ? 0 : errc::notHandled;
}

void APP_NotifyFree() { std::vector<NotifyEntry>().swap(g_notify); }

int APP_NotifyCount() { return int(g_notify.size()); }
