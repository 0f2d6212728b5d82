/*
 * Links a thumb's position to a scroll view's offset in both directions. View reports arrive
 * through the listener methods, move the thumb and are passed on to a second listener; touches on
 * the bar turn the thumb's position back into an offset and drive the view as a finger on it
 * would. The _dragging flag decides which side leads, so the two never fight over the thumb.
 * onSizeChanged() must have set the thumb's limits before any of these conversions mean anything.
 */
#include "widgets/NvScrollBar.h"

#include <algorithm>

#include "eng/actions/Actions.h"
#include "eng/base/Touch.h"
#include "eng/scene/Scale9Sprite.h"
#include "widgets/NvScale9Sprite.h"
#include "widgets/NvScrollView.h"

NvScrollBar* NvScrollBar::create(const std::string& trackImage, const eng::Size& size, eng::Node* thumb, float margin) {
    auto* bar = new NvScrollBar();
    return eng::created(bar, bar->init(trackImage, size, thumb, margin));
}

bool NvScrollBar::init(const std::string& trackImage, const eng::Size& size, eng::Node* thumb, float margin) {
    Node::init();
    _margin = margin;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    setContentSize(size);
    _track = trackImage.empty() ? nullptr : NvScale9Sprite::create(trackImage, size);
    if (!_track || _track->getContentSize().width <= 0) _track = eng::Node::create();
    _track->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    _track->setPosition(0, 0);
    addChild(_track);
    _thumb = thumb ? thumb : eng::Node::create();
    _thumb->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    _thumb->setPosition(size.width / 2, size.height / 2);
    addChild(_thumb, 1);
    _thumbResizable = dynamic_cast<eng::Scale9Sprite*>(_thumb) != nullptr;
    // The thumb's initial width becomes its lower limit, so it stays easy to grab however long the
    // content is.
    _thumbMinLength = _thumb->getContentSize().width;
    setVisible(false);
    return true;
}

NvScrollBar* NvScrollBar::setCanFade(bool canFade) {
    _canFade = canFade;
    return this;
}

NvScrollBar* NvScrollBar::setListener(NvScrollListener* listener) {
    // The bar forwards every event to its listener, so listening to itself would recurse without
    // end.
    _listener = listener == this ? nullptr : listener;
    return this;
}

void NvScrollBar::setScrollView(NvScrollView* view) {
    _view = view;
    // Sets the thumb's limits, which the clamp on the next line needs.
    onSizeChanged();
    _thumb->setPositionX(clampThumb(_thumb->getPositionX()));
    fade(true, 0);
    fade(false, kHideDelay);
}

float NvScrollBar::clampThumb(float x) const { return std::min(std::max(x, _thumbMinX), _thumbMaxX); }

float NvScrollBar::offsetFor(float x) const {
    float share = (x - _thumbMinX) / (_thumbMaxX - _thumbMinX);
    return _view->getMinOffset() + share * (_view->getMaxOffset() - _view->getMinOffset());
}

void NvScrollBar::onSizeChanged() {
    if (!_view) return;
    if (!_view->canClip()) {
        setEnable(false);
        setVisible(false);
        stopAllActions();
        _showing = false;
    } else {
        setEnable(true);
        const eng::Size& bar = getContentSize();
        const eng::Size& viewSize = _view->getContentSize();
        if (_thumbResizable) {
            float visible = _view->isHorizontal() ? viewSize.width : viewSize.height;
            float range = _view->getMaxOffset() - _view->getMinOffset();
            // The thumb takes the same share of the bar as the view takes of its content. A view
            // 300 long with an offset range of 600 on a bar 180 wide gives 300 * 180 / 900 = 60.
            // With a margin of 5 its centre then travels from 35 to 145.
            float length = std::max(_thumbMinLength, visible * bar.width / (range + visible));
            _thumb->setContentSize(eng::Size(length, bar.height));
        }
        float half = _thumb->getContentSize().width / 2;
        _thumbMinX = _margin + half;
        _thumbMaxX = bar.width - _margin - half;
    }
    if (_listener) _listener->onSizeChanged();
    if (_view->canClip()) onScrollChanged(true);
}

void NvScrollBar::onScrollChanged(bool atRest) {
    // During a drag the finger places the thumb, so the view's reports must not move it.
    if (!_dragging && _view)
        _thumb->setPositionX(clampThumb(_thumbMinX + (_thumbMaxX - _thumbMinX) * _view->getPercentOffset()));
    if (_listener) _listener->onScrollChanged(atRest);
}

void NvScrollBar::onPress() {
    if (!_dragging) fade(true, 0);
    if (_listener) _listener->onPress();
}

void NvScrollBar::onDrag() {
    if (_listener) _listener->onDrag();
}

void NvScrollBar::onRelease(bool cancelled) {
    if (!_dragging) fade(false, kHideDelay);
    if (_listener) _listener->onRelease(cancelled);
}

// _showing holds the last request, not what is on screen: it turns false as soon as the delayed
// fade-out starts. A new show request therefore still stops that fade and restores full opacity.
// With fading off, a hide request changes only the flag and the bar stays visible.
void NvScrollBar::fade(bool show, float delay) {
    if (!_enable) return;
    if (show) {
        if (!_showing) {
            stopAllActions();
            setVisible(true);
            setOpacity(255);
        }
    } else if (_showing && _canFade) {
        stopAllActions();
        runAction(
            eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeOut::create(kFadeTime), eng::Hide::create()));
    }
    _showing = show;
}

bool NvScrollBar::onTouchBegan(eng::Touch* touch) {
    if (!_view || !_view->canClip() || !touch) return false;
    if (!getParent() || !getBoundingBox().containsPoint(getParent()->convertTouchToNodeSpace(touch))) return false;
    // offsetFor() divides by this distance, so a thumb without room to move cannot be dragged.
    if (_thumbMaxX <= _thumbMinX) return false;
    // Set before the view is touched, so an offset report caused by setOffset() leaves the thumb
    // where it is.
    _dragging = true;
    eng::Vec2 local = convertTouchToNodeSpace(touch);
    // A press beside the thumb brings its centre to the finger; a press on it keeps the grip
    // point.
    if (!_thumb->getBoundingBox().containsPoint(local)) _thumb->setPositionX(clampThumb(local.x));
    _touchStartX = local.x;
    _dragStartOffset = offsetFor(_thumb->getPositionX());
    _view->setOffset(_dragStartOffset, false);
    _view->onDown();
    _thumbStartX = _thumb->getPositionX();
    fade(true, 0);
    return true;
}

void NvScrollBar::onTouchMoved(eng::Touch* touch) {
    if (!_dragging || !touch) return;
    float x = clampThumb(_thumbStartX + (convertTouchToNodeSpace(touch).x - _touchStartX));
    _thumb->setPositionX(x);
    // The view gets the whole change since the press, not the step since the last move. With
    // limits 35 to 145 and offsets 0 to 600, going from 90 to 112 passes 420 - 300 = 120.
    _view->onDrag(offsetFor(x) - _dragStartOffset);
}

void NvScrollBar::endDrag() {
    if (!_dragging) return;
    _dragging = false;
    fade(false, kHideDelay);
    _view->onUp(false);
}

void NvScrollBar::onTouchEnded(eng::Touch*) { endDrag(); }

void NvScrollBar::onTouchCancelled(eng::Touch*) { endDrag(); }
