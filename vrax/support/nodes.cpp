/*
 * Keeps objects in circular doubly linked lists in which the list head itself serves as the
 * sentinel, so linking needs no special case for an empty list. A list must be initialised before
 * nodes are inserted. Nodes come from the memory manager, and destroying one runs its callback,
 * unlinks it and frees it, in that order.
 */
#include "vrax/support/nodes.h"

#include "vrax/support/memory.h"

// A NodeList begins with the same two links as a Node, so the list's sentinel
// can be linked like any node.
static_assert(offsetof(NodeList, prev) == offsetof(Node, prev));
static_assert(offsetof(NodeList, next) == offsetof(Node, next));

void NODE_ListInit(NodeList* list) {
    list->prev = list->next = reinterpret_cast<Node*>(list);
    list->count = 0;
}

Err NODE_New(Node** out, uint32_t size, NodeDestroyFn destroy) {
    if (size < sizeof(Node)) size = sizeof(Node);
    void* p = nullptr;
    Err e = MEM_Alloc(&p, size, 0, MEM_Clear, 0, nullptr, 86);
    if (e) return e;
    auto* n = static_cast<Node*>(p);
    n->destroy = destroy;
    *out = n;
    return 0;
}

// With the list as `where`, after = true puts the node at the front and false at the end.
void NODE_Insert(void* where, Node* node, bool after) {
    auto* w = static_cast<Node*>(where);
    if (after) {
        node->prev = w;
        node->next = w->next;
        w->next->prev = node;
        w->next = node;
    } else {
        node->next = w;
        node->prev = w->prev;
        w->prev->next = node;
        w->prev = node;
    }
}

void NODE_Unlink(Node* node) {
    // The links may be null, as in a new node that was never inserted.
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    node->prev = node->next = nullptr;
}

Err NODE_Destroy(Node** node, bool call, uint32_t arg) {
    if (!node || !*node) return 0;
    Node* n = *node;
    if (call && n->destroy) {
        // An error from the callback leaves the node linked and allocated.
        if (Err e = n->destroy(n, arg)) return e;
    }
    NODE_Unlink(n);
    void* p = n;
    MEM_Free(&p, 0);
    *node = nullptr;
    return 0;
}

Err NODE_DestroyAll(NodeList* list, bool call, uint32_t arg) {
    auto* sentinel = reinterpret_cast<Node*>(list);
    // Each success removes the head, so the loop rereads it; the first error leaves the remaining
    // nodes in place.
    while (list->next && list->next != sentinel) {
        Node* n = list->next;
        if (Err e = NODE_Destroy(&n, call, arg)) return e;
    }
    return 0;
}
