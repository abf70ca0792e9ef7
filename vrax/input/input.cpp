/*
 * Keeps a small queue of posted keys, hands them out oldest first after translation, and samples
 * the held keys and the pen. All state sits in one record that belongs to the module registry, and
 * functions check that it exists before they touch it. Posting fills the queue; taking a key
 * passes it, with the current key map text, to the translator. The key and pen state comes from
 * functions the host installs, one of which may run arbitrary message handling while a wait is in
 * progress.
 */
#include "vrax/input/input.h"

#include <cstring>
#include <string>

#include "vrax/files/fileio.h"
#include "vrax/input/keymap.h"
#include "vrax/resources/resources.h"
#include "vrax/support/modules.h"

namespace {

struct Entry {
    uint32_t key = 0, ch = 0, data = 0;
    uint16_t kind = 0;
};

// Entries 0 to count - 1 are valid, newest first. `last` is a separate copy of the latest post, so
// it outlives the taking of that key. `hasMap` tells an empty map text from no map at all.
struct InputGlobals {
    Entry queue[INP_QueueSize];  // oldest at count - 1
    int16_t count = 0;
    Entry last;
    std::string keyMap;
    bool hasMap = false;
    uint16_t mustRelease = 0;
    InpHost host;
};

InputGlobals* G() { return MOD_Get<InputGlobals>(modid::input); }

constexpr Tag kCreator = TAG("Brsq");
constexpr int32_t kMaxMapFile = 65536;  // a larger key map file is not read

void KeyMapFileName(char (&name)[40]) { STR_Format(name, "Key_Mappings_%t.dat", kCreator); }

// The whole user key map file, or false when there is none.
bool ReadUserMap(std::string* out) {
    char name[40];
    KeyMapFileName(name);
    FileRec* f = nullptr;
    if (FIO_Open(&f, 0, "!", name, FIO_ModeRead) != 0 || !f) return false;
    int32_t size = FIO_Size(f);
    bool ok = size >= 0 && size <= kMaxMapFile;
    if (ok) {
        out->assign(size_t(size), '\0');
        // A short read counts as no file. The string may then hold partial bytes, so callers must
        // go by the return value.
        ok = FIO_Read(f, out->data(), size) == size;
        // The text ends at its NUL.
        size_t nul = out->find('\0');
        // INP_SetKeyMap stores the terminator along with the text, so a saved file normally ends
        // in one.
        if (nul != std::string::npos) out->resize(nul);
    }
    FIO_Close(&f);
    return ok;
}

uint32_t HeldKeys(const InpHost& h) {
    // While the window is inactive no key counts as held, whatever the keyboard reports.
    if (!h.keyDown || (h.windowActive && !h.windowActive())) return 0;
    auto down = [&](std::initializer_list<uint16_t> vks) {
        for (uint16_t vk : vks)
            if (h.keyDown(vk)) return true;
        return false;
    };
    uint32_t bits = 0;
    if (down({0x1B})) bits |= inpkey::escape;
    if (down({0x21})) bits |= inpkey::pageUp;
    if (down({0x22})) bits |= inpkey::pageDown;
    if (down({0x70})) bits |= inpkey::f1;
    if (down({0x71})) bits |= inpkey::f2;
    if (down({0x72})) bits |= inpkey::f3;
    if (down({0x73})) bits |= inpkey::f4;
    if (down({0x24})) bits |= inpkey::home;
    if (down({0x03})) bits |= inpkey::cancel;
    if (down({0x74})) bits |= inpkey::f5;
    // 0x14 is the Caps Lock key being pressed; the host's capsCounted is a separate source of the
    // same bit.
    if (down({0x10, 0xA0, 0xA1, 0x14})) bits |= inpkey::shift;
    if (down({0x11, 0xA2, 0xA3})) bits |= inpkey::control;
    if (down({0x12, 0xA4, 0xA5})) bits |= inpkey::alt;
    return bits;
}

}  // namespace

Err INP_Start() {
    InputGlobals* g = nullptr;
    if (Err e = MOD_Register(&g, modid::input)) return e;
    std::string user;
    bool hasUser = ReadUserMap(&user);
    void* handle = nullptr;
    const char* resource = static_cast<const char*>(RES_Get(&handle, restype::tstr, TAG("KMAP")));
    // The text is copied into the module's own string, so the resource can be released right
    // after.
    INP_LoadKeyMap(hasUser ? user.c_str() : nullptr, resource);
    RES_Release(&handle);
    g->count = 0;
    INP_GetKeyState(0, nullptr, nullptr, nullptr);
    return 0;
}

Err INP_Stop() {
    if (!G()) return inperr::notStarted;
    MOD_Unregister(modid::input);
    return 0;
}

// The host is dropped when the module is not started, so this has to follow INP_Start.
void INP_SetHost(const InpHost& host) {
    if (InputGlobals* g = G()) g->host = host;
}

Err EVT_PostKey(uint32_t key, uint32_t ch, uint32_t keyData, uint16_t kind) {
    InputGlobals* g = G();
    if (!g) return inperr::notStarted;
    if (g->count >= INP_QueueSize) return inperr::queueFull;
    // Shifting up frees slot 0. With two keys waiting, they move to slots 1 and 2, and the oldest
    // is again at count - 1. A full queue has already refused the new key and left `last` alone.
    for (int i = g->count; i > 0; --i) g->queue[i] = g->queue[i - 1];
    g->queue[0] = Entry{key, ch, keyData, kind};
    g->last = g->queue[0];
    ++g->count;
    return 0;
}

int16_t INP_QueueCount() {
    InputGlobals* g = G();
    return g ? g->count : 0;
}

bool INP_PeekKey(uint32_t* key, uint16_t* kind) {
    InputGlobals* g = G();
    if (!g || g->count <= 0) return false;
    const Entry& e = g->queue[g->count - 1];
    if (key) *key = e.key;
    if (kind) *kind = e.kind;
    return true;
}

Err INP_GetKey(uint32_t* key, uint32_t* ch, uint32_t* keyData, int16_t mode, Tag mapTag) {
    InputGlobals* g = G();
    if (!g) return inperr::notStarted;
    Entry e;
    if (mapTag == INP_RawTag) {
        // This is the latest post even if it was already taken, and all zeros before the first
        // one; `mode` plays no part.
        e = g->last;
        if (key) *key = e.key;
        if (ch) *ch = e.ch;
        if (keyData) *keyData = e.data;
        return 0;
    }
    if (g->count == 0) return inperr::queueEmpty;
    // The key leaves the queue before translation, so one that fails to translate is still
    // consumed.
    e = g->queue[--g->count];
    if (ch) *ch = e.ch;
    if (keyData) *keyData = e.data;
    uint32_t out = 0;
    std::string_view map = g->hasMap ? std::string_view(g->keyMap) : std::string_view();
    Err err = INP_Translate(map, mapTag, e.key, e.ch, e.kind, mode, &out);
    if (key) *key = out;
    return err;
}

// The low four flags are waits, each cleared once it has been met, so several waits need not hold
// at the same moment. The `if` flags never prolong the loop; they only choose the result.
uint8_t INP_GetKeyState(uint32_t flags, int16_t* penX, int16_t* penY, uint32_t* heldKeys) {
    InputGlobals* g = G();
    uint8_t result = 0;
    int16_t x = -1, y = -1;
    uint32_t bits = 0;
    uint32_t waitMs = 0;
    for (;;) {
        if (!g) break;
        // A copy, because the record may be gone once dispatch returns.
        InpHost h = g->host;
        if (h.dispatch) h.dispatch(waitMs, !(flags & inpwait::notSuspended));
        g = G();  // the dispatch may have stopped the module
        if (!g) break;
        bool pen = h.pen ? h.pen(&x, &y) : false;
        if (!pen) x = y = -1;
        bits = HeldKeys(h);
        if (h.capsCounted && h.capsCounted()) bits |= inpkey::shift;
        // A masked key stays masked only while it is held. With Escape (0x0001) in the mask and
        // still down, it is hidden from `bits`; the first pass that finds it up clears the mask,
        // and the next press counts.
        g->mustRelease &= uint16_t(bits);
        bits &= ~uint32_t(g->mustRelease);

        // A pen press also satisfies a wait for any key.
        if ((flags & inpwait::penDown) && pen) flags &= ~(inpwait::penDown | inpwait::anyKey);
        if ((flags & inpwait::anyKey) && bits) flags &= ~inpwait::anyKey;
        if ((flags & inpwait::penUp) && !pen) flags &= ~inpwait::penUp;
        if ((flags & inpwait::noKey) && !bits) flags &= ~inpwait::noKey;
        // Recomputed on each pass, so the answer describes the final sample; any one matching
        // condition is enough.
        result = 0;
        if ((flags & inpwait::ifPenUp) && !pen) result = 1;
        if ((flags & inpwait::ifNoKey) && !bits) result = 1;
        if ((flags & inpwait::ifPenDown) && pen) result = 1;
        if ((flags & inpwait::ifKey) && bits) result = 1;
        // Without a dispatcher nothing can change while we wait.
        if (!(flags & 0x0F) || !h.dispatch) break;
        // The first pass only handles what is pending; later ones let the dispatcher wait up to 50
        // ms instead of spinning.
        waitMs = 50;
    }
    if (penX) *penX = x;
    if (penY) *penY = y;
    if (heldKeys) *heldKeys = bits;
    return result;
}

// Replaces the earlier mask rather than adding to it.
void INP_SetMustRelease(uint16_t mask) {
    if (InputGlobals* g = G()) g->mustRelease = mask;
}

void INP_LoadKeyMap(const char* userText, const char* resourceText) {
    InputGlobals* g = G();
    if (!g) return;
    g->hasMap = true;
    if (userText && resourceText)
        g->keyMap = INP_MapMerge(userText, resourceText);
    else if (resourceText)
        g->keyMap = resourceText;
    else if (userText)
        g->keyMap = userText;
    else
        g->hasMap = false, g->keyMap.clear();
}

Err INP_SetKeyMap(const char* text) {
    InputGlobals* g = G();
    if (!g) return inperr::notStarted;
    if (!text) return errc::badParams;
    char name[40];
    KeyMapFileName(name);
    // A failed save keeps the previous key map file whole.
    Err e = FIO_ReplaceFile(0, "!", name, text, int32_t(std::strlen(text)) + 1);
    // The new map takes effect in memory even when saving failed; the caller still gets the save
    // error.
    g->keyMap = text;
    g->hasMap = true;
    return e;
}

// The pointer looks into the module's string and goes stale when the key map is next loaded or
// set.
const char* INP_GetKeyMap() {
    InputGlobals* g = G();
    return g ? g->keyMap.c_str() : "";
}

Err INP_SetMode(Tag, uint32_t) { return 0; }

// The last character is the low byte of the tag, so masking it off leaves the stem. WUP3 gives -3
// and WDN3 gives 3, while a digit of 0 is no wheel key.
int INP_WheelSteps(uint32_t key) {
    uint32_t stem = key & 0xFFFFFF00u;
    int d = int(key & 0xFF) - '0';
    if (d < 1 || d > 9) return 0;
    if (stem == (TAG("WUP1") & 0xFFFFFF00u)) return -d;
    if (stem == (TAG("WDN1") & 0xFFFFFF00u)) return d;
    return 0;
}

uint32_t INP_WheelKey(int steps) {
    if (steps == 0) return 0;
    int n = steps < 0 ? -steps : steps;
    // Only one digit is available, so -12 becomes WUP9.
    if (n > 9) n = 9;
    Tag stem = steps < 0 ? TAG("WUP1") : TAG("WDN1");
    return (stem & 0xFFFFFF00u) | uint32_t('0' + n);
}
