// Module registry: each framework module keeps its state in one zero-filled
// globals block registered under its 16-bit module id and found again by id.
#pragma once
#include <new>
#include <type_traits>
#include "vrax/support/types.h"

// Untyped form: a zero-filled block of `size` bytes.
Err MOD_Register(void** globals, uint16_t id, size_t size);
Err MOD_Find(void** globals, uint16_t id);
void MOD_Unregister(uint16_t id);

namespace vrax_detail {
Err ModRegisterTyped(void** globals, uint16_t id, size_t size, void (*construct)(void*),
                     void (*destroy)(void*));
}

// Typed form: the block holds a value-initialised T (so modules may keep
// containers in their globals); it is destroyed on unregister.
template <class T>
Err MOD_Register(T** globals, uint16_t id) {
    void* p = nullptr;
    Err e = vrax_detail::ModRegisterTyped(
        &p, id, sizeof(T), [](void* m) { ::new (m) T(); },
        [](void* m) { static_cast<T*>(m)->~T(); });
    *globals = static_cast<T*>(p);
    return e;
}
template <class T>
T* MOD_Get(uint16_t id) {
    void* p = nullptr;
    return MOD_Find(&p, id) == 0 ? static_cast<T*>(p) : nullptr;
}
