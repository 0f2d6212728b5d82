/*
 * Shows text in one of two ways, chosen by _type. System and TTF fonts are rasterized into a
 * single texture shown by _textSprite, while bitmap fonts become one quad per visible glyph in
 * _glyphQuads. Setters that affect the layout store their value and call updateContent(), which
 * lays the text out again and then recolours it; colour changes alone go through updateColors()
 * and keep the layout. Sizes are kept in points, and contentScale() converts to and from the
 * pixels that textures and font files use.
 */
#include "eng/scene/Label.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "eng/base/Director.h"
#include "eng/render/FontAliases.h"
#include "eng/render/Renderer.h"
#include "render/TextRasterizer.h"
#include "scene/BitmapFont.h"
#include "scene/QuadMath.h"

namespace eng {

namespace {

// Code points of UTF-8 text; a damaged byte becomes U+FFFD and decoding goes on.
std::vector<uint32_t> codepointsOf(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many bytes follow: 110xxxxx one, 1110xxxx two, 11110xxx three. A
        // stray continuation byte or other pattern gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Also catches a sequence cut off by the end of the text, so the loop below cannot read
        // past it.
        if (extra < 0 || (extra > 0 && i + extra >= s.size())) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
        // three extra bytes. For C3 A9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (n & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a bad sequence only the lead byte is skipped, so a valid character right behind it
        // is still decoded.
        i += ok ? extra + 1 : 1;
    }
    return out;
}

}  // namespace

float Label::contentScale() {
    float scale = Director::getInstance()->getContentScaleFactor();
    // Callers divide by this value, so zero or less falls back to 1.
    return scale > 0.f ? scale : 1.f;
}

Label* Label::create() {
    auto* l = new Label();
    return created(l, l->init());
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    bool ok = l->init();
    // The fields are written directly instead of through setters, which would lay the text out
    // once per call; a single updateContent() follows when all are in place.
    l->_type = Type::SYSTEM_FONT;
    l->_systemFont = font;
    l->_fontSize = fontSize;
    l->_dimensions = dimensions;
    l->_hAlign = hAlign;
    l->_vAlign = vAlign;
    l->_text = text;
    l->updateContent();
    return created(l, ok);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    bool ok = l->init();
    l->_type = Type::TTF;
    l->_ttfConfig = TTFConfig(fontFile, fontSize);
    l->_dimensions = dimensions;
    l->_hAlign = hAlign;
    l->_vAlign = vAlign;
    l->_text = text;
    l->updateContent();
    return created(l, ok);
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                            float maxLineWidth) {
    auto* l = new Label();
    bool ok = l->init();
    l->_type = Type::TTF;
    l->_ttfConfig = config;
    l->_hAlign = hAlign;
    l->_maxLineWidth = maxLineWidth;
    l->_text = text;
    l->updateContent();
    return created(l, ok);
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign,
                               float maxLineWidth, const Vec2& imageOffset) {
    auto* l = new Label();
    bool ok = l->init();
    l->_hAlign = hAlign;
    l->_maxLineWidth = maxLineWidth;
    l->_text = text;
    // Comes last because it lays the text out and needs the text, alignment and width set above.
    // If the font cannot be had, creation is reported as failed.
    ok = ok && l->setBMFontFilePath(fntFile, imageOffset);
    return created(l, ok);
}

bool Label::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

void Label::setString(const std::string& text) {
    // Rendering text is costly, so unchanged text stops here.
    if (text == _text) return;
    _text = text;
    updateContent();
}

void Label::setSystemFontName(const std::string& font) {
    _type = Type::SYSTEM_FONT;
    _systemFont = font;
    updateContent();
}

void Label::setSystemFontSize(float size) {
    _fontSize = size;
    // renderStyle() reads the size from _ttfConfig for TTF labels, so both copies are kept in
    // step.
    if (_type == Type::TTF) _ttfConfig.fontSize = size;
    updateContent();
}

bool Label::setTTFConfig(const TTFConfig& config) {
    _type = Type::TTF;
    _ttfConfig = config;
    updateContent();
    return true;
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset, float fontSize) {
    const BitmapFont* font = BitmapFont::get(fntFile);
    // Nothing has been changed yet, so after a failure the label goes on with its earlier font and
    // type.
    if (!font) return false;
    _type = Type::BMFONT;
    _bmFont = font;
    _bmFontPath = fntFile;
    _bmImageOffset = imageOffset;
    // Zero or less means no size was asked for and leaves the current one in force.
    if (fontSize > 0) _bmFontSize = fontSize;
    updateContent();
    return true;
}

void Label::setBMFontSize(float size) {
    _bmFontSize = size;
    updateContent();
}

void Label::setTextColor(const Color4B& color) {
    _textColor = color;
    updateColors();
}

void Label::setAlignment(TextHAlignment hAlign) { setAlignment(hAlign, _vAlign); }

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
    if (hAlign == _hAlign && vAlign == _vAlign) return;
    _hAlign = hAlign;
    _vAlign = vAlign;
    updateContent();
}

void Label::setMaxLineWidth(float width) {
    // Negative widths become 0, and layoutBitmap() wraps only at a width above 0.
    _maxLineWidth = std::max(0.f, width);
    updateContent();
}

void Label::setDimensions(float width, float height) {
    _dimensions = {std::max(0.f, width), std::max(0.f, height)};
    updateContent();
}

void Label::enableItalics() {
    _italics = true;
    updateContent();
}
void Label::enableBold() {
    _bold = true;
    updateContent();
}
void Label::enableUnderline() {
    _underline = true;
    updateContent();
}
void Label::enableStrikethrough() {
    _strikethrough = true;
    updateContent();
}

void Label::setBlendFunc(const BlendFunc& blend) {
    _blend = blend;
    if (_textSprite) _textSprite->setBlendFunc(blend);
    // The blend function is an input of the vertex colour, so stored quads have to be recoloured
    // with it.
    updateColors();
}

void Label::setGrayScale(bool gray) {
    _gray = gray ? GrayMode::On : GrayMode::Off;
    if (_textSprite) _textSprite->setGrayScale(gray);
}

void Label::updateContent() {
    if (_type == Type::BMFONT)
        layoutBitmap();
    else
        layoutRendered();
    // Has to follow the layout, which may just have made a new sprite or new quads that carry no
    // text colour yet.
    updateColors();
}

// Gives the y of the text block's lower edge. With a box of 100 and text 40 high, the result is 60
// for TOP, 30 for CENTER and 0 for BOTTOM. Without a set height the box equals the text and all
// three give 0; text taller than its box gives a negative y for TOP and CENTER.
float Label::alignedY(float textHeight) const {
    float box = _dimensions.height > 0 ? _dimensions.height : textHeight;
    switch (_vAlign) {
        case TextVAlignment::TOP:
            return box - textHeight;
        case TextVAlignment::CENTER:
            return (box - textHeight) * 0.5f;
        case TextVAlignment::BOTTOM:
            return 0.f;
    }
    return 0.f;
}

TextStyle Label::renderStyle() const {
    TextStyle style;
    style.fontFile = FontAliases::getInstance()->resolve(_type == Type::TTF ? _ttfConfig.fontFilePath : _systemFont);
    float size = _type == Type::TTF ? _ttfConfig.fontSize : _fontSize;
    float scale = contentScale();
    // Rounded to whole pixels and kept at 1 or more: 10.3 points at a content scale of 2 make
    // 20.6, hence 21.
    style.pixelSize = std::max(1, static_cast<int>(std::lround(size * scale)));
    style.bold = _bold;
    style.italics = _italics;
    style.underline = _underline;
    style.strikethrough = _strikethrough;
    style.maxLineWidth = wrapWidth() * scale;
    style.hAlign = static_cast<int>(_hAlign);
    return style;
}

float Label::bitmapScale() const {
    // Font files count in pixels; a size asked for is in points.
    float toPoints = 1.f / contentScale();
    float fontSize = _bmFont ? _bmFont->getSize() : 0.f;
    // Turns font file pixels into points. For a font of size 32 and a content scale of 2, the
    // factor is 0.5 when no size is asked for; asking for 24 gives 24 / 16 * 0.5 = 0.75, and 32 *
    // 0.75 is 24.
    return (_bmFontSize > 0 && fontSize > 0 ? _bmFontSize / (fontSize * toPoints) : 1.f) * toPoints;
}

float Label::measureLine(const std::string& text) const {
    if (_type != Type::BMFONT) return static_cast<float>(textraster::lineWidth(text, renderStyle())) / contentScale();
    if (!_bmFont) return 0.f;
    float width = 0.f;
    uint32_t prev = 0;
    for (uint32_t cp : codepointsOf(text)) {
        const BitmapGlyph* g = _bmFont->glyph(cp);
        // Counts widths as layoutBitmap() does: a character without a glyph adds no advance, but
        // still serves as the left side of the next kerning pair.
        width += (g ? g->xAdvance : 0.f) + (prev ? _bmFont->kerning(prev, cp) : 0.f);
        prev = cp;
    }
    return width * bitmapScale();
}

void Label::layoutRendered() {
    // Quads left from a time as a bitmap label would otherwise stay behind and be drawn once there
    // is no sprite.
    _glyphQuads.clear();
    _glyphPages.clear();
    TextStyle style = renderStyle();
    float scale = contentScale();
    _lineHeight = static_cast<float>(textraster::lineHeight(style)) / scale;

    Image image;
    RefPtr<Texture2D> texture;
    if (textraster::render(_text, style, image, &_lineCount))
        texture = Texture2D::createWithPixels(std::move(image.rgba), image.width, image.height, true);
    // No texture means nothing to show: the sprite goes and the label keeps only the size set
    // through _dimensions, which may be zero.
    if (!texture) {
        _textSprite = nullptr;
        _lineCount = 0;
        Node::setContentSize(_dimensions);
        return;
    }
    if (!_textSprite) {
        _textSprite = Sprite::createWithTexture(texture.get());
        // With this anchor the sprite's position is the text's lower left corner, which is what
        // alignedY() computes.
        _textSprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    } else {
        _textSprite->setTexture(texture.get());
        // The new image may differ in size from the last, so the reused sprite has to take over
        // the full new area.
        _textSprite->setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
    }
    _textSprite->setBlendFunc(_blend);
    _textSprite->setGrayScale(_gray == GrayMode::On);
    float w = image.width / scale, h = image.height / scale;
    _textSprite->setPosition(0.f, alignedY(h));
    Node::setContentSize(
        {_dimensions.width > 0 ? _dimensions.width : w, _dimensions.height > 0 ? _dimensions.height : h});
}

void Label::layoutBitmap() {
    // draw() prefers the sprite when there is one, so it must go before the quads can show.
    _textSprite = nullptr;
    _glyphQuads.clear();
    _glyphPages.clear();
    if (!_bmFont) return;
    const BitmapFont& font = *_bmFont;
    float scale = bitmapScale();
    float lineHeight = font.getLineHeight() * scale;
    _lineHeight = lineHeight;
    float maxWidth = wrapWidth();

    // Break into lines of code points: at new lines, and at the last space before the width runs out.
    std::vector<uint32_t> cps = codepointsOf(_text);
    // Starts with one empty line, so lines.back() is valid from the first character on, and empty
    // text counts as one line.
    std::vector<std::vector<uint32_t>> lines(1);
    std::vector<float> widths(1, 0.f);
    auto advanceOf = [&](uint32_t prev, uint32_t cp) {
        const BitmapGlyph* g = font.glyph(cp);
        // The advance of cp including its kerning with the character before it; prev is 0 at the
        // start of a line.
        return ((g ? g->xAdvance : 0.f) + (prev ? font.kerning(prev, cp) : 0.f)) * scale;
    };
    for (uint32_t cp : cps) {
        if (cp == '\n') {
            lines.emplace_back();
            widths.push_back(0.f);
            continue;
        }
        auto& line = lines.back();
        float adv = advanceOf(line.empty() ? 0 : line.back(), cp);
        // A space does not start a new line and may hang over the edge. A line needs at least one
        // character before it can break, so a glyph wider than the limit still gets a line of its
        // own.
        if (maxWidth > 0 && !line.empty() && widths.back() + adv > maxWidth && cp != ' ') {
            auto space = std::find(line.rbegin(), line.rend(), static_cast<uint32_t>(' '));
            std::vector<uint32_t> carried;
            if (space != line.rend()) {
                auto cut = space.base();  // just after the space
                carried.assign(cut, line.end());
                // Drops the space together with the word after it: "ab cd" with "e" arriving
                // becomes "ab" and "cd", and the "e" then joins the second line. If there is no
                // space, nothing is carried over and the word breaks before the new character.
                line.erase(cut - 1, line.end());
            }
            float w = 0.f;
            // Summed afresh, because both parts have changed: the first lost its end, and the
            // carried part starts without kerning.
            for (size_t i = 0; i < line.size(); ++i) w += advanceOf(i ? line[i - 1] : 0, line[i]);
            widths.back() = w;
            // May move the vector's storage, so the reference line must not be used from here on;
            // the code below goes through lines.back().
            lines.push_back(carried);
            w = 0.f;
            for (size_t i = 0; i < carried.size(); ++i) w += advanceOf(i ? carried[i - 1] : 0, carried[i]);
            widths.push_back(w);
            // The character may now have no predecessor, so the advance computed before the break
            // can hold kerning that no longer applies.
            adv = advanceOf(lines.back().empty() ? 0 : lines.back().back(), cp);
        }
        lines.back().push_back(cp);
        widths.back() += adv;
    }
    _lineCount = static_cast<int>(lines.size());

    float textWidth = 0.f;
    for (float w : widths) textWidth = std::max(textWidth, w);
    float boxWidth = _dimensions.width > 0 ? _dimensions.width : (maxWidth > 0 ? std::max(textWidth, 0.f) : textWidth);
    // Empty text has one line in the list but takes up no height.
    float textHeight = _text.empty() ? 0.f : lineHeight * lines.size();
    float baseY = alignedY(textHeight);

    for (size_t li = 0; li < lines.size(); ++li) {
        // In a box 100 wide, a line of 60 starts at 20 when centred and at 40 when right-aligned.
        float x = _hAlign == TextHAlignment::CENTER  ? (boxWidth - widths[li]) * 0.5f
                  : _hAlign == TextHAlignment::RIGHT ? boxWidth - widths[li]
                                                     : 0.f;
        // The upper edge of the line. y grows upwards, so later lines lie lower, and yOffset is
        // subtracted from this edge.
        float top = baseY + textHeight - lineHeight * li;
        uint32_t prev = 0;
        for (uint32_t cp : lines[li]) {
            const BitmapGlyph* g = font.glyph(cp);
            // Applied before the glyph test, as in advanceOf(), so the pen travels exactly the
            // width used for alignment.
            if (prev) x += font.kerning(prev, cp) * scale;
            prev = cp;
            if (!g) continue;
            Texture2D* page = font.getPage(g->page);
            // A glyph without an area, such as a space, or without a page makes no quad but still
            // moves the pen.
            if (g->rect.size.width > 0 && g->rect.size.height > 0 && page) {
                float x0 = x + g->xOffset * scale, y1 = top - g->yOffset * scale;
                float x1 = x0 + g->rect.size.width * scale, y0 = y1 - g->rect.size.height * scale;
                // Shifts the lookup for fonts whose glyph image sits at an offset inside a larger
                // page.
                Rect r(g->rect.origin + _bmImageOffset, g->rect.size);
                float tw = static_cast<float>(page->getPixelsWide()), th = static_cast<float>(page->getPixelsHigh());
                Vertex q[4];
                q[0].position = {x0, y0};
                q[1].position = {x1, y0};
                q[2].position = {x0, y1};
                q[3].position = {x1, y1};
                q[0].texCoord = quadmath::texCoord(r, false, tw, th, 0, 0);
                q[1].texCoord = quadmath::texCoord(r, false, tw, th, 1, 0);
                q[2].texCoord = quadmath::texCoord(r, false, tw, th, 0, 1);
                q[3].texCoord = quadmath::texCoord(r, false, tw, th, 1, 1);
                // Four vertices here go with one entry in _glyphPages; draw() finds the corners of
                // quad q at q * 4, so the two lists must grow together.
                _glyphQuads.insert(_glyphQuads.end(), q, q + 4);
                _glyphPages.push_back(g->page);
            }
            x += g->xAdvance * scale;
        }
    }
    Node::setContentSize({boxWidth, _dimensions.height > 0 ? _dimensions.height : textHeight});
}

void Label::updateColors() {
    const Color3B& dc = getDisplayedColor();
    // Scales each channel of the node's colour by the text colour and rounds down: 128 with 128
    // gives 64.
    Color3B rgb(static_cast<uint8_t>(dc.r * _textColor.r / 255), static_cast<uint8_t>(dc.g * _textColor.g / 255),
                static_cast<uint8_t>(dc.b * _textColor.b / 255));
    auto opacity = static_cast<uint8_t>(getDisplayedOpacity() * _textColor.a / 255);
    if (_textSprite) {
        _textSprite->setColor(rgb);
        _textSprite->setOpacity(opacity);
    }
    Color4B c = quadmath::vertexColor(rgb, opacity, _blend);
    for (Vertex& v : _glyphQuads) v.color = c;
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    // The base class has to run first, since updateColors() reads the displayed colour it
    // computes.
    Node::updateDisplayedColor(parentColor);
    updateColors();
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    updateColors();
}

void Label::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (_textSprite) {
        // The sprite is held outside the child list, so its global order is copied and it is
        // visited by hand, with the label's transform as its parent transform.
        _textSprite->setGlobalZOrder(getGlobalZOrder());
        _textSprite->visit(renderer, transform, flags);
        return;
    }
    for (size_t q = 0; q < _glyphPages.size(); ++q) {
        Vertex world[4];
        for (int i = 0; i < 4; ++i) {
            world[i] = _glyphQuads[q * 4 + i];
            // Works on a copy, so the stored quads stay in the label's own space.
            world[i].position = transform.apply(world[i].position);
        }
        renderer->addQuad(getGlobalZOrder(), _bmFont->getPage(_glyphPages[q]), _blend, world, _gray);
    }
}

}  // namespace eng
