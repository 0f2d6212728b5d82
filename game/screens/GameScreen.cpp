/*
 * Passes a queued event to the open popups from the top down, then to the screen's own handler,
 * and last to the program-wide one, stopping at the first handler that returns true. Events of
 * negative type go on as they are; for the rest the text is first parsed into an Obj and a success
 * flag is worked out. A transition stops the old screen, makes the next one current at the hub and
 * then runs its init. Loading tasks and skeleton groups sit in raw pointer containers that own one
 * reference apiece, given back on removal or when the screen is destroyed.
 */
#include "screens/GameScreen.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "data/DataPacker.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/base/Director.h"
#include "eng/scene/Label.h"
#include "eng/scene/LayerColor.h"
#include "eng/scene/Scene.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "net/NvEvent.h"
#include "net/SuperManager.h"
#include "screens/HomeScreen.h"
#include "screens/StartScreen.h"
#include "services/ConfigManager.h"
#include "services/NvManager.h"
#include "services/SkeletonGroup.h"
#include "services/SoundManager.h"
#include "ui/Hint.h"
#include "ui/MessagePopup.h"
#include "ui/NvLoading.h"

namespace {

constexpr int kGoldText = 4;
constexpr int kGenericErrorText = 13;
// The player's progress is not reaching the disk (shown once until a save works again).
constexpr const char* kSaveFailedText = "progress cannot be saved";
constexpr int kErrorCodeAttr = 0;
constexpr int kErrorMessageAttr = 1;
constexpr float kHintBelowCentre = -100.f;
constexpr uint8_t kLoadingOpacity = 150;
constexpr const char* kLoadingFont = "UTM Alter Gothic.ttf";
constexpr float kLoadingFontSize = 36.f;

// The open popups, topmost first, each retained for the call: a popup may close while it handles an event.
std::vector<eng::RefPtr<NvPopup>> topmostFirst(const std::vector<NvPopup*>& popups) {
    // Reading the list backwards turns [A, B] into [B, A]. As a copy, it also stays valid when a
    // handler opens or closes popups in the middle of the caller's loop.
    return std::vector<eng::RefPtr<NvPopup>>(popups.rbegin(), popups.rend());
}

}  // namespace

// The cast gives null when there is no manager or it is not a DataPacker, so users of the packer
// have to check for it, as HomeScreen::loadBoard does.
GameScreen::GameScreen() { setPacker(dynamic_cast<DataPacker*>(SuperManager::getInstance())); }

GameScreen::~GameScreen() {
    // Tasks still listed here may outlive the screen through other references, so the listener is
    // cleared before the screen's own reference is dropped.
    for (NvLoading* task : _loadings) {
        task->setListener(nullptr);
        task->release();
    }
    clearSkeletonAnimationCache();
}

void GameScreen::processEvent(NvEvent* event) {
    if (event->type < 0) {
        for (auto& popup : topmostFirst(getPopups()))
            if (popup->onEvent(event)) return;
        // Returning true takes over the whole job: a popup or screen that consumes a gold event
        // has to credit the gold itself, because onGlobalEvent is then not reached.
        if (!onEvent(event)) onGlobalEvent(event);
        return;
    }
    Obj* body = Obj::create(Obj::Map);
    body->loadFrom(event->text.data(), static_cast<int>(event->text.size()));
    SuperManager* hub = SuperManager::getInstance();
    int code = hub ? body->getInt(hub->getAttr(kErrorCodeAttr), 0) : 0;
    // Both the event value and the body must agree on success: value 1 with code 0 gives 1, value
    // 1 with code 5 gives 0. A body without the code attribute counts as code 0, and without a hub
    // the value alone decides.
    int ok = event->value != 0 && code == 0 ? 1 : 0;
    for (auto& popup : topmostFirst(getPopups()))
        if (popup->onNetworkEvent(ok, event->type, body)) return;
    if (!onNetworkEvent(ok, event->type, body)) onGlobalNetworkEvent(ok, event->type, body);
}

void GameScreen::onGlobalEvent(NvEvent* event) {
    switch (event->type) {
        case NvManager::kGoldEvent: {
            int amount = 0;
            // A malformed amount drops the event: no gold and no message.
            if (!parseGold(event->text, amount)) break;
            ConfigManager::getInstance()->addGold(amount);
            announceGold(amount);
            break;
        }
        case -8:
            // The reward goes back through the queue as a gold event instead of being added here,
            // so that an open popup gets the chance to take it first.
            if (SuperManager* hub = SuperManager::getInstance())
                hub->pushEvent(NvManager::kGoldEvent, std::to_string(NvManager::getInstance()->getAdsGold()));
            break;
        case -4:
            NvManager::getInstance()->markVideoAds(event->text);
            break;
        case ConfigManager::kSaveFailedEvent:
            MessagePopup::create()->show(kSaveFailedText, "OK");
            break;
        default:
            break;
    }
}

bool GameScreen::parseGold(const std::string& text, int& amount) {
    // strtol leaves errno alone on success, so an old ERANGE would otherwise make a good number
    // look out of range.
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    // Refuses text without digits, trailing characters and values outside int; the int bounds
    // matter where long has 64 bits. "250" and "-5" pass, "" and "12x" do not, nor does
    // "3000000000". `amount` is untouched on failure.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    amount = static_cast<int>(parsed);
    return true;
}

void GameScreen::announceGold(int amount) {
    MessagePopup::create()->show(entry::fillText(entry::getString(kGoldText), {entry::formatMoney(amount, 7)}), "OK");
    SoundManager::getInstance()->playSound("golddrop.ogg");
}

// Can run twice on one screen: HomeScreen::checkForPlay calls it, and startTransition calls it
// again when the board opens. Overrides have to stand that.
void GameScreen::onStop() {
    NvScreen::onStop();
    // A copy: each abort takes its task out of the list.
    std::vector<eng::RefPtr<NvLoading>> loadings(_loadings.begin(), _loadings.end());
    for (auto& task : loadings) task->abort();
    stopAllTask();
}

NvLoading* GameScreen::createLoadingTask() {
    NvLoading* task = NvLoading::create();
    task->setListener(this);
    // The list's own reference, given back by removeLoadingTask or by the destructor.
    task->retain();
    _loadings.push_back(task);
    return task;
}

void GameScreen::removeLoadingTask(NvLoading* task) {
    auto it = std::find(_loadings.begin(), _loadings.end(), task);
    // A task that is not listed is ignored, so a second removal cannot give the reference back
    // twice.
    if (it == _loadings.end()) return;
    _loadings.erase(it);
    // Deferred, not released at once, since the task may be the caller and still be inside one of
    // its own methods.
    task->autorelease();
}

void GameScreen::onDataWorking() {
    SuperManager* hub = SuperManager::getInstance();
    // Without this check a further notice would replace the blank screen with another one.
    if (hub && dynamic_cast<StartScreen*>(hub->getScreen())) return;
    startTransition(StartScreen::create());
}

void GameScreen::showHint(const std::string& text, float seconds) {
    // Counts bytes, not characters: "abc" is dropped, "abcd" is shown.
    if (text.size() < kMinHintBytes) return;
    if (!_hint) {
        _hint = Hint::create();
        addChild(_hint, kHintZ);
    }
    // One Hint node is reused, so its place is worked out again at each call; getHintPosition is
    // virtual and depends on the screen size.
    _hint->setPosition(getHintPosition());
    _hint->show(text, seconds, eng::Color3B(255, 255, 255));
}

eng::Vec2 GameScreen::getHintPosition() const {
    const eng::Size& screen = entry::ScreenSize();
    return eng::Vec2(screen.width / 2, screen.height / 2 + entry::scalef(kHintBelowCentre));
}

void GameScreen::showHint(int textId, float seconds) { showHint(entry::getString(textId), seconds); }

void GameScreen::notifyError(Obj* body) {
    SuperManager* hub = SuperManager::getInstance();
    std::string message = body && hub ? body->getString(hub->getAttr(kErrorMessageAttr), "") : "";
    if (message.empty()) message = entry::getString(kGenericErrorText);
    showHint(message, kErrorHintSeconds);
}

bool GameScreen::hasNoError(bool ok, Obj* body) {
    if (!ok) notifyError(body);
    return ok;
}

// `next` must not be null and should come without its init run, as HomeScreen::create returns it;
// init is called here, once the hub already reports the new screen as current.
GameScreen* GameScreen::startTransition(GameScreen* next) {
    // Kept alive across the switch: the old scene (and this screen with it) goes when the engine replaces it.
    eng::RefPtr<GameScreen> keep(next);
    onStop();
    if (SuperManager* hub = SuperManager::getInstance()) hub->setScreen(next);
    eng::Scene* scene = eng::Scene::create();
    eng::Director* director = eng::Director::getInstance();
    director->replaceScene(scene);
    next->init();
    scene->addChild(next);
    // Keeps the time spent in init out of the next frame's delta, so that the new screen's actions
    // do not start with a jump.
    director->setNextDeltaTimeZero(true);
    return next;
}

void GameScreen::gotoHomeScreen() { startTransition(HomeScreen::create()); }

void GameScreen::showLoading() {
    // Calls are not counted: however many times the veil is asked for, a single hideLoading takes
    // it away.
    if (_loading) return;
    const eng::Size& screen = entry::ScreenSize();
    eng::LayerColor* veil =
        eng::LayerColor::create(eng::Color4B(0, 0, 0, kLoadingOpacity), screen.width, screen.height);
    eng::Label* label = eng::Label::createWithTTF("Loading", kLoadingFont, entry::scalef(kLoadingFontSize));
    // The label is null when the font cannot be loaded; the veil then shows without text.
    if (label) {
        label->setPosition(eng::Vec2(screen.width / 2, screen.height / 2));
        label->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::FadeTo::create(0.5f, 90), eng::FadeTo::create(0.5f, 255))));
        veil->addChild(label);
    }
    _loading = veil;
    // One step below the hints, which stay readable over the veil.
    addChild(veil, kHintZ - 1);
}

void GameScreen::hideLoading() {
    if (!_loading) return;
    _loading->removeFromParent();
    _loading = nullptr;
}

SkeletonGroup* GameScreen::createSkeletonConfig(const std::string& name, float scale) {
    if (name.empty()) return nullptr;
    auto it = _skeletonCache.find(name);
    // `scale` is ignored for a cached name: asking for "logo" at 1 and then at 2 returns the group
    // made at 1.
    if (it != _skeletonCache.end()) return it->second;
    // The cache owns the reference that comes with new. Callers get a borrowed pointer, good until
    // clearSkeletonAnimationCache unless they retain it.
    auto* group = new SkeletonGroup(name, scale);
    _skeletonCache[name] = group;
    return group;
}

eng::SkeletonAnimation* GameScreen::createSkeletonAnimation(const std::string& name, float scale) {
    SkeletonGroup* group = createSkeletonConfig(name, scale);
    return group ? group->getAnimation() : nullptr;
}

eng::SkeletonAnimation* GameScreen::addSkeletonAnimation(const std::string& name, const eng::Vec2& position,
                                                         bool loop) {
    eng::SkeletonAnimation* node = createSkeletonAnimation(name, 1.f);
    if (!node) return nullptr;
    const auto& animations = node->getSkeletonData()->animations;
    // A skeleton without animations is still added, just not set in motion.
    if (!animations.empty()) node->setAnimation(0, animations.front()->getName(), loop);
    node->setPosition(position);
    addChild(node);
    return node;
}

void GameScreen::clearSkeletonAnimationCache() {
    for (auto& [name, group] : _skeletonCache) group->release();
    _skeletonCache.clear();
}
