#include "vrax/support/modules.h"

#include <cstdlib>
#include <cstring>

namespace {

// One registry node: links, id, then the module's globals.
struct RegNode {
    RegNode* prev;
    RegNode* next;
    uint32_t reserved;
    uint16_t id;
    void (*destroy)(void*);
    alignas(std::max_align_t) unsigned char globals[1];
};

// The registry: a circular list with a sentinel, initialised on first use.
struct Registry {
    RegNode sentinel{};
    bool ready = false;
    int count = 0;
};
Registry g_registry;

Registry& Reg() {
    if (!g_registry.ready) {
        g_registry.sentinel.prev = g_registry.sentinel.next = &g_registry.sentinel;
        g_registry.count = 0;
        g_registry.ready = true;
    }
    return g_registry;
}

// The node found moves to the front: a few modules (graphics, forms, files)
// are looked up for nearly every call, and they stay at the head of the list.
RegNode* FindNode(uint16_t id) {
    Registry& r = Reg();
    for (RegNode* n = r.sentinel.next; n != &r.sentinel; n = n->next) {
        if (n->id != id) continue;
        if (n != r.sentinel.next) {
            n->prev->next = n->next;
            n->next->prev = n->prev;
            n->prev = &r.sentinel;
            n->next = r.sentinel.next;
            r.sentinel.next->prev = n;
            r.sentinel.next = n;
        }
        return n;
    }
    return nullptr;
}

}  // namespace

namespace vrax_detail {
Err ModRegisterTyped(void** globals, uint16_t id, size_t size, void (*construct)(void*),
                     void (*destroy)(void*)) {
    Registry& r = Reg();
    size_t total = offsetof(RegNode, globals) + (size ? size : 1);
    auto* n = static_cast<RegNode*>(std::calloc(1, total));
    if (!n) {
        *globals = nullptr;
        return errc::noMemory;
    }
    if (construct) construct(n->globals);
    n->destroy = destroy;
    n->id = id;
    n->prev = &r.sentinel;
    n->next = r.sentinel.next;
    r.sentinel.next->prev = n;
    r.sentinel.next = n;
    ++r.count;
    *globals = n->globals;
    return 0;
}
}  // namespace vrax_detail

Err MOD_Register(void** globals, uint16_t id, size_t size) {
    return vrax_detail::ModRegisterTyped(globals, id, size, nullptr, nullptr);
}

Err MOD_Find(void** globals, uint16_t id) {
    RegNode* n = FindNode(id);
    if (!n) return errc::noGlobals;
    *globals = n->globals;
    return 0;
}

void MOD_Unregister(uint16_t id) {
    RegNode* n = FindNode(id);
    if (!n) return;
    n->prev->next = n->next;
    n->next->prev = n->prev;
    --Reg().count;
    if (n->destroy) n->destroy(n->globals);
    std::free(n);
}
