// Fuzzes the player's progress as the game loads it: the bytes of "brk.dat" (up to the first 32) and the tuning
// document (the rest). Whatever they hold, the loaded values are ones the game can produce, and playing on
// (experience, gold, a save and a reload) never overflows.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "services/ConfigManager.h"

namespace {

void checkRange(const ConfigManager& config) {
    auto& c = const_cast<ConfigManager&>(config);
    if (c.getKingLevel() < 1 || c.getKingLevel() > ConfigManager::kMaxKingLevel || c.getKingExp() < 0 ||
        c.getGold() < 0 || c.getBest() < 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    useFuzzWritableFolder("progress");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    size_t saveBytes = size < 32 ? size : 32;
    std::string path = eng::FileUtils::getInstance()->getWritablePath() + ConfigManager::kSaveFile;
    if (!entry::writeFile(path, reinterpret_cast<const char*>(data), static_cast<int>(saveBytes))) return 0;
    std::string tuning(reinterpret_cast<const char*>(data) + saveBytes, size - saveBytes);
    auto* config = new ConfigManager(tuning, nullptr);
    checkRange(*config);
    for (int level : {0, 1, 2, 50, 51, 1000}) {
        config->getNeedExp(level, false);
        config->getNeedExp(level, true);
    }
    int exp = config->getKingExp(), level = 1;
    config->updateLevel(exp, level, false);
    config->addExp(INT32_MAX);
    config->addGold(INT32_MAX);
    config->updateBest(INT32_MAX);
    checkRange(*config);
    config->pullCache();
    config->release();
    auto* again = new ConfigManager(tuning, nullptr);
    checkRange(*again);
    again->release();
    return 0;
}
