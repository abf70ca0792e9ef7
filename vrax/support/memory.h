// Memory manager: every block carries its tag, source file and line and sits on
// one live list; stopping the memory module releases whatever is left.
#pragma once
#include "vrax/support/types.h"

constexpr uint32_t MEM_MaxRequest = 0x400000;  // larger requests fail with 0xF204
constexpr uint16_t MEM_Clear = 1;              // clear argument bit 0: zero the data
constexpr uint16_t MEM_Handle = 1;             // flags bit 0: handle allocation

Err MEM_Start();
Err MEM_Stop();
Err MEM_Alloc(void** out, uint32_t size, uint16_t tag, uint16_t clear, uint16_t flags,
              const char* file, int32_t line);
Err MEM_Free(void** ptrOrHandle, uint16_t flags);
Err MEM_Resize(void** ptr, uint32_t newSize, uint16_t tag, uint16_t clear, uint16_t flags,
               const char* file, int32_t line);
uint32_t MEM_PtrSize(const void* ptr);
void* MEM_HandleLock(void* handle);
Err MEM_Move(void* dest, const void* src, uint32_t count);
Err MEM_Set(void* dest, uint8_t byte, uint32_t count);
int MEM_Compare(const void* a, const void* b, uint32_t count);
Err MEM_HeapFree(uint32_t* bytes, int heap);

// What the memory manager knows of one live block (for diagnostics and tests).
struct MemBlockInfo {
    uint32_t size;
    uint16_t tag;
    bool isPointer;
    const char* file;  // "" when no name was stored
    int32_t line;
};
// Number of live blocks, and the one at position i (0 = oldest).
int MEM_LiveCount();
bool MEM_LiveBlock(int i, MemBlockInfo* info);

// Allocation with the caller's file and line.
#define MEM_NEW(out, size, clear) MEM_Alloc(reinterpret_cast<void**>(out), (size), 0, (clear), 0, __FILE__, __LINE__)

// Owning pointer to a MEM_Alloc'd block; frees it when it goes out of scope.
template <class T = unsigned char>
class MemPtr {
public:
    MemPtr() = default;
    explicit MemPtr(T* p) : p_(p) {}
    MemPtr(const MemPtr&) = delete;
    MemPtr& operator=(const MemPtr&) = delete;
    MemPtr(MemPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    MemPtr& operator=(MemPtr&& o) noexcept {
        if (this != &o) { reset(); p_ = o.p_; o.p_ = nullptr; }
        return *this;
    }
    ~MemPtr() { reset(); }
    Err alloc(uint32_t size, bool clear, const char* file, int32_t line) {
        reset();
        void* p = nullptr;
        Err e = MEM_Alloc(&p, size, 0, clear ? MEM_Clear : 0, 0, file, line);
        if (e == 0) p_ = static_cast<T*>(p);
        return e;
    }
    void reset() {
        if (p_) { void* p = p_; MEM_Free(&p, 0); p_ = nullptr; }
    }
    T* release() { T* p = p_; p_ = nullptr; return p; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator[](size_t i) const { return p_[i]; }
    explicit operator bool() const { return p_ != nullptr; }
private:
    T* p_ = nullptr;
};
