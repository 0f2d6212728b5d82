/*
 * Builds a coloured strip with an advert line centred on it. create() makes both children through
 * init(), and setWidth() then sizes the strip and recentres the text, so it can run again when the
 * banner moves to another screen.
 */
#include "DesktopBanner.h"

#include "data/entry.h"
#include "eng/scene/LayerColor.h"
#include "ui/MessagePopup.h"
#include "widgets/NvLabel.h"

namespace {

constexpr float kFontSize = 30.f;
const eng::Color4B kStripColor(43, 26, 48, 255);
const eng::Color4B kTextColor(255, 210, 74, 255);

}  // namespace

DesktopBanner* DesktopBanner::create() {
    auto* banner = new DesktopBanner();
    banner->init();
    banner->autorelease();
    return banner;
}

bool DesktopBanner::init() {
    if (!eng::Node::init()) return false;
    setName(kName);
    _strip = eng::LayerColor::create(kStripColor);
    addChild(_strip);
    _text = NvLabel::create("Advertisement - your banner here", MessagePopup::kFont, entry::scalef(kFontSize));
    _text->setTextColor(kTextColor);
    _text->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    addChild(_text, 1);
    // Comes last because setWidth() uses _strip and _text without checking them.
    setWidth(entry::_screenSize.width);
    return true;
}

void DesktopBanner::setWidth(float width) {
    float height = entry::scalef(kHeight);
    setContentSize(eng::Size(width, height));
    _strip->setContentSize(eng::Size(width, height));
    _text->setPosition(width / 2, height / 2);
}
