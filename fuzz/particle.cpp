// Fuzzes particle files through a real file: whatever reads as an emitter (embedded texture included) runs two
// seconds of frames, with the particle count never above its limit.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/entry.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/scene/ParticleSystem.h"
#include "eng/scene/TextureCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    // On tmpfs the crash-safe replace (fsync, rename) costs next to nothing.
    static const std::string path = "/dev/shm/brk-fuzz-particle-" + std::to_string(getpid()) + ".plist";
    if (!entry::writeFile(path, reinterpret_cast<const char*>(data), static_cast<int>(size))) return 0;
    if (eng::ParticleSystem* system = eng::ParticleSystem::create(path)) {
        system->setRandomSeed(7);
        for (int frame = 0; frame < 120; ++frame) {
            system->update(1.f / 60.f);
            if (system->getParticleCount() > system->getTotalParticles()) std::abort();
        }
    }
    eng::AutoreleasePool::getInstance()->clear();
    // Embedded textures are cached under their file name; a later input must decode its own.
    eng::TextureCache::getInstance()->removeAllTextures();
    return 0;
}
