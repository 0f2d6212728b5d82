// Plays a game record back on the running game's board. Made before the board screen, it tells the player's
// settings that every item is known, so that no first-appearance hint stops the replay; once the board screen is
// up it sets the player's progress to the record's start and restarts the game from the record's seed, then feeds each
// move in once the board takes a move again and the last turn's battle has had a moment to show. The desktop program
// and the browser page both play replays through it. Reads the board only between frames. Main thread only.
#pragma once

#include <string>

#include "board/BRKRecord.h"

class BRKBackend;
namespace eng {
class EventListenerKeyboard;
}

class ReplayPlayer {
public:
    // Game seconds between a turn's end and the next move.
    static constexpr float kMovePause = 0.35f;
    // Game seconds from the loss to the final board's picture: the loss's closing scenes have played (the castle
    // fallen, the troops gone), its picture has stopped blinking (3 s) and the game-over popup (4 s) is not up yet.
    static constexpr float kFinalBoardSeconds = 3.4f;
    // How much faster the speed-up key plays.
    static constexpr float kFastSpeed = 8.f;

    explicit ReplayPlayer(BRKRecord record);
    ~ReplayPlayer();

    // One frame of `dt` game seconds has passed.
    void update(float dt);
    // Plays on the running game's frames, the space key switching between normal speed and kFastSpeed, until
    // stop() or the end of the player.
    void run();
    void stop();

    // The record played out and the game lost, or the board turned a move down.
    bool isDone() const { return _done; }
    // Game seconds since the player was done (counted while it runs on).
    float getSecondsDone() const { return _secondsDone; }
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
    float _secondsDone = 0.f;
    std::string _problem;
    eng::EventListenerKeyboard* _keys = nullptr;  // while it runs
};
