// A texture that nodes are drawn into: begin (optionally clearing), renderNode for each node to draw (placed
// by its own position, as if the texture were the screen), end; the result shows through its sprite and can
// be saved to a file. With auto draw on, every visit redraws its children into it. Drawing happens in
// software on the CPU. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "eng/render/Renderer.h"
#include "eng/scene/Node.h"
#include "eng/scene/Sprite.h"

namespace eng {

class OffscreenRenderBackend;

class RenderTexture : public Node {
public:
    enum class Format { PNG, JPEG };

    // A size in points (pixels times the content scale factor); null below 1 x 1 or above 8192 on a side.
    static RenderTexture* create(int width, int height);
    bool initWithWidthAndHeight(int width, int height);

    // Keeps what the texture holds; beginWithClear replaces it with one colour first.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void renderNode(Node* node);
    void end();
    // Clears at once, outside begin/end.
    void clear(float r, float g, float b, float a);

    Sprite* getSprite() const { return _sprite.get(); }
    Texture2D* getTexture() const { return _texture.get(); }

    // A relative name goes under the writable folder. False when nothing could be written.
    bool saveToFile(const std::string& fileName, Format format = Format::PNG);
    bool saveToFile(const std::string& fileName, bool isRGBA);

    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
    bool isAutoDraw() const { return _autoDraw; }
    void setClearColor(const Color4F& color) { _clearColor = color; }

    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    RenderTexture();
    ~RenderTexture() override;

private:
    std::unique_ptr<OffscreenRenderBackend> _target;
    Renderer _renderer;
    RefPtr<Texture2D> _texture;
    RefPtr<Sprite> _sprite;
    bool _drawing = false;
    bool _pendingClear = false;
    Color4B _pendingClearColor;
    bool _autoDraw = false;
    Color4F _clearColor{0, 0, 0, 0};
};

}  // namespace eng
