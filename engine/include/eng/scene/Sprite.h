// A textured quad: a whole texture, a rectangle of one, or a sprite frame (rotated and trimmed frames
// included), with flips, colour and opacity, blend function and a grey-scale look. Main thread only.
#pragma once

#include <string>

#include "eng/render/RenderCommand.h"
#include "eng/scene/Node.h"
#include "eng/scene/SpriteFrame.h"
#include "eng/scene/Texture2D.h"

namespace eng {

class Sprite : public Node {
public:
    // An empty sprite: no texture, zero size, draws nothing.
    static Sprite* create();
    // Null when the file cannot be loaded or the frame is unknown.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    // Keeps the texture rectangle unless the sprite had no texture, in which case it shows the whole texture.
    void setTexture(Texture2D* texture);
    void setTexture(const std::string& file);
    Texture2D* getTexture() const { return _texture.get(); }
    // In texture pixels; the content size becomes the rectangle's size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // A new frame describing what the sprite shows now (autoreleased), or null without a texture.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return _blend; }
    // Draws in grey scale (the disabled look) when on.
    void setGrayScale(bool gray) { _gray = gray ? GrayMode::On : GrayMode::Off; }
    bool isGrayScale() const { return _gray == GrayMode::On; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;
    // Re-tints only on a change: games set the same colour again and again (press and release looks).
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setContentSize(const Size& size) override;

    // Corners bottom-left, bottom-right, top-left, top-right in the sprite's own space.
    const Vertex* getQuad() const { return _quad; }

protected:
    Sprite() = default;

private:
    void updateQuad();
    void updateColor();

    RefPtr<Texture2D> _texture;
    RefPtr<SpriteFrame> _frame;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _unflippedOffset;
    bool _flippedX = false, _flippedY = false;
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
    GrayMode _gray = GrayMode::Off;
    Vertex _quad[4];
};

}  // namespace eng
