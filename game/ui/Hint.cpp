/*
 * Builds a toast once and reuses it: show() sets the text, fits the background around it and
 * leaves a timed hide running as an action on the node. Cascading lets the single opacity set in
 * init() apply to both children.
 */
#include "ui/Hint.h"

#include "data/entry.h"
#include "eng/actions/ActionComposite.h"
#include "eng/actions/ActionInstant.h"
#include "eng/actions/ActionInterval.h"
#include "eng/scene/Label.h"
#include "eng/scene/Scale9Sprite.h"

namespace {

constexpr float kFontSize = 30.f;
constexpr float kWrapWidth = 600.f;
constexpr float kPaddingX = 40.f, kPaddingY = 30.f;
constexpr uint8_t kOpacity = 200;

}  // namespace

Hint* Hint::create() {
    auto* hint = new Hint();
    return eng::created(hint, hint->init());
}

bool Hint::init() {
    if (!eng::Node::init()) return false;
    _background = eng::Scale9Sprite::create(kBackground);
    if (_background) addChild(_background);
    _label = eng::Label::createWithTTF("", kFont, entry::scalef(kFontSize));
    if (_label) addChild(_label, 1);
    setCascadeOpacityEnabled(true);
    setOpacity(kOpacity);
    return true;
}

void Hint::show(const std::string& text, float seconds, const eng::Color3B& color) {
    eng::Size size;
    if (_label) {
        // Unwrapped first, so the width measured below is the text's own and not that of an
        // earlier wrap. Where scalef() changes nothing, a text 500 wide stays on its line and one
        // 900 wide wraps at 600.
        _label->setMaxLineWidth(0.f);
        _label->setString(text);
        _label->setColor(color);
        if (_label->getContentSize().width > entry::scalef(kWrapWidth))
            _label->setMaxLineWidth(entry::scalef(kWrapWidth));
        size = _label->getContentSize();
    }
    if (_background) {
        eng::Size padding = entry::scalef(kPaddingX, kPaddingY);
        _background->setPreferredSize(eng::Size(size.width + padding.width, size.height + padding.height));
    }
    // Drops the hide still pending from an earlier call, which would cut this text short.
    stopAllActions();
    setVisible(true);
    runAction(eng::Sequence::create(eng::DelayTime::create(seconds), eng::Hide::create()));
}
