/*
 * Maps window pixels to a design space and turns raw touch and key input into dispatched events. A
 * change of frame or design size recomputes one uniform scale and a centred viewport, and
 * convertToDesign uses both for touch positions. The view's touch list holds one reference to a
 * touch from its begin until its end or cancel. Begin and move take further references for the
 * length of the dispatch, while finishTouches empties its touches out of the list first and leaves
 * their references to the autorelease pool.
 */
#include "eng/base/GLView.h"

#include <algorithm>

#include "eng/base/Director.h"
#include "eng/base/EventDispatcher.h"
#include "eng/base/EventTouch.h"
#include "eng/base/Touch.h"

namespace eng {

namespace {
GLContextAttrs g_contextAttrs;
}

GLView* GLView::createWithFrameSize(const Size& frameSize) {
    auto* view = new GLView();
    view->setFrameSize(frameSize);
    // Hands the creation reference to the pool, so a caller that keeps the view must retain it.
    view->autorelease();
    return view;
}

GLView* GLView::create(const std::string& name) {
    GLView* view = createWithFrameSize(DEFAULT_FRAME_SIZE);
    view->_name = name;
    return view;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { g_contextAttrs = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return g_contextAttrs; }

GLView::~GLView() {
    for (Touch* touch : _touches) touch->release();
}

void GLView::setFrameSize(const Size& frameSize) {
    // With 0 as its first argument std::max also turns a NaN side into 0, as every comparison with
    // NaN is false.
    _frameSize = Size(std::max(0.f, frameSize.width), std::max(0.f, frameSize.height));
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // The negated form refuses NaN as well as zero and negative sides; the earlier design size and
    // policy then stay.
    if (!(width > 0.f && height > 0.f)) return;
    _designSize = Size(width, height);
    _designSet = true;
    _policy = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    if (!_designSet) _designSize = _frameSize;
    _scale = 1.f;
    // The smaller ratio lets the whole design fit. A 960x640 design in a 1920x1080 frame gives
    // min(2, 1.6875) = 1.6875, so 1620x1080 is shown and the viewport starts at x = 150. With an
    // empty side the scale stays 1, as convertToDesign divides by it.
    if (_designSize.width > 0.f && _designSize.height > 0.f && _frameSize.width > 0.f && _frameSize.height > 0.f)
        _scale = std::min(_frameSize.width / _designSize.width, _frameSize.height / _designSize.height);
    Size shown = _designSize * _scale;
    _viewport = Rect((_frameSize.width - shown.width) * 0.5f, (_frameSize.height - shown.height) * 0.5f, shown.width,
                     shown.height);
}

Size GLView::fitDesign(const Size& frame, float minShape, float width) {
    if (!(frame.width > 0.f && frame.height > 0.f && minShape > 0.f)) return frame;
    // The default width is the largest whose height, at minShape times the width, still fits the
    // frame. A 1000x500 frame with minShape 1 gives width 500 and height max(250, 500) = 500; a
    // 500x1000 frame gives 500x1000.
    if (!(width > 0.f)) width = std::min(frame.width, frame.height / minShape);
    return Size(width, std::max(width * frame.height / frame.width, width * minShape));
}

Size GLView::getVisibleSize() const { return _designSize; }

Vec2 GLView::getVisibleOrigin() const { return Vec2::ZERO; }

Vec2 GLView::convertToDesign(const Vec2& windowPixel) const {
    float x = (windowPixel.x - _viewport.origin.x) / _scale;
    // Window y grows downward and design y upward, so y is measured from the viewport's bottom
    // edge.
    float y = (_viewport.origin.y + _viewport.size.height - windowPixel.y) / _scale;
    return {x, y};
}

Touch* GLView::findTouch(int id) const {
    for (Touch* touch : _touches)
        if (touch->getId() == id) return touch;
    return nullptr;
}

void GLView::handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]) {
    std::vector<Touch*> began;
    for (int i = 0; i < count; ++i) {
        // Skips an id that is already down, also one repeated within this call, since new touches
        // join the list at once.
        if (findTouch(ids[i])) continue;
        auto* touch = new Touch(ids[i], convertToDesign({xs[i], ys[i]}));
        _touches.push_back(touch);
        began.push_back(touch);
    }
    if (began.empty()) return;
    // The dispatch may drop this view (a scene handler ending the run); keep it alive until done.
    RefPtr<GLView> self(this);
    // A handler may end one of these touches during the dispatch; the extra reference keeps the
    // event's pointers valid.
    for (Touch* touch : began) touch->retain();
    EventTouch event(EventTouch::EventCode::BEGAN, began);
    Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(event);
    for (Touch* touch : began) touch->release();
}

void GLView::handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]) {
    std::vector<Touch*> moved;
    for (int i = 0; i < count; ++i) {
        Touch* touch = findTouch(ids[i]);
        // An id repeated in one call counts once, with its first position.
        if (!touch || std::find(moved.begin(), moved.end(), touch) != moved.end()) continue;
        touch->moveTo(convertToDesign({xs[i], ys[i]}));
        moved.push_back(touch);
    }
    if (moved.empty()) return;
    RefPtr<GLView> self(this);
    for (Touch* touch : moved) touch->retain();
    EventTouch event(EventTouch::EventCode::MOVED, moved);
    Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(event);
    for (Touch* touch : moved) touch->release();
}

void GLView::handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]) {
    finishTouches(count, ids, xs, ys, false);
}

void GLView::handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]) {
    finishTouches(count, ids, xs, ys, true);
}

void GLView::finishTouches(int count, const int ids[], const float xs[], const float ys[], bool cancelled) {
    std::vector<Touch*> finished;
    for (int i = 0; i < count; ++i) {
        Touch* touch = findTouch(ids[i]);
        if (!touch) continue;
        touch->moveTo(convertToDesign({xs[i], ys[i]}));
        // Leaves the list before the dispatch, so handlers can see the same id begin again. The
        // list's reference passes to finished.
        _touches.erase(std::find(_touches.begin(), _touches.end(), touch));
        finished.push_back(touch);
    }
    if (finished.empty()) return;
    RefPtr<GLView> self(this);
    EventTouch event(cancelled ? EventTouch::EventCode::CANCELLED : EventTouch::EventCode::ENDED, finished);
    Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(event);
    // Handlers may still hold the pointers this frame.
    for (Touch* touch : finished) touch->autorelease();
}

void GLView::handleKeyEvent(EventKeyboard::KeyCode keyCode, bool pressed) {
    EventKeyboard event(keyCode, pressed);
    Director::getInstance()->getEventDispatcher()->dispatchKeyboardEvent(event);
}

}  // namespace eng
