// Plays the board as a person does: swipes and taps go in as touches through the view, frames of 1/60 s run
// between them, and the board is read back only between frames. It waits, as a watching player does, until the
// battle of the last turn has played out before it swipes again. Main thread only.
#pragma once

#include <functional>

#include "board/BRKBackend.h"

namespace eng {
class Director;
class Node;
}  // namespace eng

class GameOverPopup;

class BoardPlayer {
public:
    static constexpr float kFrame = 1.f / 60.f;

    // Told of every frame: how long it took, and whether a turn or its battle was under way.
    using FrameObserver = std::function<void(double micros, bool battle)>;

    explicit BoardPlayer(BRKBackend* board);
    void setFrameObserver(FrameObserver observer) { _observer = std::move(observer); }

    void step(int frames = 1);
    void stepSeconds(float seconds);
    long getFrames() const { return _frames; }

    // Frames until the board takes a swipe and the battle has played out (at most a few seconds of game time, so
    // a looping effect cannot hold the game); false when the board does not reach Playing.
    bool waitForTurn();
    // A finger swipe one cell long in direction d, moving over a few frames. `beforeMove` runs before every move
    // event, the one that the board accepts included. True when the swipe took a turn.
    bool swipe(BRKBackend::Straight d, const std::function<void()>& beforeMove);
    // Frames until the turn in progress has closed.
    void finishTurn();
    // A press and release on the centre of `node`, then frames past the click delay.
    void tap(eng::Node* node);
    // Answers an open question or message the way a player who only wants to play does ("Later", "No, thanks",
    // "OK") and taps a new item's hint away; true when it tapped one.
    bool dismissPrompt();
    // Taps skill `index`'s button and then its preview's "USE" button; false when no preview came up.
    bool useSkill(int index);
    // Taps "retry" on the game-over popup; false when the popup has no such button.
    bool retry(GameOverPopup* popup);
    // No projectile in flight, no attack queued, every character's figures back in their idle loop.
    bool calm() const;

    BRKBackend* getBoard() const { return _board; }

private:
    void touch(int phase, eng::Vec2 design);

    eng::Director* _director;
    BRKBackend* _board;
    long _frames = 0;
    FrameObserver _observer;
};
