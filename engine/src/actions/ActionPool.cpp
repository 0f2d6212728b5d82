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

struct SizeClass {
    FreeBlock* free = nullptr;
    char* cursor = nullptr;
    std::size_t left = 0;  // bytes of the current slab not yet handed out
};

SizeClass g_classes[kLargestBlock / kGranule];

SizeClass& classOf(std::size_t size) { return g_classes[size == 0 ? 0 : (size - 1) / kGranule]; }

// Slabs live as long as the process: an action may be released during static destruction.
void keepSlab(void* slab) {
    static auto* slabs = new std::vector<void*>;
    slabs->push_back(slab);
}

}  // namespace

void* allocate(std::size_t size) {
    if (size > kLargestBlock) return ::operator new(size);
    SizeClass& sizeClass = classOf(size);
    if (FreeBlock* block = sizeClass.free) {
        sizeClass.free = block->next;
        return block;
    }
    std::size_t blockBytes = static_cast<std::size_t>(&sizeClass - g_classes + 1) * kGranule;
    if (sizeClass.left < blockBytes) {
        sizeClass.cursor = static_cast<char*>(::operator new(kSlabBytes));
        sizeClass.left = kSlabBytes;
        keepSlab(sizeClass.cursor);
    }
    void* block = sizeClass.cursor;
    sizeClass.cursor += blockBytes;
    sizeClass.left -= blockBytes;
    return block;
}

void deallocate(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kLargestBlock) {
        ::operator delete(block);
        return;
    }
    SizeClass& sizeClass = classOf(size);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = sizeClass.free;
    sizeClass.free = freed;
}

#endif

}  // namespace eng::actionpool
