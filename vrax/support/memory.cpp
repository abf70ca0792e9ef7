/*
 * Hands out memory blocks whose headers are linked from oldest to newest, so that they can be
 * listed or released in bulk. A caller holds either the data address or, for a handle allocation,
 * the header address, and fixed arithmetic leads from one to the other. The ends of the list live
 * in a globals block of the module registry, so the module must be started before anything is
 * allocated. Resizing is built from allocating, copying and freeing.
 */
#include "vrax/support/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vrax/support/modules.h"

namespace {

// Block header. It is followed by the source-file name (zero-padded to a
// multiple of 16 so the data stays 16-byte aligned), then a 16-bit zero and a
// second copy of the name length, which stand immediately before the data:
// header start = data - name length - kHeaderBytes.
struct MemHeader {
    MemHeader* next;
    MemHeader* prev;
    // The address malloc returned, which is the one free must get back.
    void* base;
    uint32_t size;
    uint16_t tag;
    uint16_t ptrFlag;  // 1: pointer allocation, 0: handle allocation
    uint16_t word;
    uint16_t nameLen;
    int32_t line;
};
static_assert(sizeof(MemHeader) == 40);
// 40 + 4 + 2 + 2 bytes. Both this and the name length are multiples of 16, so the data is as well
// aligned as the block itself.
constexpr uint32_t kHeaderBytes = 48;  // header, 4 bytes of padding, zero word, name length copy
constexpr uint32_t kNameAlign = 16;

struct MemGlobals {
    MemHeader* first;
    MemHeader* last;
    // Starts beyond the first; at 0 the next stop tears everything down.
    uint16_t startCount;
};

MemGlobals* Globals() { return MOD_Get<MemGlobals>(modid::memory); }

unsigned char* DataOf(MemHeader* h) {
    return reinterpret_cast<unsigned char*>(h) + kHeaderBytes + h->nameLen;
}

// Valid only for data addresses made by MEM_Alloc, because it relies on the two bytes before them.
// With a 16-byte name the header lies 16 + 48 = 64 bytes below the data.
MemHeader* HeaderOfData(const void* data) {
    auto* d = static_cast<const unsigned char*>(data);
    uint16_t nameLen;
    std::memcpy(&nameLen, d - 2, 2);
    return reinterpret_cast<MemHeader*>(const_cast<unsigned char*>(d) - nameLen - kHeaderBytes);
}

}  // namespace

Err MEM_Start() {
    if (MemGlobals* g = Globals()) {
        ++g->startCount;
        return 0;
    }
    MemGlobals* g = nullptr;
    if (MOD_Register(&g, modid::memory) != 0) return errc::noMemory;
    return 0;
}

Err MEM_Stop() {
    MemGlobals* g = Globals();
    if (!g) return errc::memNotStarted;
    // Three starts leave the count at 2, so two stops only count down and the third releases the
    // blocks.
    if (g->startCount > 0) {
        --g->startCount;
        return 0;
    }
    for (MemHeader* h = g->last; h;) {
        // Read before the free, because the header is part of the block being released.
        MemHeader* prev = h->prev;
        std::free(h->base);
        h = prev;
    }
    MOD_Unregister(modid::memory);
    return 0;
}

Err MEM_Alloc(void** out, uint32_t size, uint16_t tag, uint16_t clear, uint16_t flags,
              const char* file, int32_t line) {
    if (!out) return errc::memBadArg;
    if (size > MEM_MaxRequest) return errc::noMemory;
    MemGlobals* g = Globals();
    if (!g) return errc::memNotStarted;

    uint32_t nameLen = 0;
    if (file) {
        size_t n = std::strlen(file) + 1;
        if (n > 0x8000) n = 0x8000;  // keep the length within 16 bits
        // The NUL is counted, so "a.cpp" needs 6 bytes and takes 16. The cap of 0x8000 is itself a
        // multiple of 16, so rounding cannot push the length past it.
        nameLen = uint32_t((n + kNameAlign - 1) / kNameAlign * kNameAlign);
    }
    void* base = std::malloc(size_t(size) + nameLen + kHeaderBytes);
    // When memory is short the name is given up first, and the block is then listed without one.
    if (!base && nameLen) {
        nameLen = 0;
        base = std::malloc(size_t(size) + kHeaderBytes);
    }
    if (!base) return errc::noMemory;

    auto* h = static_cast<MemHeader*>(base);
    h->base = base;
    h->size = size;
    h->tag = tag;
    h->ptrFlag = uint16_t(1 - (flags & 1));
    h->word = 0;
    h->nameLen = uint16_t(nameLen);
    h->line = line;
    h->next = nullptr;
    h->prev = g->last;
    if (g->last) g->last->next = h; else g->first = h;
    g->last = h;

    auto* p = reinterpret_cast<unsigned char*>(h) + sizeof(MemHeader);
    if (nameLen) {
        std::memset(p, 0, nameLen);
        // At most nameLen - 1 bytes are copied, so the zero fill leaves a NUL even after a
        // shortened name.
        std::memcpy(p, file, std::min<size_t>(std::strlen(file), nameLen - 1));
    }
    unsigned char* data = DataOf(h);
    std::memset(data - 8, 0, 6);
    std::memcpy(data - 2, &h->nameLen, 2);
    if (clear & 1) std::memset(data, 0, size);
    *out = (flags & 1) ? static_cast<void*>(h) : static_cast<void*>(data);
    return 0;
}

Err MEM_Free(void** ptr, uint16_t flags) {
    if (!ptr || !*ptr) return 0;
    MemGlobals* g = Globals();
    if (!g) return errc::memNotStarted;
    // The flag must match the one given at allocation, since a handle already is the header
    // address.
    MemHeader* h = (flags & 1) ? static_cast<MemHeader*>(*ptr) : HeaderOfData(*ptr);
    if (h->next) h->next->prev = h->prev; else g->last = h->prev;
    if (h->prev) h->prev->next = h->next; else g->first = h->next;
    std::free(h->base);
    *ptr = nullptr;
    return 0;
}

Err MEM_Resize(void** ptr, uint32_t newSize, uint16_t tag, uint16_t clear, uint16_t flags,
               const char* file, int32_t line) {
    if (!ptr) return errc::memBadArg;
    void* fresh = nullptr;
    // The old block is touched only after this succeeds, so on failure the caller still owns it
    // unchanged.
    Err e = MEM_Alloc(&fresh, newSize, tag, clear, flags, file, line);
    if (e) return e;
    if (*ptr) {
        void* oldData = (flags & 1) ? MEM_HandleLock(*ptr) : *ptr;
        void* newData = (flags & 1) ? MEM_HandleLock(fresh) : fresh;
        uint32_t oldSize = MEM_PtrSize(oldData);
        // The smaller size limits the copy. Bytes gained by growing are zero only if the clear bit
        // was set.
        std::memcpy(newData, oldData, std::min(oldSize, newSize));
        MEM_Free(ptr, flags);
    }
    *ptr = fresh;
    return 0;
}

uint32_t MEM_PtrSize(const void* ptr) { return ptr ? HeaderOfData(ptr)->size : 0; }

void* MEM_HandleLock(void* handle) {
    return handle ? DataOf(static_cast<MemHeader*>(handle)) : nullptr;
}

Err MEM_Move(void* dest, const void* src, uint32_t count) {
    // With a count of zero the pointers are not used, so they may be null.
    if (count) std::memmove(dest, src, count);
    return 0;
}

Err MEM_Set(void* dest, uint8_t byte, uint32_t count) {
    if (count) std::memset(dest, byte, count);
    return 0;
}

int MEM_Compare(const void* a, const void* b, uint32_t count) {
    auto* x = static_cast<const unsigned char*>(a);
    auto* y = static_cast<const unsigned char*>(b);
    for (uint32_t i = 0; i < count; ++i)
        if (x[i] != y[i]) return int(x[i]) - int(y[i]);
    return 0;
}

Err MEM_HeapFree(uint32_t* bytes, int heap) {
    if (heap < -5 || heap > -1) return errc::memBadArg;
    if (bytes) *bytes = 0;
    return 0;
}

int MEM_LiveCount() {
    MemGlobals* g = Globals();
    int n = 0;
    if (g)
        for (MemHeader* h = g->first; h; h = h->next) ++n;
    return n;
}

bool MEM_LiveBlock(int i, MemBlockInfo* info) {
    MemGlobals* g = Globals();
    if (!g || i < 0) return false;
    MemHeader* h = g->first;
    while (h && i-- > 0) h = h->next;
    if (!h) return false;
    info->size = h->size;
    info->tag = h->tag;
    info->isPointer = h->ptrFlag == 1;
    // The name is not copied out: the pointer leads into the block and dies with it.
    info->file = h->nameLen ? reinterpret_cast<const char*>(h) + sizeof(MemHeader) : "";
    info->line = h->line;
    return true;
}
