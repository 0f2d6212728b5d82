/*
 * Re-enacts a stored list of moves on the live board and compares the outcome with the recorded
 * one. Each update() either waits, plays one move or ends in finish(), and after _done is set it
 * does nothing. _problem stays empty when everything matches.
 */
#include "ReplayPlayer.h"

#include "app/GameManager.h"
#include "board/BRKBackend.h"
#include "screens/BoardScreen.h"

// Any screen but a BoardScreen fails the cast and gives null, as does a tutorial board, so
// update() just tries again next frame.
BRKBackend* ReplayPlayer::board() const {
    auto* screen = dynamic_cast<BoardScreen*>(GameManager::getInstance()->getScreen());
    return screen && !screen->isTutorial() ? screen->getBoard() : nullptr;
}

void ReplayPlayer::update(float dt) {
    if (_done) return;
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
        // Clearing the time here makes the pause count from the moment the board is back in
        // Playing.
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
            // A swipe that moved something leaves the board in Resolving at once, so any other
            // status means it was turned down.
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
    // The order matters: score and turns are compared only for a lost game with no moves left
    // over.
    if (board->getStatus() != BRKBackend::Ended)
        _problem = "the moves end before the game is lost";
    else if (_next < _record.getMoves().size())
        _problem = "the game was lost with moves left in the record";
    else if (board->getScore() != claimed.score || _turn != claimed.turns)
        _problem = "the record claims score " + std::to_string(claimed.score) + " in " + std::to_string(claimed.turns) +
                   " turns, the board came to " + std::to_string(board->getScore()) + " in " + std::to_string(_turn);
}
