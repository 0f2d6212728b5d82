/*
 * Hosts a stack of popups over one screen and feeds it touches, keys and frame steps. onStart()
 * registers the listeners and the step, and onStop() takes them down again; a screen shown as a
 * popup skips both, since its host does that work. _popups is kept in drawing order with the
 * topmost last, and the back key, the dimming cloud and hide-below all rely on that. Each listed
 * popup holds one reference from the list, besides the one its parent holds. Of several fingers
 * only the newest is followed.
 */
#include "ui/NvScreen.h"

#include <algorithm>

#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/base/EventDispatcher.h"
#include "eng/base/EventListenerKeyboard.h"
#include "eng/base/EventListenerTouchAllAtOnce.h"
#include "eng/scene/LayerColor.h"
#include "net/SuperManager.h"
#include "widgets/NvSprite.h"

namespace {

constexpr int kListenerPriority = -1;
constexpr float kCloudFade = 0.25f;
// Clicks reaching a stopped screen are dropped for this long.
constexpr float kStoppedClickBlock = 60.f;
const char* const kStepKey = "NvScreen.step";

// Local z first, then order of arrival, so the back of the sorted list is the popup drawn on top.
bool inEngineOrder(const NvPopup* a, const NvPopup* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

}  // namespace

NvScreen* NvScreen::getCurrent() {
    SuperManager* manager = SuperManager::getInstance();
    // Null when there is no manager or its screen is of another type; callers have to check.
    return manager ? dynamic_cast<NvScreen*>(manager->getScreen()) : nullptr;
}

NvScreen::NvScreen() = default;

NvScreen::~NvScreen() {
    // The listeners' callbacks capture this screen, so they have to be removed before it goes.
    unregisterTouch();
    setKeyboardEnabled(false);
    for (NvPopup* popup : _popups) popup->release();
    SuperManager* manager = SuperManager::getInstance();
    if (manager && manager->getScreen() == this) manager->setScreen(nullptr);
}

// --- popups -----------------------------------------------------------------------------------------------

void NvScreen::addPopup(NvPopup* popup) {
    if (!popup || popup == this) return;
    // Popups sharing a non-zero task replace each other: the topmost other one is hidden. The loop
    // must stop there, because hide() erases from _popups and invalidates the iterator.
    if (int task = popup->getSingleTaskID()) {
        for (auto it = _popups.rbegin(); it != _popups.rend(); ++it) {
            if ((*it)->getSingleTaskID() == task && *it != popup) {
                (*it)->hide();
                break;
            }
        }
    }
    // Automatic popups stack two apart: the first gets kPopupBaseZ + 2, the next kPopupBaseZ + 4.
    // The gap leaves a free z just below each for the cloud. Popups with a fixed order do not push
    // the automatic ones up.
    int z = popup->getFixedOrder();
    if (z == 0) {
        z = kPopupBaseZ;
        for (NvPopup* open : _popups)
            if (open->getFixedOrder() == 0 && open != popup) z = std::max(z, open->getLocalZOrder());
        z += 2;
    }
    // One list reference per popup, however often it is added. It is taken before the old parent
    // lets go below, which might otherwise release the popup.
    if (std::find(_popups.begin(), _popups.end(), popup) == _popups.end()) {
        popup->retain();
        _popups.push_back(popup);
    }
    if (popup->getParent()) popup->getParent()->removeChild(popup, true);
    addChild(popup, z);
    // A fixed order can place the newcomer below popups already open, so appending alone would not
    // keep the topmost last.
    std::stable_sort(_popups.begin(), _popups.end(), inEngineOrder);
    checkCloud();
}

void NvScreen::removePopup(NvPopup* popup) {
    // A popup that is not listed gives up no reference and is only disabled.
    auto it = std::find(_popups.begin(), _popups.end(), popup);
    if (it != _popups.end()) {
        _popups.erase(it);
        popup->release();
    }
    if (popup) popup->setEnable(false);
    checkCloud();
}

NvPopup* NvScreen::getPopupByTag(int tag) const {
    for (auto it = _popups.rbegin(); it != _popups.rend(); ++it)
        if ((*it)->getTag() == tag) return *it;
    return nullptr;
}

void NvScreen::hideAllPopup() {
    // Works on a copy, topmost first, because each hide() can erase from _popups.
    std::vector<NvPopup*> open(_popups.rbegin(), _popups.rend());
    for (NvPopup* popup : open) popup->hide();
}

// --- cloud ------------------------------------------------------------------------------------------------

void NvScreen::checkCloud() {
    // The cloud goes right under the topmost popup with a non-zero opacity. A popup with opacity 0
    // on top leaves the dimming to the next one down.
    NvPopup* dimmed = nullptr;
    for (auto it = _popups.rbegin(); it != _popups.rend() && !dimmed; ++it)
        if ((*it)->getCloudOpacity() != 0) dimmed = *it;
    if (dimmed)
        showCloud(dimmed->getLocalZOrder() - 1, dimmed->getCloudOpacity(), dimmed->getCloudColor());
    else
        hideCloud();

    if (_popups.empty()) return;
    auto it = _popups.rbegin();
    (*it)->setCanDraw(true);
    // Once a popup asks to hide what is below, everything further down stops drawing. With A at
    // the bottom, B hiding below and C on top, C and B are drawn and A is not.
    bool hidden = (*it)->getHideBelow();
    for (++it; it != _popups.rend(); ++it) {
        (*it)->setCanDraw(!hidden);
        hidden = hidden || (*it)->getHideBelow();
    }
}

void NvScreen::onResize() {
    if (_cloud) _cloud->setContentSize(entry::ScreenSize());
}

void NvScreen::showCloud(int z, int opacity, int color) {
    if (!_cloud) {
        const eng::Size& screen = entry::ScreenSize();
        _cloud = eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), screen.width, screen.height);
        // Created hidden, so that the check below starts its first fade from opacity 0.
        _cloud->setVisible(false);
        _cloud->setPosition(eng::Vec2::ZERO);
        addChild(_cloud, z);
    }
    reorderChild(_cloud, z);
    _cloud->stopAllActions();
    // A cloud already visible fades from its present opacity, so moving it from one popup to
    // another does not flash.
    if (!_cloud->isVisible()) {
        _cloud->setVisible(true);
        _cloud->setOpacity(0);
    }
    _cloud->setColor(entry::color(color));
    _cloud->runAction(eng::FadeTo::create(kCloudFade, static_cast<uint8_t>(opacity & 0xFF)));
}

void NvScreen::hideCloud() {
    if (!_cloud) return;
    // Goes at once, without a fade; the next showCloud() starts from 0 again.
    _cloud->setVisible(false);
    _cloud->stopAllActions();
}

// --- background -------------------------------------------------------------------------------------------

NvScreen* NvScreen::setBackground(const std::string& image) {
    // An empty name keeps the present background.
    if (image.empty()) return this;
    if (_background) {
        _background->setImage(image);
        return this;
    }
    _background = NvSprite::create(image);
    const eng::Size& screen = entry::ScreenSize();
    const eng::Size& picture = _background->getContentSize();
    _background->setPosition(screen.width / 2, screen.height / 2);
    // The larger ratio makes the picture cover the screen and crops the rest: 1000 by 720 on a
    // 1280 by 720 screen is scaled by 1.28, not 1. The check avoids dividing by zero for an empty
    // picture.
    if (picture.width > 0 && picture.height > 0)
        _background->setScale(std::max(screen.width / picture.width, screen.height / picture.height));
    addChild(_background, kBackgroundZ);
    return this;
}

// --- clicks, step and lifecycle ---------------------------------------------------------------------------

void NvScreen::requestClick(std::function<void()> callback) {
    double now = entry::currentTime();
    // Refused clicks do not move _lastClickTime, so tapping on does not extend the wait. After
    // onStop() that time lies in the future, the difference is negative and the click is dropped.
    if (now - _lastClickTime <= kClickInterval) return;
    _lastClickTime = now;
    // Runs as an action of the screen, so stopAllActions() in onStop() also cancels a click that
    // is still waiting.
    runAction(eng::Sequence::create(eng::DelayTime::create(kClickDelay), eng::CallFunc::create(std::move(callback))));
}

void NvScreen::step(float dt) {
    if (SuperManager* manager = SuperManager::getInstance()) manager->step(dt);
    onStep(dt);
}

void NvScreen::onEnterTransitionDidFinish() {
    NvPopup::onEnterTransitionDidFinish();
    onStart();
}

void NvScreen::onStart() {
    // Lifts the block that onStop() put on clicks.
    _lastClickTime = 0;
    // Set while this screen is shown as a popup; registering here too would handle the host's
    // touches and keys twice.
    if (_inUse) return;
    setEnable(true);
    registerTouch();
    setKeyboardEnabled(true);
    schedule([this](float dt) { step(dt); }, kStepKey);
}

void NvScreen::onStop() {
    // A stop at second 100 stores 160, so a click at 110 compares -50 with the interval and is
    // refused.
    _lastClickTime = entry::currentTime() + kStoppedClickBlock;
    if (_inUse) return;
    stopAllActions();
    setEnable(false);
    setKeyboardEnabled(false);
    hideAllPopup();
    unregisterTouch();
    unschedule(kStepKey);
}

bool NvScreen::backPressed(bool alsoScreen) {
    // As a popup itself, the screen closes and leaves its own popups and back() alone.
    if (_inUse) {
        hide();
        return true;
    }
    if (!_popups.empty()) {
        // The press counts as used even if the popup refuses to close. Only with alsoScreen does
        // it go on to back().
        _popups.back()->goBack();
        if (!alsoScreen) return true;
    }
    return back();
}

void NvScreen::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event*) {
    // Acts on release and passes false, so one key press does not close a popup and leave the
    // screen together.
    if (_enable && key == eng::EventKeyboard::KeyCode::KEY_BACK) backPressed(false);
}

// --- listeners --------------------------------------------------------------------------------------------

void NvScreen::registerTouch() {
    // Comes before the check, so a repeated call enables the screen again without adding a second
    // listener.
    setEnable(true);
    if (_touchListener) return;
    _touchListener = eng::EventListenerTouchAllAtOnce::create();
    // The raw pointer is kept beyond this frame, so it needs its own reference until
    // unregisterTouch().
    _touchListener->retain();
    _touchListener->onTouchesBegan = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { onTouchesBegan(t, e); };
    _touchListener->onTouchesMoved = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { onTouchesMoved(t, e); };
    _touchListener->onTouchesEnded = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { onTouchesEnded(t, e); };
    _touchListener->onTouchesCancelled = [this](const std::vector<eng::Touch*>& t, eng::Event* e) {
        onTouchesCancelled(t, e);
    };
    getEventDispatcher()->addEventListenerWithFixedPriority(_touchListener, kListenerPriority);
}

void NvScreen::unregisterTouch() {
    setEnable(false);
    if (!_touchListener) return;
    getEventDispatcher()->removeEventListener(_touchListener);
    _touchListener->release();
    _touchListener = nullptr;
}

void NvScreen::setKeyboardEnabled(bool enabled) {
    if (enabled && !_keyboardListener) {
        _keyboardListener = eng::EventListenerKeyboard::create();
        _keyboardListener->retain();
        _keyboardListener->onKeyPressed = [this](eng::EventKeyboard::KeyCode k, eng::Event* e) { onKeyPressed(k, e); };
        _keyboardListener->onKeyReleased = [this](eng::EventKeyboard::KeyCode k, eng::Event* e) {
            onKeyReleased(k, e);
        };
        getEventDispatcher()->addEventListenerWithFixedPriority(_keyboardListener, kListenerPriority);
    } else if (!enabled && _keyboardListener) {
        getEventDispatcher()->removeEventListener(_keyboardListener);
        _keyboardListener->release();
        _keyboardListener = nullptr;
    }
}

// --- touch entry ------------------------------------------------------------------------------------------

eng::Touch* NvScreen::findTracked(const std::vector<eng::Touch*>& touches) const {
    // Matches by id, so moves and ends of other fingers give null and are ignored by the callers.
    for (eng::Touch* touch : touches)
        if (touch && touch->getId() == _trackedTouchId) return touch;
    return nullptr;
}

void NvScreen::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty() || !touches.back()) return;
    // The last touch of the batch takes over the tracking, even from a finger still down, whose
    // later events are then ignored.
    eng::Touch* touch = touches.back();
    onTouchBegan(touch);
    _trackedTouchId = touch->getId();
}

void NvScreen::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (eng::Touch* touch = findTracked(touches)) NvTouchGroupImpl::onTouchMoved(touch);
}

// Only the end of the tracked finger stops the tracking: a finger lifted after a newer one came down
// must not orphan the newer one's press.
void NvScreen::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    eng::Touch* touch = findTracked(touches);
    if (!touch) return;
    // Cleared before the handler runs, so no member is written after it and a press begun
    // meanwhile keeps its id.
    _trackedTouchId = -1;
    onTouchEnded(touch);
}

void NvScreen::onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event*) {
    eng::Touch* touch = findTracked(touches);
    if (!touch) return;
    _trackedTouchId = -1;
    NvTouchGroupImpl::onTouchCancelled(touch);
}

bool NvScreen::onTouchBegan(eng::Touch* touch, eng::Event*) {
    // The only single-touch entry that checks _enable: a disabled screen refuses new touches but
    // still gets the rest of one under way.
    if (!_enable) return false;
    return onTouchBegan(touch);
}

void NvScreen::onTouchMoved(eng::Touch* touch, eng::Event*) { NvTouchGroupImpl::onTouchMoved(touch); }

void NvScreen::onTouchEnded(eng::Touch* touch, eng::Event*) { onTouchEnded(touch); }

void NvScreen::onTouchCancelled(eng::Touch* touch, eng::Event*) { NvTouchGroupImpl::onTouchCancelled(touch); }

// Goes straight to the group and past the popup's version: a screen has no outside to dismiss it,
// and it reports the group's own answer instead of always true.
bool NvScreen::onTouchBegan(eng::Touch* touch) { return NvTouchGroupImpl::onTouchBegan(touch); }

void NvScreen::onTouchEnded(eng::Touch* touch) { NvTouchGroupImpl::onTouchEnded(touch); }
