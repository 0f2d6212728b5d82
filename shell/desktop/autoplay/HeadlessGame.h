// The game without a window for the autoplay: the null renderer, a 640 x 1136 view, no audio device, the built
// assets, the player's writable folder (a fresh temporary one unless given), the configuration and the skeletons
// loaded as at start-up, and a running screen that hosts one board. Main thread only; one per process.
#pragma once

#include <string>

#include "board/BRKBackend.h"

class NvScreen;
class SuperManager;

class HeadlessGame {
public:
    HeadlessGame() = default;
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // `writable` empty: a fresh player in a temporary folder, removed at the end.
    bool start(const std::string& assets, const std::string& writable, std::string* error);
    BRKBackend* getBoard() const { return _board; }
    // Set by the board's game over; cleared by newGame.
    bool isGameOver() const { return _gameOver; }
    void newGame();

private:
    std::string _folder;
    bool _temporary = false;
    SuperManager* _hub = nullptr;
    NvScreen* _screen = nullptr;
    BRKBackend* _board = nullptr;
    bool _gameOver = false;
};
