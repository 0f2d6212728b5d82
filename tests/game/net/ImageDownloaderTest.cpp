/*
 * Checks the manager's picture downloads against an HTTP server running in the test program. A
 * test chooses the reply with images.answer, requests a picture for a sprite and pumps frames
 * until the reply has been dealt with, then looks at the sprite's pixels, the stored file and the
 * number of hits. A usable picture ends the pending state, which settled waits for; a reply that
 * is no picture can leave the request pending, so such tests wait with answered.
 */
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "HubTestSupport.h"
#include "ImageRoutes.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "eng/net/HttpClient.h"
#include "eng/scene/TextureCache.h"
#include "widgets/NvSprite.h"

namespace hubtest {
namespace {

// Answers every GET under /img/ with one body (and status), counting the hits. Left running to the end of
// the program, like the shared development server.
class ImageServer {
public:
    static ImageServer& get() {
        // Deleting it at exit would destroy a std::thread that is still running, which terminates
        // the program.
        static ImageServer* server = new ImageServer();
        return *server;
    }
    // Resets the hits too, so a count covers the requests since the last answer. The lock keeps a
    // request from seeing the new body with the old status.
    void answer(std::string body, int status = 200) {
        std::lock_guard<std::mutex> guard(_lock);
        _body = std::move(body);
        _status = status;
        hits = 0;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/img/"; }
    std::atomic<int> hits{0};

private:
    ImageServer() {
        _server.Get("/img/.*", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> guard(_lock);
            ++hits;
            res.status = _status;
            res.set_content(_body, "image/png");
        });
        // Binding comes first and picks a free port, so _port is set before the thread starts to
        // listen; the loop below then waits until the server can take requests.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    httplib::Server _server;
    std::mutex _lock;
    std::string _body;
    int _status = 200;
    int _port = 0;
    std::thread _thread;
};

std::string picture(long long seed) { return devserver::ImageRoutes::generateImage(seed); }

class ImageDownloads : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // As at a start of the game, no picture is loaded yet: an earlier test's texture under a file's path
        // would be shown in place of the file a test writes there.
        eng::TextureCache::getInstance()->removeAllTextures();
        manager->createStorage("images");
        manager->setImageUrl(images.url());
        images.answer(picture(1));
    }
    void TearDown() override {
        // Has to come before the base class releases the manager.
        manager->cleanCache();
        HubTest::TearDown();
    }
    // A sprite on the running scene, as a screen's would be.
    NvSprite* sprite() {
        NvSprite* s = NvSprite::create("");
        scene->addChild(s);
        return s;
    }
    // The pixels a file decodes to.
    static std::vector<uint8_t> pixelsOf(const std::string& bytes) {
        // Textures are cached by path and the probes share one path, so the old entry is dropped
        // before loading; otherwise an earlier probe's pixels could come back. The pixels are
        // copied before the texture is dropped again. Bytes that do not decode give an empty
        // vector.
        std::string path = writableFolder() + "probe.png";
        eng::FileUtils::getInstance()->writeStringToFile(bytes, path);
        eng::TextureCache::getInstance()->removeTextureForKey(path);
        eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(path);
        std::vector<uint8_t> pixels = texture ? texture->getPixels() : std::vector<uint8_t>();
        eng::TextureCache::getInstance()->removeTextureForKey(path);
        return pixels;
    }
    static std::vector<uint8_t> pixelsOf(NvSprite* s) {
        return s->getTexture() ? s->getTexture()->getPixels() : std::vector<uint8_t>();
    }
    bool settled(long long id) {
        return pumpUntil([&] { return !manager->isPending(id); });
    }
    // Waits until the server has answered and the client has delivered (or dropped) every reply.
    bool answered(int hits) {
        // The hit is counted while the server is still preparing its reply, so the hit alone would
        // be too early to look at the sprite.
        return pumpUntil([&] { return images.hits == hits && eng::HttpClient::getInstance()->getPendingCount() == 0; });
    }

    ImageServer& images = ImageServer::get();
};

TEST(ImageUrl, FollowsTheServersFolderScheme) {
    struct Case {
        long long id;
        const char* url;
    };
    // The values fit id / 10^10 + 1 for the first folder and (id % 10^10) / 10^7 + 1 for the
    // second: 12345678901234 gives 1234 + 1 and 567 + 1.
    const Case cases[] = {
        {123456789, "U/1/13/123456789"},
        {9999, "U/1/1/9999"},
        {10000000000LL, "U/2/1/10000000000"},
        {12345678901234LL, "U/1235/568/12345678901234"},
    };
    for (const Case& c : cases) EXPECT_EQ(ImageDownloader::imageUrl("U/", c.id), c.url) << c.id;
}

TEST_F(ImageDownloads, TwoSpritesShareOneDownloadAndBothReceiveTheImage) {
    NvSprite* a = sprite();
    NvSprite* b = sprite();
    manager->requestImage(a, 77, 1, "");
    // No frame runs between the two requests, so the second finds the first still pending and
    // joins it.
    manager->requestImage(b, 77, 1, "");
    ASSERT_TRUE(settled(77));
    EXPECT_EQ(images.hits, 1);
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(pixelsOf(a), pixelsOf(picture(1)));
    EXPECT_TRUE(manager->hasFile(77));
    EXPECT_EQ(manager->Storage::getVersion(77), 1);
}

TEST_F(ImageDownloads, TheDownloadIsFittedLikeAnyPictureOfTheSprite) {
    NvSprite* s = sprite();
    // A 32 by 32 picture in a 16 by 8 box could scale by 0.5 across and 0.25 down; fitting inside
    // takes the smaller for both.
    s->setFit(NvSprite::FitInside, eng::Size(16, 8));
    manager->requestImage(s, 88, 1, "");
    EXPECT_EQ(s->getResourceID(), 88);
    ASSERT_TRUE(settled(88));
    EXPECT_EQ(s->getContentSize(), eng::Size(32, 32)) << "the server's picture";
    EXPECT_FLOAT_EQ(s->getScaleX(), 0.25f);
    EXPECT_FLOAT_EQ(s->getScaleY(), 0.25f);
}

TEST_F(ImageDownloads, AnUnansweredRequestExpiresAfterTenSecondsAndStartsAgain) {
    images.answer(std::string(300, 'x'));
    NvSprite* a = sprite();
    manager->requestImage(a, 5, 1, "");
    ASSERT_TRUE(answered(1));
    // A 300-byte body is not a picture: nothing changes and the request stays pending.
    EXPECT_TRUE(manager->isPending(5));
    EXPECT_EQ(a->getTexture(), nullptr);
    EXPECT_FALSE(manager->hasFile(5));

    for (int i = 0; i < 9 * 60; ++i) frame();  // 9 s of game time
    manager->requestImage(sprite(), 5, 1, "");
    EXPECT_EQ(eng::HttpClient::getInstance()->getPendingCount(), 0u) << "joins the pending download";

    for (int i = 0; i < 2 * 60; ++i) frame();  // 11 s since the first request
    // Sets the hits back to 0, so the one hit checked below is the second download.
    images.answer(picture(2));
    manager->requestImage(a, 5, 1, "");
    ASSERT_TRUE(settled(5));
    EXPECT_EQ(images.hits, 1);
    EXPECT_EQ(pixelsOf(a), pixelsOf(picture(2)));
}

TEST_F(ImageDownloads, AnOutdatedCachedImageIsShownAtOnceAndReplacedByTheDownload) {
    std::string v1 = picture(10), v2 = picture(20);
    // Stored as version 1 without a download. A request for version 1 is then served from the
    // file, while one for version 2 shows the old picture and fetches the new one.
    manager->saveFile(9, reinterpret_cast<const unsigned char*>(v1.data()), static_cast<int>(v1.size()), 1);
    images.answer(v2);

    NvSprite* current = sprite();
    manager->requestImage(current, 9, 1, "");
    EXPECT_EQ(pixelsOf(current), pixelsOf(v1));
    EXPECT_FALSE(manager->isPending(9)) << "the cached version is the one asked for";

    NvSprite* s = sprite();
    manager->requestImage(s, 9, 2, "");
    EXPECT_EQ(pixelsOf(s), pixelsOf(v1));
    ASSERT_TRUE(manager->isPending(9));
    ASSERT_TRUE(settled(9));
    EXPECT_EQ(images.hits, 1);
    EXPECT_EQ(pixelsOf(s), pixelsOf(v2));
    EXPECT_EQ(manager->Storage::getVersion(9), 2);
}

TEST_F(ImageDownloads, FailedAndSmallRepliesKeepTheFallback) {
    std::string fallback = writableFolder() + "fallback.png";
    eng::FileUtils::getInstance()->writeStringToFile(picture(99), fallback);
    for (int status : {200, 404}) {
        // The ids are 500 and 704: with one id for both rounds, the second request could join the
        // first while that is still pending.
        long long id = 300 + status;
        images.answer(status == 200 ? std::string(512, 'x') : picture(3), status);
        NvSprite* s = sprite();
        manager->requestImage(s, id, 1, fallback);
        EXPECT_EQ(pixelsOf(s), pixelsOf(picture(99))) << status;
        ASSERT_TRUE(answered(1)) << status;
        EXPECT_EQ(pixelsOf(s), pixelsOf(picture(99))) << status;
        EXPECT_FALSE(manager->hasFile(id)) << status;
    }
}

TEST_F(ImageDownloads, OnlyPngOrJpegBytesAreCachedAndADamagedPictureIsDropped) {
    std::string png = picture(4);
    std::string bmp = "BM" + std::string(2000, '\x10');
    std::string gifNamedPng = "GIF89a" + std::string(2000, '\x01');
    // The first 40 bytes hold the PNG signature and the header chunk (8 + 25 bytes), so the file
    // looks like a PNG until it is decoded.
    std::string damagedPng = png.substr(0, 40) + std::string(1000, '\x55');
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {{"bitmap", bmp}, {"GIF", gifNamedPng}, {"damaged PNG", damagedPng}};
    long long id = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        images.answer(c.body);
        NvSprite* s = sprite();
        manager->requestImage(s, ++id, 1, "");
        ASSERT_TRUE(answered(1));
        // A damaged PNG can be stored before decoding finds the damage, so this waits for the file
        // to go; the extra frames show that it stays away.
        ASSERT_TRUE(pumpUntil([&] { return !manager->hasFile(id); }));
        for (int i = 0; i < 5; ++i) frame(0.f);
        EXPECT_FALSE(manager->hasFile(id));
        EXPECT_EQ(s->getTexture(), nullptr);
    }
}

TEST_F(ImageDownloads, ADownloadedPictureIsDecodedOffTheMainThread) {
    images.answer(std::string(300, 'x'));
    NvSprite* s = sprite();
    manager->requestImage(s, 600, 1, "");
    ASSERT_TRUE(answered(1));
    std::string png = picture(6);
    // The unusable reply has left the request pending with no transfer running, so the test can
    // deliver a picture itself and look at the state before the next frame.
    manager->onDownloaded(600, png.data(), static_cast<int>(png.size()));
    EXPECT_TRUE(manager->hasFile(600)) << "saved at once";
    EXPECT_EQ(s->getTexture(), nullptr) << "decoding has not finished on the calling thread";
    ASSERT_TRUE(settled(600));
    EXPECT_EQ(pixelsOf(s), pixelsOf(png));
}

TEST_F(ImageDownloads, IdZeroShowsTheFallbackWithoutDownloading) {
    std::string fallback = writableFolder() + "fallback98.png";
    eng::FileUtils::getInstance()->writeStringToFile(picture(98), fallback);
    NvSprite* s = sprite();
    // Without an info object there is no id to download, which has the same result as the id 0
    // below.
    manager->requestImage(s, nullptr, fallback);
    EXPECT_EQ(pixelsOf(s), pixelsOf(picture(98)));
    EXPECT_EQ(eng::HttpClient::getInstance()->getPendingCount(), 0u);
    EXPECT_FALSE(manager->downloadSprite(s, 0, 0, fallback));
}

TEST_F(ImageDownloads, ASpriteReusedOrDroppedMeanwhileIsLeftAlone) {
    NvSprite* reused = sprite();
    NvSprite* dropped = sprite();
    NvSprite* kept = sprite();
    Obj info;
    info.add("id", 40LL);
    info.add("version", 3LL);
    for (NvSprite* s : {reused, dropped, kept}) manager->requestImage(s, &info, "");
    // All three sprites wait for picture 40. One now stands for 41 and one leaves the scene;
    // dropped is not touched afterwards, as the object may be gone.
    reused->setResourceID(41);
    scene->removeChild(dropped);
    ASSERT_TRUE(settled(40));
    EXPECT_EQ(reused->getTexture(), nullptr);
    ASSERT_NE(kept->getTexture(), nullptr);
    EXPECT_EQ(manager->Storage::getVersion(40), 3);
}

}  // namespace
}  // namespace hubtest
