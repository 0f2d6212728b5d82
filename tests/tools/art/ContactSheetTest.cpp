// Writes a contact sheet of every built sheet and loose picture to screenshots/, to look at,
// and checks that no picture came out blank.
#include <gtest/gtest.h>

#include <filesystem>

#include "Manifest.h"
#include "PlistFrames.h"
#include "assetgen/ImageIO.h"

namespace {

const std::string kAssets = BRK_ASSETS_DIR;

// A checkerboard shows transparency; the board's plum is the colour most pictures sit on.
assetgen::Image backdrop(int w, int h) {
    assetgen::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Adding the two tile indices alternates the 16-pixel squares: pixel (16, 0) gives 1
            // and is dark, (16, 16) gives 2 and is light again.
            bool dark = ((x / 16) + (y / 16)) % 2;
            std::uint8_t* p = img.pixel(x, y);
            p[0] = dark ? 0x4c : 0x58, p[1] = dark ? 0x3a : 0x45, p[2] = dark ? 0x4e : 0x59, p[3] = 255;
        }
    return img;
}

// Blends src onto dst by src's own alpha and cuts off what passes the right or bottom edge. The
// offsets must not be negative, since nothing clips at the left or top. The alpha of dst stays as
// it was, so dst has to be opaque already, as backdrop() makes it. A white channel at alpha 128
// over 0x58 gives (255 * 128 + 88 * 127) / 255 = 171.
void over(assetgen::Image& dst, const assetgen::Image& src, int ox, int oy) {
    for (int y = 0; y < src.height && oy + y < dst.height; ++y)
        for (int x = 0; x < src.width && ox + x < dst.width; ++x) {
            const std::uint8_t* s = src.pixel(x, y);
            std::uint8_t* d = dst.pixel(ox + x, oy + y);
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * s[3] + d[c] * (255 - s[3])) / 255);
        }
}

// Stops at the first pixel with alpha above 16, so a faint haze still counts as blank, and so does
// an empty rectangle. The rectangle must lie inside the image.
bool visible(const assetgen::Image& img, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (img.pixel(x, y)[3] > 16) return true;
    return false;
}

TEST(ArtContactSheet, ShowsEveryPictureAndNoneIsBlank) {
    art::Manifest m;
    std::string error;
    ASSERT_TRUE(art::loadManifest(std::string(BRK_SOURCE_DIR) + "/content/art/manifest.json", m, error)) << error;
    auto dir = std::filesystem::path(BRK_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);

    for (const art::SheetSettings& s : m.sheets) {
        assetgen::Image texture;
        PlistSheet plist;
        ASSERT_TRUE(assetgen::readImage(kAssets + "/" + s.texture, texture, error)) << error;
        ASSERT_TRUE(readPlist(kAssets + "/" + s.plist, plist));
        for (const auto& [name, f] : plist.frames)
            EXPECT_TRUE(visible(texture, f.x, f.y, f.w, f.h)) << name << " is blank";
        assetgen::Image sheet = backdrop(texture.width, texture.height);
        over(sheet, texture, 0, 0);
        auto path = dir / ("art_" + s.name + ".png");
        ASSERT_TRUE(assetgen::writePng(sheet, path.string(), error)) << error;
    }

    // Loose pictures at half size, in rows of up to 1600 pixels.
    std::vector<assetgen::Image> loose;
    for (const art::ArtEntry* e : m.entriesOf("")) {
        assetgen::Image img;
        ASSERT_TRUE(assetgen::readImage(kAssets + "/" + e->name, img, error)) << error;
        EXPECT_TRUE(visible(img, 0, 0, img.width, img.height)) << e->name << " is blank";
        loose.push_back(assetgen::shrink(img, 2));
    }
    int width = 1600, x = 8, y = 8, rowH = 0, height = 8;
    std::vector<std::pair<int, int>> at;
    for (const auto& img : loose) {
        // A picture that would pass the right margin starts a new row below the tallest one so
        // far: at x = 1500 a width of 100 needs 1608, so it moves to x = 8.
        if (x + img.width + 8 > width) x = 8, y += rowH + 8, rowH = 0;
        at.push_back({x, y});
        x += img.width + 8;
        rowH = std::max(rowH, img.height);
        height = y + rowH + 8;
    }
    // The height is known only after the layout pass, which is why the positions wait in `at`,
    // index for index with `loose`.
    assetgen::Image sheet = backdrop(width, height);
    for (std::size_t i = 0; i < loose.size(); ++i) over(sheet, loose[i], at[i].first, at[i].second);
    ASSERT_TRUE(assetgen::writePng(sheet, (dir / "art_files.png").string(), error)) << error;
}

}  // namespace
