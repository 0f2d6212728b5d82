// The whole path on the real configuration: BRKDATA through loadConfig, a named JSON request answered by the
// development server and delivered to the current screen, and a server image cached onto two sprites.
#include "HubTestSupport.h"
#include "ImageRoutes.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "widgets/NvSprite.h"

namespace hubtest {
namespace {

class HeadlessHub : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // The search paths belong to a shared object, so they are kept here and put back in
        // TearDown for the tests that follow.
        searchPaths = eng::FileUtils::getInstance()->getSearchPaths();
        eng::FileUtils::getInstance()->setSearchPaths({BRK_ASSETS_DIR});
    }
    void TearDown() override {
        // The base TearDown releases the manager and clears the pointer, so the cache has to be
        // emptied before it.
        manager->cleanCache();
        eng::FileUtils::getInstance()->setSearchPaths(searchPaths);
        HubTest::TearDown();
    }
    std::vector<std::string> searchPaths;
};

TEST_F(HeadlessHub, RealConfigurationJsonRequestAndImageDownload) {
    manager->setScale(640.f / 640.f);
    manager->loadConfig("BRKDATA");
    manager->start();
    manager->loadJsonNames();
    // An empty string here would mean the configuration was not really read, and the checks
    // further down would say little.
    ASSERT_FALSE(manager->getLanguageName().empty());
    ASSERT_FALSE(manager->getClientString(0).empty());
    ASSERT_FALSE(manager->getAttr(0).empty());

    devserver::HttpDevServer& server = sharedServer();
    devserver::JsonSettings settings;
    // The server must write its error code under the name the configuration gives the client, or
    // the reply could not be read back with getAttr(0).
    settings.errorAttr = manager->getAttr(0);
    server.getJsonRoutes().setSettings(settings);
    manager->setJsonUrl(server.getBaseUrl() + "json/");

    int score = manager->getJsonName("score");
    ASSERT_GT(score, 0);
    Obj request;
    request.add("best", 4321);
    sendData(score, request);
    ASSERT_TRUE(pumpUntil([this] { return !screen.seen.empty(); }));
    // The event carries the request's id as its type and 1 as its value for success.
    EXPECT_EQ(screen.seen[0].type, score);
    EXPECT_EQ(screen.seen[0].value, 1);
    Obj reply;
    reply.loadFrom(screen.seen[0].text.data(), static_cast<int>(screen.seen[0].text.size()));
    // The default of -1 tells a missing error field from a real 0.
    EXPECT_EQ(reply.getInt(manager->getAttr(0), -1), 0);
    EXPECT_EQ(reply.getInt("best", 0), 4321);

    manager->createStorage("images");
    manager->setImageUrl(server.getBaseUrl() + "images/");
    const long long id = 123456789;
    NvSprite* first = NvSprite::create("");
    NvSprite* second = NvSprite::create("");
    scene->addChild(first);
    scene->addChild(second);
    // Both requests are made before any frame runs, so the second finds the first still under way.
    manager->requestImage(first, id, 1, "");
    manager->requestImage(second, id, 1, "");
    ASSERT_TRUE(pumpUntil([&] { return !manager->isPending(id); }));
    ASSERT_TRUE(manager->hasFile(id));
    EXPECT_EQ(eng::FileUtils::getInstance()->getStringFromFile(manager->fullPath(id)),
              devserver::ImageRoutes::generateImage(id));
    ASSERT_NE(first->getTexture(), nullptr);
    // The same texture object, not two equal copies.
    EXPECT_EQ(first->getTexture(), second->getTexture());
    EXPECT_EQ(first->getContentSize().width, 32.f);

    manager->stop();
    // Measured after stop(), with exactly one image in the storage.
    EXPECT_EQ(eng::FileUtils::getInstance()->getFileSize(manager->getFolder() + "images"), 8 + 28);
    // The director reports its end only once a frame has run after stop().
    frame();
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
}

}  // namespace
}  // namespace hubtest
