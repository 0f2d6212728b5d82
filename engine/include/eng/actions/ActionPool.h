// Memory for actions and the lists inside them: blocks of a few fixed sizes carved in order from large
// slabs, one free list per size, so the action chains of a scene lie packed together instead of scattered
// over the heap. Freed blocks are kept for the next action of their size. Main thread only.
#pragma once

#include <cstddef>

namespace eng::actionpool {

void* allocate(std::size_t size);
void deallocate(void* block, std::size_t size) noexcept;

// For containers owned by actions.
template <typename T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(actionpool::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { actionpool::deallocate(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const Allocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const Allocator<U>&) const {
        return false;
    }
};

}  // namespace eng::actionpool
