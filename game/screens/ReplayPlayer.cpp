/*
 * Drives a board through a record's moves and checks the outcome against the record's claim. run
 * schedules update for each frame; update finds the board, restarts it from the record, then hands
 * play one move at a time while the board is waiting for one. play or finish sets _done, and
 * _problem stays empty unless something disagreed. From then on update just counts the seconds
 * since.
 */
#include "screens/ReplayPlayer.h"

#include "board/BRKBackend.h"
#include "eng/base/Director.h"
#include "eng/base/EventDispatcher.h"
#include "eng/base/EventListenerKeyboard.h"
#include "eng/base/Scheduler.h"
#include "eng/base/UserDefault.h"
#include "net/SuperManager.h"
#include "screens/BoardScreen.h"

ReplayPlayer::ReplayPlayer(BRKRecord record) : _record(std::move(record)) {
    // The board reads what the player has seen when it is made.
    eng::UserDefault::getInstance()->setIntegerForKey("existed", -1);
}

// The scheduled update captures this, so it must be gone before the object is.
ReplayPlayer::~ReplayPlayer() { stop(); }

BRKBackend* ReplayPlayer::board() const {
    SuperManager* manager = SuperManager::getInstance();
    auto* screen = manager ? dynamic_cast<BoardScreen*>(manager->getScreen()) : nullptr;
    return screen && !screen->isTutorial() ? screen->getBoard() : nullptr;
}

void ReplayPlayer::run() {
    // _keys doubles as the running flag: a second run does nothing, and stop clears it so that run
    // can start again.
    if (_keys) return;
    eng::Director* director = eng::Director::getInstance();
    director->getScheduler()->schedule([this](float dt) { update(dt); }, this, 0.f, false, "replay");
    _keys = eng::EventListenerKeyboard::create();
    _keys->retain();
    _keys->onKeyPressed = [director](eng::EventKeyboard::KeyCode code, eng::Event*) {
        if (code != eng::EventKeyboard::KeyCode::KEY_SPACE) return;
        eng::Scheduler* scheduler = director->getScheduler();
        scheduler->setTimeScale(scheduler->getTimeScale() > 1.f ? 1.f : kFastSpeed);
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(_keys, 10);
}

void ReplayPlayer::stop() {
    if (!_keys) return;
    eng::Director* director = eng::Director::getInstance();
    director->getScheduler()->unscheduleAllForTarget(this);
    // The time scale belongs to the shared scheduler, so without this reset the game would stay at
    // the fast speed after the replay.
    director->getScheduler()->setTimeScale(1.f);
    director->getEventDispatcher()->removeEventListener(_keys);
    _keys->release();
    _keys = nullptr;
}

void ReplayPlayer::update(float dt) {
    if (_done) {
        _secondsDone += dt;
        return;
    }
    BRKBackend* current = board();
    if (!current) return;
    if (current != _board) {
        _board = current;
        if (!BRKBackend::restoreProgress(_record) || !_board->startRecorded(_record)) {
            _problem = "the record starts from progress no player can have";
            _done = true;
            return;
        }
    }
    if (_board->getStatus() == BRKBackend::Ended) {
        finish(_board);
        return;
    }
    if (_board->getStatus() != BRKBackend::Playing) {
        // Time spent outside Playing does not count, so the pause is measured from the moment the
        // board takes moves again. With frames of 0.1 s the next move comes on the fourth, at 0.4
        // s.
        _idle = 0.f;
        return;
    }
    _idle += dt;
    if (_idle < kMovePause) return;
    if (_next >= _record.getMoves().size()) {
        finish(_board);
        return;
    }
    _idle = 0.f;
    play(_board, _record.getMoves()[_next++]);
}

void ReplayPlayer::play(BRKBackend* board, const BRKRecord::Move& move) {
    switch (move.kind) {
        case BRKRecord::Swipe:
            board->doMove(static_cast<BRKBackend::Straight>(move.value));
            // A swipe that changes the board leaves it Resolving. _turn counts the swipes that
            // worked, hence the + 1: a first swipe that fails is reported as turn 1.
            if (board->getStatus() != BRKBackend::Resolving) {
                _problem = "turn " + std::to_string(_turn + 1) + ": a swipe that moves nothing";
                _done = true;
                return;
            }
            ++_turn;
            break;
        case BRKRecord::Skill:
            board->useSkill(move.value);
            break;
        case BRKRecord::VideoGold:
            board->creditVideoGold(move.value);
            break;
    }
}

void ReplayPlayer::finish(BRKBackend* board) {
    _done = true;
    const BRKRecord::Result& claimed = _record.getResult();
    // The first mismatch wins, and scores are compared once the board has ended with no moves left
    // over.
    if (board->getStatus() != BRKBackend::Ended)
        _problem = "the moves end before the game is lost";
    else if (_next < _record.getMoves().size())
        _problem = "the game was lost with moves left in the record";
    else if (board->getScore() != claimed.score || _turn != claimed.turns)
        _problem = "the record claims score " + std::to_string(claimed.score) + " in " + std::to_string(claimed.turns) +
                   " turns, the board came to " + std::to_string(board->getScore()) + " in " + std::to_string(_turn);
}
