// Every benchmark program starts with the C library's heap thresholds pinned, so a figure does not depend on
// what earlier runs gave back to the system: large blocks come from the heap instead of fresh mappings, and
// freed memory stays in the heap instead of being trimmed between runs.
#include <malloc.h>

namespace {

const bool g_pinned = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    return true;
}();

}  // namespace
