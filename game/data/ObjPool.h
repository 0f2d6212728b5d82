// Fixed-size blocks for Obj values: per-thread free lists carved from 60 KB slabs, so building and dropping
// large trees costs no malloc per value. Slabs are kept for the life of the process (memory peaks, never
// shrinks); a thread's spare blocks go to a shared list when it exits. Any thread may allocate or free.
#pragma once

#include <cstddef>

namespace ObjPool {

// Blocks of sizeof(Obj), for an Obj or anything smaller it holds; larger sizes (classes derived from Obj) go to
// the global heap. `release` takes the size given to `allocate`.
void* allocate(size_t size);
void release(void* block, size_t size);

} // namespace ObjPool
