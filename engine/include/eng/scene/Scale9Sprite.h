// A nine-slice sprite: the corners keep their size, the edges stretch along one axis and the centre along both
// when the content size changes. Cap insets name the centre part in the picture's points (origin top-left); without
// them the centre is the middle third on each axis. Main thread only.
#pragma once

#include <string>

#include "eng/render/RenderCommand.h"
#include "eng/scene/Node.h"
#include "eng/scene/SpriteFrame.h"

namespace eng {

class Scale9Sprite : public Node {
public:
    // An empty nine-slice (draws nothing until given a frame).
    static Scale9Sprite* create();
    // A file, else a sprite-frame name; null when neither exists.
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);

    bool init() override;
    bool initWithFile(const std::string& file, const Rect& capInsets = Rect::ZERO);
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);

    // Keeps the content size when the sprite already had a picture.
    void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    SpriteFrame* getSpriteFrame() const { return _frame.get(); }
    void setCapInsets(const Rect& capInsets);
    // The insets in use (the default third when none were given).
    const Rect& getCapInsets() const { return _insets; }
    const Size& getOriginalSize() const { return _originalSize; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }

    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return _blend; }
    void setGrayScale(bool gray) { _gray = gray ? GrayMode::On : GrayMode::Off; }
    bool isGrayScale() const { return _gray == GrayMode::On; }

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

protected:
    Scale9Sprite() = default;

private:
    void updateMesh();
    void updateColor();

    RefPtr<SpriteFrame> _frame;
    Rect _requestedInsets;
    Rect _insets;
    Size _originalSize;
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
    GrayMode _gray = GrayMode::Off;
    Vertex _mesh[16];
    Vertex _world[16];
};

}  // namespace eng
