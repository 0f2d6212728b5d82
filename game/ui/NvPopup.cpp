/*
 * Runs a modal panel through its life on a screen. show() joins the current screen's popup list,
 * starts the effect and leaves the shown report to an action; hide() leaves that list at once but
 * keeps the node on screen for the hide delay before removing it. _showing covers the time between
 * the two calls, while _inUse lasts until the node has been removed. Touches and the back key both
 * end in hide().
 */
#include "ui/NvPopup.h"

#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/base/Director.h"
#include "ui/NvScreen.h"
#include "widgets/NvButton.h"
#include "widgets/NvScale9Sprite.h"
#include "widgets/NvSprite.h"

namespace {

constexpr int kPanelZ = -1;
constexpr int kCloseButtonZ = 10;
constexpr float kCloseButtonMargin = 25.f;

}  // namespace

NvPopup::NvPopup() {
    // Makes the origin the pivot for scaling. Contents are laid out around the origin, so the
    // effects grow and shrink the panel about its middle.
    setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    setContentSize(entry::ScreenSize());
    _bound = eng::Rect(eng::Vec2::ZERO, entry::ScreenSize());
}

NvPopup* NvPopup::create() {
    auto* popup = new NvPopup();
    if (!eng::created(popup, popup->init())) return nullptr;
    popup->moveToScreenCentre();
    popup->setIgnoreAnchorPointForPosition(false);
    return popup;
}

void NvPopup::moveToScreenCentre() {
    const eng::Size& screen = entry::ScreenSize();
    setPosition(screen.width / 2, screen.height / 2);
}

// The ease overshoots full size a little before settling on 1.
void NvPopup::defaultShowEffect(NvPopup* popup) {
    popup->setScale(0.7f);
    popup->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(0.25f, 1.f)));
}

void NvPopup::defaultHideEffect(NvPopup* popup) {
    popup->runAction(eng::EaseSineIn::create(eng::ScaleTo::create(0.1f, 0.8f)));
}

// --- show and hide ----------------------------------------------------------------------------------------

void NvPopup::show() {
    if (_showing) return;
    // The hide effect leaves the popup shrunk, and an empty or custom show effect might not
    // restore the scale.
    setScale(1.f);
    NvScreen* screen = NvScreen::getCurrent();
    // Called before _hostScreen is replaced, so an override can still compare the old host with
    // the current screen.
    if (_hostScreen && _hostScreen != screen) onScreenChanged();
    _hostScreen = screen;
    _inUse = true;
    // Cancels the removal still pending from a recent hide(), which would otherwise take the
    // reopened popup off the screen.
    stopAllActions();
    _showing = true;
    setEnable(true);
    // Must come before the effect and the callback action: addPopup() takes the popup off its old
    // parent with cleanup, which stops running actions. A screen is itself a popup and is not
    // added to itself.
    if (screen && screen != this) screen->addPopup(this);
    if (_preShowCallback) _preShowCallback();
    preShow();
    if (_showEffect) _showEffect(this);
    runAction(eng::CallFunc::create([this] {
        if (_onShowCallback) _onShowCallback();
        onShow();
    }));
    // The frame that builds the popup must not make its animations jump.
    eng::Director::getInstance()->setNextDeltaTimeZero(true);
}

void NvPopup::hide() {
    if (!_showing) return;
    // Also drops a shown report that has not run yet, so a popup hidden straight after show()
    // never calls onShow().
    stopAllActions();
    _showing = false;
    if (_preHideCallback) _preHideCallback();
    preHide();
    if (_hideEffect) _hideEffect(this);
    // Only a popup sitting directly on a screen goes on to the delayed removal and onHide().
    auto* screen = dynamic_cast<NvScreen*>(getParent());
    if (!screen) return;
    // Gives up the list's reference now, so the cloud and the back key already pass over this
    // popup. The parent's reference keeps the node alive while the effect plays.
    screen->removePopup(this);
    // The delay runs beside the effect and does not wait for it: an effect longer than _hideDelay
    // is cut off by the removal.
    runAction(eng::Sequence::create(eng::DelayTime::create(_hideDelay), eng::CallFunc::create([this] {
                                        if (_onHideCallback) _onHideCallback();
                                        onHide();
                                        // Kept alive to the end of the frame: the screen may hold the last reference.
                                        retain();
                                        // Balances the retain() at the end of the frame, so _inUse
                                        // can still be written after removeFromParent().
                                        autorelease();
                                        removeFromParent();
                                        _inUse = false;
                                    })));
}

void NvPopup::goBack() {
    if (_canBack) hide();
}

// Does not ask _canBack; the screen goes through goBack() for its top popup, which does.
bool NvPopup::backPressed(bool) {
    hide();
    return true;
}

// --- touches and drawing ----------------------------------------------------------------------------------

bool NvPopup::contain(eng::Touch* touch) { return touch && _bound.containsPoint(convertTouchToNodeSpace(touch)); }

bool NvPopup::onTouchBegan(eng::Touch* touch) {
    _touchedOutside = false;
    NvTouchGroupImpl::onTouchBegan(touch);
    // A press taken by a child is not an outside press, even where that child reaches beyond the
    // bound.
    if (!getTouchRef()) _touchedOutside = !contain(touch);
    return true;
}

void NvPopup::onTouchEnded(eng::Touch* touch) {
    if (!_touchedOutside) {
        NvTouchGroupImpl::onTouchEnded(touch);
        return;
    }
    _touchedOutside = false;
    // Closing needs both ends of the touch outside: a press inside that slides out, or one outside
    // that slides in, leaves the popup open.
    if (contain(touch) || !_canDismiss) return;
    hide();
}

void NvPopup::visit(eng::Renderer* renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    // _canDraw is kept apart from visibility because the screen rewrites it whenever the popup
    // stack changes.
    if (!isVisible() || !_canDraw) return;
    NvTouchGroup::visit(renderer, parentTransform, parentFlags);
}

// --- background and close button --------------------------------------------------------------------------

NvPopup* NvPopup::setBackground(eng::Node* node) {
    if (!node) return this;
    addChild(node, kPanelZ);
    // In the popup's own space: a 400 by 300 node centred on the origin gives a bound from (-200,
    // -150) to (200, 150). This replaces an earlier setBound(), so a custom bound has to be set
    // afterwards.
    _bound = node->getBoundingBox();
    setContentSize(_bound.size);
    moveToScreenCentre();
    return this;
}

NvPopup* NvPopup::setBackground(const std::string& image, const eng::Size& size) {
    if (size.width != 0) return setBackground(NvScale9Sprite::create(image, size));
    return setBackground(NvSprite::create(image));
}

NvButton* NvPopup::addCloseButton(const std::string& image, const eng::Vec2& position) {
    NvButton* button = addButton(image, position, eng::Vec2::ANCHOR_MIDDLE);
    reorderChild(button, kCloseButtonZ);
    button->setOnClick([this] { hide(); });
    button->setSpace(entry::scalef(kCloseButtonMargin));
    return button;
}

// --- fields -----------------------------------------------------------------------------------------------

NvPopup* NvPopup::setHideDelay(float seconds) {
    _hideDelay = seconds;
    return this;
}

// Either effect may be empty; show() and hide() then skip it.
NvPopup* NvPopup::setTransitionEffect(Effect show, Effect hide) {
    _showEffect = std::move(show);
    _hideEffect = std::move(hide);
    return this;
}

NvPopup* NvPopup::setCanBack(bool canBack) {
    _canBack = canBack;
    return this;
}

NvPopup* NvPopup::setCanDismiss(bool canDismiss) {
    _canDismiss = canDismiss;
    return this;
}

// Takes effect when the screen next runs checkCloud(), as it does on adding or removing a popup.
NvPopup* NvPopup::setHideBelow(bool hideBelow) {
    _hideBelow = hideBelow;
    return this;
}

NvPopup* NvPopup::setCanDraw(bool canDraw) {
    _canDraw = canDraw;
    return this;
}

// Read when the screen adds the popup, so it has to be set before show(). 0 means no task.
NvPopup* NvPopup::setSingleTaskID(int id) {
    _singleTaskID = id;
    return this;
}

NvPopup* NvPopup::setBound(const eng::Rect& bound) {
    _bound = bound;
    return this;
}

NvPopup* NvPopup::setOnShow(Callback callback) {
    _onShowCallback = std::move(callback);
    return this;
}

NvPopup* NvPopup::setOnHide(Callback callback) {
    _onHideCallback = std::move(callback);
    return this;
}

NvPopup* NvPopup::setPreShow(Callback callback) {
    _preShowCallback = std::move(callback);
    return this;
}

NvPopup* NvPopup::setPreHide(Callback callback) {
    _preHideCallback = std::move(callback);
    return this;
}

NvPopup* NvPopup::setCloudOpacity(int opacity) {
    _cloudOpacity = opacity;
    return this;
}

NvPopup* NvPopup::setCloudColor(int rgb) {
    _cloudColor = rgb;
    return this;
}

NvPopup* NvPopup::setFixedOrder(int order) {
    _fixedOrder = order;
    return this;
}
