// Fuzzes the HTTP replies the game reads: the ad server's three answers and the dynamic configuration (the
// platform services manager), and the JSON request replies as a screen reads them (the body as a value, its
// error code, a gold amount). The first byte picks the reply; the rest is its body.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "data/Obj.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/base/FileUtils.h"
#include "eng/net/HttpRequest.h"
#include "eng/net/HttpResponse.h"
#include "net/SuperManager.h"
#include "screens/GameScreen.h"
#include "services/NvManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    useFuzzWritableFolder("reply");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 18)) return 0;
    static SuperManager* hub = new SuperManager();
    static NvManager* services = [] {
        auto* made = new NvManager("", NvManager::Services());
        made->setOnMessage([](const std::string&, const std::string&) {});
        made->setOnPrompt([](bool, std::function<void()>) {});
        return made;
    }();
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const char* tags[] = {"avaiable", "getvideo", "markvideo"};
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setTag(tags[data[0] % 3]);
    auto* response = new eng::HttpResponse(request);
    response->setSucceed((data[0] & 0x10) == 0)->setResponseCode(data[0] & 0x20 ? 500 : 200)->setResponseData(body);
    switch ((data[0] >> 6) & 3) {
        case 0:
            services->onResponse(nullptr, response);
            break;
        case 1:
            services->onRequestCompleted(nullptr, response);
            break;
        case 2:
            services->markVideoAds(body);
            break;
        default: {
            Obj* reply = Obj::create(Obj::Map);
            reply->loadFrom(body.data(), static_cast<int>(body.size()));
            reply->getInt(hub->getAttr(0), 0);
            int amount = 0;
            GameScreen::parseGold(body, amount);
            break;
        }
    }
    response->release();
    hub->clearEvents();
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
