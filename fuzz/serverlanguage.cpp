// Fuzzes the server texts: "ServerLanguage.json" as the game reads it back (everything up to the first zero
// byte), then a server text in any shape (the rest, as JSON) filled in from it: a text, a map by language, a
// text id, or a format with arguments.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzFolder.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "net/SuperManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    useFuzzWritableFolder("serverlanguage");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    static SuperManager* manager = [] {
        auto* made = new SuperManager();
        // Two languages, so that texts by language are looked up under a language's name.
        std::string json = R"({"order":["en","vi"],"en":["a %s"],"vi":["b"]})";
        Obj config;
        config.loadFrom(json.data(), static_cast<int>(json.size()));
        std::string path = eng::FileUtils::getInstance()->getWritablePath() + "CONFIG";
        entry::encryptAndSave(&config, path, 12);
        made->loadConfig(path);
        return made;
    }();
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(bytes, 0, size);
    size_t fileBytes = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size;
    std::string path = eng::FileUtils::getInstance()->getWritablePath() + SuperManager::kServerLanguageFile;
    if (!entry::writeFile(path, bytes, static_cast<int>(fileBytes))) return 0;
    manager->onLanguageDownloaded(nullptr);
    Obj value;
    if (fileBytes < size) value.loadFrom(bytes + fileBytes + 1, static_cast<int>(size - fileBytes - 1));
    std::string text = manager->getServerString(&value);
    // Filling copies arguments in, but never more than the texts it was given; a number among them is written
    // with "%f", up to 330 characters for 5 bytes of "1e308".
    if (text.size() > size * 5 + 64 + 330) std::abort();
    return 0;
}
