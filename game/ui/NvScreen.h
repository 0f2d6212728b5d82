// The full-screen popup at the root of one scene: the open popups and their drawing order, the dimming cloud,
// the background picture, the per-frame step that drives the event hub, the touch and keyboard listeners,
// the back key, click debouncing and the start/stop lifecycle. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "eng/base/EventKeyboard.h"
#include "net/EventReceiver.h"
#include "touch/NvClickQueue.h"
#include "ui/NvPopup.h"

namespace eng {
class Event;
class EventListenerKeyboard;
class EventListenerTouchAllAtOnce;
class LayerColor;
}  // namespace eng
class NvSprite;

class NvScreen : public NvPopup, public EventReceiver, public NvClickQueue {
public:
    // Automatic popups are placed two above the highest of this and the open automatic ones.
    static constexpr int kPopupBaseZ = 1024;
    static constexpr int kBackgroundZ = -5;
    // A click within this time of the last accepted one is dropped; accepted ones run after kClickDelay.
    static constexpr float kClickInterval = 0.25f;
    static constexpr float kClickDelay = 0.02f;

    // The manager's current screen, or null.
    static NvScreen* getCurrent();

    void processEvent(NvEvent* event) override = 0;
    virtual void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event);
    virtual void onStep(float dt) {}
    virtual void onStart();
    virtual void onStop();
    virtual void onPause() {}
    virtual void onResume() {}
    // The back key reached the screen with no popup open; true when it was used.
    virtual bool back() = 0;
    virtual void onUploaded(bool ok, int type, int64_t id, int progress) {}
    virtual void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event);
    virtual void onKeyPressed(eng::EventKeyboard::KeyCode key, eng::Event* event) {}

    // Routing only: the screen hands touches down its tree.
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    using NvTouchGroupImpl::onTouchCancelled;
    using NvTouchGroupImpl::onTouchMoved;
    bool backPressed(bool alsoScreen) override;
    void onEnterTransitionDidFinish() override;

    void addPopup(NvPopup* popup);
    void removePopup(NvPopup* popup);
    // Bottom first.
    const std::vector<NvPopup*>& getPopups() const { return _popups; }
    NvPopup* getPopupByTag(int tag) const;
    void hideAllPopup();
    void checkCloud();
    // The screen has a new size: what covers it follows. Screens that keep their nodes add their layout.
    virtual void onResize();
    void showCloud(int z, int opacity, int color);
    void hideCloud();
    eng::LayerColor* getCloud() const { return _cloud; }

    using NvPopup::setBackground;
    // Covers the screen with the picture at z -5; a later call swaps the picture.
    NvScreen* setBackground(const std::string& image);
    NvSprite* getBackground() const { return _background; }

    void requestClick(std::function<void()> callback) override;
    // Calls the manager's step (game time and one queued event), then onStep.
    void step(float dt);
    void registerTouch();
    void unregisterTouch();
    void setKeyboardEnabled(bool enabled);
    int getTrackedTouchId() const { return _trackedTouchId; }

protected:
    NvScreen();
    ~NvScreen() override;

private:
    eng::Touch* findTracked(const std::vector<eng::Touch*>& touches) const;

    std::vector<NvPopup*> _popups;
    NvSprite* _background = nullptr;
    int _trackedTouchId = -1;
    eng::LayerColor* _cloud = nullptr;
    eng::EventListenerTouchAllAtOnce* _touchListener = nullptr;
    eng::EventListenerKeyboard* _keyboardListener = nullptr;
    double _lastClickTime = 0;
};
