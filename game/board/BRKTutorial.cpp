/*
 * Runs the tutorial overlay: a dimmed layer with a hand, a text, a picture and a finish panel,
 * shown or hidden as the caller asks. What points at the board is kept as a closure that works out
 * its position from a node, so `layout` can run it again after a resize. Those closures retain
 * their node until they are replaced or cleared. Showing a hand first clears the previous hand and
 * text, so a step calls its hand method before `showText`. The lock and the dimming are set apart
 * from the step counter.
 */
#include "board/BRKTutorial.h"

#include <algorithm>

#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/scene/Label.h"
#include "eng/scene/SpriteFrameCache.h"
#include "widgets/NvButton.h"
#include "widgets/NvScale9Sprite.h"
#include "widgets/NvSprite.h"

namespace {

constexpr const char* kFont = "UTM Alter Gothic.ttf";
constexpr uint8_t kDimOpacity = 175;
// Above `kHandZ` (100), so the skip button is drawn over the hand and the text.
constexpr float kSkipZ = 120;
// Local order: the catcher takes taps below the skip button and the finish panel.
constexpr int kCatcherOrder = 1, kTextOrder = 2, kSkipOrder = 3, kPanelOrder = 5;
// The panel from the top: the text on the play button at the centre, the reward line under it, all inside the
// board's frame.
constexpr float kDoneAboveCentre = 75;
constexpr float kRewardBelowCentre = 95;

}  // namespace

BRKTutorial* BRKTutorial::create() {
    auto* tutorial = new BRKTutorial();
    return eng::created(tutorial, tutorial->init(true));
}

// `layout` and `finish` use the dimming, catcher, skip button, hand and text without null checks,
// so they run only once those exist. The overlay ends up hidden and idle.
bool BRKTutorial::init(bool showText) {
    if (!NvTouchGroup::init()) return false;
    const eng::Size& screen = entry::ScreenSize();
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gov.plist");

    NvScale9Sprite* dim = NvScale9Sprite::create("white.png", screen);
    dim->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    dim->setColor(eng::Color3B(0, 0, 0));
    dim->setOpacity(kDimOpacity);
    addChild(dim);
    _dim = dim;

    _hand = NvSprite::create("tutorial_hand.png");
    // The picture's top left corner is the point that lands on the target.
    _hand->setAnchorPoint(eng::Vec2(0.f, 1.f));
    _hand->setGlobalZOrder(kHandZ);
    addChild(_hand, kTextOrder);

    _text = eng::Label::createWithTTF("", kFont, entry::scalef(30));
    _text->setColor(eng::Color3B(255, 255, 255));
    _text->setAlignment(eng::TextHAlignment::CENTER);
    _text->setMaxLineWidth(entry::scalef(kTextWidth));
    _text->setScale(showText ? 1.f : 0.f);
    _text->setGlobalZOrder(kHandZ);
    addChild(_text, kTextOrder);

    _clickCatcher = NvButton::create(screen);
    _clickCatcher->setIgnoreAnchorPointForPosition(true);
    _clickCatcher->setCancelThres(entry::scalef(50));
    // The action is looked up at the tap, so it can be set or replaced after the overlay is built.
    _clickCatcher->setOnClick([this] {
        if (_clickAction) _clickAction();
    });
    addChild(_clickCatcher, kCatcherOrder);

    _skipButton = addButton("btn_skip.png", eng::Vec2::ZERO, eng::Vec2(0.f, 1.f));
    reorderChild(_skipButton, kSkipOrder);
    // The pictures inside the button get the same global order as the button itself; a child added
    // later would need it set too.
    for (eng::Node* picture : _skipButton->getChildren()) picture->setGlobalZOrder(kSkipZ);
    _skipButton->setGlobalZOrder(kSkipZ);
    _skipButton->setOnClick([this] {
        if (_skipAction) _skipAction();
    });
    layout();
    finish();
    return true;
}

void BRKTutorial::start() {
    _step = 0;
    removeFinishPanel();
    // `showFinish` and `showSuggest` hide the button, so a new run has to bring it back.
    _skipButton->setVisible(true);
    setVisible(true);
}

void BRKTutorial::finish() {
    // `isWorking` is false at exactly this value, so a script stepping with `next` has steps 0 to
    // 10 to use.
    _step = kIdle;
    setVisible(false);
    handHide();
}

void BRKTutorial::lockScreen(bool lock, bool dim) {
    _clickCatcher->setEnable(lock);
    _dim->setVisible(dim);
}

// An action may be stopped halfway, leaving the hand shrunk or turned, so scale and rotation are
// put back here. Clearing the two closures lets go of their nodes and keeps `layout` from placing
// a hand or text that is no longer shown.
void BRKTutorial::handHide() {
    _hand->stopAllActions();
    _hand->setScale(1.f);
    _hand->setRotation(0.f);
    _hand->setVisible(false);
    _text->setVisible(false);
    if (_stepImage) _stepImage->setVisible(false);
    _placeHand = nullptr;
    _placeText = nullptr;
}

void BRKTutorial::showHand(Action place) {
    // Comes first because it clears `_placeHand`; after the assignment it would wipe the new
    // closure.
    handHide();
    _placeHand = std::move(place);
    _hand->setVisible(true);
    _placeHand();
}

eng::Vec2 BRKTutorial::toOverlay(const eng::Vec2& p, eng::Node* node) const {
    // Without a node, `p` is taken as a world position.
    return convertToNodeSpace(node ? node->convertToWorldSpace(p) : p);
}

void BRKTutorial::handPress(const eng::Vec2& p, eng::Node* node) {
    showHand([this, p, keep = eng::RefPtr<eng::Node>(node)] {
        _hand->setPosition(toOverlay(p, keep.get()));
        // One round lasts 1.5 seconds: a second of shrinking to 0.6, then half a second of rest.
        // The scale must go back to 1 at the end, as the next round would otherwise start at 0.6
        // and show no movement.
        _hand->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::EaseSineIn::create(eng::ScaleTo::create(1.f, 0.6f)), eng::DelayTime::create(0.5f),
            eng::CallFunc::create([this] { _hand->setScale(1.f); }))));
    });
}

void BRKTutorial::handDrag(const eng::Vec2& from, const eng::Vec2& to, eng::Node* node) {
    showHand([this, from, to, keep = eng::RefPtr<eng::Node>(node)] {
        // Both ends are worked out inside the closure, so a resize gives the drag new coordinates.
        const eng::Vec2 start = toOverlay(from, keep.get());
        const eng::Vec2 end = toOverlay(to, keep.get());
        _hand->setPosition(start);
        // Each round starts by jumping back to `start`, since the move ends at a fixed point and a
        // second round would have nowhere to go. A round takes 0.1 + 0.6 + 0.5 = 1.2 seconds.
        _hand->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::CallFunc::create([this, start] {
                _hand->setPosition(start);
                _hand->setScale(1.2f);
            }),
            eng::ScaleTo::create(0.1f, 1.f), eng::EaseCubicInOut::create(eng::MoveTo::create(0.6f, end)),
            eng::DelayTime::create(0.5f))));
    });
}

void BRKTutorial::handPoint(const eng::Vec2& p, float angle, eng::Node* node) {
    showHand([this, p, angle, keep = eng::RefPtr<eng::Node>(node)] {
        _hand->setPosition(toOverlay(p, keep.get()));
        _hand->setRotation(angle);
        // The two moves are relative and cancel out, 15 units up and 15 down, so the hand does not
        // drift.
        _hand->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(0.f, entry::scalef(15))),
                                  eng::MoveBy::create(0.5f, eng::Vec2(0.f, entry::scalef(-15))))));
    });
}

void BRKTutorial::showText(const std::string& text, eng::Node* node, const eng::Vec2& p, float width) {
    // Width and string are set before placing, because `placeText` measures the finished text.
    _text->setMaxLineWidth(entry::scalef(width));
    _text->setString(text);
    _placeText = [this, p, keep = eng::RefPtr<eng::Node>(node)] { placeText(toOverlay(p, keep.get())); };
    _placeText();
    showExistText();
}

void BRKTutorial::placeText(const eng::Vec2& p) {
    // Half the text and a margin stay on the screen.
    const float half = _text->getContentSize().width / 2 + entry::scalef(25);
    // With a text 300 wide and a margin of 25, `half` is 175; on a screen 640 wide, x = 600
    // becomes 465. If the text is too wide for both margins, the outer `max` wins and the left one
    // is kept.
    _text->setPosition(eng::Vec2(std::max(half, std::min(entry::ScreenWidth() - half, p.x)), p.y));
}

void BRKTutorial::showText(int id, eng::Node* node, const eng::Vec2& p, float width) {
    showText(entry::getString(id), node, p, width);
}

// `handHide` leaves the string and position alone, so the last text comes back as it was.
void BRKTutorial::showExistText() { _text->setVisible(true); }

void BRKTutorial::showImage(eng::Node* node, const eng::Vec2& p) {
    // Only the first call has an effect; later ones leave the picture and its place alone.
    if (_stepImage) return;
    _stepImage = NvSprite::create("tutorial_step1.png");
    _stepImage->setAnchorPoint(eng::Vec2(0.5f, 0.f));
    _placeImage = [this, p, keep = eng::RefPtr<eng::Node>(node)] { _stepImage->setPosition(toOverlay(p, keep.get())); };
    _placeImage();
    _stepImage->setGlobalZOrder(kHandZ);
    addChild(_stepImage, kTextOrder);
}

// The step counter is not touched, so a hint in a normal game does not count as a running
// tutorial. `tile` must not be null: its size is read without a check.
void BRKTutorial::showSuggest(const std::string& text, eng::Node* tile) {
    removeFinishPanel();
    _skipButton->setVisible(false);
    _text->setMaxLineWidth(entry::scalef(kTextWidth));
    _text->setString(text);
    _placeText = [this, keep = eng::RefPtr<eng::Node>(tile)] {
        const eng::Size& size = keep->getContentSize();
        placeText(toOverlay(eng::Vec2(size.width / 2, size.height / 2), keep.get()) +
                  eng::Vec2(0.f, entry::scalef(100)));
    };
    _placeText();
    _text->setVisible(true);
    lockScreen(true, true);
    setVisible(true);
}

void BRKTutorial::hideSuggest() {
    handHide();
    setVisible(false);
}

void BRKTutorial::layout() {
    const eng::Size& screen = entry::ScreenSize();
    setContentSize(screen);
    _dim->setContentSize(screen);
    _clickCatcher->setContentSize(screen);
    _skipButton->setPosition(eng::Vec2(20.f, screen.height - entry::scalef(15)));
    // What points at the board follows it.
    if (_placeHand && _hand->isVisible()) {
        // `_placeHand` starts a fresh endless action; without this stop the old one would run on
        // beside it.
        _hand->stopAllActions();
        _hand->setScale(1.f);
        _hand->setRotation(0.f);
        _placeHand();
    }
    if (_placeText) _placeText();
    if (_placeImage) _placeImage();
    // The panel's parts are positioned only when built, so it is built anew from the kept gold,
    // action and node.
    if (_finishPanel) showFinish(_finishGold, _finishPlay, _finishOver.get());
}

void BRKTutorial::removeFinishPanel() {
    if (!_finishPanel) return;
    _finishPanel->removeFromParent();
    _finishPanel = nullptr;
}

void BRKTutorial::showFinish(int gold, Action onPlay, eng::Node* over) {
    _skipButton->setVisible(false);
    removeFinishPanel();
    _finishGold = gold;
    // A copy is kept for a rebuild in `layout`, because the argument itself is moved into the play
    // button below.
    _finishPlay = onPlay;
    _finishOver = over;
    const eng::Size& screen = entry::ScreenSize();
    const eng::Vec2 centre = over ? toOverlay(eng::Vec2::ZERO, over) : eng::Vec2(screen.width / 2, screen.height / 2);
    _finishPanel = NvTouchGroup::create();
    addChild(_finishPanel, kPanelOrder);
    eng::Label* done = eng::Label::createWithTTF(entry::getString(28), kFont, entry::scalef(40));
    done->setMaxLineWidth(entry::scalef(kTextWidth));
    done->setAlignment(eng::TextHAlignment::CENTER);
    // Anchored at its bottom edge, so a text of several lines grows upward, away from the play
    // button.
    _finishPanel->addNode(done, centre + eng::Vec2(0.f, entry::scalef(kDoneAboveCentre)), eng::Vec2(0.5f, 0.f));
    if (gold != 0) {
        eng::Label* reward = eng::Label::createWithTTF(
            entry::fillText(entry::getString(29), {entry::formatMoney(gold, 7)}), kFont, entry::scalef(30));
        _finishPanel->addNode(reward, centre - eng::Vec2(0.f, entry::scalef(kRewardBelowCentre)),
                              eng::Vec2::ANCHOR_MIDDLE);
    }
    NvButton* play = _finishPanel->addButton("btn_play.png", centre, eng::Vec2::ANCHOR_MIDDLE);
    play->setOnClick(std::move(onPlay));
    lockScreen(true, true);
}
