#include <gtest/gtest.h>

#include "TestSkeleton.h"
#include "eng/skeleton/Atlas.h"

using namespace eng;

TEST(AtlasTest, ReadsPagesAndRegions) {
    RefPtr<Atlas> atlas(skeltest::makeAtlas());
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
    EXPECT_EQ(body->page, &page);
    EXPECT_FLOAT_EQ(body->u2, 16.f / 64.f);
    EXPECT_FLOAT_EQ(body->v2, 1.f);

    // Turned regions take height x width on the page.
    const AtlasRegion* arm = atlas->findRegion("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->degrees, 90);
    EXPECT_FLOAT_EQ(arm->u, 16.f / 64.f);
    EXPECT_FLOAT_EQ(arm->u2, 40.f / 64.f);
    EXPECT_FLOAT_EQ(arm->v2, 8.f / 32.f);
    EXPECT_EQ(arm->originalWidth, 10);
    EXPECT_FLOAT_EQ(arm->offsetX, 1.f);
    EXPECT_EQ(atlas->findRegion("missing"), nullptr);
}

TEST(AtlasTest, NewerBoundsFormAndSeveralPages) {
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
    EXPECT_EQ(one->originalWidth, 6);
    EXPECT_FLOAT_EQ(one->offsetY, 1.f);
    EXPECT_EQ(atlas->findRegion("two")->page, atlas->getPages()[1].get());
}

TEST(AtlasTest, IllFormedTextGivesNoAtlas) {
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
