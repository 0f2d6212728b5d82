// The desktop stand-in for the shell's banner ad: a strip across the bottom of the screen with an advert line,
// drawn above the screen's popups and hints. It takes no touches, so the game under it plays on. Main thread only.
#pragma once

#include "eng/scene/Node.h"
#include "services/NvManager.h"

namespace eng {
class LayerColor;
}
class NvLabel;

class DesktopBanner : public eng::Node {
public:
    // Design units.
    static constexpr float kHeight = NvManager::kBannerHeight;
    static constexpr int kZ = 1900;
    static constexpr const char* kName = "desktop-banner";

    static DesktopBanner* create();
    // Spans `width` points from the bottom-left corner of its parent.
    void setWidth(float width);

    eng::LayerColor* getStrip() const { return _strip; }
    NvLabel* getText() const { return _text; }

protected:
    DesktopBanner() = default;
    bool init() override;

private:
    // Children.
    eng::LayerColor* _strip = nullptr;
    NvLabel* _text = nullptr;
};
