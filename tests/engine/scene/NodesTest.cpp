/*
 * Builds small node trees, renders each into an off-screen picture of a given size and checks
 * single pixels, so a wrong place, size, clip or colour shows as a wrong pixel. Pixels read with
 * at() count y up from the bottom, as node positions do, while getPixel() on a texture counts rows
 * down from the top. The root node is held in a RefPtr, and children are handed to it with
 * addChild and then used through raw pointers. The label tests mostly compare measured content
 * sizes; the bitmap font tests prepare a font and its page picture first, then draw through Label
 * or query BitmapFont::parse directly.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "RenderFixture.h"
#include "eng/base/FileUtils.h"
#include "eng/render/FontAliases.h"
#include "eng/scene/ClippingNode.h"
#include "eng/scene/DrawNode.h"
#include "eng/scene/Label.h"
#include "eng/scene/LayerColor.h"
#include "eng/scene/RenderTexture.h"
#include "eng/scene/Scale9Sprite.h"
#include "eng/scene/Sprite.h"
#include "render/TextRasterizer.h"
#include "scene/BitmapFont.h"

using namespace eng;
using rendertest::at;
using rendertest::near;

namespace {

// kBlack is also what an uncovered pixel reads when render is given no background, so the tests
// use it to mean that nothing was drawn there.
const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// The sprite is 40 x 20 at (2, 2), so it covers x 2 to 42 and y 2 to 22, and each probe sits just
// inside or outside a border that must stay 3 pixels wide.
TEST(Scale9Sprite, CornersKeepTheirSizeWhenStretched) {
    // 9 x 9: a red 3-pixel frame around a blue centre.
    std::string png = rendertest::writePng(
        "frame9.png", 9, 9, [](int x, int y) { return (x >= 3 && x < 6 && y >= 3 && y < 6) ? kBlue : kRed; });
    RefPtr<Node> root(Node::create());
    Scale9Sprite* s = Scale9Sprite::create(png);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getCapInsets(), Rect(3, 3, 3, 3)) << "default insets are the middle third";
    s->setContentSize({40, 20});
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(2, 2);
    root->addChild(s);
    auto b = rendertest::render(root, 44, 24);
    rendertest::saveScreenshot(*b, "scale9.png");
    EXPECT_TRUE(near(at(*b, 3, 12), kRed)) << "left border is still 3 wide";
    EXPECT_TRUE(near(at(*b, 22, 12), kBlue)) << "the centre stretched";
    // Scaling the whole picture evenly would make the left border about 13 wide (3 * 40 / 9) and
    // turn this pixel red. With fixed corners the centre starts at x = 5.
    EXPECT_TRUE(near(at(*b, 7, 12), kBlue));
    EXPECT_TRUE(near(at(*b, 40, 12), kRed));
    EXPECT_TRUE(near(at(*b, 22, 3), kRed)) << "bottom border";
    EXPECT_TRUE(near(at(*b, 22, 20), kRed)) << "top border";
    // The right edge is at x = 42, so this is the background.
    EXPECT_TRUE(near(at(*b, 43, 12), kBlack));
}

TEST(LayerColorAndDrawNode, FillRectanglesAndPolygons) {
    RefPtr<Node> root(Node::create());
    LayerColor* layer = LayerColor::create({0, 255, 0, 255}, 10, 10);
    layer->setPosition(5, 5);
    root->addChild(layer);
    DrawNode* shapes = DrawNode::create();
    shapes->drawSolidRect({20, 5}, {30, 15}, Color4F(0, 0, 1, 1));
    // At the height of y = 13 the triangle is less than 2 wide around x = 40. The probe at (36,
    // 13) is therefore inside its bounding box but outside the shape, which tells a filled polygon
    // from a filled box.
    Vec2 tri[3] = {{35, 5}, {45, 5}, {40, 15}};
    shapes->drawSolidPoly(tri, 3, Color4F(1, 0, 0, 1));
    root->addChild(shapes);
    // The bounds join both shapes: x from 20 to 45 and y from 5 to 15, including the gap between
    // them.
    EXPECT_EQ(shapes->getDrawnBounds(), Rect(20, 5, 25, 10));
    auto b = rendertest::render(root, 50, 20);
    rendertest::saveScreenshot(*b, "layer_drawnode.png");
    EXPECT_TRUE(near(at(*b, 10, 10), kGreen));
    // The layer starts at x = 5, so this is the last column left of it.
    EXPECT_TRUE(near(at(*b, 4, 10), kBlack));
    EXPECT_TRUE(near(at(*b, 25, 10), kBlue));
    EXPECT_TRUE(near(at(*b, 40, 7), kRed));
    EXPECT_TRUE(near(at(*b, 36, 13), kBlack)) << "outside the triangle";
}

TEST(ClippingNode, ChildrenShowOnlyInsideTheStencil) {
    RefPtr<Node> root(Node::create());
    DrawNode* stencil = DrawNode::create();
    // The stencil is in the clipping node's own space. With the node at (10, 10) it lets through x
    // 10 to 30 and y 10 to 20 of the picture.
    stencil->drawSolidRect({0, 0}, {20, 10}, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(10, 10);
    root->addChild(clip);
    clip->addChild(LayerColor::create(kRed, 40, 30));  // from (10, 10) to (50, 40) before clipping
    LayerColor* outside = LayerColor::create(kBlue, 5, 5);
    root->addChild(outside);  // a sibling after the clip is not clipped
    auto b = rendertest::render(root, 60, 50);
    rendertest::saveScreenshot(*b, "clipping.png");
    EXPECT_TRUE(near(at(*b, 15, 15), kRed));
    // The last pixel inside the stencil's top right corner; an edge that is off by one fails here.
    EXPECT_TRUE(near(at(*b, 29, 19), kRed));
    EXPECT_TRUE(near(at(*b, 35, 15), kBlack)) << "right of the stencil";
    EXPECT_TRUE(near(at(*b, 15, 25), kBlack)) << "above the stencil";
    EXPECT_TRUE(near(at(*b, 2, 2), kBlue));
}

// Covers the whole life of a render texture: a clearing pass, a pass that keeps the old content,
// saving and loading, and use as a node in a scene.
TEST(RenderTexture, DrawsNodesAndSavesAFileThatLoadsBack) {
    RefPtr<RenderTexture> rt(RenderTexture::create(16, 8));
    ASSERT_NE(rt.get(), nullptr);
    RefPtr<Node> parent(Node::create());
    // The far-off parent shows that renderNode uses the node's own position and ignores its
    // ancestors: drawn at (100, 100), the layer would miss the 16 x 8 texture altogether.
    parent->setPosition(100, 100);
    LayerColor* half = LayerColor::create(kGreen, 8, 8);
    parent->addChild(half);
    rt->beginWithClear(1, 0, 0, 1);
    rt->renderNode(half);
    rt->end();
    // renderNode must not leave the node's cached transform changed, or the next normal draw would
    // put it in the wrong place.
    EXPECT_EQ(half->getNodeToWorldTransform().tx, 100.f) << "the node keeps its place in its own tree";
    EXPECT_EQ(rt->getTexture()->getPixel(2, 4), kGreen);
    EXPECT_EQ(rt->getTexture()->getPixel(12, 4), kRed);

    // A second pass without clearing draws over what is there.
    LayerColor* corner = LayerColor::create(kBlue, 2, 2);
    // The square covers x 14 to 16 and y 6 to 8, counted from the bottom of a texture 8 high.
    // Counted from the top, those are rows 0 and 1, which is why the check below reads row 0.
    corner->setPosition(14, 6);
    rt->begin();
    rt->renderNode(corner);
    rt->end();
    EXPECT_EQ(rt->getTexture()->getPixel(15, 0), kBlue) << "row 0 is the top";
    // Red from the first pass is still there, so begin() did not clear.
    EXPECT_EQ(rt->getTexture()->getPixel(12, 4), kRed);

    std::string file = rendertest::screenshotPath("render_texture.png");
    ASSERT_TRUE(rt->saveToFile(file, RenderTexture::Format::PNG));
    // Loading the file back checks size, colours and row order together; a picture saved upside
    // down would fail at (15, 0).
    RefPtr<Texture2D> back(Texture2D::createWithFile(file));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(back->getPixelsWide(), 16);
    EXPECT_EQ(back->getPixel(2, 4), kGreen);
    EXPECT_EQ(back->getPixel(15, 0), kBlue);

    // Its sprite shows the texture in a scene.
    RefPtr<Node> root(Node::create());
    // The texture is drawn centred on its position, so 16 x 8 at (10, 6) covers x 2 to 18. Scene x
    // = 4 is then texture column 2, which is green, and x = 14 is column 12, which is red.
    rt->setPosition(10, 6);
    root->addChild(rt);
    auto b = rendertest::render(root, 20, 12);
    EXPECT_TRUE(near(at(*b, 4, 6), kGreen));
    EXPECT_TRUE(near(at(*b, 14, 6), kRed));
    // A file that cannot be written is reported through the return value.
    EXPECT_FALSE(rt->saveToFile("/nonexistent-folder/x.png", RenderTexture::Format::PNG));
}

TEST(Label, TrueTypeTextHasASizeAndDraws) {
    RefPtr<Node> root(Node::create());
    // No font file has this name, yet the label must still be created and measured, so the test
    // does not depend on an installed font.
    Label* label = Label::createWithTTF("Hello", "no-such-font.ttf", 24);
    ASSERT_NE(label, nullptr);
    Size one = label->getContentSize();
    EXPECT_GT(one.width, 30.f);
    EXPECT_GT(one.height, 20.f);
    label->setString("Hello Hello");
    EXPECT_GT(label->getContentSize().width, one.width * 1.8f) << "the size follows the text at once";
    EXPECT_NE(label->getTextSprite(), nullptr);

    // One and a half times the width of "Hello" holds one word but not two, so the text breaks at
    // the space into two lines.
    label->setMaxLineWidth(one.width * 1.5f);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_GT(label->getContentSize().height, one.height * 1.5f);

    // An empty text must give width 0, and the label must stay usable: the next lines give it new
    // text and draw it.
    label->setString("");
    EXPECT_EQ(label->getContentSize().width, 0.f);
    label->setString("Hi");
    label->setTextColor({255, 0, 0, 255});
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    root->addChild(label);
    auto b = rendertest::render(root, 64, 32);
    rendertest::saveScreenshot(*b, "label_ttf.png");
    // Red counts strong glyph pixels, other counts pixels with visible green or blue. Blended
    // glyph edges over black are only darker red, so other stays 0 unless the text is drawn in
    // some other colour.
    int red = 0, other = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            Color4B c = at(*b, x, y);
            if (c.r > 128 && c.g < 40 && c.b < 40) ++red;
            if (c.g > 40 || c.b > 40) ++other;
        }
    EXPECT_GT(red, 30) << "the glyphs are drawn in the text colour";
    EXPECT_EQ(other, 0);
}

// However long the text, a label draws, its picture stays within a texture, and what does not fit is clipped.
TEST(Label, TextLargerThanATextureIsClippedAndStillDraws) {
    std::string words;
    for (int i = 0; i < 4000; ++i) words += "word" + std::to_string(i) + " ";
    // A lineWidth of 0 means no wrapping. The texts push different limits: width alone, height
    // alone, many wrapped lines, bytes that are not valid UTF-8, and a widest line that comes
    // last, which a width taken from the first lines would miss.
    struct Case {
        const char* what;
        std::string text;
        float lineWidth;
    } cases[] = {
        {"one line of 2,000 characters", std::string(2000, 'W'), 0},
        {"a line of 200,000 characters", std::string(200000, 'm'), 0},
        {"30,000 wrapped words", words + words + words + words + words + words + words, 500},
        {"damaged UTF-8 wider than its wrap",
         [] {
             // The byte 0x89 can only continue a UTF-8 character, so without a lead byte each one
             // is an error. There are 100 in a row with no space to break at.
             std::string runs;
             for (int i = 0; i < 5000; ++i) runs += std::string(100, '\x89') + " ";
             return runs;
         }(),
         120},
        {"short lines, then the widest",
         [] {
             std::string lines;
             for (int i = 0; i < 100; ++i) lines += "line\n";
             return lines + std::string(2000, 'W');
         }(),
         0},
        {"20,000 lines",
         [] {
             std::string lines;
             // Twenty thousand lines of a 24 point font are far taller than the 16384 pixels a
             // texture may have.
             for (int i = 0; i < 20000; ++i) lines += "line\n";
             return lines;
         }(),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> root(Node::create());
        Label* label =
            Label::createWithTTF(TTFConfig("no-such-font.ttf", 24), c.text, TextHAlignment::LEFT, c.lineWidth);
        ASSERT_NE(label, nullptr);
        Sprite* text = label->getTextSprite();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->getTexture(), nullptr);
        const Texture2D* texture = text->getTexture();
        EXPECT_LE(texture->getPixelsWide(), 16384);
        EXPECT_LE(texture->getPixelsHigh(), 16384);
        // The area has its own limit of 16,777,216 pixels, well below 16384 x 16384, so both sides
        // cannot reach their limit at once. The product is taken in 64 bits so that a wrong size
        // cannot overflow and pass.
        EXPECT_LE(int64_t{texture->getPixelsWide()} * texture->getPixelsHigh(), int64_t{16} << 20);
        EXPECT_GT(label->getContentSize().width, 40.f);
        EXPECT_GT(label->getStringNumLines(), 0);
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        root->addChild(label);
        // No pixel is checked; drawing only has to complete for a clipped texture.
        rendertest::render(root, 64, 32);
    }
}

TEST(Label, DimensionsAndAlignmentPlaceTheText) {
    Label* label = Label::createWithSystemFont("ab", "Supercell-Magic.ttf", 20, Size(200, 100), TextHAlignment::RIGHT,
                                               TextVAlignment::BOTTOM);
    // With dimensions given, the content size is that box and not the size of the text.
    EXPECT_EQ(label->getContentSize(), Size(200, 100));
    Sprite* text = label->getTextSprite();
    ASSERT_NE(text, nullptr);
    // Bottom alignment puts the text sprite at the lower edge of the box; top alignment must lift
    // it past half of the 100 point height.
    EXPECT_EQ(text->getPositionY(), 0.f);
    label->setVerticalAlignment(TextVAlignment::TOP);
    EXPECT_GT(label->getTextSprite()->getPositionY(), 50.f);
    Size plain = label->getContentSize();
    // Zero dimensions remove the box, so the content size follows the text again.
    label->setDimensions(0, 0);
    EXPECT_LT(label->getContentSize().width, plain.width);
    float narrow = label->getContentSize().width;
    label->enableBold();
    label->enableItalics();
    // The styles may leave the width as it is but must not shrink it.
    EXPECT_GE(label->getContentSize().width, narrow);
}

// Labels in many sizes keep a bounded number of fonts (each an open file) and still draw in every size.
TEST(Label, OpenFontsStayBoundedAcrossManySizes) {
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    float previous = 0.f;
    // These are 64 sizes, more than the 24 fonts that may be open, so fonts must be closed along
    // the way. The strictly growing width shows that each label is measured at its own size and
    // not with a font kept from another one.
    for (int size = 8; size < 72; ++size) {
        Label* label = Label::createWithTTF("Wide", font, static_cast<float>(size));
        EXPECT_GT(label->getContentSize().width, previous) << size;
        previous = label->getContentSize().width;
        EXPECT_LE(textraster::openFontCount(), 24u);
    }
    Label* again = Label::createWithTTF("Wide", font, 8.f);
    EXPECT_GT(again->getContentSize().width, 0.f) << "a closed size opens again";
}

TEST(Label, SystemFontNamesGoThroughTheAliasTable) {
    std::string table = rendertest::tempDir() + "fonts.json";
    FILE* f = fopen(table.c_str(), "w");
    fputs("{\"Game Font\": \"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf\"}", f);
    fclose(f);
    auto* aliases = FontAliases::getInstance();
    ASSERT_TRUE(aliases->loadFile(table));
    EXPECT_EQ(aliases->resolve("Game Font"), "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    // An unknown name resolves to the default font rather than to nothing.
    EXPECT_EQ(aliases->resolve("Unknown Font"), aliases->getDefaultFont());
    std::string bad = rendertest::tempDir() + "bad.json";
    f = fopen(bad.c_str(), "w");
    // The value is a number where a font path is expected, so the table is refused.
    fputs("{\"a\": 3}", f);
    fclose(f);
    EXPECT_FALSE(aliases->loadFile(bad));
    EXPECT_FALSE(aliases->loadFile(rendertest::tempDir() + "none.json"));
    // Both failed loads came before this, so the wider text also shows that they left the earlier
    // table in force.
    Label* aliased = Label::createWithSystemFont("Wide", "Game Font", 20);
    Label* fallback = Label::createWithSystemFont("Wide", "Unknown Font", 20);
    EXPECT_GT(aliased->getContentSize().width, fallback->getContentSize().width) << "bold is wider";
}

TEST(Label, BitmapFontLaysOutGlyphsFromItsPage) {
    std::string folder = rendertest::tempDir() + "fnt/";
    std::filesystem::create_directories(folder);
    // The page picture is looked for beside the .fnt file, so both go into one folder. Overwriting
    // allows for a copy left by an earlier run.
    std::filesystem::copy_file(std::string(BRK_SOURCE_DIR) + "/tests/engine/scene/fixtures/digits.fnt",
                               folder + "digits.fnt", std::filesystem::copy_options::overwrite_existing);
    // "1" is red, "2" is green on the page.
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 64, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(page, nullptr, 0);
    // These rectangles must match the glyph areas in digits.fnt, or the colour checks below would
    // read the wrong part of the page.
    SDL_Rect one{0, 0, 8, 16}, two{10, 0, 8, 16};
    SDL_FillRect(page, &one, SDL_MapRGBA(page->format, 255, 0, 0, 255));
    SDL_FillRect(page, &two, SDL_MapRGBA(page->format, 0, 255, 0, 255));
    IMG_SavePNG(page, (folder + "digits.png").c_str());
    SDL_FreeSurface(page);

    Label* label = Label::createWithBMFont(folder + "digits.fnt", "12");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(18, 20)) << "advance 10, kerning -2, then 10";
    label->setString("1 1\n2");
    // The first line is wider: two digits of 10 leave 6 for the space. Two lines of 20 give the
    // height.
    EXPECT_EQ(label->getContentSize(), Size(26, 40));
    label->setString("21");
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    RefPtr<Node> root(Node::create());
    root->addChild(label);
    auto b = rendertest::render(root, 24, 24);
    rendertest::saveScreenshot(*b, "label_bmfont.png");
    // Glyphs are 16 high and start 2 below the top of a 20 high line, so they cover y 2 to 18. The
    // 2 comes first at x 0 to 8, and the 1 follows near x = 10.
    EXPECT_TRUE(near(at(*b, 4, 8), kGreen));
    EXPECT_TRUE(near(at(*b, 14, 8), kRed));
    EXPECT_TRUE(near(at(*b, 4, 19), kBlack)) << "yoffset 2 leaves the top two rows of the line empty";

    EXPECT_EQ(Label::createWithBMFont(folder + "missing.fnt", "1"), nullptr);
    std::string broken = folder + "broken.fnt";
    FILE* f = fopen(broken.c_str(), "w");
    // The page name is the reason for the refusal: a font with the same kind of char line loads in
    // the out-of-range test when its page lies in the folder.
    fputs("common lineHeight=20\npage id=0 file=\"../../etc/passwd\"\nchar id=49 x=0 y=0 width=8 height=8\n", f);
    fclose(f);
    EXPECT_EQ(Label::createWithBMFont(broken, "1"), nullptr) << "page names may not leave the font's folder";
}

// The XML form of the same font reads the same; damaged XML gives no font.
TEST(Label, BitmapFontXmlFormReadsLikeTheTextForm) {
    // Both fonts are parsed against the temp folder, so the page picture is put there first.
    rendertest::solidPng("digits.png", 64, 16, kRed);
    auto fixture = [](const char* name) {
        std::ifstream in(std::string(BRK_SOURCE_DIR) + "/tests/engine/scene/fixtures/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    std::unique_ptr<BitmapFont> text = BitmapFont::parse(fixture("digits.fnt"), rendertest::tempDir());
    std::unique_ptr<BitmapFont> xml = BitmapFont::parse(fixture("digits_xml.fnt"), rendertest::tempDir());
    ASSERT_TRUE(text);
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->getLineHeight(), text->getLineHeight());
    EXPECT_EQ(xml->getBase(), text->getBase());
    EXPECT_EQ(xml->getSize(), text->getSize());
    // Compared with the number itself, since two parsers that both lost the kerning would agree on
    // 0.
    EXPECT_EQ(xml->kerning('1', '2'), -2.f);
    EXPECT_EQ(xml->getPage(0), text->getPage(0));
    for (uint32_t c : {'1', '2', ' '}) {
        ASSERT_NE(xml->glyph(c), nullptr) << c;
        EXPECT_EQ(xml->glyph(c)->rect, text->glyph(c)->rect) << c;
        EXPECT_EQ(xml->glyph(c)->xAdvance, text->glyph(c)->xAdvance) << c;
        EXPECT_EQ(xml->glyph(c)->yOffset, text->glyph(c)->yOffset) << c;
    }
    // In turn: XML cut off inside a tag, a page outside the folder, a page count no integer holds,
    // and a long run of opening brackets that the parser must reject without failing itself.
    const std::string damaged[] = {
        "<font><common lineHeight=\"20\"",
        "<font><common lineHeight=\"20\"/><pages><page id=\"0\" file=\"../x.png\"/></pages>"
        "<chars><char id=\"49\" width=\"8\" height=\"8\"/></chars></font>",
        "<font><common lineHeight=\"20\" pages=\"1e30\"/></font>",
        std::string(100000, '<'),
    };
    // Only the first 60 characters go into the message, as the last input is 100,000 long.
    for (const std::string& bad : damaged)
        EXPECT_EQ(BitmapFont::parse(bad, rendertest::tempDir()), nullptr) << bad.substr(0, 60);
}

// Numbers beyond what their field can hold: a page count or page id spoils the font, a char or kerning
// line is dropped.
TEST(Label, BitmapFontNumbersOutOfRange) {
    rendertest::solidPng("range.png", 16, 16, kRed);
    const std::string common = "common lineHeight=20\n", page = "page id=0 file=\"range.png\"\n",
                      one = "char id=49 x=0 y=0 width=8 height=8\n";
    // loads says whether parsing gives a font at all; hasTwo and kerned say whether the char line
    // for "2" (id 50) and the pair 49, 50 were kept.
    struct Case {
        std::string text;
        bool loads, hasTwo, kerned;
    };
    // The last case has every number in range and must yield all three, which shows that the other
    // cases fail because of their numbers and not because of the layout of the lines.
    const Case cases[] = {
        {"common lineHeight=20 pages=1e30\n" + page + one, false, false, false},
        {"common lineHeight=20 pages=-1\n" + page + one, false, false, false},
        {common + "page id=1e30 file=\"range.png\"\n" + one, false, false, false},
        {common + page + one + "char id=50 x=8 y=0 width=8 height=8 page=-3e9\n", true, false, false},
        {common + page + one + "char id=50 x=8 y=0 width=8 height=8 page=1e30\n", true, false, false},
        {common + page + one + "kerning first=-5 second=1e30 amount=-2\n", true, false, false},
        {common + page + one + "kerning first=49 second=4e9 amount=-2\n", true, false, false},
        {"common lineHeight=20 pages=1\n" + page + one + "char id=50 x=8 y=0 width=8 height=8 page=0\n" +
             "kerning first=49 second=50 amount=-2\n",
         true, true, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BitmapFont> font = BitmapFont::parse(c.text, rendertest::tempDir());
        ASSERT_EQ(font != nullptr, c.loads) << c.text;
        // A refused font has no glyphs to ask for.
        if (!font) continue;
        // The good line for "1" must survive a bad line after it.
        EXPECT_NE(font->glyph('1'), nullptr) << c.text;
        EXPECT_EQ(font->glyph('2') != nullptr, c.hasTwo) << c.text;
        EXPECT_EQ(font->kerning('1', '2'), c.kerned ? -2.f : 0.f) << c.text;
    }
}

}  // namespace
