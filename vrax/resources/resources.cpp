#include "vrax/resources/resources.h"

#include "vrax/resources/res_io.h"
#include "vrax/support/memory.h"
#include "vrax/support/modules.h"
#include "vrax/support/nodes.h"
#include "vrax/support/strings.h"

namespace {

constexpr uint32_t kEntryBytes = 16;
constexpr uint32_t kTrailerBytes = 12;
constexpr int kPathMax = 256;

// One cached resource (or a loose-file block, which is never cached): the
// node links, the header, then the bytes and one extra zero byte.
struct ResNode {
    Node node;
    uint32_t size;
    Tag type;
    uint32_t id;
    uint16_t useCount;
    uint16_t loose;  // 1: read from a loose file, freed on its last release
    alignas(16) unsigned char data[1];
};
constexpr uint32_t kNodeHeader = offsetof(ResNode, data);

struct ResGlobals {
    int16_t openCount;
    char path[kPathMax];       // the file the archive was read from
    unsigned char* directory;  // MEM block, big-endian entries
    uint32_t dirBytes;         // a multiple of 16
    uint32_t fileSize;
    NodeList cache;            // most recently used first
    uint32_t totalBytes;
};

ResGlobals* Globals() { return MOD_Get<ResGlobals>(RES_ModuleId); }

uint32_t Be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

ResNode* NodeOf(Node* n) { return reinterpret_cast<ResNode*>(n); }
ResNode* FromHandle(const void* h) { return static_cast<ResNode*>(const_cast<void*>(h)); }

Err AllocNode(ResNode** out, uint32_t size) {
    if (size > MEM_MaxRequest - kNodeHeader - 1) return errc::noMemory;
    Node* n = nullptr;
    if (Err e = NODE_New(&n, kNodeHeader + size + 1, nullptr)) return e;
    *out = NodeOf(n);
    return 0;
}

void FreeNode(ResNode* r) {
    Node* n = &r->node;
    NODE_Destroy(&n, false, 0);
}

void FreeAll(ResGlobals* g) {
    if (g->directory) {
        void* p = g->directory;
        MEM_Free(&p, 0);
    }
    g->directory = nullptr;
    g->dirBytes = 0;
    NODE_DestroyAll(&g->cache, false, 0);
    g->totalBytes = 0;
}

// Reads the trailer and directory of the archive in `path`. A missing file or
// an unreadable trailer leaves the system without an archive (the caller is told
// through the result); a trailer without "TRES" or a directory that does not lie
// inside the file is ignored silently.
bool LoadDirectory(ResGlobals* g, const char* path) {
    ResFile f;
    if (!f.open(path)) return false;
    int64_t size = f.size();
    unsigned char trailer[kTrailerBytes];
    if (size < int64_t(kTrailerBytes) || !f.readAt(size - kTrailerBytes, trailer, kTrailerBytes))
        return false;
    g->fileSize = size > 0xFFFFFFFF ? 0xFFFFFFFF : uint32_t(size);
    if (Be32(trailer) != TAG("TRES")) return true;
    uint32_t dirOffset = Be32(trailer + 4);
    uint32_t dirBytes = Be32(trailer + 8) / kEntryBytes * kEntryBytes;
    if (dirBytes == 0 || uint64_t(dirOffset) + dirBytes > uint64_t(size) - kTrailerBytes) return true;
    void* p = nullptr;
    if (MEM_NEW(&p, dirBytes, 0) != 0) return true;
    if (!f.readAt(dirOffset, p, dirBytes)) {
        MEM_Free(&p, 0);
        return true;
    }
    g->directory = static_cast<unsigned char*>(p);
    g->dirBytes = dirBytes;
    return true;
}

ResGlobals* Register() {
    if (ResGlobals* g = Globals()) {
        ++g->openCount;
        return g;
    }
    ResGlobals* g = nullptr;
    if (MOD_Register(&g, RES_ModuleId) != 0) return nullptr;
    NODE_ListInit(&g->cache);
    return g;
}

// Drops unused resources from the least recently used end until the total is
// within budget; the newest node (at the front) is never dropped.
void Evict(ResGlobals* g, ResNode* keep) {
    Node* sentinel = reinterpret_cast<Node*>(&g->cache);
    Node* n = g->cache.prev;
    while (n != sentinel && n != &keep->node && g->totalBytes > RES_CacheBudget) {
        Node* before = n->prev;
        ResNode* r = NodeOf(n);
        if (r->useCount == 0) {
            g->totalBytes -= r->size;
            --g->cache.count;
            FreeNode(r);
        }
        n = before;
    }
}

const void* FromCache(ResGlobals* g, void** handle, Tag type, uint32_t id) {
    Node* sentinel = reinterpret_cast<Node*>(&g->cache);
    for (Node* n = g->cache.next; n != sentinel; n = n->next) {
        ResNode* r = NodeOf(n);
        if (r->type == type && r->id == id) {
            NODE_Unlink(n);
            NODE_Insert(sentinel, n, true);
            ++r->useCount;
            *handle = r;
            return r->data;
        }
    }
    return nullptr;
}

const void* FromArchive(ResGlobals* g, void** handle, Tag type, uint32_t id) {
    for (uint32_t at = g->dirBytes; at >= kEntryBytes; at -= kEntryBytes) {
        const unsigned char* e = g->directory + at - kEntryBytes;
        if (Be32(e) != type || Be32(e + 4) != id) continue;
        uint32_t offset = Be32(e + 8), size = Be32(e + 12);
        // An entry that points outside the file is damaged: try an earlier one.
        if (uint64_t(offset) + size > g->fileSize) continue;
        ResFile f;
        if (!f.open(g->path)) continue;
        ResNode* r = nullptr;
        if (AllocNode(&r, size) != 0) continue;
        if (size && !f.readAt(offset, r->data, size)) {
            FreeNode(r);
            continue;
        }
        r->size = size;
        r->type = type;
        r->id = id;
        r->useCount = 1;
        NODE_Insert(&g->cache, &r->node, true);
        ++g->cache.count;
        g->totalBytes += size;
        Evict(g, r);
        *handle = r;
        return r->data;
    }
    return nullptr;
}

// Development fallback: a loose file named after the type and the id's low
// 16 bits in volume 0's current folder.
const void* FromLooseFile(void** handle, Tag type, uint32_t id) {
    char name[50];
    int16_t n = STR_Printf(name, 49, "bin/bin.eng/%t%08lx.bin", type, id);
    // "bin/bin.eng/" (12), the type (4), eight digits, ".bin": dropping the
    // upper four digits leaves the id's low 16 bits.
    if (n != 12 + 4 + 8 + 4) return nullptr;
    for (int i = 16; i + 4 <= n; ++i) name[i] = name[i + 4];
    ResFile f;
    if (!f.openLoose(name)) return nullptr;
    int64_t size = f.size();
    if (size < 0 || size > int64_t(MEM_MaxRequest) - kNodeHeader - 1) return nullptr;
    char line[120];
    STR_Format(line, "Opened debug resource %s size %ld\n", name, int32_t(size));
    ResDebug(line);
    ResNode* r = nullptr;
    if (AllocNode(&r, uint32_t(size)) != 0) return nullptr;
    if (size && !f.readAt(0, r->data, uint32_t(size))) {
        FreeNode(r);
        return nullptr;
    }
    r->size = uint32_t(size);
    r->type = type;
    r->id = id;
    r->useCount = 1;
    r->loose = 1;
    r->node.prev = r->node.next = nullptr;
    *handle = r;
    return r->data;
}

// Visits the entries of the tag table; `fn` returns true to stop.
template <class Fn>
void ForEachTag(Fn fn) {
    void* h = nullptr;
    auto* p = static_cast<const unsigned char*>(RES_Get(&h, restype::ttbl, RES_TagTableId));
    if (!p) return;
    uint32_t size = RES_Size(h);
    if (size >= 8 && Be32(p) == restype::ttbl) {
        uint32_t len = Be32(p + 4);
        if (len > size - 8) len = size - 8;
        for (uint32_t i = 0; i + 12 <= len; i += 12) {
            const unsigned char* e = p + 8 + i;
            if (fn(Be32(e), Be32(e + 4), Be32(e + 8))) break;
        }
    }
    RES_Release(&h);
}

}  // namespace

Err RES_Open() {
    ResGlobals* g = Register();
    if (!g) return errc::noMemory;
    if (g->openCount > 0) return 0;
    if (!ResModulePath(g->path, sizeof g->path) || !LoadDirectory(g, g->path)) ResShowStartError();
    return 0;
}

Err RES_OpenFile(const char* path) {
    ResGlobals* g = Register();
    if (!g) return errc::noMemory;
    FreeAll(g);
    g->path[0] = 0;
    if (path && ResCopyPath(g->path, sizeof g->path, path)) LoadDirectory(g, g->path);
    return 0;
}

void RES_Close() {
    ResGlobals* g = Globals();
    if (!g) return;
    if (g->openCount > 0) {
        --g->openCount;
        return;
    }
    FreeAll(g);
    MOD_Unregister(RES_ModuleId);
}

bool RES_HasArchive() {
    ResGlobals* g = Globals();
    return g && g->directory;
}

const void* RES_Get(void** handle, Tag type, uint32_t v) {
    if (!handle) return nullptr;
    *handle = nullptr;
    uint32_t id = RES_TagToId(type, v);
    if (ResGlobals* g = Globals(); g && g->directory) {
        if (const void* p = FromCache(g, handle, type, id)) return p;
        if (const void* p = FromArchive(g, handle, type, id)) return p;
    }
    return FromLooseFile(handle, type, id);
}

void RES_Release(void** handle) {
    if (!handle || !*handle) return;
    ResNode* r = FromHandle(*handle);
    *handle = nullptr;
    if (r->useCount > 0) --r->useCount;
    if (r->loose && r->useCount == 0) FreeNode(r);
}

uint32_t RES_Size(const void* handle) { return handle ? FromHandle(handle)->size : 0; }

uint32_t RES_TagToId(Tag type, uint32_t v) {
    if (type == restype::ttbl || v < 65536) return v;
    uint32_t id = v;
    ForEachTag([&](Tag t, Tag tag, uint32_t i) {
        if (t == type && tag == v && tag != 0) {
            id = i;
            return true;
        }
        return false;
    });
    return id;
}

uint32_t RES_IdToTag(Tag type, uint32_t id) {
    if (type == restype::ttbl) return id;
    uint32_t tag = id;
    ForEachTag([&](Tag t, Tag tg, uint32_t i) {
        if (t == type && i == id && tg != 0) {
            tag = tg;
            return true;
        }
        return false;
    });
    return tag;
}

const char* RES_StringFormat(void** handle, uint32_t v) {
    return static_cast<const char*>(RES_Get(handle, restype::tstr, v));
}

int16_t RES_GetString(char* dest, int16_t size, uint32_t v) {
    void* h = nullptr;
    const char* s = RES_StringFormat(&h, v);
    if (!s) return 0;
    int16_t n = STR_CopyN(dest, s, size);
    RES_Release(&h);
    return n;
}

void RES_CacheInfo(ResCacheInfo* info) {
    *info = {};
    if (ResGlobals* g = Globals()) {
        info->count = g->cache.count;
        info->totalBytes = g->totalBytes;
        info->entries = g->dirBytes / kEntryBytes;
    }
}

bool RES_IsCached(Tag type, uint32_t id) {
    ResGlobals* g = Globals();
    if (!g) return false;
    Node* sentinel = reinterpret_cast<Node*>(&g->cache);
    for (Node* n = g->cache.next; n != sentinel; n = n->next)
        if (NodeOf(n)->type == type && NodeOf(n)->id == id) return true;
    return false;
}
