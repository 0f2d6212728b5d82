/*
 * Checks the art manifest from three sides: parsing small inline JSON texts, rendering single
 * pictures from SVG files written on the spot, and comparing the real manifest with the built
 * assets. The parsing and rendering tests make their own input, so they don't depend on the art
 * content. The last two tests load the real manifest through loadReal(), and the final one also
 * needs the sheets and loose pictures to have been built into the assets folder beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "Manifest.h"
#include "Picture.h"
#include "PlistFrames.h"
#include "assetgen/ImageIO.h"

namespace {

const std::string kArt = std::string(BRK_SOURCE_DIR) + "/content/art";
const std::string kAssets = BRK_ASSETS_DIR;

// Uses EXPECT because a fatal ASSERT can't return from a function with a result. After a failed
// load the caller therefore goes on with whatever the manifest holds, and the test is already
// marked as failed.
art::Manifest loadReal() {
    art::Manifest m;
    std::string error;
    EXPECT_TRUE(art::loadManifest(kArt + "/manifest.json", m, error)) << error;
    return m;
}

TEST(ArtManifest, RejectsMalformedManifests) {
    // Ends in a comma so that a "pictures" list can be joined on. The duplicate case uses it:
    // "%c.png" with chars "ba" expands to b.png and a.png, and the second collides with the a.png
    // listed before it.
    const std::string sheet = R"("sheets":[{"name":"s","texture":"s.png","plist":"s.plist"}],)";
    struct Case {
        std::string json;
        // A fragment the error must contain, so that a case can't pass by being refused for some
        // other reason.
        const char* says;
    };
    const std::vector<Case> cases = {
        {"not json", "not JSON"},
        {R"({"pictures":[]})", "sheets"},
        {R"({"sheets":[{"name":"s","texture":"s.png"}],"pictures":[]})", "plist"},
        {R"({"sheets":[{"name":"s","texture":"../s.png","plist":"s.plist"}],"pictures":[]})", "plain file names"},
        {R"({"sheets":[],"pictures":[{"name":"..","source":"a.svg","size":[4,4]}]})", "plain file name"},
        {R"({"sheets":[],"pictures":[{"name":"a.png","source":"a.svg","size":[0,4]}]})", "size"},
        {R"({"sheets":[],"pictures":[{"name":"a.png","source":"a.svg","size":[4,4],"sheet":"x"}]})", "unknown sheet"},
        {R"({"sheets":[],"pictures":[{"name":"a.png","source":"../a.svg","size":[4,4]}]})", "inside the art folder"},
        {R"({"sheets":[],"pictures":[{"name":"a.png","source":"/etc/a.svg","size":[4,4]}]})", "inside the art folder"},
        {R"({"sheets":[],"pictures":[{"name":"g_%c.png","source":"g.svg","size":[4,4]}]})", "chars"},
        {R"({"sheets":[],"pictures":[{"name":"g_%c.png","source":"g.svg","size":[4,4],"chars":"/"}]})",
         "plain file name"},
        {R"({"sheets":[],"pictures":[{"name":"a.png","source":"a.svg","size":[4,4],"trim":"z"}]})", "trim"},
        {std::string("{") + sheet +
             R"("pictures":[{"name":"a.png","source":"a.svg","size":[4,4],"sheet":"s"},{"name":"%c.png","source":"g.svg","size":[4,4],"sheet":"s","chars":"ba"}]})",
         "listed twice"},
        {R"({"sheets":[],"pictures":[],"required":[{"name":"skill%d.png","from":3,"to":1}]})", "from"},
    };
    for (const Case& c : cases) {
        art::Manifest m;
        std::string error;
        EXPECT_FALSE(art::parseManifest(c.json, m, error)) << c.json;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.json << " -> " << error;
    }
}

// One entry comes out per character, in the order of chars: "0%/" gives n_0.png, n_%.png and
// n_/.png. A percent sign put in for %c is plain text and isn't expanded again. A slash is
// accepted here because the picture goes into a sheet, while the loose g_%c.png with the same
// character is refused above. Required ranges include both ends, so 0 to 2 gives three names.
TEST(ArtManifest, ExpandsGlyphSetsAndRequiredPatterns) {
    art::Manifest m;
    std::string error;
    ASSERT_TRUE(art::parseManifest(
        R"({"sheets":[{"name":"s","texture":"s.png","plist":"s.plist"}],
            "pictures":[{"name":"n_%c.png","sheet":"s","source":"n.svg","size":[9,9],"chars":"0%/","trim":"x"}],
            "required":["bg.jpg",{"name":"skill%d_r.png","from":0,"to":2},{"name":"n_%c.png","chars":"%0"}]})",
        m, error))
        << error;
    ASSERT_EQ(m.entries.size(), 3u);
    EXPECT_EQ(m.entries[1].name, "n_%.png");
    EXPECT_EQ(m.entries[1].text, "%");
    EXPECT_EQ(m.entries[2].name, "n_/.png");
    EXPECT_EQ(m.entries[2].trim, art::Trim::X);
    EXPECT_EQ(m.required, (std::vector<std::string>{"bg.jpg", "skill0_r.png", "skill1_r.png", "skill2_r.png", "n_%.png",
                                                    "n_0.png"}));
}

// The rectangle's x comes from {{text}}, so changing the entry's text moves the square about the
// 40 by 20 canvas. The same entry and image are reused from step to step, and each step relies on
// the fields left by the one before.
TEST(ArtPicture, ChecksTheDeclaredSizeAndTheCanvas) {
    auto dir = std::filesystem::path(BRK_BINARY_DIR) / "test_tools_art_pictures";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "box.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                                      R"(<rect x="{{text}}" y="5" width="10" height="10" fill="#fff"/></svg>)";
    art::ArtEntry e;
    e.name = "box.png";
    e.source = "box.svg";
    e.width = 40;
    e.height = 20;
    assetgen::Image img;
    std::string error;

    e.text = "12";
    e.trim = art::Trim::XY;
    ASSERT_TRUE(art::renderPicture(e, dir.string(), img, error)) << error;
    EXPECT_EQ(img.width, 12);  // the 10-unit square plus a 1-pixel margin each side
    EXPECT_EQ(img.height, 12);
    e.trim = art::Trim::X;
    ASSERT_TRUE(art::renderPicture(e, dir.string(), img, error)) << error;
    EXPECT_EQ(img.height, 20);  // glyphs keep their full height so rows share a baseline

    // The square now spans 30 to 40, exactly up to the canvas width, and touching the edge is
    // already enough to be refused.
    e.text = "30";  // the square touches the right edge: the text would have been cut off
    EXPECT_FALSE(art::renderPicture(e, dir.string(), img, error));
    EXPECT_NE(error.find("edge"), std::string::npos) << error;

    // Back to a position that rendered well, so the declared width of 41 against the SVG's 40 is
    // the only thing wrong.
    e.text = "12";
    e.width = 41;
    EXPECT_FALSE(art::renderPicture(e, dir.string(), img, error));
    EXPECT_NE(error.find("manifest says"), std::string::npos) << error;

    // The markup stops inside a tag. The error has to name the picture, box.png, and not just the
    // source file, so that the manifest entry can be found.
    std::ofstream(dir / "broken.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect";
    e.source = "broken.svg";
    e.width = 40;
    EXPECT_FALSE(art::renderPicture(e, dir.string(), img, error));
    EXPECT_NE(error.find("box.png"), std::string::npos) << error;

    e.source = "missing.svg";
    EXPECT_FALSE(art::renderPicture(e, dir.string(), img, error));
    // A failed render must not leave an earlier picture in the output image.
    EXPECT_TRUE(img.empty());
    EXPECT_EQ(art::escapeXml("<a & 'b'>\""), "&lt;a &amp; &apos;b&apos;&gt;&quot;");
}

TEST(ArtManifest, EveryRequiredNameIsDrawn) {
    art::Manifest m = loadReal();
    ASSERT_FALSE(m.required.empty());
    for (const std::string& name : m.required) {
        bool isSheetFile = false;
        // A required name may also be a sheet's own texture or plist, which are outputs of the
        // build and have no picture entry.
        for (const art::SheetSettings& s : m.sheets) isSheetFile = isSheetFile || name == s.texture || name == s.plist;
        EXPECT_TRUE(isSheetFile || m.findEntry(name)) << name << " is not in the manifest";
    }
}

TEST(ArtManifest, EveryPictureIsInItsBuiltSheetOrFile) {
    art::Manifest m = loadReal();
    std::map<std::string, PlistSheet> sheets;
    for (const art::SheetSettings& s : m.sheets) {
        ASSERT_TRUE(readPlist(kAssets + "/" + s.plist, sheets[s.name])) << s.plist;
        EXPECT_EQ(sheets[s.name].texture, s.texture);
        EXPECT_LE(sheets[s.name].width, 2048);
        EXPECT_LE(sheets[s.name].height, 2048);
        // The equal count works together with the lookup of each entry below: if all the entries
        // are found and the numbers match, no frame is left over from a picture that was removed.
        EXPECT_EQ(sheets[s.name].frames.size(), m.entriesOf(s.name).size()) << "stale frames in " << s.plist;
    }
    std::map<std::string, int> glyphHeights;
    for (const art::ArtEntry& e : m.entries) {
        int w = 0, h = 0;
        // A packed picture is measured by its frame in the plist, a loose one by reading the file
        // itself.
        if (!e.sheet.empty()) {
            const PlistSheet& sheet = sheets[e.sheet];
            auto it = sheet.frames.find(e.name);
            ASSERT_NE(it, sheet.frames.end()) << e.name << " missing from " << e.sheet;
            w = it->second.w;
            h = it->second.h;
        } else {
            assetgen::Image img;
            std::string error;
            ASSERT_TRUE(assetgen::readImage(kAssets + "/" + e.name, img, error)) << error;
            w = img.width;
            h = img.height;
        }
        // An untrimmed picture keeps its declared size exactly, while trimming may only shrink it.
        // Trimming leaves a 1-pixel margin on each side, so a width above 2 means something was
        // drawn between the margins.
        if (e.trim == art::Trim::None) {
            EXPECT_EQ(w, e.width) << e.name;
            EXPECT_EQ(h, e.height) << e.name;
        } else {
            EXPECT_LE(w, e.width) << e.name;
            EXPECT_LE(h, e.height) << e.name;
            EXPECT_GT(w, 2) << e.name;
        }
        if (e.trim == art::Trim::X) {
            EXPECT_EQ(h, e.height) << e.name;
            // The part of the name before the first underscore identifies the glyph set, so
            // "n_0.png" belongs to "n". Each glyph is compared with the previous one of its set,
            // which makes the whole set equal in height.
            std::string set = e.name.substr(0, e.name.find('_'));
            if (glyphHeights.count(set)) {
                EXPECT_EQ(glyphHeights[set], h) << e.name;
            }
            glyphHeights[set] = h;
        }
    }
}

}  // namespace
