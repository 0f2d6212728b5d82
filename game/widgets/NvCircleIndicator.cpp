#include "widgets/NvCircleIndicator.h"

#include <cmath>

#include "widgets/NvSprite.h"

namespace {

constexpr int kSelectedZ = 10;
constexpr float kSpaceShare = 1.5f;
// Bounds the dots made for an absurd page count.
constexpr int kMaxDots = 1000;

}  // namespace

NvCircleIndicator* NvCircleIndicator::create(const std::string& dotImage, const std::string& selectedImage) {
    auto* indicator = new NvCircleIndicator();
    return eng::created(indicator, indicator->init(dotImage, selectedImage));
}

bool NvCircleIndicator::init(const std::string& dotImage, const std::string& selectedImage) {
    Node::init();
    _dotImage = dotImage;
    _selected = NvSprite::create(selectedImage);
    _selected->setPosition(0, 0);
    addChild(_selected, kSelectedZ);
    _space = _selected->getContentSize().width * kSpaceShare;
    _rounded = 0;
    return true;
}

NvCircleIndicator* NvCircleIndicator::setSpace(float space) {
    _space = space;
    for (size_t i = 0; i < _dots.size(); ++i) _dots[i]->setPositionX(dotX(static_cast<float>(i)));
    placeSelected();
    return this;
}

NvCircleIndicator* NvCircleIndicator::setRounded(float rounded) {
    _rounded = rounded;
    placeSelected();
    return this;
}

// Centres the row on x = 0: 3 dots spaced 20 apart land at -20, 0 and 20. A fractional slot gives
// a place between two dots.
float NvCircleIndicator::dotX(float slot) const {
    return (slot - static_cast<float>(_dots.size()) / 2 + 0.5f) * _space;
}

void NvCircleIndicator::onPageCountChanged(int count) {
    for (NvSprite* dot : _dots) dot->removeFromParentAndCleanup(true);
    _dots.clear();
    count = count < 0 ? 0 : count > kMaxDots ? kMaxDots : count;
    for (int i = 0; i < count; ++i) {
        NvSprite* dot = NvSprite::create(_dotImage);
        addChild(dot);
        _dots.push_back(dot);
    }
    // Needs a second pass because dotX depends on the final number of dots.
    for (int i = 0; i < count; ++i) _dots[i]->setPosition(dotX(static_cast<float>(i)), 0);
    placeSelected();
}

void NvCircleIndicator::onPageScrollChanged(int page, float fraction) {
    _page = page;
    _fraction = fraction;
    placeSelected();
}

void NvCircleIndicator::placeSelected() {
    float fraction = _rounded != 0 ? std::round(_fraction) : _fraction;
    // The fraction counts back from the page: page 2 with 0.25 is slot 1.75.
    _selected->setPositionX(dotX(static_cast<float>(_page) - fraction));
}
