// A render texture of its content's size that redraws the content into itself every frame, so the content
// shows clipped to that rectangle; its children are registered for touches like a touch group's.
// Main thread only.
#pragma once

#include <string>

#include "eng/scene/RenderTexture.h"
#include "touch/NvTouchGroupImpl.h"

class NvClipper : public eng::RenderTexture, public NvTouchGroupImpl {
public:
    // Null when the content is null or too small or large for a texture.
    static NvClipper* create(eng::Node* content);
    bool init(eng::Node* content);
    // Replaces the content and centres it.
    NvClipper* setContent(eng::Node* content);
    eng::Node* getContent() const { return _content; }

    using eng::RenderTexture::addChild;
    void addChild(eng::Node* child, int localZOrder, int tag) override;
    void addChild(eng::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(eng::Node* child, bool cleanup = true) override;
    void reorderChild(eng::Node* child, int localZOrder) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

protected:
    NvClipper() = default;

private:
    using eng::RenderTexture::init;
    eng::Node* _content = nullptr;  // a child
};
