/*
 * Builds one scene that shows the engine's drawing features side by side, from pictures, a bitmap
 * font and a particle file generated on the spot. The make functions paint RGBA buffers and return
 * textures; the write functions save files and return the path that the loader is then given.
 * createDemoScene lays the nodes out from the visible size, and scheduled callbacks move some of
 * them afterwards. The folder is joined straight to the file names, so it must end in a separator,
 * and it must be writable.
 */
#include "DemoScene.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "eng/base/Director.h"
#include "eng/scene/ClippingNode.h"
#include "eng/scene/DrawNode.h"
#include "eng/scene/Label.h"
#include "eng/scene/LayerColor.h"
#include "eng/scene/ParticleSystem.h"
#include "eng/scene/RenderTexture.h"
#include "eng/scene/Scale9Sprite.h"
#include "eng/scene/Scene.h"
#include "eng/scene/Sprite.h"
#include "eng/scene/SpriteFrame.h"

using namespace eng;

namespace demo {

namespace {

using Pixels = std::vector<uint8_t>;

// Pixels take four bytes and run row by row: in a picture 96 wide, (2, 1) starts at byte (96 + 2)
// * 4 = 392. The point must lie inside the buffer.
void put(Pixels& px, int w, int x, int y, Color4B c) {
    uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

// A rounded tile with a light rim and a darker lower half, in straight alpha.
Texture2D* makeTile(int size) {
    // Zero filled, so the corner pixels skipped below stay fully transparent.
    Pixels px(static_cast<size_t>(size) * size * 4, 0);
    float r = size * 0.22f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // dx and dy tell how far the pixel lies beyond the inner box that is inset by r, and
            // are zero within it. Only near a corner are both large enough to push d past r: at
            // size 96, r is 21.12 and pixel (0, 0) has a d of about 29.9.
            float dx = std::max(0.f, std::max(r - x, x - (size - 1 - r)));
            float dy = std::max(0.f, std::max(r - y, y - (size - 1 - r)));
            float d = std::sqrt(dx * dx + dy * dy);
            if (d > r) continue;
            // Alpha runs from 1 down to 0 over the last unit before the radius, which smooths the
            // curve.
            float edge = std::min(1.f, r - d);
            bool rim = d > r - 4 || x < 4 || y < 4 || x >= size - 4 || y >= size - 4;
            // The tile is plain grey, so the colour set on a sprite decides its hue.
            uint8_t shade = rim ? 255 : (y < size / 2 ? 235 : 200);
            put(px, size, x, y, {shade, shade, shade, static_cast<uint8_t>(255 * edge)});
        }
    return Texture2D::createWithPixels(px.data(), size, size, false);
}

// A 3 x 3 panel picture for the nine-slice: a dark border, a light inside.
Texture2D* makePanel() {
    const int n = 24;
    Pixels px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            bool border = x < 6 || y < 6 || x >= n - 6 || y >= n - 6;
            // The line falls on pixels 7 and 16, just outside the middle slice of 8 to 15 that the
            // scene cuts, so stretching the panel does not thicken it.
            bool line = x == 7 || y == 7 || x == n - 8 || y == n - 8;
            put(px, n, x, y,
                border ? Color4B{88, 69, 89, 255}
                : line ? Color4B{255, 214, 90, 255}
                       : Color4B{250, 240, 220, 255});
        }
    return Texture2D::createWithPixels(px.data(), n, n, false);
}

Texture2D* makeStripes() {
    const int w = 256, h = 256;
    Pixels px(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(px, w, x, y, ((x + y) / 16) % 2 ? Color4B{70, 160, 255, 255} : Color4B{255, 255, 255, 255});
    return Texture2D::createWithPixels(px.data(), w, h, false);
}

// Digits 0-9 as 5 x 7 blocks scaled by 3, written as a bitmap font (page PNG plus .fnt text).
std::string writeBitmapFont(const std::string& folder) {
    static const char* glyphs[10] = {"01110100011001110101110011000101110", "00100011000010000100001000010001110",
                                     "01110100010000100110010001000011111", "11110000010000101110000010000111110",
                                     "00010001100101010010111110001000010", "11111100001111000001000011000101110",
                                     "00110010001000011110100011000101110", "11111000010001000100010000100001000",
                                     "01110100011000101110100011000101110", "01110100011000101111000010001001100"};
    // A digit comes to 15 x 21 pixels. The two extra columns per digit and the extra row above and
    // below keep neighbours from touching on the 170 x 23 page.
    const int scale = 3, gw = 5 * scale, gh = 7 * scale, pageW = 10 * (gw + 2), pageH = gh + 2;
    Pixels px(static_cast<size_t>(pageW) * pageH * 4, 0);
    for (int d = 0; d < 10; ++d)
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx) {
                // Each glyph is seven rows of five characters, where a '1' is a filled block.
                if (glyphs[d][gy * 5 + gx] != '1') continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx)
                        put(px, pageW, d * (gw + 2) + gx * scale + sx, 1 + gy * scale + sy, {255, 255, 255, 255});
            }
    RefPtr<Texture2D> page(Texture2D::createWithPixels(px.data(), pageW, pageH, false));
    page->saveToFile(folder + "digits.png");
    // The stream closes when the function returns, so the file is complete before the caller loads
    // it.
    std::ofstream fnt(folder + "digits.fnt");
    fnt << "info face=\"Blocks\" size=" << gh << "\ncommon lineHeight=" << gh + 6 << " base=" << gh
        << " scaleW=" << pageW << " scaleH=" << pageH << " pages=1\npage id=0 file=\"digits.png\"\n";
    // Code 48 is the character '0', so digit 2 is written with id 50 and x = 2 * 17 = 34, matching
    // where its blocks were painted.
    for (int d = 0; d < 10; ++d)
        fnt << "char id=" << 48 + d << " x=" << d * (gw + 2) << " y=1 width=" << gw << " height=" << gh
            << " xoffset=0 yoffset=3 xadvance=" << gw + 3 << " page=0\n";
    // The space has no picture and only moves the pen on, by one digit's width.
    fnt << "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=" << gw << " page=0\n";
    return folder + "digits.fnt";
}

std::string writeParticles(const std::string& folder) {
    const int n = 32;
    Pixels px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The half pixel puts the centre between pixels 15 and 16, which lie at -0.5 and 0.5;
            // d reaches 1 at a radius of 16.
            float d = std::hypot(x - n / 2 + 0.5f, y - n / 2 + 0.5f) / (n / 2);
            // Squaring makes the glow fade quickly: halfway out, 255 * 0.5 * 0.5 leaves 63. Past
            // the radius the clamp gives 0.
            auto a = static_cast<uint8_t>(255 * std::max(0.f, 1.f - d) * std::max(0.f, 1.f - d));
            put(px, n, x, y, {255, 255, 255, a});
        }
    RefPtr<Texture2D> dot(Texture2D::createWithPixels(px.data(), n, n, false));
    dot->saveToFile(folder + "demo_dot.png");
    std::ofstream out(folder + "demo_sparks.plist");
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    auto real = [&](const char* key, double v) { out << "  <key>" << key << "</key><real>" << v << "</real>\n"; };
    out << "  <key>maxParticles</key><integer>120</integer>\n  <key>emitterType</key><integer>0</integer>\n";
    real("duration", -1);
    real("particleLifespan", 1.6);
    real("particleLifespanVariance", 0.4);
    real("angle", 90);
    real("angleVariance", 25);
    real("speed", 230);
    real("speedVariance", 60);
    real("gravityy", -260);
    real("sourcePositionx", 470);
    real("sourcePositiony", 520);
    real("sourcePositionVariancex", 12);
    real("startParticleSize", 26);
    real("startParticleSizeVariance", 8);
    real("finishParticleSize", 4);
    real("startColorRed", 1);
    real("startColorGreen", 0.75);
    real("startColorBlue", 0.2);
    real("startColorAlpha", 1);
    real("finishColorRed", 1);
    real("finishColorGreen", 0.2);
    real("finishColorBlue", 0.1);
    real("finishColorAlpha", 0);
    out << "  <key>blendFuncSource</key><integer>770</integer>\n  "
           "<key>blendFuncDestination</key><integer>1</integer>\n";
    // The picture is named without its folder, as it is saved next to this file.
    out << "  <key>textureFileName</key><string>demo_dot.png</string>\n</dict></plist>\n";
    return folder + "demo_sparks.plist";
}

Sprite* tile(Texture2D* texture, Color3B color, Vec2 at) {
    Sprite* s = Sprite::createWithTexture(texture);
    s->setColor(color);
    s->setPosition(at);
    return s;
}

}  // namespace

Scene* createDemoScene(const std::string& folder) {
    Scene* scene = Scene::create();
    Size size = Director::getInstance()->getVisibleSize();
    float w = size.width, h = size.height;
    // The negative orders put the backdrop and then the ground behind everything added at the
    // default order.
    scene->addChild(LayerColor::create({38, 44, 74, 255}, w, h), -10);
    LayerColor* ground = LayerColor::create({74, 58, 90, 255}, w, h * 0.3f);
    scene->addChild(ground, -9);

    Label* title = Label::createWithTTF("Brick Rampart", "Supercell-Magic.ttf", 54);
    title->setTextColor({255, 214, 90, 255});
    title->setPosition(w / 2, h - 80);
    scene->addChild(title);
    Label* subtitle = Label::createWithSystemFont("engine demo: system font, wrapped and centred to a line width",
                                                  "UTM Alter Gothic.ttf", 28, Size(w - 80, 0), TextHAlignment::CENTER);
    subtitle->setPosition(w / 2, h - 150);
    scene->addChild(subtitle);
    Label* styled = Label::createWithTTF("bold, italics, underline", "Fredoka One.ttf", 26);
    styled->enableBold();
    styled->enableItalics();
    styled->enableUnderline();
    styled->setTextColor({120, 230, 160, 255});
    styled->setPosition(w / 2, h - 205);
    scene->addChild(styled);

    // Tiles: tinted, faded, flipped, rotated, grey.
    RefPtr<Texture2D> tileTexture(makeTile(96));
    const Color3B colors[5] = {{230, 76, 60}, {60, 160, 230}, {250, 200, 60}, {120, 200, 90}, {170, 110, 220}};
    for (int i = 0; i < 5; ++i) {
        // The tiles stand 120 apart, at x = 80, 200, 320, 440 and 560. The first one shows the
        // tint alone.
        Sprite* s = tile(tileTexture, colors[i], {80.f + i * 120.f, h - 310});
        if (i == 1) s->setOpacity(140);
        if (i == 2) s->setRotation(20);
        if (i == 3) s->setScale(0.75f);
        if (i == 4) s->setGrayScale(true);
        scene->addChild(s);
    }
    Sprite* spinner = tile(tileTexture, {255, 255, 255}, {w / 2, h - 440});
    spinner->setScale(0.6f);
    scene->addChild(spinner);
    // Scaled by the frame time, so a full turn takes four seconds at any frame rate.
    spinner->schedule([spinner](float dt) { spinner->setRotation(spinner->getRotation() + 90 * dt); }, "spin");

    // A frame cut from the texture (its top-left quarter), and a nine-slice panel at a new size.
    Sprite* quarter = Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(tileTexture, Rect(0, 0, 48, 48)));
    quarter->setPosition(80, h - 440);
    scene->addChild(quarter);
    RefPtr<Texture2D> panelTexture(makePanel());
    Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(panelTexture, Rect(0, 0, 24, 24)), Rect(8, 8, 8, 8));
    panel->setContentSize({w - 60, 170});
    panel->setPosition(w / 2, h - 610);
    scene->addChild(panel);
    Label* digits = Label::createWithBMFont(writeBitmapFont(folder), "0123456789");
    // Without a font there is no label; the counter is left out and the rest of the scene is still
    // built.
    if (digits) {
        digits->setColor({88, 69, 89});
        digits->setPosition(w / 2, h - 575);
        scene->addChild(digits);
        // The count lives in the callback itself, hence mutable. The number moves on every sixth
        // call, from 1000 up to 9999 and then round to 1000 again.
        digits->schedule([digits, n = 0](float) mutable { digits->setString(std::to_string(1000 + (n++ / 6) % 9000)); },
                         "count");
    }
    Label* caption = Label::createWithSystemFont("nine-slice panel with a bitmap-font counter", "", 22);
    caption->setTextColor({88, 69, 89, 255});
    caption->setPosition(w / 2, h - 645);
    scene->addChild(caption);

    // Clipping: a striped picture seen through a window, scrolling.
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidRect({0, 0}, {220, 160}, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(40, h * 0.3f - 60);
    scene->addChild(clip);
    RefPtr<Texture2D> stripes(makeStripes());
    Sprite* striped = Sprite::createWithTexture(stripes);
    striped->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    clip->addChild(striped);
    striped->schedule(
        [striped](float dt) {
            float x = striped->getPositionX() - 30 * dt;
            // Moving by one full stripe period makes the jump invisible. At x = -32 the 256-wide
            // picture still reaches 224, past the window's 220.
            striped->setPositionX(x < -32 ? x + 32 : x);
        },
        "scroll");
    DrawNode* outline = DrawNode::create();
    Vec2 box[4] = {{0, 0}, {220, 0}, {220, 160}, {0, 160}};
    outline->drawPolygon(box, 4, Color4F(0, 0, 0, 0), 4, Color4F(1, 0.84f, 0.35f, 1));
    // The outline is a sibling of the clipping node and not its child, so the stencil does not cut
    // off the outer half of the border.
    outline->setPosition(clip->getPosition());
    scene->addChild(outline);

    // Shapes and a render texture showing a copy of a tile.
    DrawNode* shapes = DrawNode::create();
    Vec2 star[5];
    for (int i = 0; i < 5; ++i) {
        // Five points 72 degrees apart on a circle of radius 40, the first straight up; joined in
        // this order they make a regular pentagon.
        float a = 3.14159f / 2 + i * 2 * 3.14159f / 5;
        star[i] = {std::cos(a) * 40, std::sin(a) * 40};
    }
    shapes->drawSolidPoly(star, 5, Color4F(1, 0.5f, 0.2f, 1));
    shapes->setPosition(330, h * 0.3f + 40);
    scene->addChild(shapes);
    RenderTexture* rt = RenderTexture::create(96, 96);
    if (rt) {
        // This sprite is not added to the scene: it is drawn once, centred in the 96 x 96 target,
        // and the drawing must fall between beginWithClear and end.
        Sprite* copy = tile(tileTexture, {255, 120, 200}, {48, 48});
        rt->beginWithClear(0.1f, 0.1f, 0.15f, 1);
        rt->renderNode(copy);
        rt->end();
        rt->setPosition(330, h * 0.3f - 80);
        rt->setScale(0.8f);
        scene->addChild(rt);
    }

    // The argument is evaluated first, so the particle file and its picture exist before they are
    // loaded. If loading gives null, the scene goes without sparks.
    if (ParticleSystem* sparks = ParticleSystem::create(writeParticles(folder))) scene->addChild(sparks, 5);
    return scene;
}

}  // namespace demo
