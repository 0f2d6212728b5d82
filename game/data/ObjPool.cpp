#include "data/ObjPool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "data/Obj.h"

namespace {

constexpr size_t kBlock = sizeof(Obj);

// Under AddressSanitizer every value gets its own heap block, so stale pointers are still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// A free block links to the next one; the first block of a chain also heads a batch of chains.
struct FreeBlock {
    FreeBlock* next;
    FreeBlock* nextBatch;
    size_t count;
};
static_assert(sizeof(FreeBlock) <= kBlock, "a block holds its free-list links");

// Every block lives in an aligned chunk whose first block is its header, so a block finds its chunk by
// masking its address. Pool chunks feed the free lists; arena chunks hand out blocks in order and are freed
// whole when their last block goes.
constexpr size_t kChunk = 64 * 1024;
constexpr size_t kBlocksPerChunk = kChunk / kBlock - 1;

struct Chunk {
    enum Kind : uint32_t { Pool, Arena } kind;
    // Arena chunks: blocks still alive, plus kOpen while the chunk still hands out blocks.
    std::atomic<size_t> live;
};
static_assert(sizeof(Chunk) <= kBlock, "the header fits the first block");
// The top bit: far above any count of live blocks, on 32-bit targets (the browser's) too.
constexpr size_t kOpen = size_t(1) << (sizeof(size_t) * 8 - 1);

std::atomic<size_t> g_arenaChunks{0};

void freeArenaChunk(void* chunk) {
    std::free(chunk);
    g_arenaChunks.fetch_sub(1, std::memory_order_relaxed);
}

Chunk* chunkOf(void* block) {
    return reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t(kChunk) - 1));
}

unsigned char* newChunk(Chunk::Kind kind) {
    auto* bytes = static_cast<unsigned char*>(std::aligned_alloc(kChunk, kChunk));
    if (!bytes) throw std::bad_alloc();
    auto* chunk = new (bytes) Chunk;
    chunk->kind = kind;
    chunk->live.store(kind == Chunk::Arena ? kOpen : 0, std::memory_order_relaxed);
    return bytes;
}

constexpr size_t kBatch = 256;
// A thread keeps at most this many spare batches; further ones go to the shared list.
constexpr size_t kLocalBatches = 64;

struct Shared {
    std::mutex lock;
    FreeBlock* batches = nullptr;
};

// Never destroyed, so values freed by other static destructors at exit still have somewhere to go.
Shared& shared() {
    static Shared* s = new Shared;
    return *s;
}

void pushShared(FreeBlock* batch) {
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.lock);
    batch->nextBatch = s.batches;
    s.batches = batch;
}

FreeBlock* popShared() {
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.lock);
    FreeBlock* batch = s.batches;
    if (batch) s.batches = batch->nextBatch;
    return batch;
}

// Pool chunks are kept for the life of the process.
FreeBlock* newSlab() {
    unsigned char* slab = newChunk(Chunk::Pool) + kBlock;
    FreeBlock* head = nullptr;
    for (size_t i = kBlocksPerChunk; i-- > 0;) {
        auto* b = reinterpret_cast<FreeBlock*>(slab + i * kBlock);
        b->next = head;
        head = b;
    }
    head->count = kBlocksPerChunk;
    return head;
}

// The arena of this thread while an ArenaScope is open: the chunk in use and how many blocks it handed out.
struct Arena {
    int depth = 0;
    unsigned char* chunk = nullptr;
    unsigned char* cursor = nullptr;
    size_t handed = 0;

    // `bytes`, a multiple of 16 and at most kMaxStorage, from the chunk in use or a new one.
    void* take(size_t bytes) {
        if (!chunk || cursor + bytes > chunk + kChunk) {
            close();
            chunk = newChunk(Chunk::Arena);
            g_arenaChunks.fetch_add(1, std::memory_order_relaxed);
            cursor = chunk + kBlock;
        }
        void* block = cursor;
        cursor += bytes;
        ++handed;
        return block;
    }
    // Trades the open mark for the count of blocks handed out; frees the chunk when all are gone already.
    void close() {
        if (!chunk) return;
        auto* header = reinterpret_cast<Chunk*>(chunk);
        if (header->live.fetch_add(handed - kOpen, std::memory_order_acq_rel) == kOpen - handed) freeArenaChunk(chunk);
        chunk = cursor = nullptr;
        handed = 0;
    }
};

// Frees of arena blocks not yet counted off their chunk: `count` blocks of `chunk`, while a ReleaseBatch is open.
struct Pending {
    int depth = 0;
    Chunk* chunk = nullptr;
    size_t count = 0;

    void flush() {
        if (chunk && chunk->live.fetch_sub(count, std::memory_order_acq_rel) == count) freeArenaChunk(chunk);
        chunk = nullptr;
        count = 0;
    }
};

// Blocks move between threads a whole chain at a time, so no list is ever walked.
struct Local {
    FreeBlock* head = nullptr;  // the chain in use
    size_t count = 0;
    FreeBlock* batches = nullptr;  // full chains
    size_t batchCount = 0;
    ~Local();

    void* take() {
        if (!head) {
            if (batches) {
                head = batches;
                batches = head->nextBatch;
                --batchCount;
            } else if (!(head = popShared())) {
                head = newSlab();
            }
            count = head->count;
        }
        FreeBlock* b = head;
        head = b->next;
        --count;
        if (head) head->count = count;
        return b;
    }

    void give(FreeBlock* b) {
        b->next = head;
        head = b;
        b->count = ++count;
        if (count < kBatch) return;
        head->nextBatch = batches;
        batches = head;
        head = nullptr;
        count = 0;
        if (++batchCount <= kLocalBatches) return;
        FreeBlock* spare = batches;
        batches = spare->nextBatch;
        --batchCount;
        pushShared(spare);
    }
};

thread_local bool t_gone = false;
thread_local Local t_local;
thread_local Arena t_arena;
thread_local Pending t_pending;

Local::~Local() {
    t_gone = true;
    if (head) pushShared(head);
    while (batches) {
        FreeBlock* batch = batches;
        batches = batch->nextBatch;
        pushShared(batch);
    }
}

// One arena block of `chunk` freed: counted off now, or with the run it belongs to while a batch is open.
void releaseArena(Chunk* chunk) {
    if (t_pending.depth > 0) {
        if (chunk != t_pending.chunk) {
            t_pending.flush();
            t_pending.chunk = chunk;
        }
        ++t_pending.count;
        return;
    }
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1) freeArenaChunk(chunk);
}

// Container storage carries a header saying where it came from, so it is freed right whether or not an arena
// was open when it was made.
struct StorageHeader {
    enum From : uint32_t { Heap, Arena } from;
};
constexpr size_t kHeader = 16;
static_assert(sizeof(StorageHeader) <= kHeader, "the header fits its room");

}  // namespace

namespace ObjPool {

void* allocate(size_t size) {
    if (!kPooled || size > kBlock) return ::operator new(size);
    if (t_gone) {
        // A thread past its own teardown takes a block from the shared chains and gives the rest back.
        FreeBlock* chain = popShared();
        if (!chain) chain = newSlab();
        if (FreeBlock* rest = chain->next) {
            rest->count = chain->count - 1;
            pushShared(rest);
        }
        return chain;
    }
    if (t_arena.depth > 0) return t_arena.take(kBlock);
    return t_local.take();
}

void release(void* block, size_t size) {
    if (!block) return;
    if (!kPooled || size > kBlock) {
        ::operator delete(block);
        return;
    }
    Chunk* chunk = chunkOf(block);
    if (chunk->kind == Chunk::Arena) {
        releaseArena(chunk);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    if (t_gone) {
        b->next = nullptr;
        b->count = 1;
        pushShared(b);
        return;
    }
    t_local.give(b);
}

void* allocateStorage(size_t size) {
    const size_t bytes = (size + kHeader + 15) / 16 * 16;  // arena blocks stay 16-aligned
    unsigned char* block;
    StorageHeader::From from;
    if (kPooled && !t_gone && t_arena.depth > 0 && bytes <= kMaxStorage) {
        block = static_cast<unsigned char*>(t_arena.take(bytes));
        from = StorageHeader::Arena;
    } else {
        block = static_cast<unsigned char*>(std::malloc(size + kHeader));
        if (!block) throw std::bad_alloc();
        from = StorageHeader::Heap;
    }
    new (block) StorageHeader{from};
    return block + kHeader;
}

void releaseStorage(void* storage) {
    if (!storage) return;
    unsigned char* block = static_cast<unsigned char*>(storage) - kHeader;
    if (reinterpret_cast<StorageHeader*>(block)->from == StorageHeader::Heap)
        std::free(block);
    else
        releaseArena(chunkOf(block));
}

size_t arenaChunks() { return g_arenaChunks.load(std::memory_order_relaxed); }

ArenaScope::ArenaScope() {
    if (kPooled && !t_gone) ++t_arena.depth;
}

ArenaScope::~ArenaScope() {
    if (!kPooled || t_gone || t_arena.depth == 0) return;
    if (--t_arena.depth == 0) t_arena.close();
}

ReleaseBatch::ReleaseBatch() { ++t_pending.depth; }

ReleaseBatch::~ReleaseBatch() {
    if (--t_pending.depth == 0) t_pending.flush();
}

}  // namespace ObjPool
