#include "widgets/NvTextField.h"

#include "eng/base/Touch.h"
#include "widgets/NvScale9Sprite.h"

namespace {

constexpr int kBackgroundZ = -1;

}  // namespace

NvTextField* NvTextField::create(const eng::Size& size, const std::string& background, float inset) {
    auto* field = new NvTextField();
    return eng::created(field, field->init(size, background, inset));
}

bool NvTextField::init(const eng::Size& size, const std::string& background, float inset) {
    // With width 300 and inset 20 the text gets 260; the 300-wide background, centred on it,
    // sticks out 20 on each side.
    eng::Size text(size.width - 2 * inset, size.height);
    if (!initWithSizeAndBackgroundSprite(text, nullptr)) return false;
    NvScale9Sprite* back = NvScale9Sprite::create(background, size);
    back->setPosition(text.width / 2, text.height / 2);
    addChild(back, kBackgroundZ);
    // The press tint reaches the background and the text.
    setCascadeColorEnabled(true);
    setTouchEnabled(false);
    setDelegate(this);
    return true;
}

NvTextField* NvTextField::setNext(NvTextField* next) {
    _next = next;
    return this;
}

NvTextField* NvTextField::setDone(Callback done) {
    _done = std::move(done);
    return this;
}

void NvTextField::editBoxReturn(eng::EditBox*) {
    if (_next) _next->openKeyBoard();
    if (_done) _done();
}

bool NvTextField::inside(eng::Touch* touch) const {
    if (!touch) return false;
    // The bounding box is in the parent's space, so the touch is converted there; without a parent
    // its plain location serves.
    eng::Vec2 p = getParent() ? getParent()->convertTouchToNodeSpace(touch) : touch->getLocation();
    return getBoundingBox().containsPoint(p);
}

void NvTextField::unpress() {
    _pressed = false;
    setColor(eng::Color3B::WHITE);
}

bool NvTextField::onTouchBegan(eng::Touch* touch) {
    _pressed = inside(touch);
    if (_pressed) setColor(eng::Color3B::GRAY);
    return _pressed;
}

void NvTextField::onTouchMoved(eng::Touch* touch) {
    if (_pressed && !inside(touch)) unpress();
}

void NvTextField::onTouchEnded(eng::Touch*) {
    if (_pressed) openKeyBoard();
    unpress();
}

void NvTextField::onTouchCancelled(eng::Touch*) { unpress(); }
