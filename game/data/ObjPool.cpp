#include "data/ObjPool.h"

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

FreeBlock* newSlab() {
    auto* slab = static_cast<unsigned char*>(std::malloc(kBlock * kBatch));
    if (!slab) throw std::bad_alloc();
    FreeBlock* head = nullptr;
    for (size_t i = kBatch; i-- > 0;) {
        auto* b = reinterpret_cast<FreeBlock*>(slab + i * kBlock);
        b->next = head;
        head = b;
    }
    head->count = kBatch;
    return head;
}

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

Local::~Local() {
    t_gone = true;
    if (head) pushShared(head);
    while (batches) {
        FreeBlock* batch = batches;
        batches = batch->nextBatch;
        pushShared(batch);
    }
}

}  // namespace

namespace ObjPool {

void* allocate(size_t size) {
    if (!kPooled || size > kBlock) return ::operator new(size);
    // A thread past its own teardown takes plain heap blocks; they join the pool when freed.
    if (t_gone) return ::operator new(size);
    return t_local.take();
}

void release(void* block, size_t size) {
    if (!block) return;
    if (!kPooled || size > kBlock) {
        ::operator delete(block);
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

}  // namespace ObjPool
