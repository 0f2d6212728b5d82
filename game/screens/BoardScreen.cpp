/*
 * Connects one board with the popups and services around it. init wires the board's callbacks to
 * the methods here, then resumes the kept game or starts a new one. The pause and game-over popups
 * report clicks back as codes, which onPauseClick and onGameOverClick turn into calls on the
 * board, the sound manager or the services. Both popups are made once, retained and refreshed
 * before each showing, while the help popup is built anew at every opening. Methods that use the
 * board need init to have succeeded, since _board is null until then.
 */
#include "screens/BoardScreen.h"

#include "board/BRKBackend.h"
#include "board/ReplayLink.h"
#include "data/entry.h"
#include "eng/platform/Capture.h"
#include "eng/platform/Clipboard.h"
#include "eng/platform/PageAddress.h"
#include "net/NvEvent.h"
#include "screens/GameOverPopup.h"
#include "screens/PausePopup.h"
#include "services/GameSave.h"
#include "services/NvManager.h"
#include "services/SoundManager.h"
#include "widgets/NvCheckbox.h"
#include "widgets/NvSprite.h"

namespace {

constexpr const char* kShareTitle = "Brick Rampart";
// Ids of texts in the language table: the first two name the ending on the game-over popup, the
// last two report the outcome of copying the link.
constexpr int kCastleFallenText = 30;
constexpr int kNoMoveLeftText = 31;
constexpr int kLinkCopiedText = 34;
constexpr int kLinkNotCopiedText = 35;
constexpr float kLinkHintSeconds = 2.f;
constexpr float kHintBelowTop = 150.f;

void playSound(const char* file) { SoundManager::getInstance()->playSound(file); }

}  // namespace

#if defined(__ANDROID__)
const char* const BoardScreen::kCaptureFile = "/mnt/sdcard/brkscr.jpg";
#else
const char* const BoardScreen::kCaptureFile = "brkscr.jpg";
#endif

BoardScreen* BoardScreen::create(bool tutorial, bool resume) {
    return eng::autoreleased(new BoardScreen(tutorial, resume));
}

// Balances the retain calls of showPause and showGameOver; either pointer is still null when its
// popup was never opened. The help popup is released by its RefPtr.
BoardScreen::~BoardScreen() {
    if (_gameOver) _gameOver->release();
    if (_pause) _pause->release();
}

bool BoardScreen::init() {
    if (!GameScreen::init()) return false;
    _board = BRKBackend::create();
    if (!_board) return false;
    // The callbacks are set before the board is resumed or started below, so whatever it reports
    // from then on finds a handler.
    _board->setOnGameOver([this](int score, int best, int gold, int level) { showGameOver(score, best, gold, level); });
    _board->setOnPause([this] { showPause(); });
    _board->setOnHelp([this] { showHelp(); });
    _board->setOnShare([this](bool facebook) { shareScreenShot(facebook); });
    _board->setOnHint([this](const std::string& text, float seconds) { showHint(text, seconds); });
    addChild(_board);
    GameSave::State kept;
    // Evaluated left to right: the save is read only when a resume was asked for, and handed to
    // the board only when it loaded. If any of the three steps says no, a fresh game starts.
    if (!_resume || !GameSave::load(kept) || !_board->resume(kept)) _board->start(_tutorial);
    return true;
}

void BoardScreen::onResize() {
    GameScreen::onResize();
    _board->placeLayers();
    // Laid out even while hidden, because the same popup object is shown again later and would
    // otherwise keep the old size.
    if (_pause) _pause->layout();
    if (_gameOver) _gameOver->layout();
    // The help picture is fitted to the screen: an open one is made again for the new size.
    if (_help && _help->isShowing()) {
        // Goes through openHelp rather than showHelp, so that a resize makes no click sound.
        _help->hide();
        openHelp();
    }
}

// Centred, 150 design units below the top edge, with y growing upwards: at a scale of 1 on a
// screen 960 high, the hint sits at y = 810.
eng::Vec2 BoardScreen::getHintPosition() const {
    const eng::Size& screen = entry::ScreenSize();
    return eng::Vec2(screen.width / 2, screen.height - entry::scalef(kHintBelowTop));
}

// The board gets the first chance to use the back press; if it declines, the pause popup opens.
// Either way the press counts as handled.
bool BoardScreen::back() {
    if (!_board->back()) showPause();
    return true;
}

void BoardScreen::showPause() {
    if (!_pause) {
        _pause = PausePopup::create();
        _pause->retain();
        _pause->setOnClick([this](int code) { onPauseClick(code); });
    }
    SoundManager* sound = SoundManager::getInstance();
    // A selected box means off, hence the negation. Both boxes are set at each showing, as the
    // popup outlives a pause and the switches may have changed in between.
    _pause->getMusic()->setSelected(!sound->isMusicOn());
    _pause->getSound()->setSelected(!sound->isSoundOn());
    _pause->show();
}

void BoardScreen::onPauseClick(int code) {
    SoundManager* sound = SoundManager::getInstance();
    switch (code) {
        case PausePopup::Resume:
            _board->resumeGame();
            playSound("clickbutton.ogg");
            _pause->hide();
            break;
        case PausePopup::Retry:
            _board->start(false);
            playSound("clickbutton.ogg");
            _pause->hide();
            break;
        case PausePopup::Home:
            playSound("clickbutton2.ogg");
            _pause->hide();
            gotoHomeScreen();
            break;
        case PausePopup::Music:
            if (sound->isMusicOn())
                sound->pauseMusic();
            else
                sound->resumeMusic();
            // The state is read again after the toggle, so the box shows what the sound manager
            // now reports instead of an assumed flip.
            _pause->getMusic()->setSelected(!sound->isMusicOn());
            playSound("clickbutton2.ogg");
            break;
        case PausePopup::Sound:
            if (sound->isSoundOn())
                sound->pauseSound();
            else
                sound->resumeSound();
            _pause->getSound()->setSelected(!sound->isSoundOn());
            playSound("clickbutton2.ogg");
            break;
        case PausePopup::Help:
            // No click sound in this case, because showHelp plays its own.
            showHelp();
            _pause->hide();
            break;
        default:
            break;
    }
}

void BoardScreen::showGameOver(int score, int best, int gold, int level) {
    if (!_gameOver) {
        _gameOver = GameOverPopup::create();
        if (!_gameOver) return;
        _gameOver->retain();
        _gameOver->setOnClick([this](int code) { onGameOverClick(code); });
        // Ties the banner to the popup: it is shown at the end of showGameOver and taken away
        // whenever the popup hides.
        _gameOver->setPreHide([] { NvManager::getInstance()->hideBanner(); });
    }
    NvManager* services = NvManager::getInstance();
    const BRKBackend::Ending ending = _board->getEnding();
    // An ending other than these two gives an empty reason, which leaves the line above the title
    // blank.
    const std::string reason = ending == BRKBackend::CastleFallen ? entry::getString(kCastleFallenText)
                               : ending == BRKBackend::NoMoveLeft ? entry::getString(kNoMoveLeftText)
                                                                  : std::string();
    // The room is set before the popup appears, since setting it lays the content out again and
    // the buttons then already stand clear of the banner.
    _gameOver->setBannerRoom(services->getBannerRoom());
    _gameOver->show(score, best, gold, level, reason, _board->isNewBest(), _board->hasWholeRecord());
    services->showBanner();
}

// Home and Retry play their own sounds and return. The sharing, video and link buttons break out
// of the switch to the common click sound at the end, and an unknown code returns in silence.
void BoardScreen::onGameOverClick(int code) {
    switch (code) {
        case GameOverPopup::Home:
            playSound("clickbutton2.ogg");
            gotoHomeScreen();
            return;
        case GameOverPopup::Retry:
            playSound("clickbutton.ogg");
            _gameOver->hide();
            _board->start(false);
            return;
        case GameOverPopup::Facebook:
            shareScreenShot(true);
            break;
        case GameOverPopup::Video:
            NvManager::getInstance()->showVideoAds();
            break;
        case GameOverPopup::Twitter:
            shareScreenShot(false);
            break;
        case GameOverPopup::CopyLink:
            copyReplayLink();
            break;
        default:
            return;
    }
    playSound("clickbutton2.ogg");
}

std::string BoardScreen::replayAddress() {
    const std::string page = eng::pageAddress();
    if (!page.empty()) return page;
    const std::string configured = NvManager::getInstance()->getString("shareLink", "");
    // rfind with position 0 can match only at the start, so this is a prefix test. A configured
    // text without a lower-case http or https scheme counts as no address.
    return configured.rfind("https://", 0) == 0 || configured.rfind("http://", 0) == 0 ? configured : std::string();
}

// Does nothing when the board lacks the whole record, the same condition that hides the popup's
// link button.
void BoardScreen::copyReplayLink() {
    if (!_board->hasWholeRecord()) return;
    const std::string link = ReplayLink::make(replayAddress(), _board->getRecord().encode());
    // The callback captures nothing and looks up the current screen when the outcome arrives, so
    // it does not depend on this screen still existing. If the current screen is not a GameScreen,
    // no hint appears.
    eng::copyToClipboard(link, [](eng::ClipboardOutcome outcome) {
        // The page's prompt is its own message.
        auto* screen = dynamic_cast<GameScreen*>(NvScreen::getCurrent());
        if (!screen || outcome == eng::ClipboardOutcome::Shown) return;
        screen->showHint(outcome == eng::ClipboardOutcome::Copied ? kLinkCopiedText : kLinkNotCopiedText,
                         kLinkHintSeconds);
    });
}

void BoardScreen::showHelp() {
    playSound("clickbutton2.ogg");
    openHelp();
}

void BoardScreen::openHelp() {
    NvPopup* help = NvPopup::create();
    help->setTransitionEffect(nullptr, nullptr);
    help->setCloudOpacity(255);
    const eng::Size& screen = entry::ScreenSize();
    const eng::Size room = entry::scalef(50, 100);
    NvSprite* picture = NvSprite::create("helpscreen.png");
    // The margins are totals for both sides together: at a scale of 1, a 640 x 960 screen leaves
    // 590 x 860 for the picture. The fit must come before getBoundingBox below, so that the
    // popup's bound takes the fitted size.
    picture->setFit(NvSprite::FitInside, eng::Size(screen.width - room.width, screen.height - room.height));
    help->addChild(picture);
    help->setBound(picture->getBoundingBox());
    help->addCloseButton("close.png",
                         eng::Vec2(screen.width / 2 - entry::scalef(50), screen.height / 2 - entry::scalef(50)));
    help->show();
    _help = help;
}

// The callback holds just the chosen service, not this screen, so it can run after the screen is
// gone. A failed capture shares nothing.
void BoardScreen::shareScreenShot(bool facebook) {
    eng::utils::captureScreen(
        [facebook](bool succeeded, const std::string& file) {
            if (!succeeded) return;
            NvManager* services = NvManager::getInstance();
            services->share(kShareTitle, "", services->getString("shareLink", ""), file,
                            facebook ? eng::ShareContent::Facebook : eng::ShareContent::Twitter);
        },
        kCaptureFile);
}

// Returns true for a gold event even when its amount cannot be parsed: the event is used up
// without crediting anything. Other types are left to the caller.
bool BoardScreen::onEvent(NvEvent* event) {
    if (event->type != NvManager::kGoldEvent) return false;
    int amount = 0;
    if (!parseGold(event->text, amount)) return true;
    // Stored even in a tutorial game: this gold was earned, not taught.
    _board->creditVideoGold(amount);
    announceGold(amount);
    return true;
}
