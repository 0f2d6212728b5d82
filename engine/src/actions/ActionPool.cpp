#include "eng/actions/ActionPool.h"

#include <new>
#include <vector>

// Under AddressSanitizer every block comes from the heap, so that use after free stays detectable.
#if defined(__SANITIZE_ADDRESS__)
#define ENG_ACTION_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_ACTION_POOL_OFF 1
#endif
#endif

namespace eng::actionpool {

#ifdef ENG_ACTION_POOL_OFF

void* allocate(std::size_t size) { return ::operator new(size); }

void deallocate(void* block, std::size_t) noexcept { ::operator delete(block); }

#else

namespace {

constexpr std::size_t kGranule = 16;  // block sizes are multiples of this, and so is their alignment
constexpr std::size_t kLargestBlock = 512;
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Fresh blocks of every size come from one slab in turn, so an action tree built in one go (its leaves,
// their lists, the composites above them) lies in one run of memory.
char* g_cursor = nullptr;
std::size_t g_left = 0;  // bytes of the current slab not yet handed out

FreeBlock* g_free[kLargestBlock / kGranule];

std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }

// Slabs live as long as the process: an action may be released during static destruction.
void keepSlab(void* slab) {
    static auto* slabs = new std::vector<void*>;
    slabs->push_back(slab);
}

}  // namespace

void* allocate(std::size_t size) {
    if (size > kLargestBlock) return ::operator new(size);
    const std::size_t sizeClass = classOf(size);
    if (FreeBlock* block = g_free[sizeClass]) {
        g_free[sizeClass] = block->next;
        return block;
    }
    const std::size_t blockBytes = (sizeClass + 1) * kGranule;
    if (g_left < blockBytes) {
        // The slab's tail is too small for this block: it goes to the free list of the size it can hold.
        if (g_left >= kGranule) deallocate(g_cursor, g_left / kGranule * kGranule);
        g_cursor = static_cast<char*>(::operator new(kSlabBytes));
        g_left = kSlabBytes;
        keepSlab(g_cursor);
    }
    void* block = g_cursor;
    g_cursor += blockBytes;
    g_left -= blockBytes;
    return block;
}

void deallocate(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kLargestBlock) {
        ::operator delete(block);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    FreeBlock*& list = g_free[classOf(size)];
    freed->next = list;
    list = freed;
}

#endif

}  // namespace eng::actionpool
