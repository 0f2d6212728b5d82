// Fuzzes downloaded pictures through the path the game decodes them on: only PNG, JPEG, WebP or TIFF bytes are kept,
// the file is decoded into a texture by the texture cache, and any picture that decodes stays within a phone's
// limits.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/entry.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/scene/Texture2D.h"
#include "eng/scene/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const std::string path = "/dev/shm/brk-fuzz-image-" + std::to_string(getpid());
    bool picture = eng::Texture2D::isPictureFormat(data, size);
    if (!entry::writeFile(path, reinterpret_cast<const char*>(data), static_cast<int>(size))) return 0;
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    eng::Texture2D* texture = cache->addImage(path);
    if (texture) {
        if (!picture || texture->getPixelsWide() > 4096 || texture->getPixelsHigh() > 4096 ||
            int64_t{texture->getPixelsWide()} * texture->getPixelsHigh() > (int64_t{16} << 20))
            std::abort();
    }
    cache->removeTextureForKey(path);
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
