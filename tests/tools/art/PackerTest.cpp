/*
 * Tests the rectangle packer and the blit that copies a picture with its edges repeated outwards.
 * Layouts are judged by rules instead of fixed coordinates: the table of cases goes through
 * packRects and then expectValid, which checks page limits, order, sizes and spacing. Further
 * tests cover the choice of page size, input that cannot be placed, and the pixels written by
 * blit, including at the image border.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "assetgen/Image.h"
#include "assetgen/RectPacker.h"

namespace {

using assetgen::PackOptions;
using assetgen::PackResult;

struct PackCase {
    const char* name;
    std::vector<std::pair<int, int>> sizes;
    int padding;
    int extrude;
    bool powerOfTwo;
    int maxSide;
    // Expected number of pages; 0 accepts whatever number the packer used.
    std::size_t pages;
};

// Both bounds are included. The fixed seed repeats the same sizes on each run, so a failing case
// can be reproduced.
std::vector<std::pair<int, int>> randomSizes(int n, int lo, int hi, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(lo, hi);
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < n; ++i) v.push_back({d(rng), d(rng)});
    return v;
}

// Every rectangle with its extrusion and padding must stay clear of every other one and inside its page.
void expectValid(const PackCase& c, const PackResult& r) {
    // ASSERT leaves only this function; the calling loop still goes on to the next case.
    ASSERT_TRUE(r.ok) << c.name;
    ASSERT_EQ(r.rects.size(), c.sizes.size());
    EXPECT_EQ(r.pages.size(), c.pages) << c.name;
    for (const auto& page : r.pages) {
        EXPECT_LE(page.width, c.maxSide);
        EXPECT_LE(page.height, c.maxSide);
        if (c.powerOfTwo) {
            // A power of two shares no bit with the number below it: 256 & 255 is 0, but 96 & 95
            // is 64.
            EXPECT_EQ(page.width & (page.width - 1), 0) << c.name;
            EXPECT_EQ(page.height & (page.height - 1), 0) << c.name;
        }
    }
    for (std::size_t i = 0; i < r.rects.size(); ++i) {
        const auto& a = r.rects[i];
        ASSERT_GE(a.page, 0);
        ASSERT_LT(a.page, static_cast<int>(r.pages.size()));
        // Results come back in input order and unrotated, so index i must still have the size that
        // was asked for.
        EXPECT_EQ(a.width, c.sizes[i].first);
        EXPECT_EQ(a.height, c.sizes[i].second);
        // x and y mark the picture itself, with the extruded border lying outside them. Padding is
        // not demanded at the page edge, only between neighbours.
        EXPECT_GE(a.x - c.extrude, 0) << c.name << " #" << i;
        EXPECT_GE(a.y - c.extrude, 0) << c.name << " #" << i;
        EXPECT_LE(a.x + a.width + c.extrude, r.pages[a.page].width) << c.name << " #" << i;
        EXPECT_LE(a.y + a.height + c.extrude, r.pages[a.page].height) << c.name << " #" << i;
        for (std::size_t j = i + 1; j < r.rects.size(); ++j) {
            const auto& b = r.rects[j];
            if (a.page != b.page) continue;
            // Both neighbours bring their extrusion but share one padding: extrude 1 and padding 2
            // need 4 pixels. Being that far apart on one axis is enough.
            int gap = 2 * c.extrude + c.padding;
            bool apart = a.x + a.width + gap <= b.x || b.x + b.width + gap <= a.x || a.y + a.height + gap <= b.y ||
                         b.y + b.height + gap <= a.y;
            EXPECT_TRUE(apart) << c.name << ": #" << i << " and #" << j << " closer than " << gap;
        }
    }
}

TEST(RectPacker, PlacesWithoutOverlapKeepingPaddingAndExtrusion) {
    // In the spill case two squares take 102 + 2 + 102 = 206 of 256 pixels and a third would need
    // 310, so a page holds four and the fifth opens another.
    const std::vector<PackCase> cases = {
        {"one", {{10, 10}}, 2, 1, true, 2048, 1},
        {"equal squares", std::vector<std::pair<int, int>>(64, {32, 32}), 2, 0, true, 2048, 1},
        {"padding only", randomSizes(80, 4, 90, 1), 4, 0, true, 2048, 1},
        {"extrude only", randomSizes(80, 4, 90, 2), 0, 2, true, 2048, 1},
        {"tight, no gaps", randomSizes(120, 1, 40, 3), 0, 0, false, 2048, 1},
        {"long strips", {{600, 12}, {12, 600}, {640, 220}, {640, 90}, {5, 5}, {300, 30}}, 2, 1, true, 2048, 1},
        {"exactly a page", {{256, 256}}, 0, 0, true, 256, 1},
        {"spills to a second page", std::vector<std::pair<int, int>>(5, {100, 100}), 2, 1, true, 256, 2},
        {"many pages", randomSizes(60, 50, 120, 4), 2, 1, true, 256, 0},
    };
    // Taken by copy because the page count may be filled in below.
    for (PackCase c : cases) {
        PackOptions o;
        o.padding = c.padding;
        o.extrude = c.extrude;
        o.powerOfTwo = c.powerOfTwo;
        o.maxWidth = o.maxHeight = c.maxSide;
        PackResult r = assetgen::packRects(c.sizes, o);
        if (c.pages == 0) c.pages = r.pages.size();  // only validity is asked for
        expectValid(c, r);
    }
}

TEST(RectPacker, ChoosesTheSmallestPageThatHoldsEverything) {
    PackOptions o;
    o.padding = 0;
    o.extrude = 0;
    PackResult r = assetgen::packRects(std::vector<std::pair<int, int>>(16, {16, 16}), o);
    ASSERT_EQ(r.pages.size(), 1u);
    // 16 squares of 256 pixels fill 4096 exactly. Only the area is compared, so another shape with
    // the same area would pass too.
    EXPECT_EQ(r.pages[0].width * r.pages[0].height, 64 * 64);
}

TEST(RectPacker, RejectsWhatNoPageCanHoldAndKeepsTheRest) {
    PackOptions o;
    o.maxWidth = o.maxHeight = 128;
    o.extrude = 1;
    // Rejected rectangles keep their slots, so the indices below still match this list.
    PackResult r = assetgen::packRects({{20, 20}, {127, 10}, {0, 5}}, o);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.rects[1].page, -1);  // 127 + 2 extruded edges > 128
    EXPECT_EQ(r.rects[0].page, 0);
    EXPECT_EQ(r.rects[2].width, 0);
}

TEST(ImageBlit, ExtrusionRepeatsTheEdgePixels) {
    assetgen::Image src(2, 2);
    const std::uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 128}};
    for (int i = 0; i < 4; ++i) std::copy(colours[i], colours[i] + 4, src.pixel(i % 2, i / 2));
    assetgen::Image dst(8, 8);
    assetgen::blit(dst, src, 3, 3, 2);
    // The 2 x 2 picture at (3, 3) with 2 pixels of extrusion covers 1 to 6 on both axes. Columns 1
    // to 3 repeat source column 0 and columns 4 to 6 source column 1, and rows do likewise. All
    // four bytes are compared, so the half-transparent corner must be copied, not blended.
    for (int y = 1; y <= 6; ++y) {
        for (int x = 1; x <= 6; ++x) {
            int sx = x < 4 ? 0 : 1, sy = y < 4 ? 0 : 1;
            EXPECT_EQ(0, std::memcmp(dst.pixel(x, y), src.pixel(sx, sy), 4)) << x << "," << y;
        }
    }
    EXPECT_EQ(dst.pixel(0, 0)[3], 0);  // outside the extrusion stays transparent
    EXPECT_EQ(dst.pixel(7, 3)[3], 0);
    assetgen::blit(dst, src, 7, 7, 3);  // clipped at the border, never written past it
    EXPECT_EQ(0, std::memcmp(dst.pixel(7, 7), src.pixel(0, 0), 4));
}

}  // namespace
