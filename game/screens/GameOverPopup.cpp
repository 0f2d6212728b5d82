/*
 * Builds and lays out the popup shown at the end of a game. init creates the nodes once; show
 * refills them for each game and therefore has to undo whatever the previous showing left, such as
 * a pulsing best score. The content sits in one group that layout scales and raises as a whole to
 * fit the screen and a banner. Each button carries a code, which globalClick hands to the callback
 * given by setOnClick. Gold that arrives while the popup handles events goes to the stored
 * progress and the gold row.
 */
#include "screens/GameOverPopup.h"

#include <algorithm>

#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/scene/Label.h"
#include "eng/scene/SpriteFrameCache.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "net/NvEvent.h"
#include "screens/GameScreen.h"
#include "services/ConfigManager.h"
#include "services/NvManager.h"
#include "ui/MessagePopup.h"
#include "widgets/NvButton.h"
#include "widgets/NvLabel.h"
#include "widgets/NvSprite.h"

namespace {

// Captions, colours and the values array in show share one index: 0 score, 1 best, 2 gold. A
// change of order has to be made in all of them.
constexpr const char* kRowCaptions[3] = {"Score", "Best", "Gold"};
constexpr int kRowColors[3] = {0xFFFFFF, 0xFFFFFF, 0xFFB60E};
constexpr int kNewBestText = 32;
constexpr int kCopyLinkText = 33;
constexpr int kNewBestColor = 0xFFD24A;
// Marks the pulse action, so that the next show can find and stop it.
constexpr int kPulseTag = 77;
// The line above the title, and how wide it may run before it wraps.
constexpr float kReasonY = 700.f;
constexpr float kReasonWidth = 560.f;
// The copy link button, a popup's text button above that line: within the 960 units every screen shows.
constexpr float kLinkY = 805.f;
constexpr float kLinkWidth = 300.f, kLinkHeight = 60.f;
constexpr float kLinkFontSize = 26.f;

// Design units to screen units. In this popup x counts from the middle of the screen and y from
// the bottom, because layout places the origin there.
eng::Vec2 at(float x, float y) { return eng::Vec2(entry::scalef(x), entry::scalef(y)); }

// Adds an empty label whose text is set later. Null when the font cannot be made into a label,
// which is why the code checks these labels before using them.
eng::Label* addText(eng::Node* parent, const char* font, float size, const eng::Vec2& position, int color) {
    eng::Label* label = eng::Label::createWithTTF("", font, entry::scalef(size));
    if (!label) return nullptr;
    label->setColor(entry::color(color));
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

}  // namespace

GameOverPopup* GameOverPopup::create() {
    auto* popup = new GameOverPopup();
    return eng::created(popup, popup->init());
}

bool GameOverPopup::init() {
    if (!NvPopup::init()) return false;
    _background = NvSprite::create("bg.jpg");
    addNode(_background, eng::Vec2::ZERO, eng::Vec2(0.5f, 0.f));
    setTransitionEffect(nullptr, nullptr);
    _content = NvTouchGroup::create();
    addChild(_content);
    // Needs the background and the content group, so both are created first. It runs again on a
    // resize or a new banner height.
    layout();

    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gov.plist");
    struct Button {
        const char* image;
        float x, y;
    };
    // The row index becomes the button's click code, so the order must match the popup's code
    // values: Home, Retry, Facebook, Video, Twitter.
    const Button buttons[] = {{"btn_home.png", -105, 205},
                              {"btn_retry.png", 105, 205},
                              {"btn_facebook.png", -175, 65},
                              {"btn_ads.png", 0, 65},
                              {"btn_twitter.png", 175, 65}};
    for (int code = 0; code < 5; ++code)
        _content->addButton(buttons[code].image, at(buttons[code].x, buttons[code].y), eng::Vec2::ANCHOR_MIDDLE)
            ->setOnClick(this, code);

    // Stays null when the current screen is not a GameScreen; the popup then works without the
    // animation.
    if (auto* screenBase = dynamic_cast<GameScreen*>(NvScreen::getCurrent()))
        _animation = screenBase->createSkeletonAnimation("game_over", 0.85f);
    if (_animation) {
        _animation->setPosition(at(140, 570));
        _content->addChild(_animation);
    }

    NvSprite* levelBadge = _content->addSprite("gov_level.png", at(95, 615), eng::Vec2::ANCHOR_MIDDLE);
    _level = addText(_content, "UTM Alter Gothic.ttf", 25, levelBadge->getPosition() + at(0, 10), 0x000000);
    for (int i = 0; i < 3; ++i) {
        // Rows are 83 units apart, at y = 515, 432 and 349. The caption stands 20 above that line
        // and the value 15 below, so the first row has them at 535 and 500.
        const float y = 515 - 83 * i;
        _content->addSprite("gov_bgr.png", at(0, y), eng::Vec2::ANCHOR_MIDDLE);
        eng::Label* caption = addText(_content, "Fredoka One.ttf", 25, at(0, y + 20), kRowColors[i]);
        if (caption) caption->setString(kRowCaptions[i]);
        // Kept because show swaps this caption between the plain one and the new-best text.
        if (i == 1) _bestCaption = caption;
        _values[i] = addText(_content, "Supercell-Magic.ttf", 30, at(0, y - 15), kRowColors[i]);
    }
    _linkButton = _content->addButton("button.png", entry::scalef(kLinkWidth, kLinkHeight), at(0, kLinkY),
                                      eng::Vec2::ANCHOR_MIDDLE);
    _linkButton->setOnClick(this, CopyLink);
    MessagePopup::addCaption(_linkButton, kLinkFontSize)->setString(entry::getString(kCopyLinkText));
    _reason = addText(_content, "Fredoka One.ttf", 30, at(0, kReasonY), 0xFFFFFF);
    if (_reason) {
        _reason->setMaxLineWidth(entry::scalef(kReasonWidth));
        _reason->setAlignment(eng::TextHAlignment::CENTER);
    }
    setCanBack(false);
    setCanDismiss(false);
    return true;
}

void GameOverPopup::layout() {
    const eng::Size& screen = entry::ScreenSize();
    setPosition(screen.width / 2, 0.f);
    setContentSize(screen);
    setBound(eng::Rect(-screen.width / 2, 0.f, screen.width, screen.height));
    _background->setFit(NvSprite::FitCover, screen);
    // Content is shrunk on screens lower than 960 units but never enlarged: at a scale factor of
    // 1, a height of 800 gives 0.83, while 1100 stays at 1.
    const float fit = screen.height / entry::scalef(960);
    float scale = fit < 1.f ? fit : 1.f;
    // A third of the height beyond 920 units goes below the content: 1100 gives (1100 - 920) / 3 =
    // 60. Lower screens give 0.
    float raise = std::max(0.f, (screen.height - entry::scalef(920)) / 3);
    if (_bannerRoom > 0) {
        // The height every child spans, in the content group's own units.
        float low = 0.f, high = 0.f;
        for (eng::Node* child : _content->getChildren()) {
            const eng::Rect box = child->getBoundingBox();
            low = std::min(low, box.getMinY());
            high = std::max(high, box.getMaxY());
        }
        const float floor = entry::scalef(_bannerRoom);
        // Lifts the group until its lowest point is at or above the banner's top edge, keeping the
        // earlier raise if that is higher.
        raise = std::max(raise, floor - low * scale);
        // When the lifted group would pass the top, it is scaled to span exactly the space above
        // the banner. With a height of 960, a floor of 150 and children from 0 to 835, the top
        // would reach 985; the scale becomes 810 / 835 = 0.97 and the top lands on 960. Comparing
        // high with low avoids a division by zero while the group is empty.
        if (raise + high * scale > screen.height && high > low) {
            scale = std::max(0.f, (screen.height - floor) / (high - low));
            raise = floor - low * scale;
        }
    }
    _content->setScale(scale);
    _content->setPositionY(raise);
}

void GameOverPopup::setBannerRoom(float designUnits) {
    _bannerRoom = designUnits;
    layout();
}

void GameOverPopup::show(int score, int best, int gold, int level, const std::string& reason, bool newBest,
                         bool hasReplay) {
    _linkButton->setVisible(hasReplay);
    if (_level) _level->setString(std::to_string(level));
    const int values[3] = {score, best, gold};
    for (int i = 0; i < 3; ++i)
        if (_values[i]) _values[i]->setString(entry::formatMoney(values[i], 12));
    if (_reason) _reason->setString(reason);
    _newBest = newBest;
    if (_bestCaption) {
        _bestCaption->setString(newBest ? entry::getString(kNewBestText) : kRowCaptions[1]);
        _bestCaption->setColor(entry::color(newBest ? kNewBestColor : kRowColors[1]));
    }
    if (eng::Label* value = _values[1]) {
        // An earlier pulse may have been stopped halfway through its growth, so scale and colour
        // are reset whether or not this game set a best.
        value->stopActionByTag(kPulseTag);
        value->setScale(1.f);
        value->setColor(entry::color(newBest ? kNewBestColor : kRowColors[1]));
        if (newBest) {
            // Half a second up to 1.15 and half a second back, repeated until the next show stops
            // it by its tag.
            eng::Action* pulse = eng::RepeatForever::create(
                eng::Sequence::create(eng::EaseSineInOut::create(eng::ScaleTo::create(0.5f, 1.15f)),
                                      eng::EaseSineInOut::create(eng::ScaleTo::create(0.5f, 1.f))));
            pulse->setTag(kPulseTag);
            value->runAction(pulse);
        }
    }
    if (_animation) {
        // Clearing the tracks and restoring the setup pose makes the animation play from its
        // beginning each time; it then runs once without looping.
        _animation->clearTracks();
        _animation->setToSetupPose();
        _animation->setAnimation(0, "animation", false);
    }
    // Comes last, so the popup appears with the new game's texts already in place.
    NvPopup::show();
}

bool GameOverPopup::onEvent(NvEvent* event) {
    if (event->type != NvManager::kGoldEvent) return false;
    int amount = 0;
    // A malformed amount credits nothing, here or further down.
    if (!GameScreen::parseGold(event->text, amount)) return true;
    // The gold row displays the total read back after the credit, not the old figure plus the
    // amount.
    ConfigManager* progress = ConfigManager::getInstance();
    progress->addGold(amount);
    if (_values[2]) _values[2]->setString(entry::formatMoney(progress->getGold(), 12));
    GameScreen::announceGold(amount);
    return true;
}

void GameOverPopup::globalClick(NvTouch* sender) {
    // Clicks are dropped while no callback is set.
    if (_onClick) _onClick(sender->getCode());
}

// Replaces any earlier callback and returns the popup so that calls can be chained.
GameOverPopup* GameOverPopup::setOnClick(ClickCallback callback) {
    _onClick = std::move(callback);
    return this;
}
