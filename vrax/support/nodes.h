// Owned-object lists: nodes with a destroy callback, torn down in one call.
#pragma once
#include "vrax/support/types.h"

struct Node;
using NodeDestroyFn = Err (*)(Node* node, uint32_t arg);

// Objects embed a Node at their start.
struct Node {
    Node* prev;
    Node* next;
    NodeDestroyFn destroy;
};

struct NodeList {
    Node* prev;
    Node* next;
    uint32_t count;
};

void NODE_ListInit(NodeList* list);
// Allocates `size` zero-filled bytes (at least a Node) and stores the callback.
Err NODE_New(Node** out, uint32_t size, NodeDestroyFn destroy);
// Links `node` after (after = true) or before `where`, which may be a list.
void NODE_Insert(void* where, Node* node, bool after);
void NODE_Unlink(Node* node);
Err NODE_Destroy(Node** node, bool call, uint32_t arg);
Err NODE_DestroyAll(NodeList* list, bool call, uint32_t arg);
