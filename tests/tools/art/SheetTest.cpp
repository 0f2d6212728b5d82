/*
 * Packs generated pictures into a sheet, writes it to disk and reads it back to prove that frames
 * and pixels survive. The property list goes through readPlist, which shares no code with the
 * writer, and the texture goes through the image reader. Two smaller tests cover a set of pictures
 * too large for one page and a PNG round trip with transparency. Output goes into the build
 * directory, and each step needs the previous one to succeed, hence the fatal assertions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "PlistFrames.h"
#include "SpriteSheet.h"
#include "assetgen/ImageIO.h"

namespace {

// The colour is constant but alpha falls by (x + y) % 7, so a copy shifted by one pixel no longer
// matches. With a = 255, pixel (3, 5) gets 255 - 8 % 7 = 254. Pass an a of at least 6, or the
// subtraction wraps round.
assetgen::Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    assetgen::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = static_cast<std::uint8_t>(a - (x + y) % 7);
        }
    return img;
}

TEST(SpriteSheet, WrittenSheetReadsBackToTheSameFramesAndPixels) {
    art::SheetSettings settings{"t", "t.png", "t.plist", 2, 1};
    // Names as the glyph sets make them, including characters XML must escape.
    std::vector<std::string> names = {"brk_0.png", "brk_%.png", "brk_/.png", "a&b<c>.png", "wide.png"};
    // Pictures pair with names by index, so both lists must keep the same length and order.
    std::vector<assetgen::Image> pics = {solid(20, 26, 255, 0, 0), solid(23, 26, 0, 255, 0), solid(11, 26, 0, 0, 255),
                                         solid(5, 5, 10, 20, 30, 128), solid(300, 40, 200, 100, 50)};
    art::BuiltSheet sheet;
    std::string error;
    ASSERT_TRUE(art::packSheet(settings, names, pics, sheet, error)) << error;
    auto dir = std::filesystem::path(BRK_BINARY_DIR) / "test_tools_art_sheet";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(art::writeSheet(settings, sheet, dir.string(), error)) << error;

    PlistSheet read;
    ASSERT_TRUE(readPlist((dir / "t.plist").string(), read));
    EXPECT_EQ(read.format, 2);
    EXPECT_EQ(read.texture, "t.png");
    assetgen::Image texture;
    ASSERT_TRUE(assetgen::readImage((dir / "t.png").string(), texture, error)) << error;
    EXPECT_EQ(read.width, texture.width);
    EXPECT_EQ(read.height, texture.height);
    // The names are all different, so equal counts together with the lookup of each name below
    // rule out both lost and extra frames.
    ASSERT_EQ(read.frames.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // This has to come before the lookup by operator[], which would insert a default frame for
        // a missing name.
        ASSERT_TRUE(read.frames.count(names[i])) << names[i];
        const PlistFrame& f = read.frames[names[i]];
        EXPECT_EQ(f.w, pics[i].width);
        EXPECT_EQ(f.h, pics[i].height);
        EXPECT_FALSE(f.rotated);
        EXPECT_EQ(f.offX, 0);
        EXPECT_EQ(f.offY, 0);
        EXPECT_EQ(f.srcX, 0);
        EXPECT_EQ(f.srcW, f.w);
        EXPECT_EQ(f.sizeW, f.w);
        EXPECT_EQ(f.sizeH, f.h);
        // These two must stay fatal and stay ahead of the pixel loop, which would otherwise read
        // beyond the texture.
        ASSERT_LE(f.x + f.w, texture.width);
        ASSERT_LE(f.y + f.h, texture.height);
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                ASSERT_EQ(0, std::memcmp(texture.pixel(f.x + x, f.y + y), pics[i].pixel(x, y), 4))
                    << names[i] << " at " << x << "," << y;
    }
}

// Two pictures side by side or stacked need 3000 pixels, more than the 2048 the message has to
// mention. Checking the message matters because the five pictures also share one name, and a bare
// false would not show which problem caused the refusal.
TEST(SpriteSheet, RefusesPicturesThatDoNotFitOnePage) {
    art::SheetSettings settings{"t", "t.png", "t.plist", 2, 1};
    std::vector<assetgen::Image> pics(5, assetgen::Image(1500, 1500));
    art::BuiltSheet sheet;
    std::string error;
    EXPECT_FALSE(art::packSheet(settings, std::vector<std::string>(5, "x.png"), pics, sheet, error));
    EXPECT_NE(error.find("2048"), std::string::npos);
}

// Low alpha is where multiplying colour by alpha would lose data: at alpha 1 a channel of 128
// would be stored as 1 and come back as 255. Pixels 0 and 1 of the first row are therefore forced
// to alpha 0 and 1, while the rest lie between 194 and 200.
TEST(ImageIO, PngKeepsStraightAlphaExactly) {
    assetgen::Image img = solid(37, 19, 250, 3, 128, 200);
    img.pixel(0, 0)[3] = 0;
    img.pixel(1, 0)[3] = 1;
    auto path = std::filesystem::path(BRK_BINARY_DIR) / "test_tools_art_alpha.png";
    std::string error;
    ASSERT_TRUE(assetgen::writePng(img, path.string(), error)) << error;
    assetgen::Image back;
    ASSERT_TRUE(assetgen::readImage(path.string(), back, error)) << error;
    ASSERT_EQ(back.width, img.width);
    ASSERT_EQ(back.height, img.height);
    // Colour under a fully transparent pixel may change, so such pixels are skipped here and only
    // the alpha of pixel (0, 0) is checked afterwards.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.pixel(x, y)[3] != 0) {
                ASSERT_EQ(0, std::memcmp(back.pixel(x, y), img.pixel(x, y), 4)) << x << "," << y;
            }
    EXPECT_EQ(back.pixel(0, 0)[3], 0);
}

}  // namespace
