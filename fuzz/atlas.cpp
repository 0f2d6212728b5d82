// Fuzzes the text atlas reader: any text must give null or an atlas whose regions lie inside their pages.
#include "eng/skeleton/Atlas.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    std::string error;
    eng::RefPtr<eng::Atlas> atlas(
        eng::Atlas::create(std::string(reinterpret_cast<const char*>(data), size), "pages", &error));
    if (!atlas) {
        if (error.empty()) std::abort();
        return 0;
    }
    atlas->release();  // the RefPtr holds the only reference
    if (atlas->getPages().empty()) std::abort();
    for (const auto& page : atlas->getPages())
        if (page->width <= 0 || page->height <= 0 || page->path != "pages/" + page->name) std::abort();
    for (const eng::AtlasRegion& region : atlas->getRegions()) {
        if (!region.page || atlas->findRegion(region.name) == nullptr) std::abort();
        bool inside = 0.f <= region.u && region.u <= region.u2 && region.u2 <= 1.f && 0.f <= region.v &&
                      region.v <= region.v2 && region.v2 <= 1.f;
        if (!inside) std::abort();
    }
    return 0;
}
