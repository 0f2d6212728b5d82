/*
 * Requests textures from the shared TextureCache in the background and pumps the main-thread queue
 * by hand until the callbacks have run. Callbacks cannot arrive while a test is merely waiting,
 * because they are delivered by drain() on the test's own thread. The cache outlives each test, so
 * the tests use different file names to start with files not loaded yet.
 */
#include <chrono>
#include <thread>
#include <vector>

#include "RenderFixture.h"
#include "eng/base/MainThreadQueue.h"
#include "eng/scene/TextureCache.h"

using namespace eng;

namespace {

// Drains the main-thread queue until `done` holds or five seconds pass (the worker decodes meanwhile).
template <typename Pred>
bool drainUntil(Pred done) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < limit) {
        MainThreadQueue::getInstance()->drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asking once more makes a timeout return false, and still counts a condition met by the last
    // drain.
    return done();
}

TEST(TextureCache, AsyncLoadsCompleteOnTheMainThreadInRequestOrder) {
    auto* cache = TextureCache::getInstance();
    std::string a = rendertest::solidPng("async_a.png", 64, 64, {255, 0, 0, 255});
    std::string c = rendertest::solidPng("async_c.png", 2, 2, {0, 0, 255, 128});
    std::string missing = rendertest::tempDir() + "async_missing.png";
    std::vector<std::string> order;
    std::vector<Texture2D*> got;
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMain = true;
    auto record = [&](const std::string& name) {
        // The name is copied because the argument of record is gone when the callback runs. The
        // rest is captured by reference, so the callbacks must finish before the test returns.
        return [&, name](Texture2D* t) {
            order.push_back(name);
            got.push_back(t);
            onMain = onMain && std::this_thread::get_id() == mainThread;
        };
    };
    cache->addImageAsync(a, record("a"));
    // The missing file stands between two good ones to show that a failure keeps its place in the
    // order and reports null.
    cache->addImageAsync(missing, record("missing"));
    cache->addImageAsync(c, record("c"));
    EXPECT_TRUE(order.empty()) << "never completes inside the call";
    ASSERT_TRUE(drainUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "missing", "c"}));
    EXPECT_TRUE(onMain);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0]->getPixelsWide(), 64);
    EXPECT_EQ(got[1], nullptr);
    ASSERT_NE(got[2], nullptr);
    // Blue 255 at alpha 128 is stored as 255 x 128 / 255 = 128.
    EXPECT_EQ(got[2]->getPixel(0, 0), Color4B(0, 0, 128, 128)) << "stored premultiplied";
    EXPECT_EQ(cache->getTextureForKey(a), got[0]) << "the async result is cached";
    EXPECT_EQ(cache->addImage(a), got[0]);

    // A cached file still completes later, after what was asked before it.
    order.clear();
    got.clear();
    std::string b = rendertest::solidPng("async_b.png", 8, 8, {0, 255, 0, 255});
    cache->addImageAsync(b, record("b"));
    // This texture is ready at once while b must still be decoded, yet its callback has to wait
    // for b's.
    cache->addImageAsync(a, record("a"));
    ASSERT_TRUE(drainUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(got[1], cache->getTextureForKey(a));
}

TEST(TextureCache, UnboundCompletionsAreDroppedButTheTextureIsKept) {
    auto* cache = TextureCache::getInstance();
    std::string d = rendertest::solidPng("async_d.png", 4, 4, {9, 9, 9, 255});
    std::string e = rendertest::solidPng("async_e.png", 4, 4, {7, 7, 7, 255});
    bool dCalled = false, eCalled = false;
    cache->addImageAsync(d, [&](Texture2D*) { dCalled = true; });
    cache->addImageAsync(e, [&](Texture2D*) { eCalled = true; });
    cache->unbindImageAsync(d);
    // Completions come in request order, so once e has been called, d's turn has passed and its
    // silence means it was dropped.
    ASSERT_TRUE(drainUntil([&] { return eCalled; }));
    EXPECT_FALSE(dCalled);
    EXPECT_NE(cache->getTextureForKey(d), nullptr);

    cache->removeTextureForKey(d);
    EXPECT_EQ(cache->getTextureForKey(d), nullptr);
    Texture2D* held = cache->getTextureForKey(e);
    // The extra reference stands for a user outside the cache, which must keep
    // removeUnusedTextures from dropping the texture.
    held->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(e), held) << "still used elsewhere";
    held->release();
}

}  // namespace
