// The press feedback that buttons and text labels share: a touch that begins inside the widened bounding box
// presses, leaving it (or the widget's own rule) cancels, lifting it inside clicks; the press shows as a colour
// swap unless the widget draws it another way. `Self` is the widget, a node; setters return it so calls chain.
// Main thread only.
#pragma once

#include <functional>

#include "eng/base/Touch.h"
#include "eng/base/Types.h"
#include "touch/NvClickQueue.h"
#include "touch/NvTouch.h"

template <typename Self>
class NvPressable : public NvTouch {
public:
    using Callback = std::function<void()>;

    // Through the current screen's click request unless fast.
    virtual void onClick() { NvClickQueue::deliver(self(), _fastMode, _onClick); }

    virtual const Callback& getOnClick() { return _onClick; }
    virtual Self* setOnClick(Callback callback) {
        _onClick = std::move(callback);
        return self();
    }
    virtual const Callback& getOnLight() { return _onLight; }
    virtual Self* setOnLight(Callback callback) {
        _onLight = std::move(callback);
        return self();
    }
    virtual const Callback& getOnDark() { return _onDark; }
    virtual Self* setOnDark(Callback callback) {
        _onDark = std::move(callback);
        return self();
    }
    virtual const eng::Color3B& getPressColor() { return _pressColor; }
    virtual Self* setPressColor(const eng::Color3B& color) {
        _pressColor = color;
        return self();
    }
    virtual const eng::Color3B& getReleaseColor() { return _releaseColor; }
    virtual Self* setReleaseColor(const eng::Color3B& color) {
        _releaseColor = color;
        return self();
    }
    virtual Self* setFastMode(bool fast) {
        _fastMode = fast;
        return self();
    }
    bool isFastMode() const { return _fastMode; }

    // How far the touch area reaches beyond the bounding box on each side.
    Self* setSpace(float left, float top, float right, float bottom) {
        _spaceLeft = left;
        _spaceTop = top;
        _spaceRight = right;
        _spaceBottom = bottom;
        return self();
    }
    Self* setSpace(float all) { return setSpace(all, all, all, all); }

    // The touch, in the parent's space, lies in the bounding box widened by the space.
    bool contains(eng::Touch* touch) const {
        if (!touch) return false;
        const Self* node = static_cast<const Self*>(this);
        eng::Vec2 p = node->getParent() ? node->getParent()->convertTouchToNodeSpace(touch) : touch->getLocation();
        eng::Rect box = node->getBoundingBox();
        box.origin.x -= _spaceLeft;
        box.origin.y -= _spaceBottom;
        box.size.width += _spaceLeft + _spaceRight;
        box.size.height += _spaceBottom + _spaceTop;
        return box.containsPoint(p);
    }
    // Ends a press: the release look, cancelled, on light.
    void cancel() {
        showPress(false);
        _cancelled = true;
        if (_onLight) _onLight();
    }

    bool onTouchBegan(eng::Touch* touch) override {
        if (!contains(touch)) return false;
        _touchStart = touch->getLocation();
        _cancelled = false;
        showPress(true);
        if (_onDark) _onDark();
        return true;
    }
    void onTouchMoved(eng::Touch* touch) override {
        if (_cancelled || !touch) return;
        if (!holdsPress(touch)) cancel();
    }
    void onTouchEnded(eng::Touch*) override {
        if (_cancelled) return;
        cancel();
        if (_enable && self()->isVisible()) onClick();
    }
    void onTouchCancelled(eng::Touch*) override { cancel(); }

protected:
    // The pressed or the release look; the colour swap unless the widget shows it another way.
    virtual void showPress(bool pressed) { self()->setColor(pressed ? _pressColor : _releaseColor); }
    // Whether a moving touch keeps the press.
    virtual bool holdsPress(eng::Touch* touch) { return contains(touch); }

    Self* self() { return static_cast<Self*>(this); }

    Callback _onClick;
    bool _cancelled = true;
    eng::Vec2 _touchStart;
    eng::Color3B _pressColor{150, 150, 150};
    eng::Color3B _releaseColor{255, 255, 255};

private:
    bool _fastMode = false;
    float _spaceLeft = 0, _spaceTop = 0, _spaceRight = 0, _spaceBottom = 0;
    Callback _onLight, _onDark;
};
