/*
 * Builds labels for the three font kinds and advances two effects from visit: a number counting
 * towards a target and a marquee moving a window over the rendered text. The setters prepare the
 * state, and stepCounter and stepMarquee then move it on, so both effects stand still while the
 * label is not visited. Counting needs enableSmooth before setTarget, and scrolling needs
 * setupMarquee with a width above 0.
 */
#include "widgets/NvLabel.h"

#include <algorithm>
#include <cmath>

#include "data/entry.h"
#include "eng/actions/Actions.h"

namespace {

constexpr float kPulseScale = 1.1f;
// Lasts for each half of the pulse, so growing and shrinking back take 0.5 s together.
constexpr float kPulseTime = 0.25f;
// Each frame the counter keeps this share of the remaining gap.
constexpr double kCounterKeep = 0.8;
// The marquee steps once per drawn frame, so it counts its pause in frames of a 60 Hz display.
constexpr float kMarqueeFrame = 0.016667f;
// In seconds. Taking off one kMarqueeFrame per step makes this about 180 drawn frames, so at 120
// Hz the rest lasts half as long.
constexpr float kMarqueeRest = 3.f;

}  // namespace

NvLabel::NvLabel() {
    // A label is text first: it takes touches only once enabled.
    _enable = false;
}

NvLabel* NvLabel::createSTF(const std::string& text, const std::string& font, float fontSize) {
    auto* label = new NvLabel();
    if (!eng::created(label, label->init())) return nullptr;
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setString(text);
    return label;
}

NvLabel* NvLabel::createBMF(const std::string& text, const std::string& fntFile, float fontSize) {
    auto* label = new NvLabel();
    if (!eng::created(label, label->init())) return nullptr;
    label->setMaxLineWidth(0);
    if (label->setBMFontFilePath(fntFile, eng::Vec2::ZERO, fontSize)) label->setString(text);
    return label;
}

NvLabel* NvLabel::createTTF(const std::string& text, const eng::TTFConfig& config) {
    auto* label = new NvLabel();
    if (!eng::created(label, label->init())) return nullptr;
    label->setTTFConfig(config);
    label->setAlignment(eng::TextHAlignment::LEFT);
    label->setMaxLineWidth(0);
    label->setString(text);
    return label;
}

// Looks for the extension anywhere in the name and never picks TrueType: a .ttf name goes to
// createSTF too.
NvLabel* NvLabel::create(const std::string& text, const std::string& font, float fontSize) {
    if (font.find(".fnt") != std::string::npos) return createBMF(text, font, fontSize);
    return createSTF(text, font, fontSize);
}

// --- counter ----------------------------------------------------------------------------------------------

NvLabel* NvLabel::enableSmooth(int digits) {
    _counterOn = true;
    _counterDigits = digits;
    _counterCurrent = _counterTarget = 0;
    return this;
}

// Moves current and target together, so stepCounter finds no gap and a count under way ends here.
NvLabel* NvLabel::setCurrent(int value) {
    _counterCurrent = _counterTarget = value;
    setString(entry::formatMoney(value, _counterDigits));
    return this;
}

NvLabel* NvLabel::setTarget(int value, bool animate) {
    if (!animate) return setCurrent(value);
    _counterTarget = value;
    if (value == _counterCurrent) return this;
    // Keeps two pulses from scaling the label at once, but ends its other actions too. The new
    // pulse finishes at scale 1, whatever the scale was before.
    stopAllActions();
    runAction(eng::Sequence::create(eng::EaseSineOut::create(eng::ScaleTo::create(kPulseTime, kPulseScale)),
                                    eng::EaseSineIn::create(eng::ScaleTo::create(kPulseTime, 1.f))));
    return this;
}

// Counting from 0 to 100 shows 20, 36, 49 and so on. Truncation turns the kept share of a gap of 1
// or -1 into 0, so the count lands exactly on the target and stops.
void NvLabel::stepCounter() {
    if (!_counterOn || _counterCurrent == _counterTarget) return;
    double gap = static_cast<double>(_counterTarget) - _counterCurrent;
    // In 64 bits: the gap between two ints may exceed an int, the new value lies between them.
    _counterCurrent = static_cast<int>(_counterTarget - static_cast<long long>(std::trunc(gap * kCounterKeep)));
    setString(entry::formatMoney(_counterCurrent, _counterDigits));
}

// --- marquee ----------------------------------------------------------------------------------------------

NvLabel* NvLabel::setupMarquee(float width, float speed) {
    _marqueeWidth = width;
    _marqueeSpeed = speed;
    _marqueeOffset = 0;
    _marqueeOn = width > 0;
    return this;
}

NvLabel* NvLabel::resetMarquee() {
    _marqueeOffset = 0;
    _marqueePause = 0;
    // Makes the first step past 0 start the rest. setupMarquee does not set this flag.
    _marqueeRestarting = true;
    return this;
}

void NvLabel::stepMarquee() {
    eng::Sprite* text = getTextSprite();
    if (!_marqueeOn || !text || !text->getTexture()) return;
    float textWidth = text->getTexture()->getContentSize().width;
    if (textWidth < _marqueeWidth) return;
    if (_marqueePause > 0) {
        _marqueePause -= kMarqueeFrame;
        return;
    }
    _marqueeOffset += _marqueeSpeed;
    if (_marqueeOffset > textWidth) {
        // Re-enter from the window's right edge.
        _marqueeOffset = -_marqueeWidth;
        _marqueeRestarting = true;
    } else if (_marqueeOffset > 0 && _marqueeRestarting) {
        _marqueeOffset = 0;
        _marqueePause = kMarqueeRest;
        _marqueeRestarting = false;
    }
    // With a text 300 wide and a window of 100, offset 250 shows the last 50 points at x 0, and
    // offset -60 shows the first 40 points at x 60.
    float start = std::max(_marqueeOffset, 0.f);
    float width = _marqueeOffset < 0 ? _marqueeOffset + _marqueeWidth : _marqueeWidth;
    width = std::max(0.f, std::min(width, textWidth - start));
    eng::Rect rect = text->getTextureRect();
    text->setTextureRect(eng::Rect(start, rect.origin.y, width, rect.size.height));
    text->setPositionX(_marqueeOffset < 0 ? -_marqueeOffset : 0.f);
}

void NvLabel::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    // Steps before drawing, so the new number is the text this visit works with.
    stepCounter();
    eng::Label::visit(renderer, parentTransform, parentFlags);
    if (isVisible() && !getString().empty()) stepMarquee();
}
