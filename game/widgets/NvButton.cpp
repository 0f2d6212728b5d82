#include "widgets/NvButton.h"

#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "eng/scene/Scale9Sprite.h"
#include "eng/scene/Sprite.h"
#include "eng/scene/SpriteFrameCache.h"
#include "touch/NvClickQueue.h"
#include "touch/NvTouchGroupImpl.h"
#include "widgets/NvLabel.h"

namespace {

constexpr int kImageZ = -1;
constexpr int kLabelZ = 10;

}  // namespace

// --- NvImage ----------------------------------------------------------------------------------------------

void NvButton::NvImage::onShow(NvButton* button, int type) {
    if (!_loaded) {
        // Set before the lookup, so a name that yields no picture is not searched for on every
        // show; unload() allows another try.
        _loaded = true;
        bool scale9 = (type & kTypeScale9) != 0;
        eng::Node* node = nullptr;
        if (!_name.empty()) {
            // The frame cache is asked first, so a cached frame wins over a loose file of the same
            // name.
            if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(_name)) {
                node = scale9 ? static_cast<eng::Node*>(eng::Scale9Sprite::createWithSpriteFrame(frame))
                              : eng::Sprite::createWithSpriteFrame(frame);
            } else if (eng::FileUtils::getInstance()->isFileExist(_name)) {
                node = scale9 ? static_cast<eng::Node*>(eng::Scale9Sprite::create(_name)) : eng::Sprite::create(_name);
            }
        }
        if (node) {
            node->setIgnoreAnchorPointForPosition(true);
            if (scale9) node->setContentSize(button->getContentSize());
            node->setScale(button->isFlipX() ? -1.f : 1.f, button->isFlipY() ? -1.f : 1.f);
            button->addChild(node, kImageZ);
            _node = node;
        }
    }
    // Without a picture the button keeps its current size.
    if (!_node) return;
    _node->setVisible(true);
    // A plain sprite dictates the button's size, so a pressed picture of other dimensions resizes
    // the button while it shows. Nine-slice pictures work the other way round and take the size of
    // the button.
    if (dynamic_cast<eng::Sprite*>(_node)) button->setContentSize(_node->getContentSize());
}

void NvButton::NvImage::onHide() {
    if (_node) _node->setVisible(false);
}

// The name is kept, so the next onShow builds the node afresh with the type, size and flip of that
// moment.
void NvButton::NvImage::unload() {
    if (_node) _node->removeFromParent();
    _node = nullptr;
    _loaded = false;
}

void NvButton::NvImage::setContentSize(const eng::Size& size) {
    // A node not built yet needs nothing here, as onShow gives a nine-slice the button's size.
    if (_node && _node->getContentSize() != size) _node->setContentSize(size);
}

// --- creation ---------------------------------------------------------------------------------------------

NvButton::NvButton() {
    setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    // Cascading lets applyEffect colour just the button and have pictures and caption follow.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

// Balances the reference that setImage holds from new; the picture nodes belong to the button's
// child list.
NvButton::~NvButton() {
    for (NvImage*& image : _images)
        if (image) image->release();
}

NvButton* NvButton::create(const eng::Size& size) {
    auto* button = new NvButton();
    if (!eng::created(button, button->init())) return nullptr;
    button->setContentSize(size);
    button->ready();
    return button;
}

NvButton* NvButton::create(const std::string& normal, const std::string& pressed, eng::Label* label,
                           const eng::Vec2& labelPosition, const eng::Vec2& labelAnchor) {
    auto* button = new NvButton();
    if (!eng::created(button, button->init())) return nullptr;
    button->setType(kTypePlain);
    button->setImage(normal, Normal)->setImage(pressed, Pressed);
    button->ready();
    button->setLabel(label, labelPosition, labelAnchor);
    return button;
}

NvButton* NvButton::create(const eng::Size& size, const std::string& normal, const std::string& pressed,
                           eng::Label* label, const eng::Vec2& labelPosition, const eng::Vec2& labelAnchor) {
    auto* button = new NvButton();
    if (!eng::created(button, button->init())) return nullptr;
    button->setContentSize(size);
    button->setType(kTypeScale9);
    button->setImage(normal, Normal)->setImage(pressed, Pressed);
    button->ready();
    button->setLabel(label, labelPosition, labelAnchor);
    return button;
}

NvButton* NvButton::create(const eng::Size& size, const std::string& normal, const std::string& pressed,
                           const std::string& text, const std::string& fontName, float fontSize, int color,
                           const eng::Vec2& labelPosition, const eng::Vec2& labelAnchor) {
    NvLabel* label = NvLabel::createSTF(text, fontName, fontSize);
    label->setColor(entry::color(color));
    return create(size, normal, pressed, label, labelPosition, labelAnchor);
}

// --- images and caption -----------------------------------------------------------------------------------

NvButton* NvButton::setImage(const std::string& image, int state) {
    if (state < Normal || state > Disabled) return this;
    if (NvImage* old = _images[state]) {
        // Unload first: it takes the node off the button, whereas release alone would leave the
        // old picture on screen.
        old->unload();
        old->release();
        _images[state] = nullptr;
    }
    // An empty name just leaves the slot clear.
    if (!image.empty()) _images[state] = new NvImage(image);
    return this;
}

NvButton::NvImage* NvButton::getImage(int state) const {
    return state >= Normal && state <= Disabled ? _images[state] : nullptr;
}

NvButton* NvButton::setType(int type) {
    _type = type;
    // Nothing is drawn for these images until the next changeImage, for instance through ready().
    for (NvImage* image : _images)
        if (image) image->unload();
    return this;
}

NvButton* NvButton::ready() {
    changeImage(Normal);
    // This overwrites an earlier setEffectType, so a custom effect has to be set after ready().
    // Adding or removing the pressed image later also needs another ready() to choose again.
    _effect = (_type & kTypeTintOnly) || !_images[Pressed] ? Tint : ImageSwap;
    applyEffect(Normal);
    return this;
}

NvButton* NvButton::setLabel(eng::Label* label, const eng::Vec2& position, const eng::Vec2& anchor) {
    if (!label) return this;
    // A different caption replaces the old one; passing the same label again only moves it. Null
    // leaves the present caption alone.
    if (_label && _label != label) _label->removeFromParent();
    _label = label;
    _labelPosition = position;
    _labelAnchor = anchor;
    if (label->getParent() != this) addChild(label, kLabelZ);
    label->setAnchorPoint(anchor);
    updateLabelPosition();
    return this;
}

NvButton* NvButton::setText(const std::string& text) {
    if (_label) _label->setString(text);
    return this;
}

void NvButton::updateLabelPosition() {
    if (!_label) return;
    const eng::Size& size = getContentSize();
    // Each axis is decided separately: on a button 200 wide, -0.5 gives 100, while 30 stays 30.
    float x = _labelPosition.x < 0 ? -_labelPosition.x * size.width : _labelPosition.x;
    float y = _labelPosition.y < 0 ? -_labelPosition.y * size.height : _labelPosition.y;
    _label->setPosition(x, y);
}

void NvButton::setContentSize(const eng::Size& size) {
    // The base call goes first because updateLabelPosition reads the size back.
    eng::Node::setContentSize(size);
    if (_type & kTypeScale9)
        for (NvImage* image : _images)
            if (image) image->setContentSize(size);
    updateLabelPosition();
}

NvButton* NvButton::setFlip(bool x, bool y) {
    _flipX = x;
    _flipY = y;
    // Images without a node yet pick up the flip flags in onShow.
    for (NvImage* image : _images)
        if (image && image->getNode()) image->getNode()->setScale(x ? -1.f : 1.f, y ? -1.f : 1.f);
    return this;
}

// --- state and feedback -----------------------------------------------------------------------------------

void NvButton::setEnable(bool enable) {
    NvTouch::setEnable(enable);
    // Runs whichever way the flag goes, so enabling also ends a press still in progress.
    if (!_cancelled) onTouchCancelled(getTouch());
    // Without a disabled image the picture stays as it is; setState adds the grey look.
    if (_images[Disabled]) changeImage(enable ? Normal : Disabled);
}

NvButton* NvButton::setState(bool enabled) {
    setEnable(enabled);
    // State pictures are direct children too, so those already built turn grey or recover along
    // with the caption.
    for (eng::Node* child : getChildren()) {
        if (auto* label = dynamic_cast<eng::Label*>(child))
            label->setGrayScale(!enabled);
        else if (auto* sprite = dynamic_cast<eng::Sprite*>(child))
            sprite->setGrayScale(!enabled);
        else if (auto* scale9 = dynamic_cast<eng::Scale9Sprite*>(child))
            scale9->setGrayScale(!enabled);
    }
    return this;
}

NvButton* NvButton::setEffectType(int effect) {
    _effect = effect;
    return this;
}

// Asking for a state that has no image hides all the others, which is why showPress and setEnable
// test for the pressed and disabled images first.
void NvButton::changeImage(int state) {
    for (int i = Normal; i <= Disabled; ++i) {
        if (!_images[i]) continue;
        if (i == state)
            _images[i]->onShow(this, _type);
        else
            _images[i]->onHide();
    }
}

void NvButton::applyEffect(int state) {
    if (_effect == Tint) setColor(state == Normal ? _releaseColor : _pressColor);
}

void NvButton::showPress(bool pressed) {
    // A press swaps only when there is a pressed image, but a release goes back to normal even
    // without one. Tint-only buttons skip both.
    if (!(_type & kTypeTintOnly) && (!pressed || _images[Pressed])) changeImage(pressed ? Pressed : Normal);
    applyEffect(pressed ? Pressed : Normal);
}

bool NvButton::holdsPress(eng::Touch* touch) {
    if (!contains(touch)) return false;
    // With a threshold of 20, a touch 25 points from its start loses the press even while still
    // inside the button; exactly 20 keeps it.
    return _cancelThres <= 1 || touch->getLocation().distance(_touchStart) <= _cancelThres;
}

// --- setters ----------------------------------------------------------------------------------------------

NvButton* NvButton::setCancelThres(float threshold) {
    _cancelThres = threshold;
    return this;
}

NvButton* NvButton::setOnClick(NvTouchGroupImpl* group, int code) {
    setCode(code);
    // The callback holds a raw group pointer, so the group must outlive it. With a null group the
    // code is still set, but clicks do nothing.
    return setOnClick([this, group] {
        if (group) group->globalClick(this);
    });
}
