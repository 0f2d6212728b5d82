// Text as a node: TrueType files or system fonts (names resolved through FontAliases) rendered by SDL_ttf
// into one texture, or bitmap fonts (.fnt) drawn glyph by glyph. Text colour, alignment, wrapping to a line
// width or fixed dimensions, bold/italics/underline/strikethrough. The content size is current as soon as any
// setter returns. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "eng/render/RenderCommand.h"
#include "eng/scene/Node.h"
#include "eng/scene/Sprite.h"

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.f;
    int outlineSize = 0;                // outlines are not drawn
    bool distanceFieldEnabled = false;  // glyphs are always plain bitmaps
    TTFConfig() = default;
    TTFConfig(const std::string& path, float size) : fontFilePath(path), fontSize(size) {}
};

class BitmapFont;
struct TextStyle;

class Label : public Node {
public:
    enum class Type { TTF, SYSTEM_FONT, BMFONT };

    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::LEFT,
                                TextVAlignment vAlign = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlign = TextHAlignment::LEFT, float maxLineWidth = 0);
    // Null when the font file or its page cannot be loaded.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlign = TextHAlignment::LEFT, float maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);

    bool init() override;

    virtual void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    Type getLabelType() const { return _type; }

    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return _systemFont; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return _fontSize; }
    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return _ttfConfig; }
    bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO, float fontSize = 0);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    // Scales the bitmap font to this size (0 = the size it was drawn at).
    void setBMFontSize(float size);
    float getBMFontSize() const { return _bmFontSize; }

    // Multiplied with the node's colour and opacity.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }

    void setAlignment(TextHAlignment hAlign);
    void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
    void setHorizontalAlignment(TextHAlignment hAlign) { setAlignment(hAlign, _vAlign); }
    void setVerticalAlignment(TextVAlignment vAlign) { setAlignment(_hAlign, vAlign); }
    TextHAlignment getHorizontalAlignment() const { return _hAlign; }
    TextVAlignment getVerticalAlignment() const { return _vAlign; }

    // Lines wrap at this width (0 = only at new lines).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _maxLineWidth; }
    // A fixed box; a zero side follows the text. A non-zero width also wraps.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    void setHeight(float height) { setDimensions(_dimensions.width, height); }

    void enableItalics();
    void enableBold();
    void enableUnderline();
    void enableStrikethrough();

    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return _blend; }
    void setGrayScale(bool gray);
    bool isGrayScale() const { return _gray == GrayMode::On; }

    // The sprite showing the rendered text (TrueType and system fonts; null for bitmap fonts or empty text).
    // Its texture rectangle and position may be changed to show a slice of the text.
    Sprite* getTextSprite() const { return _textSprite.get(); }
    int getStringNumLines() const { return _lineCount; }
    float getLineHeight() const { return _lineHeight; }
    // The width in points `text` would take as one line in this label's font and style; nothing is laid out.
    float measureLine(const std::string& text) const;

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

protected:
    Label() = default;

private:
    static float contentScale();
    void updateContent();
    TextStyle renderStyle() const;
    // Bitmap-font units to points.
    float bitmapScale() const;
    void layoutRendered();
    void layoutBitmap();
    void updateColors();
    float wrapWidth() const { return _dimensions.width > 0 ? _dimensions.width : _maxLineWidth; }
    float alignedY(float textHeight) const;

    Type _type = Type::SYSTEM_FONT;
    std::string _text;
    std::string _systemFont = "Arial";
    float _fontSize = 12.f;
    TTFConfig _ttfConfig;
    std::string _bmFontPath;
    const BitmapFont* _bmFont = nullptr;
    Vec2 _bmImageOffset;
    float _bmFontSize = 0.f;
    Color4B _textColor = Color4B::WHITE;
    TextHAlignment _hAlign = TextHAlignment::LEFT;
    TextVAlignment _vAlign = TextVAlignment::TOP;
    float _maxLineWidth = 0.f;
    Size _dimensions;
    bool _bold = false, _italics = false, _underline = false, _strikethrough = false;
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
    GrayMode _gray = GrayMode::Off;
    int _lineCount = 0;
    float _lineHeight = 0.f;

    RefPtr<Sprite> _textSprite;
    // Bitmap glyphs: local quads (four vertices each) and the page of each quad.
    std::vector<Vertex> _glyphQuads;
    std::vector<int> _glyphPages;
};

}  // namespace eng
