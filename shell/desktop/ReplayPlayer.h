// Plays a game record back on the running game's board: once the board screen is up it sets the player's
// progress to the record's start and restarts the game from the record's seed, then feeds each move in once the
// board takes a move again and the last turn's battle has had a moment to show. Reads the board only between
// frames. Main thread only.
#pragma once

#include <string>

#include "board/BRKRecord.h"

class BRKBackend;

class ReplayPlayer {
public:
    // Game seconds between a turn's end and the next move.
    static constexpr float kMovePause = 0.35f;

    explicit ReplayPlayer(BRKRecord record) : _record(std::move(record)) {}

    // One frame of `dt` game seconds has passed.
    void update(float dt);
    // The record played out and the game lost, or the board turned a move down.
    bool isDone() const { return _done; }
    // Empty when the board came to what the record claims.
    const std::string& getProblem() const { return _problem; }
    // Swipes played so far.
    int getTurn() const { return _turn; }
    const BRKRecord& getRecord() const { return _record; }

private:
    BRKBackend* board() const;
    void play(BRKBackend* board, const BRKRecord::Move& move);
    void finish(BRKBackend* board);

    BRKRecord _record;
    BRKBackend* _board = nullptr;  // the board restarted from the record
    size_t _next = 0;
    int _turn = 0;
    float _idle = 0.f;
    bool _done = false;
    std::string _problem;
};
