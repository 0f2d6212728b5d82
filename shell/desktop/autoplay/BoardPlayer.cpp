/*
 * Plays the board through the same touch handlers a finger would use, and reads the result back
 * from the board's status. All input goes through touch(), which maps a design point to view
 * pixels, and all game time goes through step(), which runs and counts the frames. A turn is
 * waitForTurn(), then swipe(), then finishTurn(). dismissPrompt(), useSkill() and retry() find a
 * button and hand it to tap().
 */
#include "BoardPlayer.h"

#include <chrono>

#include "board/BRKBullet.h"
#include "board/BRKCharacter.h"
#include "board/BRKSkill.h"
#include "board/BRKTutorial.h"
#include "board/SkillPreview.h"
#include "eng/base/Director.h"
#include "eng/base/GLView.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "screens/GameOverPopup.h"
#include "ui/ConfirmPopup.h"
#include "ui/MessagePopup.h"
#include "ui/NvScreen.h"
#include "widgets/NvButton.h"

namespace {

enum Phase { Began, Moved, Ended };
// Press, moves and release share one id, so the view sees them as a single finger.
constexpr int kTouchId = 1;
constexpr int kSwipeMoves = 3;
// Longer than any attack of the battle; a turn that is still not calm by then is taken anyway.
constexpr float kMaxWait = 4.f;
// Clicks within 0.25 s of the previous are dropped and run 0.02 s late.
constexpr float kClickPause = 0.3f;

}  // namespace

BoardPlayer::BoardPlayer(BRKBackend* board) : _director(eng::Director::getInstance()), _board(board) {}

void BoardPlayer::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (!_observer) {
            _director->mainLoop(kFrame);
            continue;
        }
        // Sampled before the frame and outside the timed span, so the cost of calm() is not
        // counted. A swipe sent just before step() has already set Resolving, so its first frame
        // counts as battle.
        const bool battle = _board->getStatus() == BRKBackend::Resolving || !calm();
        const auto t0 = std::chrono::steady_clock::now();
        _director->mainLoop(kFrame);
        _observer(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count(), battle);
    }
    _frames += frames;
}

// Rounds to the nearest frame: the click pause of 0.3 s becomes 18 frames.
void BoardPlayer::stepSeconds(float seconds) { step(static_cast<int>(seconds / kFrame + 0.5f)); }

void BoardPlayer::touch(int phase, eng::Vec2 design) {
    eng::GLView* view = _director->getOpenGLView();
    const eng::Rect& viewport = view->getViewportRect();
    const int id = kTouchId;
    float x = design.x * view->getScaleX() + viewport.origin.x;
    // Design y grows upwards and touch y downwards, so y is flipped within the viewport. At scale
    // 1 in a viewport 1136 high with its origin at 0, design y 100 becomes 1036.
    float y = viewport.origin.y + viewport.size.height - design.y * view->getScaleY();
    switch (phase) {
        case Began:
            view->handleTouchesBegin(1, &id, &x, &y);
            break;
        case Moved:
            view->handleTouchesMove(1, &id, &x, &y);
            break;
        default:
            view->handleTouchesEnd(1, &id, &x, &y);
            break;
    }
}

// Figures are read up to the first one without a parent; the rest of that character's list is
// skipped. A figure with no current track counts as calm, one playing a track that does not loop
// does not.
bool BoardPlayer::calm() const {
    for (eng::Node* child : _board->getWorldLayer()->getChildren())
        if (dynamic_cast<BRKBullet*>(child)) return false;
    if (_board->getBoardLayer()->getNumberOfRunningActions() > 0) return false;
    for (int t = 0; t < BRKCharacter::kTypes; ++t)
        for (const auto& figure : _board->getCharacter(t)->getFigures()) {
            if (!figure->getParent()) break;
            eng::TrackEntry* current = figure->getCurrent(0);
            if (current && !current->getLoop()) return false;
        }
    return true;
}

// Both loops draw on the same frame budget, so a long turn leaves less time for its battle. When
// the budget runs out during the battle the answer is still true, because only the status decides
// it.
bool BoardPlayer::waitForTurn() {
    const int limit = static_cast<int>(kMaxWait / kFrame);
    int waited = 0;
    while (_board->getStatus() == BRKBackend::Resolving && waited++ < limit) step();
    while (!calm() && _board->getStatus() == BRKBackend::Playing && waited++ < limit) step();
    return _board->getStatus() == BRKBackend::Playing;
}

// Call it once waitForTurn() has returned true: a board already Resolving would be mistaken for
// one that accepted this swipe.
bool BoardPlayer::swipe(BRKBackend::Straight d, const std::function<void()>& beforeMove) {
    eng::Node* grid = _board->getTileContainer();
    const eng::Vec2 from = grid->convertToWorldSpace(eng::Vec2::ZERO);
    eng::Vec2 unit;
    switch (d) {
        case BRKBackend::Left:
            unit = eng::Vec2(-1.f, 0.f);
            break;
        case BRKBackend::Right:
            unit = eng::Vec2(1.f, 0.f);
            break;
        case BRKBackend::Up:
            unit = eng::Vec2(0.f, 1.f);
            break;
        default:
            unit = eng::Vec2(0.f, -1.f);
            break;
    }
    // The cell size is scaled by the grid's parent because the touch points are in world
    // coordinates.
    const float length = _board->getCellSize() * grid->getParent()->getScale();
    touch(Began, from);
    step();
    bool took = false;
    for (int i = 1; i <= kSwipeMoves && !took; ++i) {
        if (beforeMove) beforeMove();
        // The finger moves in thirds of a cell and stops as soon as the board accepts. The product
        // is a float, so dividing by 3 keeps the fraction.
        touch(Moved, from + unit * (length * i / kSwipeMoves));
        // Read before the next frame runs, so a turn that closes within that frame still counts as
        // taken.
        took = _board->getStatus() == BRKBackend::Resolving;
        step();
    }
    // Sent whether or not the swipe took, so no finger stays down for the next touch.
    touch(Ended, from + unit * length);
    step();
    return took;
}

// Waits only for the status to leave Resolving, up to kMaxWait; the battle may still be playing,
// which waitForTurn() covers.
void BoardPlayer::finishTurn() {
    const int limit = static_cast<int>(kMaxWait / kFrame);
    for (int i = 0; i < limit && _board->getStatus() == BRKBackend::Resolving; ++i) step();
}

void BoardPlayer::tap(eng::Node* node) {
    const eng::Size size = node->getContentSize();
    const eng::Vec2 centre = node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    touch(Began, centre);
    step();
    touch(Ended, centre);
    // Long enough for the late click to have run on return and for the next tap not to be dropped.
    stepSeconds(kClickPause);
}

// Handles at most one prompt per call, so several stacked ones need repeated calls. Popups of
// other kinds are passed over.
bool BoardPlayer::dismissPrompt() {
    // A new item's hint lies over the board until a tap anywhere.
    BRKTutorial* overlay = _board->getTutorial();
    if (overlay->isVisible() && !overlay->isWorking()) {
        tap(overlay->getClickCatcher());
        return true;
    }
    NvScreen* screen = NvScreen::getCurrent();
    if (!screen) return false;
    const std::vector<NvPopup*> popups = screen->getPopups();
    for (NvPopup* popup : popups) {
        if (!popup->isShowing()) continue;
        if (auto* question = dynamic_cast<ConfirmPopup*>(popup)) {
            tap(question->getCancelButton());
            return true;
        }
        if (auto* message = dynamic_cast<MessagePopup*>(popup)) {
            tap(message->getButton());
            return true;
        }
    }
    return false;
}

bool BoardPlayer::useSkill(int index) {
    tap(_board->getSkill(index));
    // Looked up only now, since the frames run by tap() are what let the skill button's click act.
    // True then means that the use button was tapped, not that the skill took effect.
    SkillPreview* preview = _board->getPreview();
    if (!preview || !preview->isShowing()) return false;
    tap(preview->getUseButton());
    return true;
}

// Searches only the direct children of the popup's content and knows the button by its code.
bool BoardPlayer::retry(GameOverPopup* popup) {
    for (eng::Node* child : popup->getContent()->getChildren()) {
        auto* button = dynamic_cast<NvButton*>(child);
        if (!button || button->getCode() != GameOverPopup::Retry) continue;
        tap(button);
        return true;
    }
    return false;
}
