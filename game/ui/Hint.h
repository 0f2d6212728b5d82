// The toast that a screen shows for a few seconds: a label centred on a nine-slice background ("toastbg.png"),
// wrapped at 600 design units, at opacity 200. A missing picture or font leaves the hint without it.
// Main thread only.
#pragma once

#include <string>

#include "eng/base/Types.h"
#include "eng/scene/Node.h"

namespace eng {
class Label;
class Scale9Sprite;
}  // namespace eng

class Hint : public eng::Node {
public:
    static constexpr const char* kBackground = "toastbg.png";
    static constexpr const char* kFont = "UTM Alter Gothic.ttf";

    static Hint* create();
    // Shows `text` in `color` and hides again after `seconds` of game time.
    void show(const std::string& text, float seconds, const eng::Color3B& color);

    eng::Label* getLabel() const { return _label; }
    eng::Scale9Sprite* getBackground() const { return _background; }

protected:
    Hint() = default;
    bool init() override;

private:
    // Children.
    eng::Scale9Sprite* _background = nullptr;
    eng::Label* _label = nullptr;
};
