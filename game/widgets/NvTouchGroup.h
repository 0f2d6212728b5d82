// A node that routes touches to its touchable children: its child management keeps the touch list in step
// with the child list, and the builders add widgets to it in one call. Screens, popups, the board and the
// touchable containers derive from it. Main thread only.
#pragma once

#include <string>

#include "eng/scene/Node.h"
#include "touch/NvTouchGroupImpl.h"
#include "widgets/entry_builders.h"
#include "widgets/entry_labels.h"

class NvTouchGroup : public eng::Node, public NvTouchGroupImpl {
public:
    static NvTouchGroup* create();

    using eng::Node::addChild;
    void addChild(eng::Node* child, int localZOrder, int tag) override;
    void addChild(eng::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(eng::Node* child, bool cleanup = true) override;
    void reorderChild(eng::Node* child, int localZOrder) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // With swallowTouch set, a touch inside the content rectangle (edges included) counts as taken.
    bool isSwallowTouch(eng::Touch* touch) override;

    NvLabel* addLabel(const std::string& text, const std::string& font, float fontSize, const eng::Vec2& position,
                      int color, const eng::Vec2& anchor);
    NvLabel* addLabelBMF(const std::string& text, const std::string& fntFile, float fontSize, const eng::Vec2& position,
                         const eng::Vec2& anchor);
    NvLabel* addLabelSTF(const std::string& text, const std::string& font, float fontSize, const eng::Vec2& position,
                         int color, const eng::Vec2& anchor);
    NvLabel* addLabelTTF(const std::string& text, const eng::TTFConfig& config, const eng::Vec2& position, int color,
                         const eng::Vec2& anchor);
    template <typename T>
    T* addNode(T* node, const eng::Vec2& position, const eng::Vec2& anchor) {
        return entry::addNode(this, node, position, anchor);
    }
    NvSprite* addSprite(const std::string& image, const eng::Vec2& position, const eng::Vec2& anchor);
    NvScale9Sprite* addScale9Sprite(const std::string& image, const eng::Size& size, const eng::Vec2& position,
                                    const eng::Vec2& anchor);
    NvButton* addButton(const std::string& image, const eng::Vec2& position, const eng::Vec2& anchor);
    NvButton* addButton(const std::string& normal, const std::string& pressed, const eng::Vec2& position,
                        const eng::Vec2& anchor);
    NvButton* addButton(const std::string& image, const eng::Size& size, const eng::Vec2& position,
                        const eng::Vec2& anchor);

protected:
    NvTouchGroup();
};
