/*
 * Checks the texture cache's asynchronous loading, then hands the image decoder pictures whose
 * headers lie about their size. Load requests are queued with a callback, and the callbacks run
 * when the test drains the main-thread queue. For the decoder, small builders assemble or alter
 * files byte by byte, and a table pairs the bytes with the expected verdict. Meanwhile SDL's
 * allocator is replaced by one that records the largest request, so the tests can tell a refusal
 * made from the header from one made after reserving memory.
 */
#include <webp/encode.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "PumpUntil.h"
#include "RenderFixture.h"
#include "eng/base/MainThreadQueue.h"
#include "eng/scene/TextureCache.h"
#include "render/ImageCodec.h"

using namespace eng;

namespace {

// Drains the main-thread queue until `done` holds (the worker decodes meanwhile).
bool drainUntil(const std::function<bool()>& done) {
    // Completions run inside drain(), so on the thread that calls this. Without the draining,
    // `done` would never become true.
    return brktest::pumpUntil(done, [] { MainThreadQueue::getInstance()->drain(); });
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
        // The name is copied because this callback outlives the call that made it. The rest is
        // captured by reference, so the test has to wait for its callbacks before its locals go
        // away.
        return [&, name](Texture2D* t) {
            order.push_back(name);
            got.push_back(t);
            onMain = onMain && std::this_thread::get_id() == mainThread;
        };
    };
    cache->addImageAsync(a, record("a"));
    // A failing request sits between two good ones to show that it keeps its place in the order
    // and reports null instead of being skipped.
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
    // Blue 255 at alpha 128 is stored as 255 * 128 / 255 = 128.
    EXPECT_EQ(got[2]->getPixel(0, 0), Color4B(0, 0, 128, 128)) << "stored premultiplied";
    EXPECT_EQ(cache->getTextureForKey(a), got[0]) << "the async result is cached";
    // The synchronous call takes the same key and returns the existing texture rather than a
    // second one.
    EXPECT_EQ(cache->addImage(a), got[0]);

    // A cached file still completes later, after what was asked before it.
    order.clear();
    got.clear();
    std::string b = rendertest::solidPng("async_b.png", 8, 8, {0, 255, 0, 255});
    cache->addImageAsync(b, record("b"));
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
    // Nothing has been drained yet, so the callback for `d` cannot have run before it is unbound.
    cache->unbindImageAsync(d);
    // Completions come in request order, so once `e` has reported, the turn of `d` has passed and
    // a flag that is still false is conclusive.
    ASSERT_TRUE(drainUntil([&] { return eCalled; }));
    EXPECT_FALSE(dCalled);
    EXPECT_NE(cache->getTextureForKey(d), nullptr);

    cache->removeTextureForKey(d);
    EXPECT_EQ(cache->getTextureForKey(d), nullptr);
    Texture2D* held = cache->getTextureForKey(e);
    // The extra reference is what counts as use elsewhere. It must be given back below, or the
    // texture would outlive its cache entry.
    held->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(e), held) << "still used elsewhere";
    held->release();
}

// SDL's allocator, watched: the largest request is kept and anything past 256 MB is refused, so a decoder
// that trusts a header fails the test instead of the machine.
struct WatchedAllocations {
    // The members are static because SDL takes plain function pointers, which cannot carry an
    // object. Only one watcher may exist at a time: a second would save the first one's hooks as
    // the real functions, and those hooks would then call themselves.
    static inline std::atomic<size_t> largest{0};
    static inline SDL_malloc_func realMalloc;
    static inline SDL_calloc_func realCalloc;
    static inline SDL_realloc_func realRealloc;
    static inline SDL_free_func realFree;
    static constexpr size_t kRefused = size_t{256} << 20;

    static bool take(size_t n) {
        // Raises the maximum without a lock. When another thread gets in first, the failed
        // exchange reloads `seen`, and the loop ends once `n` is no longer larger. The size is
        // recorded before the verdict, so refused requests show up in `largest` too.
        size_t seen = largest.load();
        while (n > seen && !largest.compare_exchange_weak(seen, n)) {
        }
        return n <= kRefused;
    }
    WatchedAllocations() {
        // The real functions must be saved before the hooks go in, since the hooks call through
        // these pointers.
        SDL_GetMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
        largest = 0;
        SDL_SetMemoryFunctions([](size_t n) { return take(n) ? realMalloc(n) : nullptr; },
                               [](size_t k, size_t n) { return take(k * n) ? realCalloc(k, n) : nullptr; },
                               [](void* p, size_t n) { return take(n) ? realRealloc(p, n) : nullptr; },
                               [](void* p) { realFree(p); });
    }
    // The hooks pass blocks through unchanged, so memory obtained while watching can still be
    // freed after this.
    ~WatchedAllocations() { SDL_SetMemoryFunctions(realMalloc, realCalloc, realRealloc, realFree); }
};

std::string fileBytes(const std::string& path) {
    // Binary mode keeps the bytes exactly as they are on disk, which the fixed offsets used below
    // rely on.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void putBe(std::string& bytes, size_t at, uint32_t v, int width) {
    // Overwrites in place with the highest byte first: 0x1234 in width 2 becomes 12 34. The range
    // must already lie inside the string.
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(v >> (8 * (width - 1 - i)));
}

// Real 16 x 8 pictures whose headers are then made to claim another size (the PNG with its checksum mended).
std::string pngClaiming(uint32_t w, uint32_t h) {
    std::string png = fileBytes(rendertest::solidPng("claim.png", 16, 8, {10, 20, 30, 255}));
    // In a PNG the width is at byte 16 and the height at byte 20. The checksum at 29 covers the 17
    // bytes from 12, the chunk type and its 13 bytes of data, so it has to be computed after both
    // sizes are set. With a stale checksum the file could be refused as damaged and the size limit
    // would go untested.
    putBe(png, 16, w, 4);
    putBe(png, 20, h, 4);
    putBe(png, 29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)), 4);
    return png;
}

std::string jpegClaiming(uint32_t w, uint32_t h) {
    Image image;
    image.width = 16;
    image.height = 8;
    image.rgba.assign(16 * 8 * 4, 200);
    std::string path = rendertest::tempDir() + "claim.jpg";
    if (!imagecodec::encodeFile(path, image)) return {};
    std::string jpeg = fileBytes(path);
    // Finds the baseline frame header. The height comes before the width there, two bytes apiece,
    // at 5 and 7 bytes from the marker.
    size_t sof = jpeg.find("\xFF\xC0");
    if (sof == std::string::npos) return {};
    putBe(jpeg, sof + 5, h, 2);
    putBe(jpeg, sof + 7, w, 2);
    return jpeg;
}

void putLe(std::string& bytes, uint32_t v, int width) {
    // Appends with the lowest byte first, so 0x1234 in width 2 becomes 34 12. Unlike putBe it
    // grows the string.
    for (int i = 0; i < width; ++i) bytes += static_cast<char>(v >> (8 * i));
}

// Pictures in the formats the image library knows besides PNG and JPEG, claiming w x h.
std::string gifClaiming(uint16_t w, uint16_t h) {
    std::string gif = "GIF89a";
    putLe(gif, w, 2);
    putLe(gif, h, 2);
    // The explicit length is needed because the literal starts with a zero byte, where a plain
    // conversion would stop. The claimed size is written twice, for the screen and for the image.
    gif += std::string("\x00\x00\x00,\x00\x00\x00\x00", 8);
    putLe(gif, w, 2);
    putLe(gif, h, 2);
    gif += std::string("\x00\x02\x02\x44\x01\x00;", 8);
    return gif;
}

std::string bmpClaiming(int32_t w, int32_t h) {
    std::string bmp = "BM";
    // The headers take 54 bytes. The 16 bytes of pixels are right for 2 x 2 at 24 bits: a row of 6
    // bytes is padded to 8, times two rows. The small case is thus complete, and only its format
    // speaks against it.
    putLe(bmp, 54 + 16, 4);
    putLe(bmp, 0, 4);
    putLe(bmp, 54, 4);
    putLe(bmp, 40, 4);
    putLe(bmp, static_cast<uint32_t>(w), 4);
    putLe(bmp, static_cast<uint32_t>(h), 4);
    putLe(bmp, 1, 2);
    putLe(bmp, 24, 2);
    for (int i = 0; i < 6; ++i) putLe(bmp, 0, 4);
    return bmp + std::string(16, '\x7f');
}

// The small PNG with the length of its chunk `type` set to `length` (the checksum left as it was).
std::string pngWithChunkLength(const char* type, uint32_t length) {
    std::string png = pngClaiming(16, 8);
    size_t at = png.find(type);
    if (at == std::string::npos || at < 4) return {};
    // A PNG chunk stores its length in the four bytes just before its type, which is why the
    // search result must be at least 4.
    putBe(png, at - 4, length, 4);
    return png;
}

// A lossless WebP header claiming w x h (at most 16384 a side), over bytes that are no picture.
std::string webpHeaderClaiming(uint32_t w, uint32_t h) {
    std::string chunk = "\x2f";
    // Both sides are stored less one in 14 bits, so 16384 becomes 16383, the largest value that
    // fits. The shift binds tighter than the bitwise or.
    putLe(chunk, (w - 1) | (h - 1) << 14, 4);
    chunk += std::string(40, '\x11');
    std::string webp = "RIFF";
    // The outer size counts the "WEBP" tag (4), the chunk's own tag and length (8) and the
    // payload.
    putLe(webp, static_cast<uint32_t>(4 + 8 + chunk.size()), 4);
    webp += "WEBPVP8L";
    putLe(webp, static_cast<uint32_t>(chunk.size()), 4);
    return webp + chunk;
}

std::string webp16x8() {
    std::vector<uint8_t> pixels(16 * 8 * 4, 200);
    uint8_t* out = nullptr;
    size_t size = WebPEncodeLosslessRGBA(pixels.data(), 16, 8, 16 * 4, &out);
    // The encoder hands over a buffer of its own, so the bytes are copied before WebPFree releases
    // it.
    std::string webp(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    return webp;
}

// An uncompressed grey TIFF of w x h, with a strip of 128 bytes whatever the size says.
std::string tiffClaiming(uint32_t w, uint32_t h) {
    std::string tiff("II*\0", 4);
    putLe(tiff, 8, 4);
    // Rows hold tag, value type and value, with the tags in ascending order as TIFF asks. The
    // pixel offset is 8 + 2 + 9 * 12 + 4 = 122, just behind the directory, so adding a row means
    // changing the 9 here and in the count below. For 16 x 8 the claimed w * h is 128, exactly the
    // strip appended at the end.
    const uint32_t entries[][3] = {{256, 4, w}, {257, 4, h}, {258, 3, 8},
                                   {259, 3, 1}, {262, 3, 1}, {273, 4, 8 + 2 + 9 * 12 + 4},
                                   {277, 3, 1}, {278, 4, h}, {279, 4, w * h}};
    putLe(tiff, 9, 2);
    for (const auto& e : entries) {
        putLe(tiff, e[0], 2);
        putLe(tiff, e[1], 2);
        // One value per entry. Short values are written in four bytes too, which works because the
        // low bytes come first.
        putLe(tiff, 1, 4);
        putLe(tiff, e[2], 4);
    }
    putLe(tiff, 0, 4);
    return tiff + std::string(128, '\x40');
}

// The expected bounds are 4096 a side and 4096 * 4096 = 16777216 pixels. The 1024 x 16384 cases
// hit that pixel count exactly and must fail on the side alone. The 2 x 2 GIF and BMP are refused
// for their format, whatever their size.
TEST(ImageCodec, OnlyKnownFormatsWithinAPhonesLimitsAreDecodedWithoutAllocatingFirst) {
    struct Case {
        const char* why;
        std::string bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"small PNG", pngClaiming(16, 8), true},
        {"small JPEG", jpegClaiming(16, 8), true},
        {"PNG 30000 x 30000", pngClaiming(30000, 30000), false},
        {"PNG 8000 x 8000", pngClaiming(8000, 8000), false},
        {"PNG too wide", pngClaiming(4097, 1), false},
        {"PNG too high", pngClaiming(1, 4097), false},
        {"PNG over 16 Mi pixels", pngClaiming(4096, 4097), false},
        {"PNG 1024 x 16384, within the pixels but too high", pngClaiming(1024, 16384), false},
        {"PNG 16384 x 1024, within the pixels but too wide", pngClaiming(16384, 1024), false},
        {"JPEG 1024 x 16384", jpegClaiming(1024, 16384), false},
        {"PNG over 2^31 a side", pngClaiming(0x80000000u, 8), false},
        {"PNG of no size", pngClaiming(0, 8), false},
        {"PNG whose IDAT claims 1.9 GB", pngWithChunkLength("IDAT", 1900000000u), false},
        {"PNG whose IDAT claims over 2^31", pngWithChunkLength("IDAT", 0xFFFFFFF0u), false},
        {"PNG whose IEND claims a byte that is not there", pngWithChunkLength("IEND", 1), false},
        {"PNG cut inside its IDAT", pngClaiming(16, 8).substr(0, pngClaiming(16, 8).find("IDAT") + 12), false},
        {"JPEG 30000 x 30000", jpegClaiming(30000, 30000), false},
        {"JPEG too wide", jpegClaiming(4100, 8), false},
        {"small WebP", webp16x8(), true},
        {"WebP 16384 x 16384", webpHeaderClaiming(16384, 16384), false},
        {"WebP 4097 x 1", webpHeaderClaiming(4097, 1), false},
        {"small TIFF", tiffClaiming(16, 8), true},
        {"TIFF 100000 x 100000", tiffClaiming(100000, 100000), false},
        {"TIFF 4096 x 4097", tiffClaiming(4096, 4097), false},
        {"GIF 65535 x 65535", gifClaiming(65535, 65535), false},
        {"GIF 2 x 2", gifClaiming(2, 2), false},
        {"BMP 20000 x 20000", bmpClaiming(20000, 20000), false},
        {"BMP 2 x 2", bmpClaiming(2, 2), false},
        {"PPM 30000 x 30000", "P6\n30000 30000\n255\n" + std::string(100, '\x40'), false},
        {"SVG 100000 x 100000",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"><rect width="9" height="9"/></svg>)",
         false},
    };
    for (const Case& c : cases) {
        // Builders return an empty string when they fail. That would be refused as well, and a
        // case expecting refusal would pass without testing anything.
        ASSERT_GT(c.bytes.size(), 28u) << c.why;
        // Made anew for each case, which resets the maximum and puts the real allocator back when
        // the iteration ends.
        WatchedAllocations watch;
        Image image;
        EXPECT_EQ(imagecodec::decodeMemory(c.bytes.data(), c.bytes.size(), image), c.decodes) << c.why;
        // A 16 x 8 picture needs 16 * 8 * 4 = 512 bytes, far below this 1 MiB bound, while 30000 x
        // 30000 at four bytes a pixel would ask for about 3.6 GB.
        EXPECT_LT(WatchedAllocations::largest.load(), size_t{1} << 20) << c.why;
        if (c.decodes) {
            EXPECT_EQ(image.width, 16) << c.why;
            EXPECT_EQ(image.height, 8) << c.why;
        }
        // Files take the same check.
        std::string path = rendertest::tempDir() + "claimed.img";
        // The extension says nothing about the format, so the decoder has to go by the content.
        // The temporary stream closes at the end of the statement, before the file is read.
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(imagecodec::decodeFile(path, image), c.decodes) << c.why;
        // The maximum was not reset after the memory decode, so this covers both ways in.
        EXPECT_LT(WatchedAllocations::largest.load(), size_t{1} << 20) << c.why;
    }
}

TEST(ImageCodec, PicturesOfExactlyTheLargestSideDecode) {
    // The accepted edge of the limit, against 4097 being refused above. A short side of 2 keeps
    // the total at 8192 pixels, so only the side length is tested.
    for (auto [w, h] : {std::pair{4096, 2}, std::pair{2, 4096}}) {
        const std::string path = rendertest::solidPng("side.png", w, h, {1, 2, 3, 255});
        Image image;
        ASSERT_TRUE(imagecodec::decodeFile(path, image)) << w << " x " << h;
        EXPECT_EQ(image.width, w);
        EXPECT_EQ(image.height, h);
        int fw = 0, fh = 0;
        // The size query must agree with the full decode at the limit as well.
        EXPECT_TRUE(imagecodec::fileSize(path, fw, fh));
        EXPECT_EQ(fw, w);
        EXPECT_EQ(fh, h);
    }
}

}  // namespace
