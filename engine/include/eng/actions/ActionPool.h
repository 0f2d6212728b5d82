// Memory for actions and the lists inside them: blocks of a few fixed sizes, all carved in turn from one
// slab at a time, so an action tree built in one go lies in one run of memory instead of scattered over the
// heap. Freed blocks are kept on a list per size for the next action of their size. Main thread only.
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
    bool operator==(const Allocator<U>&) const { return true; }
    template <typename U>
    bool operator!=(const Allocator<U>&) const { return false; }
};

}  // namespace eng::actionpool
