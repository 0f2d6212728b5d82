// A rectangle of one colour, its corner at the position (the anchor is ignored for positioning, as layers
// do). Sized to the visible design area unless given a size. Main thread only.
#pragma once

#include "eng/render/RenderCommand.h"
#include "eng/scene/Node.h"

namespace eng {

class LayerColor : public Node {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool initWithColor(const Color4B& color, float width, float height);

    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    LayerColor() = default;

private:
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace eng
