// Fuzzes the configuration file as the game loads it at start-up (the central manager's loadConfig): the file
// is taken whole or not at all, and every text, attribute, request name and language reads safely after.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "net/JsonClient.h"
#include "net/SuperManager.h"

namespace {

class Manager : public SuperManager, public JsonClient {
public:
    void onJsonResponse(bool, int, const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    useFuzzWritableFolder("brkdata");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static Manager* manager = new Manager();
    std::string path = eng::FileUtils::getInstance()->getWritablePath() + "BRKDATA";
    if (!entry::writeFile(path, reinterpret_cast<const char*>(data), static_cast<int>(size))) return 0;
    manager->loadConfig(path);
    manager->loadJsonNames();
    for (int id = -1; id < 40; ++id) {
        manager->getText(id);
        manager->getClientString(id);
        manager->getAttr(id);
        manager->getJsonName(id);
    }
    std::string first = manager->getLanguageName();
    for (int i = 0; i < 3; ++i) manager->nextLanguage();
    manager->getClientData("version");
    // Nothing half-loaded: without a language order no language is chosen.
    Obj* order = manager->getClientData("order");
    if (!first.empty() && (!order || !order->is(Obj::Array))) std::abort();
    return 0;
}
