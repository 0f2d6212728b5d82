// Fixed-size blocks for Obj values: per-thread free lists carved from 64 KB chunks, so building and dropping
// large trees costs no malloc per value. Pool chunks are kept for the life of the process (memory peaks, never
// shrinks); a thread's spare blocks go to a shared list when it exits. While an ArenaScope is open, a thread's
// values, and the storage of their lists and maps, come in order from arena chunks instead, each freed whole when
// its last block goes, so a parsed tree lies packed in memory. Any thread may allocate or free.
#pragma once

#include <cstddef>

namespace ObjPool {

// Blocks of sizeof(Obj), for an Obj or anything smaller it holds; larger sizes (classes derived from Obj) go to
// the global heap. `release` takes the size given to `allocate`.
void* allocate(size_t size);
void release(void* block, size_t size);

// Storage of any size for the containers of values (a map's entries): from this thread's arena while an
// ArenaScope is open and the size is at most kMaxStorage, from the heap otherwise. `releaseStorage` frees either.
constexpr size_t kMaxStorage = 4096;
void* allocateStorage(size_t size);
void releaseStorage(void* storage);

// The standard allocator interface over allocateStorage, for the containers' vectors.
template <typename T>
struct StorageAllocator {
    using value_type = T;
    StorageAllocator() = default;
    template <typename U>
    StorageAllocator(const StorageAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(allocateStorage(n * sizeof(T))); }
    void deallocate(T* p, size_t) { releaseStorage(p); }
    template <typename U>
    bool operator==(const StorageAllocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const StorageAllocator<U>&) const {
        return false;
    }
};

// Arena chunks alive in the process (none under AddressSanitizer, where every value has its own block).
size_t arenaChunks();

// Values allocated on this thread while the scope lives come from an arena. Scopes nest.
class ArenaScope {
public:
    ArenaScope();
    ~ArenaScope();
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;
};

// While a batch lives, this thread's frees of arena blocks lower their chunk's count once for each run of blocks
// from one chunk instead of once for each block (a tree lies packed, so runs are long). Batches nest.
class ReleaseBatch {
public:
    ReleaseBatch();
    ~ReleaseBatch();
    ReleaseBatch(const ReleaseBatch&) = delete;
    ReleaseBatch& operator=(const ReleaseBatch&) = delete;
};

}  // namespace ObjPool
