// The game without a window for the autoplay: the null renderer, a 640 x 1136 view, no audio device, the built
// assets, the player's writable folder (a fresh temporary one unless given), the configuration and the skeletons
// loaded as at start-up, and the board screen running a normal game. Main thread only; one per process.
#pragma once

#include <string>

#include "board/BRKBackend.h"

class BoardScreen;
class SuperManager;

class HeadlessGame {
public:
    HeadlessGame() = default;
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // `writable` empty: a fresh player in a temporary folder, removed at the end.
    bool start(const std::string& assets, const std::string& writable, std::string* error);
    // The same player and configuration without the skeletons or the board screen, for games on the rules alone.
    bool startRules(const std::string& assets, const std::string& writable, std::string* error);
    BoardScreen* getScreen() const { return _screen; }
    BRKBackend* getBoard() const { return _board; }
    // The game-over popup is up.
    bool isGameOver() const;

private:
    bool prepare(const std::string& assets, const std::string& writable, std::string* error);

    std::string _folder;
    bool _temporary = false;
    SuperManager* _hub = nullptr;
    BoardScreen* _screen = nullptr;  // retained
    BRKBackend* _board = nullptr;    // the screen's
};
