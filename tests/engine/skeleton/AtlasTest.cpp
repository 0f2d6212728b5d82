/*
 * Parses atlas text into pages and regions, then loads the page pictures and compares their
 * pixels. Atlas::create takes the text and the folder the pages lie in, Atlas::createFromFile
 * takes a path, and Atlas::getTexture gives the picture of one page. Pictures are written to
 * temporary folders first, because the loading tests read real files. Failures are checked through
 * the null result, the error string and the captured log warnings.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <webp/encode.h>

#include <filesystem>
#include <fstream>

#include "TempWritableFolder.h"
#include "TestSkeleton.h"
#include "eng/base/Log.h"
#include "eng/scene/Texture2D.h"
#include "eng/skeleton/Atlas.h"

using namespace eng;

TEST(AtlasTest, ReadsPagesAndRegions) {
    RefPtr<Atlas> atlas(skeltest::makeAtlas());
    // create hands over a reference of its own, so once the RefPtr holds the atlas that first one
    // is dropped; otherwise the atlas would outlive the test.
    atlas->release();
    ASSERT_EQ(atlas->getPages().size(), 1u);
    const AtlasPage& page = *atlas->getPages()[0];
    EXPECT_EQ(page.name, "test.png");
    EXPECT_EQ(page.path, "pages/test.png");
    EXPECT_EQ(page.width, 64);
    EXPECT_EQ(page.height, 32);
    EXPECT_EQ(page.minFilter, "Linear");
    ASSERT_EQ(atlas->getRegions().size(), 3u);

    const AtlasRegion* body = atlas->findRegion("body");
    ASSERT_NE(body, nullptr);
    // Regions point at the atlas's own page object, not at a copy, so the addresses must match.
    EXPECT_EQ(body->page, &page);
    EXPECT_FLOAT_EQ(body->u2, 16.f / 64.f);
    EXPECT_FLOAT_EQ(body->v2, 1.f);

    // Turned regions take height x width on the page.
    const AtlasRegion* arm = atlas->findRegion("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->degrees, 90);
    EXPECT_FLOAT_EQ(arm->u, 16.f / 64.f);
    // u runs from pixel 16 to 40, so the arm covers 24 pixels across the page: its height, since
    // it is stored turned.
    EXPECT_FLOAT_EQ(arm->u2, 40.f / 64.f);
    EXPECT_FLOAT_EQ(arm->v2, 8.f / 32.f);
    EXPECT_EQ(arm->originalWidth, 10);
    EXPECT_FLOAT_EQ(arm->offsetX, 1.f);
    EXPECT_EQ(atlas->findRegion("missing"), nullptr);
}

TEST(AtlasTest, NewerBoundsFormAndSeveralPages) {
    // The blank line ends the first page, which makes b.png a second page and not a region of
    // a.png.
    const char* text =
        "a.png\nsize: 8,8\nfilter: Nearest,Nearest\none\nbounds: 0,0,4,4\noffsets: 1,1,6,6\n\n"
        "b.png\nsize: 4,4\ntwo\nbounds: 0,0,4,4\n";
    RefPtr<Atlas> atlas(Atlas::create(text, ""));
    ASSERT_TRUE(atlas);
    atlas->release();
    ASSERT_EQ(atlas->getPages().size(), 2u);
    EXPECT_EQ(atlas->getPages()[1]->path, "b.png");
    const AtlasRegion* one = atlas->findRegion("one");
    ASSERT_NE(one, nullptr);
    // offsets holds the blank margin and then the untrimmed size: 1 + 4 packed + 1 gives the 6
    // pixels of the original.
    EXPECT_EQ(one->originalWidth, 6);
    EXPECT_FLOAT_EQ(one->offsetY, 1.f);
    EXPECT_EQ(atlas->findRegion("two")->page, atlas->getPages()[1].get());
}

// A page marked "pma" holds colours already multiplied by alpha: they are taken as they are, not multiplied again.
TEST(AtlasTest, PremultipliedPagesAreNotMultipliedTwice) {
    auto dir = std::filesystem::temp_directory_path() / ("brk_atlas_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const uint8_t straight[4] = {200, 0, 0, 128};  // written to the file as these bytes
    RefPtr<Texture2D> picture(Texture2D::createWithPixels(straight, 1, 1, false));
    ASSERT_TRUE(picture->saveToFile((dir / "p.png").string()));
    for (bool pma : {false, true}) {
        std::string text =
            std::string("p.png\nsize: 1,1\n") + (pma ? "pma: true\n" : "") + "r\n  xy: 0, 0\n  size: 1, 1\n";
        RefPtr<Atlas> atlas(Atlas::create(text, dir.string()));
        ASSERT_TRUE(atlas);
        atlas->release();
        Texture2D* texture = Atlas::getTexture(*atlas->getPages()[0]);
        ASSERT_NE(texture, nullptr);
        // Straight red is multiplied on load: 200 * 128 / 255 is about 100. With the pma line the
        // stored 200 comes through unchanged. The tolerance of 1 leaves room for rounding.
        EXPECT_NEAR(texture->getPixels()[0], pma ? 200 : 100, 1) << pma;
        EXPECT_EQ(texture->getPixels()[3], 128);
    }
    std::filesystem::remove_all(dir);
}

TEST(AtlasTest, IllFormedTextGivesNoAtlas) {
    // Each text breaks one rule. For instance, a region at 10 that is 8 wide ends at 18 on a 16
    // pixel page, and 99999999999 does not fit a 32-bit int.
    const char* cases[] = {
        "",
        "\n\n",
        "p.png\nformat: RGBA8888\nr\n  xy: 0, 0\n  size: 1, 1\n",  // page without a size
        "p.png\nsize: 0, 16\n",                                    // empty page
        "p.png\nsize: 16, x\n",
        "p.png\nsize: 16, 16\nr\n  xy: 10, 10\n  size: 8, 8\n",  // past the page's edge
        "p.png\nsize: 16, 16\nr\n  xy: -1, 0\n  size: 4, 4\n",
        "p.png\nsize: 16, 16\nr\n  rotate: true\n  xy: 0, 0\n  size: 4, 20\n",  // turned, too wide
        "p.png\nsize: 16, 16\nr\n  xy: 0\n  size: 4, 4\n",
        "p.png\nsize: 16, 16\nr\n  rotate: 45\n  xy: 0, 0\n  size: 4, 4\n",
        "p.png\nsize: 16, 16\nr\n  xy: 0, 0\n  size: 99999999999, 4\n",
        "p.png\nsize: 16, 16\nfilter: Linear\n",
    };
    for (const char* text : cases) {
        // A fresh string for each case, so a message left by an earlier one cannot satisfy the
        // check below.
        std::string error;
        Atlas* atlas = Atlas::create(text, "", &error);
        EXPECT_EQ(atlas, nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
        if (atlas) atlas->release();
    }
    std::string error;
    EXPECT_EQ(Atlas::createFromFile("/nonexistent/x.atlas", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// WebP pages decode like PNG ones (premultiplied on the way in); a page that is there but does not decode fails the
// load with a warning, and one whose data breaks after a good header is left out of the drawing with a warning.
TEST(AtlasTest, WebpPagesDecodeAndBrokenPagesAreReported) {
    brktest::TempFolder dir("brk-webp");
    const uint8_t pixels[2 * 2 * 4] = {200, 0, 0, 128, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255};
    uint8_t* encoded = nullptr;
    // Lossless encoding lets the decoded pixels be compared by value. The encoder returns 0 on
    // failure, and its buffer must go back through WebPFree, hence the copy into a string first.
    size_t size = WebPEncodeLosslessRGBA(pixels, 2, 2, 2 * 4, &encoded);
    ASSERT_GT(size, 0u);
    std::string webp(reinterpret_cast<const char*>(encoded), size);
    WebPFree(encoded);
    dir.write("p.webp", webp);
    // The RIFF, chunk and lossless headers take 12 + 8 + 5 = 25 bytes, so 30 bytes still give the
    // picture's size but cut off its pixel data.
    dir.write("cut.webp", webp.substr(0, 30));
    dir.write("junk.webp", "RIFF\x10\0\0\0WEBPnothing here");
    auto atlasText = [](const char* page) { return std::string(page) + "\nsize: 2,2\nr\n  bounds: 0, 0, 2, 2\n"; };

    RefPtr<Atlas> atlas(Atlas::create(atlasText("p.webp"), dir.path()));
    ASSERT_TRUE(atlas);
    atlas->release();
    Texture2D* texture = Atlas::getTexture(*atlas->getPages()[0]);
    ASSERT_NE(texture, nullptr);
    const std::vector<uint8_t> expected = {100, 0, 0, 128, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255};
    ASSERT_EQ(texture->getPixels().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(texture->getPixels()[i], expected[i], 1) << i;

    std::vector<std::string> warnings;
    // The sink writes to a local vector, so the previous one must be back before the test ends.
    // Only EXPECT checks stand in between, as a failing ASSERT would return with this sink still
    // set.
    log::Sink previous = log::setSink([&](const std::string& m) { warnings.push_back(m); });
    dir.write("junk.atlas", atlasText("junk.webp"));
    std::string error;
    EXPECT_EQ(Atlas::createFromFile(dir.path() + "/junk.atlas", &error), nullptr);
    EXPECT_NE(error.find("junk.webp"), std::string::npos) << error;
    RefPtr<Atlas> cut(Atlas::create(atlasText("cut.webp"), dir.path()));
    if (cut) {
        cut->release();
        EXPECT_EQ(Atlas::getTexture(*cut->getPages()[0]), nullptr);
        // Asked a second time on purpose: the result is null again, and the count of two warnings
        // below shows that the repeat logs nothing more.
        EXPECT_EQ(Atlas::getTexture(*cut->getPages()[0]), nullptr);
    }
    log::setSink(previous);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("junk.atlas"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("cut.webp"), std::string::npos) << warnings[1];
}
