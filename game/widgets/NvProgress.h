// A progress indicator that draws part of an image: linear (revealed from the left edge to a fraction of its
// width) or radial (a sector swept from a start angle through a signed range around a centre, as a textured
// triangle fan). Animates towards a value frame by frame and can carry a marker on the leading edge.
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "eng/render/RenderCommand.h"
#include "eng/scene/Node.h"
#include "eng/scene/Texture2D.h"
#include "widgets/NvImpl.h"

class NvProgress : public eng::Node, public NvImpl {
public:
    using ChangedCallback = std::function<void(float)>;
    using Callback = std::function<void()>;
    static constexpr int kMaxVertices = 16;

    // A point of the image border; corners are linked in a ring, left counter-clockwise, right clockwise.
    struct Corner {
        float x = 0, y = 0;
        float angle = 0;  // radians in [0, 2 pi) seen from the centre
        Corner* left = nullptr;
        Corner* right = nullptr;
    };

    // `image` is a sprite-sheet frame or a file; a non-empty `background` sits behind the bar. Radial bars
    // sweep from `startDegrees` through `rangeDegrees` (positive counter-clockwise) around `centre`,
    // given as fractions of the size.
    static NvProgress* create(const std::string& image, const std::string& background, bool linear, float startDegrees,
                              float rangeDegrees, const eng::Vec2& centre);
    using eng::Node::init;
    bool init(const std::string& image, const std::string& background, bool linear, float startDegrees,
              float rangeDegrees, const eng::Vec2& centre);

    virtual const ChangedCallback& getOnChanged() { return _onChanged; }
    // Called with every new percent.
    virtual NvProgress* setOnChanged(ChangedCallback callback);
    virtual const Callback& getonStopped() { return _onStopped; }
    // Called once when an animation lands on its target.
    virtual NvProgress* setonStopped(Callback callback);
    virtual float getVelocity() { return _speed; }
    virtual NvProgress* setVelocity(float speed);
    virtual const eng::BlendFunc& getBlendFunction() { return _blend; }
    virtual NvProgress* setBlendFunction(const eng::BlendFunc& blend);
    eng::Size layout() override { return getContentSize(); }

    // Clamped into [0, 1]; stops any animation. With `animate` the bar moves there frame by frame.
    NvProgress* setPercent(float value, bool animate);
    float getPercent() const { return _percent; }
    float getTargetPercent() const { return _target; }
    bool isAnimating() const { return _animating; }
    NvProgress* setRange(float startDegrees, float rangeDegrees, const eng::Vec2& centre);
    // The marker becomes a child at z 1 (the previous one is removed); radial bars keep it `radius` from
    // the centre. Null removes the marker.
    NvProgress* setFlow(eng::Node* flow, float radius);
    eng::Node* getFlow() const { return _flow; }

    int getVertexCount() const { return _vertexCount; }
    // Node space.
    const eng::Vertex* getVertices() const { return _vertices.data(); }
    const eng::Vec2& getEndPoint() const { return _endPoint; }
    int getCornerCount() const { return _cornerCount; }

    void update(float dt) override;
    void draw(eng::Renderer* renderer, const eng::AffineTransform& transform, uint32_t flags) override;
    void updateDisplayedColor(const eng::Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

protected:
    NvProgress() = default;

private:
    void updatePercent(float percent, bool forced);
    void buildCorners();
    void findEnd(float sweep);
    // Where the ray from the centre at `angle` crosses the line through `a` and `b`; `b` when parallel.
    eng::Vec2 intersect(float angle, const Corner& a, const Corner& b) const;
    void setVertex(int index, const eng::Vec2& position);
    void rebuildFan();
    void moveFlow();
    void recolour();

    eng::RefPtr<eng::Texture2D> _texture;
    float _uLeft = 0, _uRight = 0, _vBottom = 0, _vTop = 0;
    bool _rotated = false;  // the sheet stores the picture turned clockwise
    float _width = 0, _height = 0;
    std::array<eng::Vertex, kMaxVertices> _vertices{};
    int _vertexCount = 0;
    std::array<uint16_t, 3 * (kMaxVertices - 2)> _indices{};
    std::array<eng::Vertex, kMaxVertices> _world{};
    float _percent = 0;
    float _target = 0;
    float _speed = 1.f;
    bool _animating = false;
    int _cornerCount = 0;
    eng::Vec2 _endPoint;
    std::array<Corner, 4> _corners;
    Corner _startCorner;
    float _startAngle = 0;
    float _range = 0;
    eng::Vec2 _centre;
    bool _linear = true;
    eng::Node* _flow = nullptr;  // a child
    float _flowRadius = 0;
    ChangedCallback _onChanged;
    Callback _onStopped;
    eng::BlendFunc _blend = eng::BlendFunc::ALPHA_PREMULTIPLIED;
};
