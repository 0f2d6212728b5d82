/*
 * Builds the main menu and leads from a press on it to the board. gotoBoard sets a bit in
 * `_pending` for the loading and, if needed, one for the tutorial question; as each ends it clears
 * its bit and calls checkForPlay, which opens the board when no bit is left, whichever came first.
 * The sounds load before the pictures, on the packer's worker if there is one. The settings share
 * the menu's bottom row: buttons slide along it in steps of `_unit`, and `_menuState` tells which
 * set is showing.
 */
#include "screens/HomeScreen.h"

#include <string>

#include "board/BRKBackend.h"
#include "data/DataPacker.h"
#include "data/entry.h"
#include "eng/actions/Actions.h"
#include "eng/audio/AudioEngine.h"
#include "eng/base/UserDefault.h"
#include "eng/platform/OpenURL.h"
#include "eng/scene/ParticleSystem.h"
#include "eng/scene/SpriteFrameCache.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "net/SuperManager.h"
#include "screens/BoardScreen.h"
#include "services/ConfigManager.h"
#include "services/GameSave.h"
#include "services/NvManager.h"
#include "services/ResourceManager.h"
#include "services/SoundManager.h"
#include "ui/ConfirmPopup.h"
#include "ui/MessagePopup.h"
#include "widgets/NvButton.h"
#include "widgets/NvCheckbox.h"
#include "widgets/NvTouchGroup.h"
#include "widgets/entry_builders.h"

namespace {

// Set once the tutorial has been offered or chosen, so that the question is not put again.
constexpr const char* kAskedKey = "asked";
constexpr int kNoMoreGamesText = 0;
constexpr int kPressBackAgainText = 12;
constexpr int kDynamicConfigText = 1;
constexpr float kLogoAboveCentre = 185.f;
constexpr float kMenuBelowCentre = 175.f;
// In grid units from the menu's centre: 3 x 180 = 540 design units to the left, where the two
// switches wait until the settings open.
constexpr float kHiddenX = -3.f;
constexpr float kBottomRow = -0.5f;
constexpr float kHintBelowMenu = 40.f;
const char* const kParticleFiles[] = {"particle1.plist", "particle2.plist", "particle3.plist"};
// The switches carry no caption; their label anchor is middle-left.
constexpr eng::Vec2 kLabelAnchor(0.f, 0.5f);

// In the order of Code from Tutorial to More: buildMenu takes the index as the button's code, and
// init places the buttons in the grid by it.
const char* const kButtonImages[] = {"btn_tutorial.png", "btn_play.png", "btn_rank.png", "btn_setting.png",
                                     "btn_more.png"};
constexpr int kMenuButtons = sizeof kButtonImages / sizeof kButtonImages[0];

const char* const kBoardSounds[] = {"catapultfire.ogg", "dragonfire.ogg", "gameover.ogg",    "golddrop.ogg",
                                    "levelup.ogg",      "match.ogg",      "skill1.ogg",      "skill2.ogg",
                                    "skill3and4.ogg",   "slide.ogg",      "troopattack.ogg", "cannonshoot.ogg"};
constexpr const char* kMusic = "battletheme.mp3";

// The game time of the last back press that showed the hint; process-wide, so a new home screen keeps it.
double lastBack = 0.;

// Runs on the packer's worker when there is one, so it must keep away from the scene, which
// belongs to the main thread.
void preloadBoardSounds() {
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    for (const char* sound : kBoardSounds) audio->preloadEffect(sound);
    audio->preloadBackgroundMusic(kMusic);
}

}  // namespace

HomeScreen* HomeScreen::create() { return eng::autoreleased(new HomeScreen()); }

bool HomeScreen::init() {
    GameScreen::init();
    setBackground("menu_bg.jpg");
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gov.plist");
    for (const char* file : kParticleFiles) {
        eng::ParticleSystem* particles = eng::ParticleSystem::create(file);
        // A particle file that fails to load costs only its effect; the menu still comes up.
        if (!particles) continue;
        addChild(particles);
        particles->setScale(entry::scalef(1));
        particles->resetSystem();
        // The position from the file is in design units, so it is scaled like the emitter itself.
        eng::Vec2 stored = particles->getPosition();
        particles->setPosition(entry::scalef(stored.x), entry::scalef(stored.y));
    }
    eng::Size screen = entry::ScreenSize();
    _logo = addSkeletonAnimation(
        "logo", eng::Vec2(screen.width / 2, screen.height / 2 + entry::scalef(kLogoAboveCentre)), true);
    // Creates `_menu` and the buttons and sets `_unit`, all of which the positioning below relies
    // on.
    buildMenu();
    SoundManager::getInstance()->playMusic(kMusic, 1);
    _menu->setPosition(screen.width / 2, screen.height / 2 - entry::scalef(kMenuBelowCentre));
    _menuState = 0;
    if (SuperManager* hub = SuperManager::getInstance())
        NvManager::getInstance()->refreshConfig(hub->getText(kDynamicConfigText));
    // Three columns, two rows, by integer division: button 0 lands at (-1, 0.5) units, button 4 at
    // (0, -0.5). Index 5 would be (1, -0.5), the corner that buildMenu gives to Continue.
    for (int i = 0; i < kMenuButtons; ++i) _buttons[i]->setPosition(((i % 3) - 1) * _unit, (0.5f - (i / 3)) * _unit);
    return true;
}

void HomeScreen::buildMenu() {
    _menu = NvTouchGroup::create();
    addChild(_menu);
    _unit = entry::scalef(kUnit);
    for (int code = 0; code < kMenuButtons; ++code)
        _buttons[code] = entry::addButton(_menu, kButtonImages[code], eng::Vec2::ZERO, eng::Vec2::ANCHOR_MIDDLE);
    // The free corner of the grid, while a game cut short is kept.
    GameSave::State kept;
    // Without a kept game the Continue slot stays null, so code that walks the buttons has to
    // check for it, as the loop below and moveButton do.
    if (GameSave::load(kept))
        _buttons[Continue] =
            entry::addButton(_menu, "btn_continue.png", eng::Vec2(_unit, kBottomRow * _unit), eng::Vec2::ANCHOR_MIDDLE);
    // On the bottom row already, so the switches only have to slide sideways.
    const eng::Vec2 hidden(kHiddenX * _unit, kBottomRow * _unit);
    _buttons[Music] = entry::addNode(
        _menu, NvCheckbox::create("btn_musicyes.png", "btn_musicno.png", nullptr, eng::Vec2::ZERO, kLabelAnchor),
        hidden, eng::Vec2::ANCHOR_MIDDLE);
    _buttons[Sound] = entry::addNode(
        _menu, NvCheckbox::create("btn_soundyes.png", "btn_soundno.png", nullptr, eng::Vec2::ZERO, kLabelAnchor),
        hidden, eng::Vec2::ANCHOR_MIDDLE);
    for (int code = 0; code < kButtonCount; ++code)
        if (_buttons[code]) _buttons[code]->setOnClick(this, code);
    SuperManager* hub = SuperManager::getInstance();
    // Selected means off: the second picture, the "no" one, stands for a muted sound. The casts
    // hold because these two slots are filled with checkboxes above.
    static_cast<NvCheckbox*>(_buttons[Sound])->setSelected(hub && !hub->isSound());
    static_cast<NvCheckbox*>(_buttons[Music])->setSelected(hub && !hub->isMusic());
}

void HomeScreen::globalClick(NvTouch* sender) {
    SoundManager* sound = SoundManager::getInstance();
    switch (sender->getCode()) {
        case Tutorial:
        case Play:
        case Continue:
            sound->playSound("clickbutton.ogg");
            _pending = 0;
            gotoBoard(sender->getCode() == Tutorial, sender->getCode() == Continue);
            // Returns instead of breaking, as the click sound for these buttons was played above
            // and the one at the end is for the others.
            return;
        case Rank:
            NvManager::getInstance()->showLeaderboard();
            break;
        case Setting:
            if (_menuState == 0)
                showSetting();
            else
                showMenu();
            break;
        case More:
            openMoreGames();
            break;
        case Music:
            if (sound->isMusicOn())
                sound->pauseMusic();
            else
                sound->resumeMusic();
            // Read back from the manager after the change, so the switch shows the real state and
            // not an assumed one.
            static_cast<NvCheckbox*>(_buttons[Music])->setSelected(!sound->isMusicOn());
            break;
        case Sound:
            if (sound->isSoundOn())
                sound->pauseSound();
            else
                sound->resumeSound();
            static_cast<NvCheckbox*>(_buttons[Sound])->setSelected(!sound->isSoundOn());
            break;
        default:
            return;
    }
    sound->playSound("clickbutton2.ogg");
}

void HomeScreen::openMoreGames() {
    std::string address = NvManager::getInstance()->getString("moregameAndroid", "");
    if (!address.empty())
        eng::openURL(address);
    else
        MessagePopup::create()->show(entry::getString(kNoMoreGamesText), "OK");
}

// `x` is a target in grid units from the menu's centre, not a distance. With x -1 and 3 steps a
// button waits 3 x 0.025 = 0.075 s, then slides for 0.2 s to 180 design units left of the centre.
void HomeScreen::moveButton(int index, float x, int delaySteps) {
    NvButton* button = getButton(index);
    if (!button) return;
    // Ends a slide still under way, so that two moves do not pull at the button after a quick
    // second press; the target being absolute, it still arrives at the right place.
    button->stopAllActions();
    button->runAction(eng::Sequence::create(
        eng::DelayTime::create(delaySteps * kSlideStep),
        eng::EaseSineOut::create(eng::MoveTo::create(kSlideSeconds, eng::Vec2(x * _unit, kBottomRow * _unit)))));
}

// Leaves Music, Sound and Setting at -1, 0 and 1 on the bottom row. More and Continue start at
// once, and the others follow 2 or 3 steps later, when the places are being cleared.
void HomeScreen::showSetting() {
    moveButton(More, 3, 0);
    moveButton(Continue, 4, 0);
    moveButton(Setting, 1, 2);
    moveButton(Sound, 0, 2);
    moveButton(Music, -1, 3);
    _menuState = 1;
}

void HomeScreen::showMenu() {
    // Does nothing when the menu is already showing.
    bool shown = _menuState != 0;
    _menuState = 0;
    if (!shown) return;
    moveButton(Music, kHiddenX, 0);
    moveButton(Sound, kHiddenX, 1);
    // These last three targets repeat the bottom row of the grid set up in init and buildMenu;
    // change them together.
    moveButton(Setting, -1, 2);
    moveButton(More, 0, 3);
    moveButton(Continue, 1, 3);
}

void HomeScreen::gotoBoard(bool tutorial, bool resume) {
    _pending = Loading;
    _tutorialChosen = tutorial;
    _resumeChosen = resume;
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    // Choosing the tutorial directly also counts as having been asked.
    if (tutorial) {
        settings->setBoolForKey(kAskedKey, true);
        settings->flush();
    } else if (!resume && !settings->getBoolForKey(kAskedKey, false)) {
        // Reached for a new game only. Resuming skips the question without setting the key, so it
        // still comes with the next new game. The key is stored before the answer, so quitting at
        // the question does not bring it back.
        _pending |= Asking;
        settings->setBoolForKey(kAskedKey, true);
        settings->flush();
        Obj* config = ConfigManager::getInstance()->at("config");
        int reward = config ? config->getInt("goldTutorial", 0) : 0;
        // Both answers hold a reference, so the screen is still there when one of them runs.
        eng::RefPtr<HomeScreen> self(this);
        auto* question = ConfirmPopup::create();
        // Closing the question without an answer would leave the Asking bit set, and the board
        // would not open.
        question->setCanBack(false);
        question->show(
            entry::fillText("Do you want play Tutorial and get %s gold?", {entry::formatMoney(reward, 7)}),
            [self] {
                self->_pending &= ~Asking;
                self->_tutorialChosen = true;
                self->checkForPlay();
            },
            "Play Now!",
            [self] {
                self->_pending &= ~Asking;
                self->checkForPlay();
            },
            "No, thanks");
    }
    // Blocks a second press from starting another load; back() also reads this state and ignores
    // the key meanwhile.
    _menu->setEnable(false);
    loadBoard();
}

void HomeScreen::loadBoard() {
    eng::RefPtr<HomeScreen> self(this);
    // The pictures wait until the sounds are done; the Loading bit falls only when the preloader
    // reports its end.
    auto loaded = [self] {
        ResourceManager* preloader = ResourceManager::getInstance();
        preloader->addImage("bg.jpg");
        preloader->addImage("brk.png");
        BRKBackend::preload();
        preloader->start([self] {
            self->_pending &= ~Loading;
            self->checkForPlay();
        });
    };
    if (DataPacker* worker = getPacker()) {
        worker->sendTask(preloadBoardSounds, loaded);
    } else {
        // Without a worker the sounds load right here and hold up the main thread until they are
        // done.
        preloadBoardSounds();
        loaded();
    }
}

void HomeScreen::checkForPlay() {
    SuperManager* hub = SuperManager::getInstance();
    // A screen that is no longer current (its loading outlived it) opens nothing.
    if (hub && hub->getScreen() != this) return;
    if (!(_pending & Asking)) onStop();
    // With both bits set `_pending` is 3. If loading ends first it becomes 2 and the board waits
    // for the answer; if the answer comes first it becomes 1 and the board opens when loading
    // clears the last bit.
    if (_pending == 0) startTransition(BoardScreen::create(_tutorialChosen, _resumeChosen));
}

// In design units: 175 down to the menu's centre, 90 to the bottom row, 90 to the buttons' lower
// edge and 40 more, which makes 395 below the screen's centre.
eng::Vec2 HomeScreen::getHintPosition() const {
    // Below the bottom row's buttons (half a unit under its centre) by the hint's own half height.
    const float below = kMenuBelowCentre - kBottomRow * kUnit + kUnit / 2 + kHintBelowMenu;
    const eng::Size& screen = entry::ScreenSize();
    return eng::Vec2(screen.width / 2, screen.height / 2 - entry::scalef(below));
}

bool HomeScreen::back() {
    // While the board is being loaded the press is swallowed, so it can neither quit nor show the
    // hint.
    if (!_menu->isEnable()) return true;
    double now = entry::currentTime();
    // After a hint at 10.0 s, a press at 10.8 s stops the program, while one at 11.5 s shows the
    // hint again and starts a new interval.
    if (now - lastBack > kBackInterval) {
        showHint(kPressBackAgainText, kHintSeconds);
        lastBack = now;
    } else if (SuperManager* hub = SuperManager::getInstance()) {
        hub->stop();
    }
    return true;
}
